#include "tests/app/ProgramProcess.h"

#include "platform/plc32/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <ostream>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace apptest {
namespace {

std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// This process's environment with env on top: what a program started from here sees.
Environment Merged(const Environment& env)
{
    Environment all;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) all[std::string(*e, size_t(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : env) all[name] = value;
    return all;
}

}  // namespace

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& home, const Environment& env,
                               const std::string& log)
{
    const Environment all = Merged(env);
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : all) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::string logPath = (home / log).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_GT(pid_, 0) << "cannot start " << program;
}

ProgramProcess::~ProgramProcess()
{
    if (pid_ > 0 && Running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ProgramProcess::Running()
{
    if (pid_ <= 0 || status_ >= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int ProgramProcess::Wait(std::chrono::milliseconds timeout)
{
    kvtest::WaitFor([&] { return !Running(); }, timeout);
    return status_;
}

void ProgramProcess::Signal(int sig)
{
    if (Running()) kill(pid_, sig);
}

std::vector<std::string> ReadLines(const std::filesystem::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void PrintTo(const Box& box, std::ostream* os)
{
    *os << box.kind << " [" << box.caption << "] \"" << box.text << "\" " << box.buttons << " "
        << box.icon << " -> " << box.result;
}

std::vector<Box> ReadBoxes(const std::filesystem::path& file)
{
    std::vector<Box> boxes;
    for (const std::string& line : ReadLines(file)) {
        const std::vector<std::string> f = SplitTabs(line);
        EXPECT_EQ(f.size(), 6u) << line;
        if (f.size() != 6) continue;
        boxes.push_back(
            {f[0], Unescape(f[1]), Unescape(f[2]), f[3], f[4], std::atoi(f[5].c_str())});
    }
    return boxes;
}

Environment ProgramEnvironment(const std::filesystem::path& home)
{
    Environment env = {
        {"KAVRON_REGISTRY", (home / "registry.db").string()},
        {"KAVRON_LOCK_DIR", (home / "locks").string()},
        {"KAVRON_DRIVE_ROOT", (home / "drives").string()},
        {"QT_QPA_PLATFORM", "offscreen"},
    };
    if (!std::getenv("LSAN_OPTIONS"))
        env["LSAN_OPTIONS"] = "suppressions=" + kvtest::SourceDir() + "/tests/support/lsan.supp";
    return env;
}

long StatusField(const std::string& status, const std::string& name)
{
    const std::string spaced = " " + status;
    const size_t at = spaced.find(" " + name + "=");
    return at == std::string::npos ? -1 : std::stol(spaced.substr(at + name.size() + 2));
}

std::string HeldRefusal(const std::string& caption, const std::string& step)
{
    return caption + ": Unable to perform this action as " + step +
           " is in progress !\r\nPlease wait for the completion !";
}

std::string LabelQuantity(const std::string& label)
{
    const size_t caption = label.find(",\"Quantity\"");
    if (caption == std::string::npos) return "";
    const size_t line = label.find('\n', caption);
    if (line == std::string::npos) return "";
    const size_t open = label.find(",\"", line), close = label.find('"', open + 2);
    if (open == std::string::npos || close == std::string::npos) return "";
    return label.substr(open + 2, close - open - 2);
}

int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& home, const Environment& env)
{
    ProgramProcess p(program, args, home, env, "run.log");
    return p.Wait();
}

ReleaseProgramTurn::ReleaseProgramTurn()
{
    // In /tmp, which every test tree and user of the machine shares, as they share the lock.
    fd_ = open("/tmp/kavron-release-program-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        ADD_FAILURE() << "the release programs' turn: " << std::strerror(errno);
        return;
    }
    fchmod(fd_, 0666);
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

ReleaseProgramTurn::~ReleaseProgramTurn()
{
    if (fd_ >= 0) close(fd_);
}

void CheckReleaseKeepsOneInstanceAndEndsWhenTold(const std::string& program,
                                                 const std::filesystem::path& home,
                                                 const Environment& env,
                                                 const std::function<bool()>& running)
{
    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    Environment first = env;
    first["KAVRON_RUN_SECONDS"] = "0";
    first["KAVRON_LOCK_DIR"] = (home / "locks-first").string();
    ProgramProcess one(program, {}, home, first, "release-first.log");
    ASSERT_TRUE(kvtest::WaitFor([&] { return running() || !one.Running(); }, 60s))
        << "the release program never reached its message loop";
    ASSERT_TRUE(one.Running()) << "the release program ended by itself";

    // A second instance of its own home and lock folder, beside the same soft PLC.
    const fs::path other = home / "second";
    fs::create_directories(other);
    Environment second = env;
    second["KAVRON_REGISTRY"] = (other / "registry.db").string();
    second["KAVRON_DRIVE_ROOT"] = (other / "drives").string();
    second["KAVRON_LOCK_DIR"] = (other / "locks").string();
    second["KAVRON_RUN_SECONDS"] = "0";
    ProgramProcess two(program, {}, other, second, "release-second.log");
    const auto refused = [&] {
        for (const std::string& line : ReadLines(other / "release-second.log"))
            if (line.find("start refused: Another KAVRON is detected running!!") !=
                std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return refused() || !two.Running(); }, 60s));
    EXPECT_TRUE(refused()) << "a second release instance ran beside the first";
    two.Signal(SIGTERM);
    EXPECT_EQ(two.Wait(), 0);
    EXPECT_FALSE(fs::exists(other / "registry.db")) << "the second instance laid out its settings";

    EXPECT_TRUE(one.Running()) << "the first instance ended by itself";
    one.Signal(SIGTERM);
    EXPECT_EQ(one.Wait(), 0);
}

std::filesystem::path FreshProgramHome()
{
    setenv("KAVRON_TEST_PROCESS_TAG", kvtest::UniqueName().c_str(), 1);
    // The test's home is its own already; the program's name in it stays short, since the
    // program's sockets live here and a Unix socket path has at most 107 bytes.
    const std::filesystem::path home = std::filesystem::path(kvtest::Home()) / "prog";
    std::filesystem::create_directories(home);
    std::ofstream(home / "TEMP.RTF").flush();
    return home;
}

namespace {

namespace fs = std::filesystem;

// FNV-1a over everything a first start depends on; the length beside it. Enough to tell apart
// the few hundred first starts of one build's tests.
class StartKey {
public:
    void Add(const void* data, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            hash_ ^= p[i];
            hash_ *= 1099511628211ull;
        }
        length_ += n;
    }
    void Add(const std::string& s)
    {
        const uint64_t n = s.size();
        Add(&n, sizeof n);
        Add(s.data(), s.size());
    }
    void AddFileIdentity(const std::string& file)
    {
        struct stat st {};
        if (stat(file.c_str(), &st) != 0) {
            Add("missing " + file);
            return;
        }
        Add(file + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
            "." + std::to_string(st.st_mtim.tv_nsec));
    }
    std::string Name() const
    {
        char text[48];
        std::snprintf(text, sizeof text, "%016llx-%llx", static_cast<unsigned long long>(hash_),
                      static_cast<unsigned long long>(length_));
        return text;
    }

private:
    uint64_t hash_ = 14695981039346656037ull;
    uint64_t length_ = 0;
};

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The regular files and folders under root, relative to it, in name order; sockets and links
// are no part of what a start leaves.
void Tree(const fs::path& root, std::vector<fs::path>* files, std::vector<fs::path>* dirs)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_regular_file(st)) files->push_back(it->path().lexically_relative(root));
        if (fs::is_directory(st) && dirs) dirs->push_back(it->path().lexically_relative(root));
    }
    std::sort(files->begin(), files->end());
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    if (from.empty()) return s;
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// What names this test's places, longest first: a first start made elsewhere is the same start
// when it differs only in these.
std::vector<std::pair<std::string, std::string>> OwnNames(const fs::path& home)
{
    const std::string unique = kvtest::UniqueName();
    const std::string testHome = kvtest::Home();
    return {{home.string(), "<home>"},
            {testHome, "<test>"},
            {fs::path(testHome).parent_path().string(), "<tests>"},
            {unique, "<unique>"},
            {unique.substr(0, unique.rfind('-')), "<process>"}};
}

std::string Neutral(std::string s, const std::vector<std::pair<std::string, std::string>>& names)
{
    for (const auto& [own, placeholder] : names) s = ReplaceAll(std::move(s), own, placeholder);
    return s;
}

bool NamesOwnPlace(const std::string& bytes,
                   const std::vector<std::pair<std::string, std::string>>& names)
{
    for (const auto& [own, placeholder] : names)
        if (own.size() > 8 && bytes.find(own) != std::string::npos) return true;
    return false;
}

// Every block and area of the soft PLC image `name` with its bytes ("D12", "E0"...), and the
// image's fault knobs; nothing when no soft PLC publishes it.
std::map<std::string, std::string> PlcParts(const std::string& name)
{
    std::map<std::string, std::string> parts;
    const std::shared_ptr<plc32::Image> image =
        name.empty() ? nullptr : plc32::Image::AttachShared(name, nullptr);
    if (!image) return parts;
    std::vector<std::pair<char, int>> areas;
    for (const plc32::ImageLayout::Block& b : image->Layout().blocks)
        areas.push_back({'D', b.number});
    for (char area : {'E', 'A', 'M'}) areas.push_back({area, 0});
    std::string knobs =
        std::to_string(image->LinkDown()) + " " + std::to_string(image->SlowAnswer().count());
    for (const auto& [area, db] : areas) {
        const plc32::BlockFault f = image->Fault(area, db);
        knobs += " " + std::to_string(f.unreadable) + std::to_string(f.unwritable) + " " +
                 std::to_string(f.shortLength) + " " + std::to_string(f.failReads) + " " +
                 std::to_string(f.failReadsFrom);
    }
    parts["knobs"] = knobs;
    plc32::Image::Lock lock(*image);
    if (!lock.ok()) return {};
    for (const auto& [area, db] : areas) {
        const std::span<uint8_t> bytes = image->Bytes(area, db);
        if (!bytes.empty())
            parts[std::string(1, area) + std::to_string(db)].assign(
                reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return parts;
}

bool RestorePlc(const std::string& name, const fs::path& saved)
{
    std::vector<fs::path> files;
    Tree(saved, &files, nullptr);
    if (files.empty()) return true;
    const std::shared_ptr<plc32::Image> image = plc32::Image::AttachShared(name, nullptr);
    if (!image) return false;
    plc32::Image::Lock lock(*image);
    if (!lock.ok()) return false;
    for (const fs::path& file : files) {
        const std::string part = file.string();
        if (part == "knobs") continue;
        const std::span<uint8_t> bytes = image->Bytes(part[0], std::atoi(part.c_str() + 1));
        const std::string value = ReadAll(saved / file);
        if (bytes.size() != value.size()) return false;
        std::memcpy(bytes.data(), value.data(), value.size());
    }
    return true;
}

// What of a file a start can depend on. A Paradox table's header holds, besides its fields,
// the writer's memory addresses and its own path, which differ from one writer to the next:
// only its size, its field types and its record blocks are taken.
std::string Records(const fs::path& file, const std::string& bytes)
{
    std::string ext = file.extension().string();
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".DB" || bytes.size() < 0x78) return bytes;
    const auto byte = [&](size_t at) { return size_t(static_cast<unsigned char>(bytes[at])); };
    const size_t header = byte(2) | byte(3) << 8;
    const size_t fields = byte(0x21) | byte(0x22) << 8;
    if (header > bytes.size() || 0x78 + 2 * fields > header) return bytes;
    return std::to_string(bytes.size()) + " " + bytes.substr(0x78, 2 * fields) + " " +
           bytes.substr(header);
}

std::string Day(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string Today() { return Day(std::time(nullptr)); }

// The bytes in path, all of them, or false: a full disk leaves a short file behind.
bool WriteWhole(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    return !out.fail();
}

// Whether a copy's name begins with the day it was made ("2026-12-31-"); copies made before the
// day was put in their names have none, and only their key.
bool NamedByDay(const std::string& name)
{
    if (name.size() <= 10 || name[4] != '-' || name[7] != '-' || name[10] != '-') return false;
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// A day's starts are of no use on a later day (the day is part of each one's key). Yesterday's
// stay until tomorrow: a run that began before midnight may still be copying one in. A copy
// whose name gives no day is older than any named by day, so it goes too.
void RemoveOldStarts(const fs::path& folder)
{
    const std::string yesterday = Day(std::time(nullptr) - 24 * 3600);
    std::error_code ec;
    std::vector<fs::path> old;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!NamedByDay(name) || name.substr(0, 10) < yesterday) old.push_back(it->path());
    }
    for (const fs::path& dir : old) fs::remove_all(dir, ec);
}

}  // namespace

int FirstStart(const std::string& program, const std::filesystem::path& home,
               const Environment& env)
{
    Environment start = env;
    start["KAVRON_RUN_SECONDS"] = "0";
    const Environment all = Merged(start);
    const auto names = OwnNames(home);

    // The start's inputs: the program and the library it loads, the day, the environment, the
    // home's files and the soft PLC's memory. Variables that only name the test or its shard
    // are left out.
    StartKey key;
    key.AddFileIdentity(program);
#ifdef KAVRON_PROGRAM_LIBRARY
    key.AddFileIdentity(KAVRON_PROGRAM_LIBRARY);
#endif
    key.Add(Today());
    for (const auto& [name, value] : all)
        if (name.rfind("GTEST_", 0) != 0 && name != "KAVRON_TEST_PROCESS_TAG")
            key.Add(name + "=" + Neutral(value, names));
    std::vector<fs::path> before;
    Tree(home, &before, nullptr);
    std::map<fs::path, std::string> had;
    for (const fs::path& file : before) {
        had[file] = ReadAll(home / file);
        key.Add(file.string());
        key.Add(Neutral(Records(file, had[file]), names));
    }
    const auto plcShm = all.find("KAVRON_SOFTPLC_SHM");
    const std::string shm = plcShm == all.end() ? std::string() : plcShm->second;
    for (auto [part, bytes] : PlcParts(shm)) {
        // DB1.DBW8 is the soft PLC's activity count, which it moves and rewrites every scan.
        if (part == "D1" && bytes.size() >= 10) bytes[8] = bytes[9] = 0;
        key.Add(part);
        key.Add(bytes);
    }

    // Kept: the list of the files the start left, those it wrote, and the soft PLC's bytes.
    const fs::path starts = program + ".first-starts";
    const fs::path cache = starts / (Today() + "-" + key.Name());
    std::error_code ec;
    if (fs::is_regular_file(cache / "files", ec)) {
        std::vector<fs::path> left;
        for (const std::string& line : ReadLines(cache / "files")) left.push_back(line);
        std::sort(left.begin(), left.end());
        for (const fs::path& file : before)
            if (!std::binary_search(left.begin(), left.end(), file)) fs::remove(home / file, ec);
        std::vector<fs::path> written, dirs;
        Tree(cache / "home", &written, &dirs);
        for (const fs::path& dir : dirs) fs::create_directories(home / dir, ec);
        ec.clear();
        for (const fs::path& file : written)
            if (!fs::copy_file(cache / "home" / file, home / file,
                               fs::copy_options::overwrite_existing, ec))
                break;
        if (!ec && RestorePlc(shm, cache / "plc")) return 0;
        ADD_FAILURE() << "cannot copy the first start made before from " << cache << ": "
                      << ec.message();
        return -1;
    }

    const int status = RunToEnd(program, {}, home, start);
    if (status != 0) return status;
    const std::map<std::string, std::string> plc = PlcParts(shm);
    std::vector<fs::path> after, dirs;
    Tree(home, &after, &dirs);
    std::map<fs::path, std::string> wrote;
    for (const fs::path& file : after) {
        std::string bytes = ReadAll(home / file);
        const auto was = had.find(file);
        if (was != had.end() && was->second == bytes) continue;
        // What names this test's own places is no use to another test.
        if (NamesOwnPlace(bytes, names)) return status;
        wrote[file] = std::move(bytes);
    }
    const fs::path fresh =
        cache.string() + ".new-" + std::to_string(getpid()) + "-" + kvtest::UniqueName();
    // Every later test with the same inputs takes this copy as it is, so it is kept only when
    // every directory, file and mode of it was written whole.
    bool whole = true;
    const auto made = [&](const std::error_code& e) { whole = whole && !e; };
    fs::remove_all(fresh, ec);
    fs::create_directories(fresh / "home", ec);
    made(ec);
    fs::create_directories(fresh / "plc", ec);
    made(ec);
    for (const fs::path& dir : dirs) {
        fs::create_directories(fresh / "home" / dir, ec);
        made(ec);
    }
    for (const auto& [file, bytes] : wrote) {
        whole = whole && WriteWhole(fresh / "home" / file, bytes);
        // The mode is part of what the start left: the machine key, say, is its owner's alone.
        const fs::perms mode = fs::status(home / file, ec).permissions();
        made(ec);
        fs::permissions(fresh / "home" / file, mode, ec);
        made(ec);
    }
    for (const auto& [part, bytes] : plc) whole = whole && WriteWhole(fresh / "plc" / part, bytes);
    std::string list;
    for (const fs::path& file : after) list += file.string() + "\n";
    // The list last: a copy is taken only where it is.
    whole = whole && WriteWhole(fresh / "files", list);
    // Another test may have kept the same start meanwhile: the first one stays.
    if (whole) fs::rename(fresh, cache, ec);
    if (!whole || ec) fs::remove_all(fresh, ec);
    if (whole) RemoveOldStarts(starts);
    return status;
}

}  // namespace apptest
