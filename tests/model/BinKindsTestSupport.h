/*
 * Maps a counted bin class to the registry key under which its bin number n is stored, so that one
 * typed test body can delete and read back values for any of the five classes.
 */
#pragma once
// What the bin-model tests need to know of each counted bin class: its registry key and how
// to make one alone.

#include "model/Bin.h"
#include "model/HandlerBin.h"
#include "model/HighYieldBin.h"
#include "model/OtherRejectBin.h"
#include "model/VisionRejectBin.h"

#include <string>

namespace kvtest {

// Has no body here, so using a bin class without a specialisation below stops the build.
template <class Bin>
struct BinKindTraits;

template <>
struct BinKindTraits<CBin> {
    static std::string Key(int n)
    {
        return std::string(CBin::RegistryKey) + "\\Bin" + std::to_string(n);
    }
};
template <>
struct BinKindTraits<COtherRejectBin> {
    static std::string Key(int n)
    {
        return std::string(COtherRejectBin::RegistryKey) + "\\Bin R" + std::to_string(n);
    }
};
template <>
struct BinKindTraits<CHighYieldBin> {
    static std::string Key(int n)
    {
        return std::string(CHighYieldBin::RegistryKey) + "\\Can H" + std::to_string(n);
    }
};
template <>
struct BinKindTraits<CVisionRejectBin> {
    // Ends like the key of COtherRejectBin; the two differ only by their RegistryKey.
    static std::string Key(int n)
    {
        return std::string(CVisionRejectBin::RegistryKey) + "\\Bin R" + std::to_string(n);
    }
};

template <>
struct BinKindTraits<CHandlerBin> {
    static std::string Key(int n)
    {
        return std::string(CHandlerBin::RegistryKey) + "\\HandlerBin" + std::to_string(n);
    }
};

}  // namespace kvtest
