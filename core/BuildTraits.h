#pragma once
#include "core/BuildTraitsTypes.h"

#include <array>

// What the two programs built from this tree differ in by value only: sizes and table entries.
// Code that is the same in both builds reads them here; the variant build's values are in
// variant/core/BuildTraits.h, which takes this file's place there.
namespace build {

// The program this build makes, for its own messages.
inline constexpr const char* kProgramName = "halbreck";

inline constexpr std::array<ResourceEdit, 0> kResourceEdits{};

}  // namespace build
