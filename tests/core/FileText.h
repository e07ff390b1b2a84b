#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace coretest {

// The whole file as bytes; "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace coretest
