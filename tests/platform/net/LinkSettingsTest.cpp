// The settings rules the TCP client links share: the setters of the port and the counts (a value
// out of range refused, an equal one saving nothing) and the address rows with the range rule of
// the loaded numbers, through a real registry key.
#include "platform/net/LinkSettings.h"
#include "platform/net/TcpClientLink.h"
#include "platform/registry/RegistryRecord.h"
#include "tests/platform/registry/RegistryTestSupport.h"
#include "tests/support/FakeLinkTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Both records and the raw TRegistry check use this one path, so the second link loads exactly
// what the first one saved.
constexpr const char* kKey = "\\Software\\KvTest\\Link";

TEST(LinkSettings, SettersRefuseOutOfRangeAndSaveOnlyANewValue)
{
    struct Case {
        bool port;  // the port's rule, else a count's
        int before, value;
        // Accepted and saved are separate results: 5000 over 5000 returns true, yet saves nothing.
        bool accepted;
        int after, saves;
    };
    // The port rows sit on both edges of 1 to 65535; the count rows show that 0 is allowed, -1 is
    // not, and 2000000 is still taken.
    const Case cases[] = {
        {true, 5000, 5001, true, 5001, 1}, {true, 5000, 5000, true, 5000, 0},
        {true, 5000, 0, false, 5000, 0},   {true, 5000, 65536, false, 5000, 0},
        {true, 5000, 1, true, 1, 1},       {true, 5000, 65535, true, 65535, 1},
        {false, 3, 0, true, 0, 1},         {false, 3, 3, true, 3, 0},
        {false, 3, -1, false, 3, 0},       {false, 3, 2000000, true, 2000000, 1},
    };
    for (const Case& c : cases) {
        int saves = 0;
        auto save = [&] { ++saves; };
        int plain = c.before;
        // The atomic starts from the same value as the plain int, so the second call meets a fresh
        // change and not an equal value.
        std::atomic<int> shared{c.before};
        const bool a =
            c.port ? net::StorePort(plain, c.value, save) : net::StoreCount(plain, c.value, save);
        const bool b =
            c.port ? net::StorePort(shared, c.value, save) : net::StoreCount(shared, c.value, save);
        EXPECT_EQ(a, c.accepted) << c.value;
        EXPECT_EQ(b, c.accepted) << c.value;
        EXPECT_EQ(plain, c.after) << c.value;
        EXPECT_EQ(shared.load(), c.after) << c.value;
        // One counter serves both calls, so a row that expects 1 save must reach 2 here.
        EXPECT_EQ(saves, 2 * c.saves) << c.value;
    }
}

TEST(LinkSettings, AddressRowsTakeTheLinksPortNameAndUnusableNumbersKeepTheirValues)
{
    // A failed ASSERT leaves the test before the clearing at its end, so leftovers of an earlier
    // run are removed first.
    kvtest::ClearTestKeys();
    std::atomic<int> retry{3}, timeout{500};
    net::TTcpClientLink saved("QM", "QMHost", 7000, retry,
                              std::make_unique<kvtest::FakeLinkTimer>());
    saved.IPAddressA = "10";
    saved.IPAddressB = "1";
    saved.IPAddressC = "2";
    saved.IPAddressD = "3";
    // It differs from the link's 7000, so the 7001 read back below can only come from this
    // variable.
    int port = 7001;
    CRegistryRecord out(kKey);
    net::AddressRows(out, saved, "PortNo", port);
    ASSERT_TRUE(out.Save());
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        EXPECT_EQ(reg.ReadString("IPAddressA"), "10");
        EXPECT_EQ(reg.ReadString("IPAddressD"), "3");
        EXPECT_EQ(reg.ReadInteger("PortNo"), 7001);
        EXPECT_FALSE(reg.ValueExists("IPPort"));
    }

    net::TTcpClientLink loaded("QM", "QMHost", 7000, retry,
                               std::make_unique<kvtest::FakeLinkTimer>());
    // The row is bound to this local before Load fills it, so the loaded port reaches the link
    // only through TakeLoadedNumbers, which checks its range.
    int loadedPort = loaded.IPPort;
    CRegistryRecord in(kKey);
    net::AddressRows(in, loaded, "PortNo", loadedPort);
    ASSERT_TRUE(in.Load());
    EXPECT_EQ(loaded.IPAddressA + "." + loaded.IPAddressB + "." + loaded.IPAddressC + "." +
                  loaded.IPAddressD,
              "10.1.2.3");
    net::TakeLoadedNumbers(loaded, loadedPort, retry, 4, timeout, 600);
    EXPECT_EQ(loaded.IPPort, 7001);
    EXPECT_EQ(retry.load(), 4);
    EXPECT_EQ(timeout.load(), 600);
    // Numbers a link cannot use leave each value as it was.
    net::TakeLoadedNumbers(loaded, 0, retry, -1, timeout, -5);
    // With 0 before it, 65536 covers both sides of the port range; 7001, 4 and 600 must survive
    // from the good call above.
    net::TakeLoadedNumbers(loaded, 65536, retry, -1, timeout, -5);
    EXPECT_EQ(loaded.IPPort, 7001);
    EXPECT_EQ(retry.load(), 4);
    EXPECT_EQ(timeout.load(), 600);
    kvtest::ClearTestKeys();
}

}  // namespace
