#pragma once
// Puts bytes in place of the sealed secrets' machine key, readable by this account only, as a
// damaged or restored key would lie there.
#include "platform/rtl/Files.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

namespace kvtest {

inline void WriteKeyFile(const std::string& windowsPath, const std::string& bytes)
{
    const std::string path = rtl::NativePath(windowsPath);
    ForceDirectories(ExtractFileDir(windowsPath));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), 0600);
}

}  // namespace kvtest
