// What SQL Server's driver of this platform (FreeTDS) sends for the library's connection text: a
// small TDS peer on the loopback answers the driver's pre-login and reads its login packet, so
// the test sees the user, password and database the driver would log in with. No SQL Server is
// needed; the peer closes the connection after the login, so every connect ends in 7.
#include "tests/dbaccess/Fixture.h"

#include "tests/dbaccess/LoopbackPeer.h"
#include "tests/support/TestHome.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace kvtest {
namespace {

struct TdsLogin {
    std::string user, password, database;
};

// A TDS peer on 127.0.0.1 at a free port: it answers a pre-login with "no encryption", records
// every TDS 7 login (LOGIN7) it reads and closes each connection after its login.
class TdsPeer {
public:
    std::string Server() const { return "127.0.0.1," + std::to_string(Port()); }
    int Port() const { return peer_.Port(); }
    int Accepted() const { return peer_.Accepted(); }
    std::vector<TdsLogin> Logins() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return logins_;
    }

private:
    static bool ReadAll(int c, std::uint8_t* into, std::size_t n)
    {
        while (n > 0) {
            const ssize_t got = read(c, into, n);
            if (got <= 0) return false;
            into += got;
            n -= static_cast<std::size_t>(got);
        }
        return true;
    }

    // One message: its packets' bodies up to the one marked last; false when the peer closed.
    static bool ReadMessage(int c, std::uint8_t& type, std::vector<std::uint8_t>& body)
    {
        body.clear();
        for (;;) {
            std::uint8_t header[8];
            if (!ReadAll(c, header, sizeof header)) return false;
            const std::size_t length = (std::size_t{header[2]} << 8) | header[3];
            if (length < sizeof header) return false;
            const std::size_t at = body.size();
            body.resize(at + length - sizeof header);
            if (!ReadAll(c, body.data() + at, length - sizeof header)) return false;
            type = header[0];
            if (header[1] & 0x01) return true;  // end of message
        }
    }

    // A pre-login answer (a tabular-result packet): server version 15.0, encryption not
    // supported, no instance, no thread id, no MARS.
    static void AnswerPrelogin(int c)
    {
        const std::uint8_t options[] = {
            0x00, 0, 21,   0,    6,     // VERSION at 21, 6 bytes
            0x01, 0, 27,   0,    1,     // ENCRYPTION at 27, 1 byte
            0x02, 0, 28,   0,    1,     // INSTOPT at 28, 1 byte
            0x03, 0, 29,   0,    0,     // THREADID, empty
            0xFF,                       // end of options (offset 20)
            15,   0, 0x07, 0xD0, 0, 0,  // 15.0.2000.0
            0x02,                       // ENCRYPT_NOT_SUP
            0x00,                       // no instance name
        };
        std::vector<std::uint8_t> packet = {0x04, 0x01, 0, 0, 0, 0, 1, 0};
        packet.insert(packet.end(), std::begin(options), std::end(options));
        packet[2] = static_cast<std::uint8_t>(packet.size() >> 8);
        packet[3] = static_cast<std::uint8_t>(packet.size());
        if (write(c, packet.data(), packet.size()) < 0) return;
    }

    // A text of the login: at its offset and length (in UCS-2 characters) from the table at
    // `entry`; ASCII only, which is all the tests send. The password's bytes are each
    // nibble-swapped and XORed with 0xA5 by the client.
    static std::string Field(const std::vector<std::uint8_t>& login, std::size_t entry,
                             bool password = false)
    {
        if (login.size() < entry + 4) return "<short login>";
        const std::size_t at = login[entry] | (std::size_t{login[entry + 1]} << 8);
        const std::size_t count = login[entry + 2] | (std::size_t{login[entry + 3]} << 8);
        if (login.size() < at + 2 * count) return "<short login>";
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint8_t low = login[at + 2 * i];
            std::uint8_t high = login[at + 2 * i + 1];
            if (password) {
                low ^= 0xA5;
                high ^= 0xA5;
                low = static_cast<std::uint8_t>((low << 4) | (low >> 4));
                high = static_cast<std::uint8_t>((high << 4) | (high >> 4));
            }
            out += high == 0 ? static_cast<char>(low) : '?';
        }
        return out;
    }

    void Serve(int c)
    {
        std::uint8_t type = 0;
        std::vector<std::uint8_t> body;
        while (ReadMessage(c, type, body)) {
            if (type == 0x12) {  // pre-login
                AnswerPrelogin(c);
            } else if (type == 0x10) {  // TDS 7 login
                TdsLogin login{Field(body, 40), Field(body, 44, true), Field(body, 68)};
                std::lock_guard<std::mutex> lock(mutex_);
                logins_.push_back(std::move(login));
                return;
            } else {
                return;  // an older protocol's login: not answered
            }
        }
    }

    mutable std::mutex mutex_;
    std::vector<TdsLogin> logins_;
    // Last, so that its thread ends before what it serves goes.
    LoopbackPeer peer_{[this](int c) { Serve(c); }};
};

int ConnectThroughFreeTds(const TdsPeer& peer, const std::string& user, const std::string& password,
                          const std::string& database)
{
    return ConnectToDatabase("FreeTDS", peer.Server().c_str(), user.c_str(), password.c_str(),
                             database.c_str());
}

class TdsLoginTest : public ::testing::Test {
protected:
    void TearDown() override { Disconnect(); }
};

TEST_F(TdsLoginTest, EveryValueReachesTheServerWholeUnderItsOwnName)
{
    struct Case {
        const char* user;
        const char* password;
        const char* database;
        const char* sql;  // the SQL string after the connect, less its server
    };
    const Case cases[] = {
        {"station", "ab;cd", "Factory", "Database=Factory;UID=station;PWD=********;"},
        {"station", "pw", "Factory", "Database=Factory;UID=station;PWD=********;"},
        {"st;ation", "a}b", "Fac;tory", "Database={Fac;tory};UID={st;ation};PWD=********;"},
        {"x}y", "{ab", "Fac=tory", "Database=Fac=tory;UID=x}y;PWD=********;"},
        {" u ", "a=b;c{d", "F{ac}", "Database=F{ac};UID= u ;PWD=********;"},
        {"station", "p+%41}", "Factory", "Database=Factory;UID=station;PWD=********;"},
        {"station", "", "", "Database=;UID=station;PWD=********;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("user \"") + c.user + "\", password \"" + c.password + "\"");
        TdsPeer peer;
        ASSERT_GT(peer.Port(), 0);
        EXPECT_EQ(ConnectThroughFreeTds(peer, c.user, c.password, c.database), 7);
        EXPECT_EQ(Sql(), "Driver={FreeTDS};Server=" + peer.Server() + ";" + c.sql);
        const std::vector<TdsLogin> logins = peer.Logins();
        ASSERT_FALSE(logins.empty()) << Status();
        EXPECT_EQ(logins[0].user, c.user);
        EXPECT_EQ(logins[0].password, c.password);
        EXPECT_EQ(logins[0].database, c.database);
    }
}

TEST_F(TdsLoginTest, AValueFreeTdsCannotReadWholeIsRefusedAndNothingIsSent)
{
    struct Case {
        const char* user;
        const char* password;
        const char* database;
        const char* field;
    };
    const Case cases[] = {
        // Braced as ODBC's grammar gives, "{x}};UID=sa;}" ends at FreeTDS's first "};": the
        // rest logged in as "sa".
        {"station", "x};UID=sa;", "Factory", "password"},
        {"station", "a;b}", "Factory", "password"},
        {"station", "{a}b", "Factory", "password"},
        {"sa;}", "pw", "Factory", "user"},
        {"station", "pw", "Fac;tory}", "database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("user \"") + c.user + "\", password \"" + c.password + "\"");
        TdsPeer peer;
        ASSERT_GT(peer.Port(), 0);
        EXPECT_EQ(ConnectThroughFreeTds(peer, c.user, c.password, c.database), 7);
        EXPECT_EQ(Status(), std::string("The ") + c.field +
                                " holds characters that this driver cannot read whole from a "
                                "connection text; nothing was sent.");
        EXPECT_EQ(Sql(), "");
        for (const TdsLogin& login : peer.Logins()) EXPECT_NE(login.user, "sa");
        EXPECT_EQ(peer.Accepted(), 0);
    }
}

TEST_F(TdsLoginTest, ADriverEntryUnderAnotherFileNameIsReadAsTheFileItLoads)
{
    // A station's own driver list (through ODBCSYSINI, read by the engineer's tool in a process
    // of its own) whose "SQL Server" entry names FreeTDS's file by a link of another name, and
    // one whose entry names a copy of that file: the link is FreeTDS; the copy is a driver the
    // library does not know, so only what every driver reads alike goes.
    const std::string folder = Home() + "/own-odbc";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder + "/libmssql.so");
    std::filesystem::create_symlink(TDSODBC_LIBRARY, folder + "/libmssql.so");
    std::filesystem::copy_file(TDSODBC_LIBRARY, folder + "/libstation.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder + "/odbcinst.ini")
        << "[SQL Server]\nDriver=" << folder << "/libmssql.so\n"
        << "[Station Server]\nDriver=" << folder << "/libstation.so\n";

    struct Case {
        const char* driver;
        const char* user;
        const char* password;
        const char* refused;  // the field refused before anything is sent; null when sent whole
    };
    const Case cases[] = {
        // Braced as ODBC's grammar gives, "{x}};UID=sa;}" logs in as "sa" through FreeTDS.
        {"SQL Server", "station", "x};UID=sa;", "password"},
        {"SQL Server", "station", "a}b", nullptr},
        {"SQL Server", "st;ation", "pw", nullptr},
        {"Station Server", "station", "x};UID=sa;", "password"},
        {"Station Server", "station", "a}b", nullptr},
        {"Station Server", "station", "{ab", "password"},
        {"Station Server", "station", "p+q%41", "password"},
        {"Station Server", "st;ation", "pw", "user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + ": user \"" + c.user + "\", password \"" + c.password +
                     "\"");
        TdsPeer peer;
        ASSERT_GT(peer.Port(), 0);
        setenv("QUINDLE_PASSWORD", c.password, 1);
        const std::string out =
            Shell("ODBCSYSINI='" + folder + "' " + QUINDLE_CLI + " '" + c.driver + "' '" +
                  peer.Server() + "' '" + c.user + "' Factory connect");
        unsetenv("QUINDLE_PASSWORD");
        if (c.refused != nullptr) {
            EXPECT_EQ(out, std::string("ConnectToDatabase: 7\nStatus: The ") + c.refused +
                               " holds characters that this driver cannot read whole from a "
                               "connection text; nothing was sent.\nSQL: \nOutput:\nexit 1\n");
            EXPECT_EQ(peer.Accepted(), 0);
            continue;
        }
        const std::vector<TdsLogin> logins = peer.Logins();
        ASSERT_EQ(logins.size(), 1u) << out;
        EXPECT_EQ(logins[0].user, c.user);
        EXPECT_EQ(logins[0].password, c.password);
        EXPECT_EQ(logins[0].database, "Factory");
    }
}

}  // namespace
}  // namespace kvtest
