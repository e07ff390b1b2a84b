// The settings import and export tool, on a store of its own.
#include "tests/app/ProgramProcess.h"
#include "tests/support/ReadOnlyPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class RegeditToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home_ = fs::path(kvtest::Home()) / info->name();
        fs::create_directories(home_);
    }
    // The store's path goes in through the environment, so the tool works on registry.db in this
    // test's folder. The result is the tool's exit status, or -1 on a time-out.
    int Tool(const std::vector<std::string>& args)
    {
        return apptest::RunToEnd(KAVRON_REGEDIT_EXE, args, home_,
                                 {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}});
    }
    fs::path Write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps the \r\n of the text as written. The temporary stream closes at the
        // end of this statement, so the file is complete before its path is handed to the tool.
        std::ofstream(home_ / name, std::ios::binary) << text;
        return home_ / name;
    }
    // The exported file's text, its UTF-16 bytes read as plain characters.
    std::string Export(const std::string& key)
    {
        const fs::path file = home_ / "export.reg";
        // An export left by an earlier call must not be read as the result of this one.
        fs::remove(file);
        if (Tool({"export", key, file.string()}) != 0) return "";
        std::ifstream in(file, std::ios::binary);
        std::string text;
        // Dropping the zero bytes turns UTF-16 ASCII into plain text: the bytes 53 00 become "S".
        // This holds for ASCII only, which is all the tests look for.
        for (char c; in.get(c);)
            if (c != '\0') text += c;
        return text;
    }
    fs::path home_;
};

TEST_F(RegeditToolTest, ImportedValuesArePutInTheStoreAndExportedAgain)
{
    const fs::path good =
        Write("good.reg",
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\LastUseData]\r\n"
              "\"StartLotNo\"=\"LOT-1\"\r\n\"TapeLengthTS1\"=dword:000004b0\r\n");
    ASSERT_EQ(Tool({"import", good.string()}), 0);
    // The key asked for is the parent of the imported LastUseData group, so the export has to take
    // in subkeys too.
    const std::string text = Export("HKEY_CURRENT_USER\\Software\\Orvo");
    EXPECT_NE(text.find("\"StartLotNo\"=\"LOT-1\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"TapeLengthTS1\"=dword:000004b0"), std::string::npos) << text;
}

// A backup restored on a machine without the key that sealed its passwords: the import goes
// through and names each sealed value this machine cannot open.
TEST_F(RegeditToolTest, AnImportNamesEachSealedValueThisMachineCannotOpen)
{
    const fs::path restored =
        Write("restored.reg",
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_"
              "MACHINE\\Software\\Velmarke\\Kavron\\BinSlipSqlServer\\Settings]"
              "\r\n\"SqlServerPassword\"=\"sealed1:" +
                  std::string(80, 'A') +
                  "\"\r\n"
                  "\"SqlServerName\"=\"(local)\"\r\n");
    ASSERT_EQ(Tool({"import", restored.string()}), 0);
    std::ifstream in(home_ / "run.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("sealed value \\Software\\Velmarke\\Kavron\\BinSlipSqlServer\\Settings\\"
                       "SqlServerPassword: The machine key"),
              std::string::npos)
        << log;
    // The plain value from the same group must not be reported.
    EXPECT_EQ(log.find("SqlServerName"), std::string::npos) << log;
}

TEST_F(RegeditToolTest, ABadFileChangesNothingAndBadUsageIsRefused)
{
    const fs::path good = Write("good.reg",
                                "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\Test]\r\n"
                                "\"ScanRate\"=dword:00000005\r\n");
    ASSERT_EQ(Tool({"import", good.string()}), 0);
    const std::string before = Export("HKEY_CURRENT_USER\\Software\\Orvo");
    // Each bad file changes ScanRate before its fault; none of it may reach the store.
    const std::string head =
        "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\Test]\r\n"
        "\"ScanRate\"=dword:00000009\r\n";
    const struct {
        std::string value, message;
    } bad[] = {
        {"\"Broken\"=dword:zz", "line 5: a dword needs one to eight hex digits"},
        // A text the store would cut at its NUL.
        {std::string("\"A\"=\"x\0y\"", 9), "line 5: the text holds a NUL character"},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(Tool({"import", Write("bad.reg", head + b.value + "\r\n").string()}), 1)
            << b.message;
        std::ifstream in(home_ / "run.log");
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(log.find(b.message), std::string::npos) << log;
    }
    EXPECT_EQ(Tool({"import", (home_ / "missing.reg").string()}), 1);
    // Equal text means ScanRate is still 5 and not the 9 that each bad file set first.
    EXPECT_EQ(Export("HKEY_CURRENT_USER\\Software\\Orvo"), before);
    EXPECT_EQ(Tool({"export", "HKEY_CURRENT_USER\\Software\\Nowhere", (home_ / "x.reg").string()}),
              1);
    // Wrong usage ends with 2, apart from the 1 of a well-formed command that fails.
    EXPECT_EQ(Tool({}), 2);
    EXPECT_EQ(Tool({"import"}), 2);
    EXPECT_EQ(Tool({"copy", "a", "b"}), 2);
}

TEST_F(RegeditToolTest, AStoreThatCannotBeWrittenIsExportedAndRefusesImports)
{
    const fs::path good = Write("good.reg",
                                "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\Test]\r\n"
                                "\"ScanRate\"=dword:00000005\r\n");
    ASSERT_EQ(Tool({"import", good.string()}), 0);
    // This comes after the first import, which needs a writable store and leaves the value 5 to
    // look for.
    kvtest::ScopedReadOnly readOnly((home_ / "registry.db").string());
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make the store read-only here";
    // Only the store is read-only; the export file beside it can still be written.
    EXPECT_NE(Export("HKEY_CURRENT_USER\\Software\\Orvo").find("\"ScanRate\"=dword:00000005"),
              std::string::npos);
    const fs::path other = Write("other.reg",
                                 "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\Test]\r\n"
                                 "\"ScanRate\"=dword:00000009\r\n");
    EXPECT_EQ(Tool({"import", other.string()}), 1);
    readOnly.Undo();
    // The refused import carried 9, so finding 5 shows that nothing of it was stored.
    EXPECT_NE(Export("HKEY_CURRENT_USER\\Software\\Orvo").find("\"ScanRate\"=dword:00000005"),
              std::string::npos);
}

}  // namespace
