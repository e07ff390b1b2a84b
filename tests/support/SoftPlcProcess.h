#pragma once
// The soft-PLC simulator as its own process, for tests of the program against it, and any other
// program a test starts. A target that uses SoftPlcProcess defines KAVRON_SOFTPLC_EXE (the
// simulator's path) and depends on `softplc`.
#include "platform/plc32/Image.h"
#include "sim/softplc/ControlClient.h"
#include "tests/support/PrimaryOnly.h"
#include "tests/support/TestHome.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvtest {

inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The control socket of this test process's simulator.
inline std::string SoftPlcControlPath() { return Home() + "/softplc.ctl"; }

// A program a test starts (args[0] its path); stopped the way an operator would (SIGTERM, then
// SIGKILL when it does not end) when the object goes.
class ChildProcess {
public:
    explicit ChildProcess(std::vector<std::string> args)
    {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Exit status, or -1 when it has not ended within the time-out.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        int status = 0;
        bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout);
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    void Signal(int sig) { kill(pid_, sig); }

protected:
    void Stop()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (Wait(std::chrono::seconds(5)) < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

// One simulator process on this test's shared-memory name; stopped when the object goes.
class SoftPlcProcess : public ChildProcess {
public:
    // Returns once the simulator has taken its process name and its control socket answers (or
    // it has ended): the program's start looks for the soft PLC by that name, and a slow start (a
    // sanitizer's runtime, a loaded machine) would otherwise leave it looking too early. The
    // socket is opened after the image is published, so the image is there too. A killed
    // simulator leaves its socket's file behind, which no longer answers: a file alone would let
    // a restart return before its image exists, and the killed one's object, destroyed after its
    // successor is made, would then find no living image under the name and unlink the new one.
    explicit SoftPlcProcess(std::vector<std::string> extra = {})
        : ChildProcess(Arguments(std::move(extra)))
    {
        if (pid() <= 0) return;
        const std::string proc = "/proc/" + std::to_string(pid()) + "/";
        WaitFor(
            [&] {
                std::string stat;
                if (!ReadFile(proc + "stat", stat)) return true;
                const size_t close = stat.rfind(')');
                if (close == std::string::npos || close + 2 >= stat.size()) return true;
                if (stat[close + 2] == 'Z') return true;
                std::string comm;
                ReadFile(proc + "comm", comm);
                return comm.rfind("plc416.exe", 0) == 0 && Answers(SoftPlcControlPath());
            },
            std::chrono::seconds(30));
    }
    // Stopped first, so it takes its image and socket away; what it left is removed so no test
    // leaks shared memory.
    ~SoftPlcProcess()
    {
        Stop();
        std::string error;
        if (!plc32::Image::AttachShared(std::getenv("KAVRON_SOFTPLC_SHM"), &error))
            shm_unlink(std::getenv("KAVRON_SOFTPLC_SHM"));
    }

private:
    static bool Answers(const std::string& path)
    {
        softplc::ControlClient client;
        return client.Connect(path);
    }
    static bool ReadFile(const std::string& path, std::string& out)
    {
        std::ifstream in(path);
        if (!in) return false;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    static std::vector<std::string> Arguments(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {KAVRON_SOFTPLC_EXE, "--control", SoftPlcControlPath()};
        // Laid out as this build's program has its blocks.
        const bool variant = std::find(extra.begin(), extra.end(), "--variant") != extra.end();
        if (VariantBuild() && !variant) args.push_back("--variant");
        // The variant's result hand-over gives the PLC 30 passes of about a millisecond for two
        // of its scans (take the result, then see the strobe fall); at the simulator's default
        // 10 ms that leaves a loaded test machine under 10 ms to spare, so its PLC scans every
        // 5 ms, as the primary's production runs do, unless the test sets its own period.
        const bool period = std::any_of(extra.begin(), extra.end(), [](const std::string& a) {
            return a.rfind("--scan-ms", 0) == 0;
        });
        if ((VariantBuild() || variant) && !period) args.insert(args.end(), {"--scan-ms", "5"});
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
};

}  // namespace kvtest
