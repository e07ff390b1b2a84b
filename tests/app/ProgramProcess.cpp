#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <spawn.h>
#include <sys/wait.h>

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

}  // namespace

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& home, const Environment& env,
                               const std::string& log)
{
    Environment all;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) all[std::string(*e, size_t(eq - *e))] = eq + 1;
    }
    for (const auto& [name, value] : env) all[name] = value;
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

int RunToEnd(const std::string& program, const std::vector<std::string>& args,
             const std::filesystem::path& home, const Environment& env)
{
    ProgramProcess p(program, args, home, env, "run.log");
    return p.Wait();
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

}  // namespace apptest
