#pragma once
#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace softplc {

class SoftPlc;

// SIGTERM, SIGINT and SIGHUP set flag from now on: how a simulator's program learns to end.
void StopOnSignals(std::atomic<bool>& flag);

// The simulator's control channel: a Unix-domain stream socket (mode 0600, so only this user can
// reach it) taking one command per line and answering with the soft PLC's reply, whose last line
// starts with "OK" or "ERR". Each connection is served on its own thread. The other simulators
// serve their own commands on it through a handler, which must be safe from several threads.
class ControlServer {
public:
    using Handler = std::function<std::string(const std::string& line)>;
    using Executor = Handler;

    explicit ControlServer(SoftPlc& plc);
    explicit ControlServer(Handler handler);
    ~ControlServer();
    ControlServer(const ControlServer&) = delete;
    ControlServer& operator=(const ControlServer&) = delete;

    // Listens on `path`. A stale socket file is replaced; a path that is no socket, or a socket
    // another simulator still answers on, is refused.
    bool Start(const std::string& path, std::string* error);
    void Stop();

private:
    struct Connection {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void AcceptLoop();
    void Serve(Connection& connection);
    void Reap(bool all);

    Handler execute_;
    std::string path_;
    ino_t inode_ = 0;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::mutex connectionsMutex_;
    std::list<Connection> connections_;
};

}  // namespace softplc
