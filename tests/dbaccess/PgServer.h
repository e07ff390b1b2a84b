#pragma once
// A throw-away PostgreSQL cluster for the database-access tests and benchmark: initialised in a
// folder of the caller's, listening only on a Unix socket in that folder, run as an unprivileged
// user (PostgreSQL refuses root; as root the cluster runs as "nobody"). The server is stopped by
// Stop or the destructor, and dies with the process that started it.
#include <string>
#include <sys/types.h>

namespace kvtest {

class PgServer {
public:
    ~PgServer() { Stop(); }

    // Initialises and starts the cluster in `folder` (created; short, since it holds the socket
    // path); false with the reason in `error`.
    bool Start(const std::string& folder, std::string& error);
    void Stop();

    const std::string& SocketFolder() const { return socket_; }
    // The superuser's login, for the fixtures' own connection.
    static constexpr const char* AdminUser = "quindle_admin";
    static constexpr const char* AdminPassword = "admin-pw";

private:
    pid_t pid_ = -1;
    std::string socket_;
};

}  // namespace kvtest
