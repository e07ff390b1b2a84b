#include "platform/registry/RegFile.h"

#include "platform/registry/Registry.h"
#include "tests/platform/registry/RegistryTestSupport.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using kvtest::Raised;
namespace fs = std::filesystem;

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 8-bit text of a Version 5 file's bytes (its characters are all in Windows-1252 here).
std::string TextOf(const std::string& bytes)
{
    std::u16string u;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        u.push_back(char16_t(static_cast<unsigned char>(bytes[i]) |
                             static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return rtl::Utf16ToCp1252(u);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find("\r\n", start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class RegFileTest : public ::testing::Test {
protected:
    void SetUp() override { kvtest::ClearTestKeys(); }
    void TearDown() override { kvtest::ClearTestKeys(); }
};

TEST_F(RegFileTest, ExportMatchesWhatRegExportWrites)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Orvo", true));
    r.WriteInteger("OSQtySet", 42);
    r.WriteString("Lot Number", "LOT-123 [A]");
    r.WriteString("Path", "C:\\ZU300\\PROGRAM\\");
    r.WriteString("Say \"x\"", "say \"hi\"");
    r.WriteFloat("RetestRateLimit", 1.5);
    r.WriteString("Caf\xE9", "\x80 5");
    r.WriteString("", "default");
    ASSERT_TRUE(r.OpenKey("Sub.Key [1]", true));
    r.WriteInteger("Neg", -1);
    std::string blob;
    for (int i = 0; i < 60; ++i) blob += char(i);
    r.WriteBinaryData("Blob", blob.data(), int(blob.size()));
    r.WriteString("Two Lines", "a\r\nb");
    ASSERT_TRUE(r.CreateKey("\\Software\\KvTest\\Orvo\\Empty"));

    fs::path dir = fs::path(kvtest::Home()) / "export";
    fs::create_directories(dir);
    std::ofstream(dir / "Orvo.reg") << "an older backup";
    registry::ExportRegFile("HKEY_CURRENT_USER\\Software\\KvTest\\Orvo",
                            (dir / "Orvo.reg").string());
    std::string golden =
        Slurp(fs::path(kvtest::SourceDir()) / "tests/platform/registry/golden/export.reg");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(Slurp(dir / "Orvo.reg"), golden);
    EXPECT_EQ(registry::ExportRegText("HKCU\\software\\kvtest\\orvo"), golden);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "a temporary file was left behind";
}

TEST_F(RegFileTest, HexLinesWrapAsRegeditDoes)
{
    struct Case {
        std::string name;
        int size;
        std::vector<int> bytesPerLine;
    };
    const Case cases[] = {
        {"ShellState", 36, {20, 16}},
        {"B", 100, {23, 25, 25, 25, 2}},
        {std::string(80, 'n'), 30, {1, 25, 4}},  // a long name leaves room for one byte
        {"One", 1, {1}},
        {"None", 0, {0}},
    };
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Hex", true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Hex\\" + c.name.substr(0, 10), true));
        std::string data(size_t(c.size), '\x5a');
        r.WriteBinaryData(c.name, data.data(), c.size);
        std::vector<std::string> lines = Lines(TextOf(registry::ExportRegText(
            "HKEY_CURRENT_USER\\Software\\KvTest\\Hex\\" + c.name.substr(0, 10))));
        ASSERT_GE(lines.size(), 3u + c.bytesPerLine.size());
        std::vector<int> counts;
        for (size_t i = 3; i < 3 + c.bytesPerLine.size(); ++i) {
            const std::string& line = lines[i];
            size_t n = 0;
            for (size_t p = 0; (p = line.find("5a", p)) != std::string::npos; p += 2) ++n;
            counts.push_back(int(n));
            bool last = i + 1 == 3 + c.bytesPerLine.size();
            EXPECT_EQ(line.back() == '\\', !last) << line;
            if (i > 3) {
                EXPECT_EQ(line.substr(0, 2), "  ");
            }
            if (c.name.size() < 60) {
                EXPECT_LE(line.size(), 80u) << line;
            }
        }
        EXPECT_EQ(counts, c.bytesPerLine);
        EXPECT_EQ(lines[3].substr(0, c.name.size() + 7), "\"" + c.name + "\"=hex:");
    }
}

TEST_F(RegFileTest, RoundTripOfEveryTypeAndAwkwardNames)
{
    // Types TRegistry does not write come in through a file.
    registry::ImportRegText(
        kvtest::Utf16File("Windows Registry Editor Version 5.00\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\KvTest\\Round [Trip] 1.0]\r\n"
                          "\"Expand\"=hex(2):25,00,50,00,41,00,54,00,48,00,25,00,00,00\r\n"
                          "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
                          "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
                          "\"None\"=hex(0):\r\n"));
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Round [Trip] 1.0\\Sub key \xE9\\x=y;z \"q\"", true));
    std::string big;
    for (int i = 0; i < 200; ++i) big += char(255 - i);
    r.WriteInteger("with blank", 0);
    r.WriteInteger("[bracket]", -1);
    r.WriteInteger("big", INT_MIN);
    r.WriteString("quo\"te", "she said \"hi\"");
    r.WriteString("back\\slash", "C:\\");
    r.WriteString("ends with \\", "line1\r\nline2");
    r.WriteString("\xE9\x80\xFF\x81", "\xE9\x80\xFF\x81");
    r.WriteString("", "");
    r.WriteBinaryData("semi;colon", nullptr, 0);
    r.WriteBinaryData("eq=ual", big.data(), int(big.size()));
    r.WriteFloat("line\r\nbreak", 3.25);
    r.WriteDateTime("@", 46009.75);

    const std::string key = "HKEY_CURRENT_USER\\Software\\KvTest";
    std::string first = registry::ExportRegText(key);
    ASSERT_TRUE(r.DeleteKey(kvtest::kTestKey));
    registry::ImportRegText(first);
    EXPECT_EQ(registry::ExportRegText(key), first);

    TRegistry back;
    ASSERT_TRUE(back.OpenKey("\\software\\kvtest\\round [trip] 1.0", false));
    EXPECT_EQ(back.GetDataType("Expand"), rdExpandString);
    EXPECT_EQ(back.ReadString("Expand"), "%PATH%");
    EXPECT_EQ(back.GetDataType("Q"), rdUnknown);
    ASSERT_TRUE(back.OpenKey("Sub key \xE9\\X=Y;Z \"Q\"", false));
    EXPECT_EQ(back.ReadInteger("[bracket]"), -1);
    EXPECT_EQ(back.ReadInteger("big"), INT_MIN);
    EXPECT_EQ(back.ReadString("quo\"te"), "she said \"hi\"");
    EXPECT_EQ(back.ReadString("back\\slash"), "C:\\");
    EXPECT_EQ(back.ReadString("ends with \\"), "line1\r\nline2");
    EXPECT_EQ(back.ReadString("\xE9\x80\xFF\x81"), "\xE9\x80\xFF\x81");
    EXPECT_TRUE(back.ValueExists(""));
    EXPECT_EQ(back.GetDataSize("semi;colon"), 0);
    char buf[256];
    ASSERT_EQ(back.ReadBinaryData("eq=ual", buf, sizeof buf), 200);
    EXPECT_EQ(std::string(buf, 200), big);
    EXPECT_EQ(back.ReadFloat("line\r\nbreak"), 3.25);
    EXPECT_EQ(back.ReadDateTime("@"), 46009.75);
    std::vector<std::string> names;
    back.GetValueNames(names);
    EXPECT_EQ(names.size(), 12u);
}

TEST_F(RegFileTest, AKeyNameWithAControlCharacterIsRefusedSoEveryTreeExportsBack)
{
    TRegistry r;
    for (const char* name : {"a\r\nb", "tab\there", "\x1f"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(r.OpenKey(std::string("\\Software\\KvTest\\") + name, true));
        EXPECT_FALSE(r.KeyExists(std::string("\\Software\\KvTest\\") + name));
    }
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\printable ]\"[", true));
    r.WriteString("v", "x");
    const std::string first = registry::ExportRegText("HKEY_CURRENT_USER\\Software\\KvTest");
    ASSERT_TRUE(r.DeleteKey(kvtest::kTestKey));
    registry::ImportRegText(first);
    EXPECT_EQ(registry::ExportRegText("HKEY_CURRENT_USER\\Software\\KvTest"), first);
}

TEST_F(RegFileTest, Regedit4ImportWithDeletions)
{
    TRegistry r;
    r.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Kavron\\Old\\Child", true));
    r.WriteInteger("x", 1);
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Kavron\\Settings", true));
    r.WriteInteger("Gone", 1);

    fs::path file = fs::path(kvtest::Home()) / "velmarke4.reg";
    std::ofstream(file, std::ios::binary)
        << "REGEDIT4\n\n"
           "; written by hand\n"
           "[HKEY_LOCAL_MACHINE\\Software\\KvTest\\Kavron\\Settings]\n"
           "\"Caf\xE9\"=\"\x80 \\\\ \\\"q\\\"\"\n"
           "\"Num\" = dword:10\n"
           "\"Exp\"=hex(2):25,50,41,54,48,25,00\n"
           "\"Bin\"=hex:01,02,\\\n"
           "  03\n"
           "@=\"dflt\"\n"
           "\n"
           "[-HKEY_LOCAL_MACHINE\\Software\\KvTest\\Kavron\\Old]\n"
           "\"Ignored\"=\"x\"\n"
           "\n"
           "[HKEY_LOCAL_MACHINE\\Software\\KvTest\\Kavron\\Settings]\n"
           "\"Gone\"=-\n";
    registry::ImportRegFile(file.string());

    EXPECT_EQ(r.ReadString("caf\xE9"), "\x80 \\ \"q\"");
    EXPECT_EQ(r.ReadInteger("Num"), 16);
    EXPECT_EQ(r.GetDataType("Exp"), rdExpandString);
    EXPECT_EQ(r.ReadString("Exp"), "%PATH%");
    char bin[3];
    ASSERT_EQ(r.ReadBinaryData("Bin", bin, 3), 3);
    EXPECT_EQ(std::string(bin, 3), "\x01\x02\x03");
    EXPECT_EQ(r.ReadString(""), "dflt");
    EXPECT_FALSE(r.ValueExists("Gone"));
    EXPECT_FALSE(r.KeyExists("\\Software\\KvTest\\Kavron\\Old"));
}

TEST_F(RegFileTest, FileWithAnErrorChangesNothing)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Keep", true));
    r.WriteInteger("v", 1);
    const std::string v5 = "Windows Registry Editor Version 5.00\r\n\r\n";
    const std::string keep = "[HKEY_CURRENT_USER\\Software\\KvTest\\Keep]\r\n";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"REGEDIT5\r\n\r\n" + keep, "registry file, line 1: not a registry file"},
        {v5 + "[HKEY_CURRENT_USER\\Software\\KvTest\\New]\r\n" + keep +
             "\"v\"=dword:2\r\n\"w\"=dword:xyz\r\n",
         "registry file, line 6: a dword needs one to eight hex digits"},
        {v5 + "\"v\"=dword:2\r\n", "registry file, line 3: a value before any key"},
        {v5 + "[HKEY_CLASSES_ROOT\\x]\r\n",
         "registry file, line 3: not a key of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE"},
        {v5 + keep + "\"v\"=\"abc\r\n", "registry file, line 4: the text has no closing quote"},
        {v5 + keep + "\"v=1\r\n", "registry file, line 4: the value name has no closing quote"},
        {v5 + keep + "\"b\"=hex:01,1g\r\n", "registry file, line 4: bad hex byte"},
        {v5 + keep + "\"b\"=dword:123456789\r\n",
         "registry file, line 4: a dword needs one to eight hex digits"},
        {v5 + keep + "\"b\"=qword:1\r\n", "registry file, line 4: unknown kind of value"},
        {v5 + "[-HKEY_CURRENT_USER]\r\n", "registry file, line 3: a root key cannot be deleted"},
        {v5 + "[HKEY_CURRENT_USER\\Software\r\n",
         "registry file, line 3: a key line must end with ']'"},
        {v5 + "[HKEY_CURRENT_USER\\a\\\\b]\r\n",
         "registry file, line 3: a key name in the path is empty or too long"},
        {v5 + keep + "garbage\r\n", "registry file, line 4: neither a key nor a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Raised([&] { registry::ImportRegText(kvtest::Utf16File(c.text)); }), c.message);
        EXPECT_EQ(r.ReadInteger("v"), 1);
        EXPECT_FALSE(r.KeyExists("\\Software\\KvTest\\New"));
    }
    EXPECT_EQ(Raised([] { registry::ImportRegText(std::string("\xFF\xFE\x41", 3)); }),
              "registry file: the UTF-16 text has an odd number of bytes");
    std::string missing = kvtest::Home() + "/no-such.reg";
    EXPECT_EQ(Raised([&] { registry::ImportRegFile(missing); }),
              "Cannot read " + missing + ": No such file or directory");
}

TEST_F(RegFileTest, ExportFailuresLeaveNoFile)
{
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Here", true));
    EXPECT_EQ(Raised([] { registry::ExportRegText("HKEY_CURRENT_USER\\Software\\KvTest\\Nope"); }),
              "The registry key HKEY_CURRENT_USER\\Software\\KvTest\\Nope does not exist");
    EXPECT_EQ(Raised([] { registry::ExportRegText("HKEY_USERS\\Software"); }),
              "Invalid registry key name HKEY_USERS\\Software");
    fs::path target = fs::path(kvtest::Home()) / "no-such-dir" / "x.reg";
    EXPECT_NE(Raised([&] {
                  registry::ExportRegFile("HKEY_CURRENT_USER\\Software\\KvTest", target.string());
              }),
              "");
    EXPECT_FALSE(fs::exists(target.parent_path()));
}

}  // namespace
