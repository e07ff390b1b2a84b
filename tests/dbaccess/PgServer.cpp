/*
 * Creates a PostgreSQL cluster and runs it as a child process. Start finds the programs, hands the
 * folder to the server's account, lets initdb finish, then launches postgres and polls until it is
 * ready; only then is the socket folder set. Both programs append to one log, whose end goes into
 * the error text when a step fails. Start and Stop share pid_, where -1 means that there is no
 * server to stop.
 */
#include "tests/dbaccess/PgServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <grp.h>
#include <vector>

namespace fs = std::filesystem;

namespace kvtest {

namespace {

// The newest installed server's programs.
std::string ServerBin()
{
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code given, a missing folder yields an empty range instead of an exception,
    // so the result is an empty string that Start reports.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        if (fs::exists(e.path() / "bin" / "postgres")) found.push_back(e.path() / "bin");
    }
    if (found.empty()) return {};
    // Versions are compared as numbers, because as text "9" would sort after "16". The folder
    // names must therefore begin with a number, or stoi throws.
    std::sort(found.begin(), found.end(), [](const fs::path& a, const fs::path& b) {
        return std::stoi(a.parent_path().filename()) < std::stoi(b.parent_path().filename());
    });
    return found.back().string();
}

struct Account {
    uid_t uid;
    gid_t gid;
};

// PostgreSQL refuses to run as root: as root the cluster belongs to "nobody".
Account ServerAccount()
{
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* pw = getpwnam("nobody");
    return pw ? Account{pw->pw_uid, pw->pw_gid} : Account{65534, 65534};
}

// Starts the program as the server's account, its output into log; dies with this process.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log, Account account)
{
    // Taken before the fork so that the child can tell later whether its parent is still the same
    // process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Opened while the process still has its first rights, and in append mode so that the server's
    // output follows that of initdb.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    if (geteuid() == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) {
            _exit(126);
        }
    }
    // Set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGINT);
    // If the parent died before prctl took effect, no death signal would ever come. The child then
    // has another parent and must leave by itself.
    if (getppid() != parent) _exit(125);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // execv returns only on failure, and 127 then tells the waiting parent that the program did
    // not run.
    execv(args[0], args.data());
    _exit(127);
}

std::string Tail(const std::string& log)
{
    std::ifstream in(log);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

bool PgServer::Start(const std::string& folder, std::string& error)
{
    const std::string bin = ServerBin();
    if (bin.empty()) {
        error = "no PostgreSQL server installed under /usr/lib/postgresql (scripts/setup)";
        return false;
    }
    const Account account = ServerAccount();
    std::error_code ec;
    fs::create_directories(folder + "/s", ec);
    {
        // The temporary stream is closed at the end of this statement, so the password is in the
        // file before initdb reads it.
        std::ofstream(folder + "/pw") << AdminPassword << "\n";
    }
    // Whatever the umask, the server's user must reach its folder.
    chmod(folder.c_str(), 0755);
    // initdb creates the data folder itself under the server's account, so that account must own
    // the folder around it. A folder that could not be created also shows up here, as a failed
    // chown.
    for (const auto& p : {folder, folder + "/s", folder + "/pw"}) {
        if (chown(p.c_str(), account.uid, account.gid) != 0) {
            error = "cannot hand " + p + " to the server's user: " + std::strerror(errno);
            return false;
        }
    }
    const std::string log = folder + "/server.log";
    const pid_t init = Spawn(
        {bin + "/initdb", "-D", folder + "/data", "-U", AdminUser, "--pwfile=" + folder + "/pw",
         "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "-N"},
        log, account);
    int status = 0;
    // The failed fork is tested first because waitpid with -1 would wait for just any child.
    if (init < 0 || waitpid(init, &status, 0) != init || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        error = "initdb failed:\n" + Tail(log);
        return false;
    }
    // The empty listen_addresses turns TCP off. The settings that give up crash safety for speed
    // are acceptable because the cluster is thrown away.
    pid_ = Spawn({bin + "/postgres", "-D", folder + "/data", "-k", folder + "/s", "-c",
                  "listen_addresses=", "-c", "fsync=off", "-c", "synchronous_commit=off", "-c",
                  "full_page_writes=off", "-c", "max_connections=40"},
                 log, account);
    if (pid_ < 0) {
        error = "cannot start postgres";
        return false;
    }
    // postmaster.pid's last line reads "ready" once the server accepts connections.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        // The file is opened afresh in each round; until the server has written it, no line is
        // read and the loop goes on.
        std::ifstream pidFile(folder + "/data/postmaster.pid");
        std::string line, last;
        while (std::getline(pidFile, line)) {
            if (!line.empty()) last = line;
        }
        if (last.find("ready") != std::string::npos) {
            socket_ = folder + "/s";
            return true;
        }
        // This notices an early exit without blocking and also reaps the child, so pid_ is reset
        // lest Stop signal a number that now belongs to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error = "postgres exited:\n" + Tail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = "postgres did not become ready in 60 s:\n" + Tail(log);
    Stop();
    return false;
}

void PgServer::Stop()
{
    // The guard makes a second Stop harmless, and it matters for kill, which takes -1 as every
    // process it may signal and 0 as the whole process group.
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);  // fast shutdown: sessions ended, no checkpoint wait for clients
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace kvtest
