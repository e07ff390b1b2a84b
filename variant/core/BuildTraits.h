#pragma once
#include "core/BuildTraitsTypes.h"

#include <array>

// The variant program's values of what the two builds differ in by value only (the primary
// build's are in core/BuildTraits.h).
namespace build {

inline constexpr const char* kProgramName = "halbreck-variant";

// The orientation vision's retest confirmations take the numbers of the QA bins' retests, which
// the variant's count form does not have.
inline constexpr std::array<ResourceEdit, 6> kResourceEdits{{
    {521, "End Lot"},
    {3015, "Are you sure want to trigger Vision Polarity ?"},
    {3089, nullptr},
    {3090, nullptr},
    {3289, "Are you sure want to retest Orientation Vision All Reject A?"},
    {3290, "Are you sure want to retest Orientation Vision All Reject B?"},
}};

}  // namespace build
