// The programs take the database library at load time and import from it only the eight
// functions of the database link: the loader refuses to start them without the library.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Runs the command through the shell and returns its standard output. A command that cannot be
// started gives an empty string, and the exit status is not looked at, so a failing tool shows
// only as text the checks below do not find.
std::string Output(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buffer;
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0) out.append(buffer.data(), n);
    pclose(p);
    return out;
}

// The library's exports as its version script lists them.
std::set<std::string> Exports()
{
    std::ifstream map(kvtest::SourceDir() + "/dbaccess/quindle.map");
    std::set<std::string> names;
    // Takes an indented name ended by a semicolon: "    Disconnect;" gives "Disconnect", while
    // "global:", "*;" and "};" give nothing.
    const std::regex name(R"(^\s+([A-Za-z]+);)");
    std::smatch m;
    for (std::string line; std::getline(map, line);)
        if (std::regex_search(line, m, name)) names.insert(m[1]);
    return names;
}

TEST(LibraryImports, BothProgramsNeedTheDatabaseLibraryAndImportTheEightFunctionsOfTheLink)
{
    const std::set<std::string> exports = Exports();
    // Also stops the test when the map could not be opened, as the set is then empty.
    ASSERT_EQ(exports.size(), 20u);
    const std::set<std::string> eight = {"ConnectToDatabase",
                                         "Disconnect",
                                         "GetSQLString",
                                         "GetStatusMessage",
                                         "InsertBinSlipDataIntoBinSlipInfo",
                                         "RetrieveDeviceData",
                                         "SelectBinSlipDataFromBinSlipInfo",
                                         "WriteTextHeaderRecord"};
    for (const char* program : {KAVRON_RELEASE_EXE, KAVRON_HALBRECK_EXE}) {
        SCOPED_TRACE(program);
        // The quotes keep a program path with spaces one word for the shell.
        EXPECT_NE(Output(std::string("readelf -d '") + program + "'")
                      .find("Shared library: [libquindle.so.1]"),
                  std::string::npos);
        std::set<std::string> imported;
        std::istringstream lines(Output(std::string("nm -D --undefined-only '") + program + "'"));
        // nm shows such an import as "U Disconnect@QUINDLE_1"; the version tag keeps out the
        // symbols of other libraries.
        const std::regex symbol(R"(U ([A-Za-z_]+)@QUINDLE_1)");
        std::smatch m;
        for (std::string line; std::getline(lines, line);)
            if (std::regex_search(line, m, symbol)) imported.insert(m[1]);
        // Equal sets: a ninth import fails here just as a missing one does.
        EXPECT_EQ(imported, eight);
        for (const std::string& name : imported) EXPECT_TRUE(exports.count(name)) << name;
    }
}

}  // namespace
