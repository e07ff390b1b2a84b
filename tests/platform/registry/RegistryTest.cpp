/*
 * Runs TRegistry against real test keys and checks what comes back: stored types and sizes, name
 * matching, path resolution, refused access, deleted keys and parallel use. The fixture clears the
 * test keys and opens a fresh Values key, so a test starts with no values of its own. Where a test
 * must see the store apart from the fixture's handle, it opens a second TRegistry on the same
 * path. Failure shows in two ways: opening, deleting and existence checks return false, while
 * typed reads and writes can raise. Raised turns an exception into its message text, which is
 * empty when nothing was thrown.
 */
#include "platform/registry/Registry.h"

#include "tests/platform/registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using kvtest::Raised;
using Names = std::vector<std::string>;

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing here as well as in TearDown covers keys left by a run that stopped halfway. If
        // the open below fails, the fatal assertion keeps the test body from running.
        kvtest::ClearTestKeys();
        ASSERT_TRUE(reg.OpenKey("\\Software\\KvTest\\Values", true));
    }
    // Runs before the fixture's members are destroyed, so the keys are removed while reg may still
    // hold one of them open.
    void TearDown() override { kvtest::ClearTestKeys(); }

    TRegistry reg;
};

// Builds the string from the returned count, so zero bytes inside the data survive and a missing
// value gives "". Data must fit the 64 bytes.
std::string ReadBinary(const TRegistry& r, const std::string& name)
{
    char buf[64];
    int n = r.ReadBinaryData(name, buf, sizeof buf);
    return std::string(buf, size_t(n));
}

TEST_F(RegistryTest, EachTypeReadsBackWithItsRegistryType)
{
    using W = std::function<void(TRegistry&, const std::string&)>;
    // One row writes a value under its name, reads it back and states the registry type and byte
    // size expected. A string's size counts its terminating zero: "LOT-123" is 7 characters and 8
    // bytes, "" is 1 byte, and "ab\0cd" is cut at its first zero and takes 3.
    struct Case {
        const char* name;
        W write;
        W check;
        TRegDataType type;
        int size;
    };
    // The length is passed because the second byte is zero; built from the literal alone, the
    // string would end after one byte.
    const std::string bytes("\x01\x00\xFF", 3);
    const Case cases[] = {
        {"Int", [](auto& r, auto& n) { r.WriteInteger(n, 42); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadInteger(n), 42); }, rdInteger, 4},
        {"IntMin", [](auto& r, auto& n) { r.WriteInteger(n, INT_MIN); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadInteger(n), INT_MIN); }, rdInteger, 4},
        {"IntNeg", [](auto& r, auto& n) { r.WriteInteger(n, -1); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadInteger(n), -1); }, rdInteger, 4},
        {"BoolTrue", [](auto& r, auto& n) { r.WriteBool(n, true); },
         [](auto& r, auto& n) {
             // A bool is stored as the integer 1 or 0, so both reads work on the same value. The
             // BoolFromFive row shows that a nonzero number other than 1 also reads as true.
             EXPECT_TRUE(r.ReadBool(n));
             EXPECT_EQ(r.ReadInteger(n), 1);
         },
         rdInteger, 4},
        {"BoolFalse", [](auto& r, auto& n) { r.WriteBool(n, false); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadInteger(n), 0); }, rdInteger, 4},
        {"BoolFromFive", [](auto& r, auto& n) { r.WriteInteger(n, 5); },
         [](auto& r, auto& n) { EXPECT_TRUE(r.ReadBool(n)); }, rdInteger, 4},
        {"Str", [](auto& r, auto& n) { r.WriteString(n, "LOT-123"); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadString(n), "LOT-123"); }, rdString, 8},
        {"StrEmpty", [](auto& r, auto& n) { r.WriteString(n, ""); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadString(n), ""); }, rdString, 1},
        {"Str8Bit", [](auto& r, auto& n) { r.WriteString(n, "\x80\xE9\xFF"); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadString(n), "\x80\xE9\xFF"); }, rdString, 4},
        {"StrNul", [](auto& r, auto& n) { r.WriteString(n, std::string("ab\0cd", 5)); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadString(n), "ab"); }, rdString, 3},
        {"Float", [](auto& r, auto& n) { r.WriteFloat(n, 1.5); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadFloat(n), 1.5); }, rdBinary, 8},
        {"DateTime", [](auto& r, auto& n) { r.WriteDateTime(n, 46009.25); },
         [](auto& r, auto& n) { EXPECT_EQ(r.ReadDateTime(n), 46009.25); }, rdBinary, 8},
        {"Binary", [&](auto& r, auto& n) { r.WriteBinaryData(n, bytes.data(), 3); },
         [&](auto& r, auto& n) { EXPECT_EQ(ReadBinary(r, n), bytes); }, rdBinary, 3},
        {"BinaryEmpty", [](auto& r, auto& n) { r.WriteBinaryData(n, nullptr, 0); },
         [](auto& r, auto& n) { EXPECT_EQ(ReadBinary(r, n), ""); }, rdBinary, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write(reg, c.name);
        EXPECT_TRUE(reg.ValueExists(c.name));
        c.check(reg, c.name);
        EXPECT_EQ(reg.GetDataType(c.name), c.type);
        EXPECT_EQ(reg.GetDataSize(c.name), c.size);
    }
    // Size -1 tells a missing value from an empty binary one, whose size is 0.
    EXPECT_EQ(reg.GetDataType("Nope"), rdUnknown);
    EXPECT_EQ(reg.GetDataSize("Nope"), -1);
}

TEST_F(RegistryTest, MissingValuesAndMismatchedTypes)
{
    reg.WriteInteger("Dword", 7);
    reg.WriteString("Sz", "text");
    reg.WriteFloat("Bin8", 2.5);
    // Bin3 has the right registry type for a float but the wrong length, so its rows test the size
    // check, where Sz and Dword test the type check.
    reg.WriteBinaryData("Bin3", "\x01\x02\x03", 3);
    reg.WriteBinaryData("BinEmpty", nullptr, 0);

    enum Read { Integer, Bool, Float, DateTime, String, Binary, SmallBinary };
    // Turns each kind of read into text, so that one expected column can hold either a result or
    // an error message.
    auto run = [&](Read how, const std::string& name) {
        char buf[4];
        switch (how) {
            case Integer:
                return std::to_string(reg.ReadInteger(name));
            case Bool:
                // The lambda's return type is deduced, so this branch must give a std::string like
                // the others; a bare const char* would not compile.
                return std::string(reg.ReadBool(name) ? "true" : "false");
            case Float:
                return std::to_string(reg.ReadFloat(name));
            case DateTime:
                return std::to_string(reg.ReadDateTime(name));
            case String:
                // The quotes make an empty string show as '' in the table instead of as nothing.
                return "'" + reg.ReadString(name) + "'";
            case Binary:
                return std::to_string(ReadBinary(reg, name).size()) + " bytes";
            case SmallBinary:
                // Four bytes are too few for Bin8's eight. The read raises instead of handing back
                // the first half.
                return std::to_string(reg.ReadBinaryData(name, buf, 4)) + " bytes";
        }
        return std::string();
    };
    struct Case {
        const char* name;
        Read how;
        const char* result;  // what the read gives, or the message it raises
    };
    // A missing value raises for numbers, bools and dates but gives an empty result for strings
    // and binaries. The message carries the name that was asked for.
    const Case cases[] = {
        {"Nope", Integer, "Failed to get data for 'Nope'"},
        {"Nope", Bool, "Failed to get data for 'Nope'"},
        {"Nope", Float, "Failed to get data for 'Nope'"},
        {"Nope", DateTime, "Failed to get data for 'Nope'"},
        {"Nope", String, "''"},
        {"Nope", Binary, "0 bytes"},
        {"Sz", Integer, "Invalid data type for 'Sz'"},
        {"Sz", Bool, "Invalid data type for 'Sz'"},
        {"Sz", Float, "Invalid data type for 'Sz'"},
        {"Sz", Binary, "Invalid data type for 'Sz'"},
        {"Dword", String, "Invalid data type for 'Dword'"},
        {"Dword", Float, "Invalid data type for 'Dword'"},
        {"Dword", Binary, "Invalid data type for 'Dword'"},
        {"Bin8", Integer, "Invalid data type for 'Bin8'"},
        {"Bin8", Bool, "Invalid data type for 'Bin8'"},
        {"Bin8", String, "Invalid data type for 'Bin8'"},
        {"Bin8", SmallBinary, "Invalid data type for 'Bin8'"},
        {"Bin8", Binary, "8 bytes"},
        {"Bin3", Float, "Invalid data type for 'Bin3'"},
        {"Bin3", DateTime, "Invalid data type for 'Bin3'"},
        {"BinEmpty", String, "''"},  // the class library reads any empty value as ""
        {"dword", Integer, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " read " + std::to_string(c.how));
        std::string got;
        std::string raised = Raised([&] { got = run(c.how, c.name); });
        // When the read raises, got is still empty and the message is compared instead. Sz read as
        // Integer yields the message, while dword yields "7".
        EXPECT_EQ(raised.empty() ? got : raised, c.result);
    }
}

TEST_F(RegistryTest, NoKeyOpenRaisesOnReadAndWrite)
{
    // The value is stored before the key is closed, so the failures below come from the closed key
    // and not from a missing value.
    reg.WriteInteger("Dword", 7);
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    // String and binary reads raise here too, although with a key open they return empty for a
    // missing value.
    const std::vector<std::function<void()>> reads = {
        [&] { reg.ReadInteger("Dword"); }, [&] { reg.ReadBool("Dword"); },
        [&] { reg.ReadFloat("Dword"); },   [&] { reg.ReadDateTime("Dword"); },
        [&] { reg.ReadString("Dword"); },  [&] { ReadBinary(reg, "Dword"); },
    };
    for (const auto& read : reads) EXPECT_EQ(Raised(read), "Failed to get data for 'Dword'");
    const std::vector<std::function<void()>> writes = {
        [&] { reg.WriteInteger("Dword", 1); }, [&] { reg.WriteBool("Dword", true); },
        [&] { reg.WriteFloat("Dword", 1); },   [&] { reg.WriteDateTime("Dword", 1); },
        [&] { reg.WriteString("Dword", ""); }, [&] { reg.WriteBinaryData("Dword", "x", 1); },
    };
    for (const auto& write : writes) EXPECT_EQ(Raised(write), "Failed to set data for 'Dword'");
    // Without an open key these two answer false instead of raising.
    EXPECT_FALSE(reg.ValueExists("Dword"));
    EXPECT_FALSE(reg.DeleteValue("Dword"));
    // The stale entry proves that the list is emptied even when there is no key to list.
    Names names{"stale"};
    reg.GetValueNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstCase)
{
    ASSERT_TRUE(reg.OpenKey("Bin R 12", true));
    reg.WriteInteger("Tape1SizeSet", 1);
    // Overwrites the value above instead of adding a second one; the name keeps the case of the
    // first write.
    reg.WriteInteger("TAPE1SIZESET", 2);
    reg.WriteString("Lot [A].Number x", "L1");
    reg.WriteString("\xE9t\xE9", "lower");  // 8-bit letters are not folded
    reg.WriteString("\xC9T\xC9", "upper");

    TRegistry other;
    ASSERT_TRUE(other.OpenKey("\\SOFTWARE\\kvtest\\VALUES\\bin r 12", false));
    // The path is reported as this handle spelled it, without the leading backslash, not in the
    // case the keys were created with.
    EXPECT_EQ(other.CurrentPath(), "SOFTWARE\\kvtest\\VALUES\\bin r 12");
    EXPECT_EQ(other.ReadInteger("tape1sizeset"), 2);
    EXPECT_EQ(other.ReadString("LOT [a].NUMBER X"), "L1");
    EXPECT_EQ(other.ReadString("\xE9T\xE9"), "lower");
    EXPECT_EQ(other.ReadString("\xC9t\xC9"), "upper");
    Names names;
    other.GetValueNames(names);
    // Four names from five writes, in the order they were first written.
    EXPECT_EQ(names, (Names{"Tape1SizeSet", "Lot [A].Number x", "\xE9t\xE9", "\xC9T\xC9"}));

    // A value deleted and made again takes the new case.
    EXPECT_TRUE(other.DeleteValue("TAPE1sizeSET"));
    EXPECT_FALSE(other.DeleteValue("Tape1SizeSet"));
    other.WriteInteger("TAPE1SIZESET", 3);
    other.GetValueNames(names);
    // The value made again is listed last; it does not return to its old place.
    EXPECT_EQ(names.back(), "TAPE1SIZESET");

    ASSERT_TRUE(other.OpenKey("\\software\\KVTEST\\values", false));
    other.GetKeyNames(names);
    // The list is replaced, not appended to, and the subkey shows the case it was created with
    // although this path was opened in another.
    EXPECT_EQ(names, Names{"Bin R 12"});
    EXPECT_TRUE(other.KeyExists("BIN R 12"));
}

TEST_F(RegistryTest, KeyPathsAbsoluteAndRelative)
{
    TRegistry r;
    struct Step {
        const char* key;
        bool create;
        bool opens;
        const char* pathAfter;
    };
    // The steps share one TRegistry and must run in this order, since a relative key starts from
    // wherever the previous step left off. A failed open keeps the earlier key: after "Missing"
    // fails the path is still Paths, which is why "Child\" then resolves below it. An empty part
    // between two backslashes is refused even when creating.
    const Step steps[] = {
        {"Software\\KvTest\\Paths", true, true, "Software\\KvTest\\Paths"},  // from the root
        {"Child", true, true, "Software\\KvTest\\Paths\\Child"},             // from the open key
        {"\\Software\\KvTest\\Paths", false, true, "Software\\KvTest\\Paths"},
        {"Missing", false, false, "Software\\KvTest\\Paths"},
        {"Child\\", false, true, "Software\\KvTest\\Paths\\Child"},
        {"", false, true, "Software\\KvTest\\Paths\\Child"},  // the open key itself
        {"\\Software\\KvTest\\Paths\\a\\\\b", true, false, "Software\\KvTest\\Paths\\Child"},
        {"\\\\Software", false, false, "Software\\KvTest\\Paths\\Child"},
        {"\\Software\\KvTest\\Paths\\Deep\\er\\still", true, true,
         "Software\\KvTest\\Paths\\Deep\\er\\still"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(r.OpenKey(s.key, s.create), s.opens);
        EXPECT_EQ(r.CurrentPath(), s.pathAfter);
    }
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Paths", false));
    EXPECT_TRUE(r.KeyExists("Child"));
    EXPECT_TRUE(r.KeyExists("\\Software\\KvTest\\Paths\\Deep\\er"));
    // The leading backslash makes this start at the root, where there is no Child, so the key
    // found by the relative name above is not found here.
    EXPECT_FALSE(r.KeyExists("\\Child"));
    EXPECT_TRUE(r.HasSubKeys());

    // 255 characters is the longest name accepted for a single key; one more raises instead of
    // returning false.
    EXPECT_TRUE(r.CreateKey(std::string(255, 'k')));
    EXPECT_EQ(Raised([&] { r.CreateKey(std::string(256, 'k')); }),
              "Failed to create key " + std::string(256, 'k'));

    // Deleting takes everything below; the open key stays where it is.
    ASSERT_TRUE(r.OpenKey("Deep\\er\\still", false));
    // Puts a value in the deepest key, so the delete below has to remove keys that are not empty.
    r.WriteInteger("v", 1);
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Paths", false));
    EXPECT_TRUE(r.DeleteKey("Deep"));
    EXPECT_FALSE(r.KeyExists("Deep\\er\\still"));
    EXPECT_FALSE(r.DeleteKey("Deep"));
    EXPECT_EQ(r.CurrentPath(), "Software\\KvTest\\Paths");

    // The roots are separate trees; changing the root closes the key.
    r.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(r.CurrentPath(), "");
    EXPECT_FALSE(r.KeyExists("\\Software\\KvTest\\Paths"));
    ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Paths", true));
    r.WriteInteger("Where", 2);
    reg.setRootKey(HKEY_CURRENT_USER);
    // Opens without creating, so it also shows that r made its first Paths key under
    // HKEY_CURRENT_USER, the root a new TRegistry starts with.
    ASSERT_TRUE(reg.OpenKey("\\Software\\KvTest\\Paths", false));
    EXPECT_FALSE(reg.ValueExists("Where"));
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWrites)
{
    reg.WriteInteger("Kept", 5);
    TRegistry ro(KEY_ALL_ACCESS);
    ASSERT_TRUE(ro.OpenKeyReadOnly("\\Software\\KvTest\\Values"));
    // The read-only open replaces the full access asked for in the constructor.
    EXPECT_EQ(ro.Access(), KEY_READ);
    EXPECT_EQ(ro.ReadInteger("Kept"), 5);
    EXPECT_EQ(Raised([&] { ro.WriteInteger("Kept", 6); }), "Failed to set data for 'Kept'");
    // A refused delete returns false where the refused write raises. The read through reg then
    // confirms that the value was left alone.
    EXPECT_FALSE(ro.DeleteValue("Kept"));
    EXPECT_EQ(reg.ReadInteger("Kept"), 5);
    EXPECT_FALSE(ro.OpenKeyReadOnly("\\Software\\KvTest\\NotThere"));
}

TEST_F(RegistryTest, KeyDeletedUnderAnOpenHandle)
{
    reg.WriteInteger("Gone", 1);
    TRegistry other;
    // Succeeds although reg still has this key open.
    ASSERT_TRUE(other.DeleteKey("\\Software\\KvTest\\Values"));
    EXPECT_FALSE(reg.ValueExists("Gone"));
    EXPECT_EQ(Raised([&] { reg.ReadInteger("Gone"); }), "Failed to get data for 'Gone'");
    EXPECT_EQ(Raised([&] { reg.WriteInteger("Gone", 2); }), "Failed to set data for 'Gone'");
    // A relative open starts from the dead handle, so it fails even when asked to create; the path
    // is not looked up again.
    EXPECT_FALSE(reg.OpenKey("Sub", true));
    EXPECT_FALSE(other.KeyExists("\\Software\\KvTest\\Values"));
    // Making the key again gives a new key; the old handle stays dead.
    ASSERT_TRUE(other.OpenKey("\\Software\\KvTest\\Values", true));
    other.WriteInteger("Gone", 3);
    // The path is the same and the value exists there again, but reg stays tied to the deleted
    // key.
    EXPECT_FALSE(reg.ValueExists("Gone"));
}

TEST_F(RegistryTest, ManyThreadsWriteAndReadAtOnce)
{
    constexpr int kThreads = 4, kWrites = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            TRegistry r;
            // A fatal assertion leaves just this lambda; the other threads carry on.
            ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Threads\\T" + std::to_string(t), true));
            // Cycles through 100 names, writing each 20 times. The last pass has i from 1900 to
            // 1999.
            for (int i = 0; i < kWrites; ++i) r.WriteInteger("V" + std::to_string(i % 100), i);
        });
        threads.emplace_back([t] {
            TRegistry r;
            for (int i = 0; i < kWrites; ++i) {
                // The reader may get here before its writer has made the key or V0, so a false
                // answer is not a failure. Once V0 exists no thread deletes it, so the read below
                // cannot miss it; an exception escaping a thread would end the whole program.
                if (r.OpenKey("\\Software\\KvTest\\Threads\\T" + std::to_string(t), false) &&
                    r.ValueExists("V0")) {
                    EXPECT_GE(r.ReadInteger("V0"), 0);
                }
            }
        });
    }
    // The final values are settled only once the writers are done, and destroying a thread that
    // was not joined would terminate the program.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\KvTest\\Threads\\T" + std::to_string(t), false));
        for (int v = 0; v < 100; ++v) {
            // The last pass leaves 1900 + v under each name: V0 holds 1900 and V99 holds 1999. A
            // lost or misplaced write would show here.
            EXPECT_EQ(r.ReadInteger("V" + std::to_string(v)), kWrites - 100 + v);
        }
    }
}

}  // namespace
