#pragma once

// The kinds of value core/BuildTraits.h (and its variant copy) hold.
namespace build {

// A string-resource text that a build holds otherwise than the shared resource table: a
// different text, or none at all (Text null).
struct ResourceEdit {
    int Number;
    const char* Text;
};

}  // namespace build
