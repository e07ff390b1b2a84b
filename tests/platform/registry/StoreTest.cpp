#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

#include "tests/platform/registry/RegistryTestSupport.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// A folder of the test's own, inside the fresh home the test main gives every test.
std::string TestDir(const std::string& name)
{
    fs::path dir = fs::path(kvtest::Home()) / name;
    fs::create_directories(dir);
    return dir.string();
}

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One answer of a query on the file, read behind the store's back.
std::string Query(const std::string& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    std::string out = "<error>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int64_t NowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TEST(RegistryStore, ValuesSurviveCloseAndReopen)
{
    kvtest::ScopedStoreFile file(TestDir("reopen") + "/registry.db");
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Orvo\\DEFAULT", true));
        r.WriteInteger("OSQtySet", 42);
        r.WriteString("Lot Number", "LOT \xE9");
        r.WriteBool("ActivatedTS1", true);
        r.WriteFloat("RetestRateLimit", 0.25);
        r.WriteBinaryData("Blob", "\0\1\2", 3);
        r.WriteInteger("Temp", 1);
        r.WriteInteger("zLast", 9);
        ASSERT_TRUE(r.DeleteValue("temp"));
        ASSERT_TRUE(r.OpenKey("Empty Key", true));
        ASSERT_TRUE(r.OpenKey("\\Software\\Orvo\\Old\\Deeper", true));
        r.WriteInteger("x", 1);
        ASSERT_TRUE(r.DeleteKey("\\Software\\Orvo\\Old"));
        r.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(r.OpenKey("\\Software\\Velmarke\\Kavron\\CBase", true));
        r.WriteBool("DebugMode_OnOff", false);
    }
    registry::Store::ResetForTests();

    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\software\\orvo\\default", false));
    EXPECT_EQ(r.ReadInteger("OSQtySet"), 42);
    EXPECT_EQ(r.ReadString("lot number"), "LOT \xE9");
    EXPECT_TRUE(r.ReadBool("ActivatedTS1"));
    EXPECT_EQ(r.ReadFloat("RetestRateLimit"), 0.25);
    char blob[3];
    ASSERT_EQ(r.ReadBinaryData("Blob", blob, 3), 3);
    EXPECT_EQ(std::string(blob, 3), std::string("\0\1\2", 3));
    Names names;
    r.GetValueNames(names);
    EXPECT_EQ(names, (Names{"OSQtySet", "Lot Number", "ActivatedTS1", "RetestRateLimit", "Blob",
                            "zLast"}));
    r.GetKeyNames(names);
    EXPECT_EQ(names, Names{"Empty Key"});
    EXPECT_FALSE(r.KeyExists("\\Software\\Orvo\\Old"));
    TRegistry lm;
    lm.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmarke\\Kavron\\CBase", false));
    EXPECT_FALSE(lm.ReadBool("DebugMode_OnOff"));

    // Changes to what came from the file reach it too, a key deleted and made again included.
    EXPECT_TRUE(r.DeleteKey("Empty Key"));
    EXPECT_TRUE(r.DeleteValue("Blob"));
    r.WriteInteger("OSQtySet", 43);
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmarke\\Kavron\\CBase\\Sub", true));
    lm.WriteInteger("old", 1);
    ASSERT_TRUE(lm.DeleteKey("\\Software\\Velmarke\\Kavron\\CBase"));
    ASSERT_TRUE(lm.OpenKey("\\Software\\Velmarke\\Kavron\\CBASE", true));
    lm.WriteInteger("new", 2);
    registry::Store::ResetForTests();

    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Orvo\\DEFAULT", false));
    EXPECT_EQ(again.ReadInteger("OSQtySet"), 43);
    EXPECT_FALSE(again.ValueExists("Blob"));
    EXPECT_FALSE(again.HasSubKeys());
    again.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(again.OpenKey("\\Software\\Velmarke\\Kavron", false));
    again.GetKeyNames(names);
    EXPECT_EQ(names, Names{"CBASE"});
    ASSERT_TRUE(again.OpenKey("CBASE", false));
    EXPECT_FALSE(again.HasSubKeys());
    again.GetValueNames(names);
    EXPECT_EQ(names, Names{"new"});
}

TEST(RegistryStore, AfterShutdownEveryChangeIsWrittenAtOnce)
{
    std::string file = TestDir("shutdown") + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Late", true));
    r.WriteInteger("Before", 1);
    registry::Store::Shutdown();
    EXPECT_EQ(Query(file, "SELECT count(*) FROM vals WHERE name = CAST('Before' AS BLOB)"), "1");
    r.WriteInteger("After", 2);
    EXPECT_EQ(Query(file, "SELECT count(*) FROM vals WHERE name = CAST('After' AS BLOB)"), "1");
    EXPECT_EQ(r.ReadInteger("After"), 2);
}

TEST(RegistryStore, DamagedFileIsMovedAsideNotOverwritten)
{
    std::string dir = TestDir("damaged");
    const std::string garbage(8192, 'x');
    std::ofstream(dir + "/registry.db", std::ios::binary) << garbage;
    kvtest::ScopedStoreFile scoped(dir + "/registry.db");
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Fresh", true));
        r.WriteInteger("After", 1);
        EXPECT_TRUE(registry::Store::Flush());
    }
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("registry.db.corrupt-", 0) == 0) {
            ++aside;
            EXPECT_EQ(Slurp(e.path()), garbage);
        }
    }
    EXPECT_EQ(aside, 1);
    registry::Store::ResetForTests();
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Fresh", false));
    EXPECT_EQ(r.ReadInteger("After"), 1);
}

// A store damaged again within the same second keeps both copies: the second is never moved over
// the first, whatever second it lands in. Copies of earlier damage are laid under the names the
// next few seconds would give, so the test does not depend on where in a second it runs.
TEST(RegistryStore, AStoreDamagedAgainKeepsEveryDamagedCopyUnderItsOwnName)
{
    const std::string dir = TestDir("damaged-twice");
    const std::string file = dir + "/registry.db";
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> earlier;
    for (int s = 0; s < 5; ++s) {
        const std::time_t t = now + s;
        std::tm tm{};
        localtime_r(&t, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
        earlier.push_back(file + ".corrupt-" + stamp);
        std::ofstream(earlier.back(), std::ios::binary) << "earlier copy " << s;
    }
    kvtest::ScopedStoreFile scoped(file);
    const std::string first(8192, 'x'), second(8192, 'y');
    for (const std::string* garbage : {&first, &second}) {
        registry::Store::ResetForTests();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << *garbage;
        const registry::Store::Status status = registry::Store::CurrentStatus();
        EXPECT_EQ(status.mode, registry::Store::Mode::ReadWrite);
        ASSERT_FALSE(status.damagedCopy.empty());
        EXPECT_EQ(status.damagedCopy.rfind(file + ".corrupt-", 0), 0u) << status.damagedCopy;
        EXPECT_EQ(Slurp(status.damagedCopy), *garbage) << status.damagedCopy;
    }
    for (size_t s = 0; s < earlier.size(); ++s)
        EXPECT_EQ(Slurp(earlier[s]), "earlier copy " + std::to_string(s)) << earlier[s];
    std::vector<std::string> kept;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("registry.db.corrupt-", 0) == 0)
            kept.push_back(Slurp(e.path()));
    EXPECT_EQ(kept.size(), earlier.size() + 2);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), first), 1);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), second), 1);
    // A sound file opened next names no damaged copy.
    registry::Store::ResetForTests();
    EXPECT_EQ(registry::Store::CurrentStatus().damagedCopy, "");
}

int64_t CountNamed(const std::string& file, const std::string& name)
{
    return std::stoll(
        Query(file, "SELECT count(*) FROM vals WHERE name = CAST('" + name + "' AS BLOB)"));
}

// Another process with a store of its own on the same file writes `name` = 1 and flushes.
// Writes `name` = 1 under "\Software\Shared" from a process of its own: this test program run
// again on the child test below, with the file in KAVRON_TEST_OTHER_REGISTRY. A fork of the test
// process would do it in a copy of a multi-threaded process, where a lock another thread held at
// the fork (the sanitizer's allocator among them) can hang the child for good.
void WriteFromAnotherProcess(const std::string& name)
{
    const std::string file = std::getenv("KAVRON_REGISTRY") ? std::getenv("KAVRON_REGISTRY") : "";
    ASSERT_FALSE(file.empty());
    std::vector<std::string> inherited;
    for (char** e = environ; *e; ++e) inherited.emplace_back(*e);
    // Under the shard pass this shard has a premature-exit file; under plain CTest there is
    // none, so a stand-in of this test's own goes through the same sifting and must come out
    // whole too.
    const char* shardMark = std::getenv("TEST_PREMATURE_EXIT_FILE");
    const bool standIn = !shardMark || !*shardMark;
    const std::string mark =
        standIn ? (fs::current_path() / "premature-exit.mark").string() : std::string(shardMark);
    if (standIn) {
        std::ofstream(mark).put('\n');
        inherited.push_back("TEST_PREMATURE_EXIT_FILE=" + mark);
    }
    std::vector<std::string> env;
    for (const std::string& entry : inherited) {
        // A shard's split would leave the child's one test to another shard. The premature-exit
        // file is the parent's: the child would take it away at its own end, and with it the
        // mark that tells an early exit of the parent's shard.
        if (entry.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || entry.rfind("GTEST_SHARD_", 0) == 0 ||
            entry.rfind("TEST_PREMATURE_EXIT_FILE=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back("KAVRON_TEST_OTHER_REGISTRY=" + file);
    env.push_back("KAVRON_TEST_OTHER_VALUE=" + name);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=RegistryStoreOtherProcess.WritesTheNamedValue";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_TRUE(fs::exists(mark)) << "the child took away this shard's premature-exit file";
    if (standIn) fs::remove(mark);
}

using kvtest::WriteLockHolder;

class HeldFlusher {
public:
    HeldFlusher() { registry::Store::HoldFlusherForTests(true); }
    ~HeldFlusher() { registry::Store::HoldFlusherForTests(false); }
};

// The other process of WriteFromAnotherProcess; without its variables it has nothing to do.
TEST(RegistryStoreOtherProcess, WritesTheNamedValue)
{
    const char* file = std::getenv("KAVRON_TEST_OTHER_REGISTRY");
    const char* name = std::getenv("KAVRON_TEST_OTHER_VALUE");
    if (!file || !name) GTEST_SKIP() << "run by WriteFromAnotherProcess only";
    kvtest::ScopedStoreFile scoped(file);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Shared", true));
    r.WriteInteger(name, 1);
    ASSERT_TRUE(registry::Store::Flush());
}

TEST(RegistryStore, AFailedFlushIsRetriedAndNeverDeletesWhatAnotherProcessWrote)
{
    std::string file = TestDir("shared") + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);
    HeldFlusher held;  // only the test's flushes write
    TRegistry a;
    ASSERT_TRUE(a.OpenKey("\\Software\\Shared\\Old", true));
    a.WriteInteger("InOld", 1);
    ASSERT_TRUE(a.OpenKey("\\Software\\Shared", true));
    a.WriteInteger("A0", 1);
    a.WriteInteger("Gone", 1);
    ASSERT_TRUE(registry::Store::Flush());

    WriteFromAnotherProcess("B");
    a.WriteInteger("A1", 1);
    ASSERT_TRUE(a.DeleteValue("Gone"));
    ASSERT_TRUE(a.DeleteKey("Old"));

    // A third party holds the file's write lock: this flush fails, the next ones succeed.
    WriteLockHolder holder(file);
    ASSERT_TRUE(holder.Holding());
    EXPECT_FALSE(registry::Store::Flush());
    EXPECT_FALSE(registry::Store::MakeDurable()) << "a file that takes nothing now is not durable";
    a.WriteInteger("A2", 1);
    holder.Release();
    EXPECT_TRUE(registry::Store::MakeDurable());
    EXPECT_EQ(CountNamed(file, "A2"), 1) << "on disk when it returns, the flusher held";
    EXPECT_TRUE(registry::Store::Flush());

    for (const char* name : {"A0", "A1", "A2", "B"}) EXPECT_EQ(CountNamed(file, name), 1) << name;
    for (const char* name : {"Gone", "InOld"}) EXPECT_EQ(CountNamed(file, name), 0) << name;
    EXPECT_EQ(Query(file,
                    "SELECT count(*) FROM keys WHERE path = CAST('Software\\Shared\\Old' "
                    "AS BLOB)"),
              "0");

    // After the final flush every change opens the file again, and still writes only itself.
    registry::Store::Shutdown();
    WriteFromAnotherProcess("B2");
    a.WriteInteger("A3", 1);
    EXPECT_EQ(CountNamed(file, "B2"), 1);
    EXPECT_EQ(CountNamed(file, "A3"), 1);

    registry::Store::ResetForTests();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Shared", false));
    Names names;
    again.GetValueNames(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"A0", "A1", "A2", "A3", "B", "B2"}));
    EXPECT_FALSE(again.HasSubKeys());
}

// A key's values grow, are deleted and made again, in memory and through a failed flush: every
// value stays readable by any spelling, the names keep their creation order, and the file ends up
// holding exactly what the tree holds.
TEST(RegistryStore, AKeyOfManyValuesKeepsEveryValueAndItsOrderThroughDeletionsAndAFailedFlush)
{
    std::string file = TestDir("many") + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);
    HeldFlusher held;
    std::vector<std::pair<std::string, int>> model;  // in creation order
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Many", true));
    auto write = [&](const std::string& name, int v) {
        r.WriteInteger(name, v);
        auto same = [&](const auto& e) { return Upper(e.first) == Upper(name); };
        auto it = std::find_if(model.begin(), model.end(), same);
        if (it == model.end()) {
            model.emplace_back(name, v);
        } else {
            it->second = v;
        }
    };
    auto erase = [&](const std::string& name) {
        ASSERT_TRUE(r.DeleteValue(name)) << name;
        std::erase_if(model, [&](const auto& e) { return Upper(e.first) == Upper(name); });
    };
    auto check = [&](TRegistry& reg) {
        Names names, want;
        reg.GetValueNames(names);
        for (const auto& [name, v] : model) {
            want.push_back(name);
            EXPECT_EQ(reg.ReadInteger(Upper(name)), v) << name;
        }
        EXPECT_EQ(names, want);
    };

    for (int i = 0; i < 1000; ++i) write("Value" + std::to_string(i), i);
    ASSERT_TRUE(registry::Store::Flush());
    for (int i = 0; i < 1000; i += 3) erase("VALUE" + std::to_string(i));
    for (int i = 0; i < 1000; i += 9) write("vALUE" + std::to_string(i), -i);  // made anew
    for (int i = 1; i < 1000; i += 7) write("value" + std::to_string(i), 2 * i);
    check(r);

    {
        WriteLockHolder holder(file);
        ASSERT_TRUE(holder.Holding());
        EXPECT_FALSE(registry::Store::Flush());
        for (int i = 0; i < 1000; i += 27) erase("Value" + std::to_string(i));
        for (int i = 2; i < 1000; i += 5) {
            if (r.ValueExists("Value" + std::to_string(i))) erase("Value" + std::to_string(i));
        }
        for (int i = 1000; i < 1500; ++i) write("Value" + std::to_string(i), i);
        for (int i = 2; i < 1000; i += 10) write("Value" + std::to_string(i), 3 * i);
        check(r);
    }
    ASSERT_TRUE(registry::Store::Flush());
    EXPECT_EQ(Query(file, "SELECT count(*) FROM vals WHERE key = CAST('SOFTWARE\\MANY' AS BLOB)"),
              std::to_string(model.size()));

    registry::Store::ResetForTests();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Many", false));
    check(again);
}

TEST(RegistryStore, AStoreOpensAndReadsWhileAnotherProcessHoldsItsWriteLock)
{
    std::string file = TestDir("busy") + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);
    {
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Busy", true));
        r.WriteInteger("X", 5);
    }
    registry::Store::ResetForTests();
    WriteLockHolder holder(file);
    ASSERT_TRUE(holder.Holding());
    EXPECT_EQ(registry::Store::CurrentStatus().mode, registry::Store::Mode::ReadWrite);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Busy", false));
    EXPECT_EQ(r.ReadInteger("X"), 5);
    holder.Release();
    r.WriteInteger("X", 6);
    EXPECT_TRUE(registry::Store::Flush());
}

TEST(RegistryStore, AFileDamagedWhileClosedIsStartedAfreshWithTheWholeTree)
{
    std::string dir = TestDir("damaged-later");
    std::string file = dir + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Later\\Deep", true));
    r.WriteInteger("Old", 1);
    registry::Store::Shutdown();  // closes the file; the next change opens it again
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
    r.WriteInteger("New", 2);
    registry::Store::ResetForTests();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Later\\Deep", false));
    EXPECT_EQ(again.ReadInteger("Old"), 1);
    EXPECT_EQ(again.ReadInteger("New"), 2);
}

// Values written to a file that is then made unwritable in the given way.
struct ReadOnlyCase {
    const char* name;
    bool file, folder;
};

TEST(RegistryStore, AStoreThatCannotBeWrittenIsReadAndSaysWhy)
{
    const ReadOnlyCase cases[] = {
        {"file", true, false}, {"folder", false, true}, {"both", true, true}};
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = TestDir(std::string("readonly-") + c.name);
        std::string file = dir + "/registry.db";
        kvtest::ScopedStoreFile scoped(file);
        {
            TRegistry r;
            ASSERT_TRUE(r.OpenKey("\\Software\\Orvo\\DEFAULT", true));
            r.WriteInteger("OSQtySet", 42);
            r.WriteString("Lot Number", "LOT-7");
        }
        registry::Store::ResetForTests();
        const std::string before = Slurp(file);
        {
            kvtest::ScopedReadOnly fileGuard(c.file ? file : std::string());
            kvtest::ScopedReadOnly folderGuard(c.folder ? dir : std::string());
            if ((c.file && !fileGuard.Ok()) || (c.folder && !folderGuard.Ok()))
                GTEST_SKIP() << "cannot make " << c.name << " read-only here";
            registry::Store::ResetForTests();

            const registry::Store::Status status = registry::Store::CurrentStatus();
            EXPECT_EQ(status.mode, registry::Store::Mode::ReadOnly);
            EXPECT_NE(status.reason.find("cannot be written"), std::string::npos) << status.reason;
            TRegistry r;
            ASSERT_TRUE(r.OpenKey("\\Software\\Orvo\\DEFAULT", false));
            EXPECT_EQ(r.ReadInteger("OSQtySet"), 42);
            EXPECT_EQ(r.ReadString("Lot Number"), "LOT-7");
            // The session works on; nothing reaches the file.
            r.WriteInteger("OSQtySet", 43);
            EXPECT_EQ(r.ReadInteger("OSQtySet"), 43);
            EXPECT_FALSE(registry::Store::Flush());
            // Nothing of the session ever outlives it: a step announces all the same.
            EXPECT_TRUE(registry::Store::MakeDurable());
            registry::Store::Shutdown();
        }
        EXPECT_EQ(Slurp(file), before);
        registry::Store::ResetForTests();
        EXPECT_EQ(registry::Store::CurrentStatus().mode, registry::Store::Mode::ReadWrite);
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("\\Software\\Orvo\\DEFAULT", false));
        EXPECT_EQ(r.ReadInteger("OSQtySet"), 42);
    }
}

TEST(RegistryStore, NoFileInAFolderThatCannotBeWrittenRunsInMemoryAndSaysWhy)
{
    std::string dir = TestDir("readonly-empty");
    kvtest::ScopedReadOnly guard(dir);
    if (!guard.Ok()) GTEST_SKIP() << "cannot make a folder read-only here";
    kvtest::ScopedStoreFile scoped(dir + "/registry.db");
    const registry::Store::Status status = registry::Store::CurrentStatus();
    EXPECT_EQ(status.mode, registry::Store::Mode::MemoryOnly);
    EXPECT_NE(status.reason.find("the folder " + dir + " cannot be written"), std::string::npos)
        << status.reason;
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Orvo", true));
    r.WriteInteger("X", 1);
    EXPECT_EQ(r.ReadInteger("X"), 1);
    EXPECT_FALSE(registry::Store::Flush());
    EXPECT_FALSE(fs::exists(dir + "/registry.db"));
}

struct Progress {
    int64_t last;   // every value up to this index has been written
    int64_t nanos;  // steady clock when that was so
};

[[noreturn]] void BurstChild(int fd)
{
    TRegistry keys, counter;
    if (!counter.OpenKey("\\Software\\Burst", true)) _exit(3);
    for (int64_t i = 0;; ++i) {
        if (i % 1000 == 0 &&
            !keys.OpenKey("\\Software\\Burst\\K" + std::to_string(i / 1000), true)) {
            _exit(3);
        }
        keys.WriteInteger("V" + std::to_string(i), int(i));
        counter.WriteInteger("Counter", int(i));
        if (i % 50 == 49) {
            Progress p{i, NowNanos()};
            if (write(fd, &p, sizeof p) != sizeof p) _exit(4);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

bool HasValue(int64_t i, int& value)
{
    TRegistry r;
    if (!r.OpenKey("\\Software\\Burst\\K" + std::to_string(i / 1000), false)) return false;
    std::string name = "V" + std::to_string(i);
    if (!r.ValueExists(name)) return false;
    value = r.ReadInteger(name);
    return true;
}

// The values of the burst that a reader of the file sees committed; -1 while it cannot read.
int64_t CommittedBurstValues(const std::string& file)
{
    std::string n =
        Query(file, "SELECT count(*) FROM vals WHERE CAST(name AS TEXT) GLOB 'V[0-9]*'");
    if (n.empty() || n == "<error>") return -1;
    return std::stoll(n);
}

// No clock decides here: whatever another reader saw committed before the kill must be in the
// reopened file, and the burst has to be reaching the file while it is still going on.
TEST(RegistryStore, KilledInABurstReopensWithEveryCommittedValue)
{
    std::string file = TestDir("burst") + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);  // nothing of the store is open across the fork
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        BurstChild(fds[1]);
    }
    close(fds[1]);

    int64_t written = -1;   // the child's last reported value
    int64_t committed = 0;  // values a reader of the file saw committed
    std::string pending;
    const int64_t deadline = NowNanos() + 60'000'000'000;
    bool killed = false;
    while (!killed) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buf[4096];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;  // the child ended on its own
            pending.append(buf, size_t(n));
            while (pending.size() >= sizeof(Progress)) {
                Progress pr;
                std::memcpy(&pr, pending.data(), sizeof pr);
                written = pr.last;
                pending.erase(0, sizeof pr);
            }
        }
        committed = std::max(committed, CommittedBurstValues(file));
        // Killed mid-burst: well past what is committed, so some writes are still in flight.
        if ((committed >= 1000 && written >= committed + 500) || NowNanos() > deadline) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(committed, 1000) << "in 60 s of the burst only " << committed << " of " << written + 1
                               << " values reached the file";

    EXPECT_EQ(Query(file, "PRAGMA integrity_check"), "ok");
    registry::Store::ResetForTests();  // read the file the child left

    int value = 0;
    int64_t i = 0;
    for (; i < committed; ++i) {
        if (!HasValue(i, value) || value != i) break;
    }
    EXPECT_EQ(i, committed) << "value " << i << " was seen committed and is missing or wrong";
    // What reached the file is exactly the first values, each intact.
    int64_t present = committed - 1;
    while (HasValue(present + 1, value)) {
        EXPECT_EQ(value, present + 1);
        ++present;
    }
    for (int64_t j = present + 2; j <= written; j += 97) EXPECT_FALSE(HasValue(j, value));
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Burst", false));
    // Each value is followed by the counter's step to it, and a commit takes a whole snapshot.
    int counter = r.ReadInteger("Counter");
    EXPECT_GE(counter, present - 1);
    EXPECT_LE(counter, present);
}

TEST(RegistryStore, ExitAfterTheHomeWasRemovedIsQuiet)
{
    std::string dir = TestDir("gone");
    kvtest::ScopedStoreFile scoped(dir + "/registry.db");
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        TRegistry r;
        if (!r.OpenKey("\\Software\\Gone", true)) _exit(3);
        r.WriteInteger("A", 1);
        registry::Store::Flush();
        r.WriteInteger("B", 2);  // still to be written when the process ends
        std::error_code ec;
        fs::remove_all(dir, ec);
        std::exit(0);
    }
    close(err[1]);
    std::string said;
    char buf[512];
    ssize_t n;
    while ((n = read(err[0], buf, sizeof buf)) > 0) said.append(buf, size_t(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    // A child forked while other tests' threads run hears LeakSanitizer say so at its exit
    // ("==pid==Running thread ... was not suspended"); only the store's own words count here.
    std::string ours;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("==", 0) != 0) ours += line + "\n";
    }
    EXPECT_EQ(ours, "");
}

TEST(RegistryStore, ChildOfAForkNeverWritesTheParentsFile)
{
    std::string file = TestDir("fork") + "/registry.db";
    kvtest::ScopedStoreFile scoped(file);
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("\\Software\\Fork", true));
    r.WriteInteger("X", 1);
    ASSERT_TRUE(registry::Store::Flush());
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child has the parent's tree in memory, a working store, and no file.
        r.WriteInteger("X", 2);
        bool flushed = registry::Store::Flush();
        _exit(r.ReadInteger("X") == 2 && !flushed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    EXPECT_EQ(r.ReadInteger("X"), 1);
    registry::Store::ResetForTests();
    TRegistry again;
    ASSERT_TRUE(again.OpenKey("\\Software\\Fork", false));
    EXPECT_EQ(again.ReadInteger("X"), 1);
}

}  // namespace
