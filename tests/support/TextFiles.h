#pragma once
// Files of a test's home named as the program names them ("BinSlip\\Template\\x.prn").
#include "core/LogLine.h"
#include "platform/rtl/Files.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace kvtest {

// Writes the bytes, making the folders on the way.
inline void WriteTextFile(const std::string& path, const std::string& body)
{
    const std::filesystem::path native(rtl::NativePath(path));
    if (native.has_parent_path()) std::filesystem::create_directories(native.parent_path());
    std::ofstream(native, std::ios::binary) << body;
}

// The file's bytes; "<none>" when it cannot be read.
inline std::string ReadTextFile(const std::string& path)
{
    try {
        return rtl::ReadWholeFile(path);
    } catch (const std::exception&) {
        return "<none>";
    }
}

// Every line the application log holds ("AppLog\\AppLog-yyyymmdd.log", each day's file).
inline std::string AppLogText()
{
    core::FlushQueuedLines();  // what the real-time threads logged
    std::string all;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(rtl::NativePath("AppLog"), ec))
        all += ReadTextFile(e.path().string());
    return all;
}

// The first line of the application log that holds `part`; empty when none does.
inline std::string AppLogLineWith(const std::string& part)
{
    const std::string all = AppLogText();
    const std::size_t at = all.find(part);
    if (at == std::string::npos) return {};
    const std::size_t begin = all.rfind('\n', at);
    const std::size_t end = all.find('\n', at);
    return all.substr(begin == std::string::npos ? 0 : begin + 1,
                      end == std::string::npos
                          ? std::string::npos
                          : end - (begin == std::string::npos ? 0 : begin + 1));
}

}  // namespace kvtest
