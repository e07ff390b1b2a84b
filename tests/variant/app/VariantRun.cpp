#include "tests/variant/app/VariantRun.h"

#include <fstream>

namespace varianttest {

bool ImportSettings(const std::filesystem::path& home, const std::string& body)
{
    const std::filesystem::path file = home / "import.reg";
    std::ofstream(file, std::ios::binary) << "REGEDIT4\r\n\r\n" << body;
    return apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", file.string()}, home,
                             apptest::ProgramEnvironment(home)) == 0;
}

bool RegisterBlocks(const std::filesystem::path& home, const std::vector<std::string>& blocks)
{
    std::string body = "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks]\r\n";
    for (const std::string& block : blocks) body += "\"" + block + "\"=dword:00001fa0\r\n";
    return ImportSettings(home, body);
}

bool RegisterYieldBlock(const std::filesystem::path& home)
{
    return RegisterBlocks(home, {"DB 3", "DB 12"});
}

std::map<std::string, long> ExportIntegers(const std::filesystem::path& home,
                                           const std::string& key)
{
    std::map<std::string, long> values;
    const std::filesystem::path file = home / "export.reg";
    if (apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"export", key, file.string()}, home,
                          apptest::ProgramEnvironment(home)) != 0)
        return values;
    std::string section;
    for (const std::string& raw : apptest::ReadLines(file)) {
        std::string line;
        for (char c : raw)
            if (c != '\0' && c != '\r') line += c;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t at = line.find("\"=dword:");
        if (line.empty() || line.front() != '"' || at == std::string::npos) continue;
        values[section + "\\" + line.substr(1, at - 1)] =
            std::stol(line.substr(at + 8), nullptr, 16);
    }
    return values;
}

}  // namespace varianttest
