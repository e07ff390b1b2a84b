#pragma once
// What the variant program's system tests share: a fresh home whose PLC data-block list holds
// DB3 and DB12, as an installed machine's does (the yield counter is mirrored through DB3, the
// bins' and tape stations' counters are put back into DB12), and the registry read back through
// the registry tool.
#include "tests/app/ProgramProcess.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace varianttest {

// Imports `body` (the lines after the REGEDIT4 header) into the home's registry; true when done.
bool ImportSettings(const std::filesystem::path& home, const std::string& body);
// The blocks ("DB 3", "DB 12") in the PLC manager's block list.
bool RegisterBlocks(const std::filesystem::path& home, const std::vector<std::string>& blocks);
// DB3 and DB12 in the list.
bool RegisterYieldBlock(const std::filesystem::path& home);

// Every integer value under `key` and its subkeys: "<key>\<name>" -> value.
std::map<std::string, long> ExportIntegers(const std::filesystem::path& home,
                                           const std::string& key);

}  // namespace varianttest
