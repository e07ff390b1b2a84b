// The ways a connect fails on this platform, each produced by a real component: a driver list that
// names a shared object that is not there, peers that close the connection at once (SQL Server's
// driver over TCP, PostgreSQL's over its Unix socket), a process that cannot open a file, a
// database file in a missing folder.
//
// Every one of them ends in code 7: unixODBC and the drivers answer SQLDriverConnect with
// SQL_ERROR for every failure they meet. The other failure codes of ConnectToDatabase cannot be
// produced through unixODBC 2.3 on Linux, for these reasons:
// - 1 (no environment): unixODBC's environment allocation fails only when memory runs out, and
//   then unixODBC does not return: with the address space capped (setrlimit RLIMIT_AS in a child
//   process) and the heap used up, SQLAllocHandle(SQL_HANDLE_ENV) dies of a segmentation fault
//   (it copies into an allocation it does not check).
// - 2 (ODBC version refused): on an environment just allocated, with no connection on it, setting
//   SQL_ATTR_ODBC_VERSION to SQL_OV_ODBC3 only checks the handle and stores the value; no driver
//   is involved yet, nothing is allocated.
// - 3 (no connection handle): the driver manager refuses it only for an environment whose version
//   is unset (step 2 then failed first) or when memory runs out between steps 2 and 4 of the
//   same call, where nothing but unixODBC itself allocates; a test cannot place the shortage
//   there, and a shortage before the call ends as under 1.
// - 4 (login time-out not taken plainly): before a connection the driver manager keeps the value
//   itself and answers SQL_SUCCESS; the driver, loaded only by SQLDriverConnect, is handed the
//   value there and its answer is not reported by SQLSetConnectAttr.
// - 5 (SQL_NO_DATA): a driver-connect returns it only when the user cancels the driver's login
//   dialog; the library always passes SQL_DRIVER_NOPROMPT and no window, so no dialog is shown
//   (unixODBC, psqlodbc, FreeTDS and the SQLite driver all answer SQL_ERROR instead).
// - 6 (SQL_INVALID_HANDLE): unixODBC answers it only for a connection handle it did not allocate
//   or has released; the library passes the handle allocated in step 4 of the same call.
// - 8 (any other result): the remaining results (SQL_STILL_EXECUTING) need asynchronous connects,
//   which the library never enables; unixODBC passes on only the driver's own result.
#include "tests/dbaccess/Fixture.h"

#include "tests/dbaccess/LoopbackPeer.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(ConnectFailure, ADriverListNamingAMissingSharedObjectIsRefusedWithCode7)
{
    // The driver list of a station whose driver package was removed: unixODBC finds the entry
    // but cannot load its library. Read by the engineer's tool, a process of its own, so the
    // list does not replace the system's for the other tests.
    const std::string folder = Home() + "/odbc";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/odbcinst.ini")
        << "[Station SQL Server]\nDescription=removed\nDriver=" << folder << "/libgone.so\n";
    const std::string out = Shell("ODBCSYSINI='" + folder + "' QUINDLE_PASSWORD=pw " + QUINDLE_CLI +
                                  " 'Station SQL Server' factory-sql sa Factory connect");
    EXPECT_EQ(out,
              "ConnectToDatabase: 7\nStatus: SQL Error (SQL driver message: [unixODBC][Driver "
              "Manager]Can't open lib '" +
                  folder +
                  "/libgone.so' : file not found, SQL state message: \n01000)\nSQL: "
                  "Driver={Station SQL Server};Server=factory-sql;Database=Factory;UID=sa;PWD="
                  "********;\nOutput:\nexit 1\n");
}

TEST(ConnectFailure, APeerThatClosesTheConnectionAtOnceIsRefusedWithCode7)
{
    {
        // SQL Server's driver over TCP.
        LoopbackPeer peer;  // closes every connection at once
        ASSERT_GT(peer.Port(), 0);
        const std::string server = "127.0.0.1," + std::to_string(peer.Port());
        EXPECT_EQ(ConnectToDatabase("FreeTDS", server.c_str(), "sa", "secret", "Factory"), 7);
        // Unlike a closed port (nobody answers), the login itself fails here.
        EXPECT_STREQ(GetStatusMessage(),
                     "SQL Error (SQL driver message: [FreeTDS][SQL Server]Unable to connect to "
                     "data source, SQL state message: \n08001)");
        EXPECT_GE(peer.Accepted(), 1);
    }
    {
        // PostgreSQL's driver over a Unix socket where the server's would be.
        const std::string folder = Home() + "/pg";
        std::filesystem::create_directories(folder);
        LoopbackPeer peer(folder + "/.s.PGSQL.5432");
        ASSERT_EQ(peer.Port(), 0);
        EXPECT_EQ(ConnectToDatabase("PostgreSQL ANSI", folder.c_str(), "tester", "pw", "quindle"),
                  7);
        EXPECT_THAT(GetStatusMessage(), StartsWith("SQL Error (SQL driver message: "));
        EXPECT_THAT(GetStatusMessage(), HasSubstr("server closed the connection unexpectedly"));
        EXPECT_THAT(GetStatusMessage(), EndsWith(", SQL state message: \n08001)"));
        EXPECT_GE(peer.Accepted(), 1);
    }
    // The failed connects leave the handles in their slots; an operation fails at the
    // allocation and the next Disconnect releases them.
    EXPECT_EQ(SelectDuplicateLotNoFromBinSlipInfo("BinSlipInfo", "L1"), 101);
    Disconnect();
    EXPECT_STREQ(GetStatusMessage(), "Database Disconnected");
}

TEST(ConnectFailure, AProcessWithoutAFreeFileDescriptorIsRefusedWithCode7)
{
    // In a child whose descriptor limit is its lowest free descriptor, so it can open nothing:
    // the handles need no descriptor (the codes 1 to 4 do not arise); the driver list, the
    // driver's library and the socket do, and the driver-connect fails.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        const int lowest = dup(0);
        const rlimit none{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
        close(lowest);
        if (setrlimit(RLIMIT_NOFILE, &none) != 0) _exit(100);
        const int r = ConnectToDatabase("PostgreSQL ANSI", "/tmp", "tester", "pw", "quindle");
        const std::string status = GetStatusMessage();
        if (write(out[1], status.data(), status.size()) < 0) _exit(101);
        _exit(r);
    }
    close(out[1]);
    std::string status;
    char buffer[1024];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) status.append(buffer, n);
    close(out[0]);
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), 7) << status;
    // What fails first depends on what this process did before: with the driver list and the
    // driver's library not yet in it, unixODBC cannot read the list and takes the driver's name
    // for a library path; once an earlier connect brought both in, the socket fails.
    EXPECT_THAT(
        status,
        ::testing::AnyOf("SQL Error (SQL driver message: [unixODBC][Driver Manager]Can't open lib "
                         "'PostgreSQL ANSI' : file not found, SQL state message: \n01000)",
                         "SQL Error (SQL driver message: connection to server on socket "
                         "\"/tmp/.s.PGSQL.5432\" failed: could not create socket: Too many open "
                         "files\n, SQL state message: \n08001)"));
}

TEST(ConnectFailure, ADatabaseFileInAMissingFolderIsRefusedWithCode7)
{
    const std::string file = Home() + "/no-such-folder/factory.db";
    EXPECT_EQ(ConnectToDatabase("SQLite3", "", "", "", file.c_str()), 7);
    EXPECT_STREQ(GetStatusMessage(),
                 "SQL Error (SQL driver message: [SQLite]connect failed, SQL state message: "
                 "\nHY000)");
    EXPECT_FALSE(std::filesystem::exists(Home() + "/no-such-folder"));
    Disconnect();
}

}  // namespace
}  // namespace kvtest
