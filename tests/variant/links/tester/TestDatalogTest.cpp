// A tester link's test datalog: every frame sent and every read event as its line, against a
// tester simulator; the file named from the lot, begun again at each lot, rolled past 4 MiB,
// closed at the lot end; old files purged. The time of the lines comes from a fake clock.
#include "links/tester/TestTCPIP.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TestHome.h"
#include "tests/variant/links/tester/SilentTester.h"
#include "tests/variant/links/tester/TesterLinkShared.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kStamp = "20260101 00:00:01.234";  // the fake clock's time, as each line has it

class TestDatalog : public ::testing::Test {
protected:
    TestDatalog()
    {
        kvtest::ResetTesterLinkShared();
        clock_.Advance(1234ms);
        tester_ = kvtest::StartSilentTester();
        link_ = std::make_unique<TTestTCPIP>(1);
        link_->IPPort = tester_->Port();
        link_->ActivateTestDatalogLogOption = true;
        link_->LotNameParts = [this] { return std::make_pair(stamp_, lot_); };
        link_->OnErrorLine = [this](const AnsiString&, const AnsiString& text) {
            errors_.push_back(text);
        };
    }
    ~TestDatalog() override
    {
        link_.reset();
        kvtest::ResetTesterLinkShared();
    }

    void Connect() { ASSERT_TRUE(kvtest::ConnectBothEnds(*link_, *tester_)); }
    static std::string Read(const std::string& name)
    {
        return FileExists("Datalog\\TestDatalog\\" + name)
                   ? rtl::ReadWholeFile("Datalog\\TestDatalog\\" + name)
                   : std::string("(none)");
    }

    rtl::ScopedFakeClock clock_;
    AnsiString stamp_ = "20261227090000", lot_ = "LOT7";
    std::unique_ptr<tcptester::TcpTester> tester_;
    std::unique_ptr<TTestTCPIP> link_;
    std::vector<AnsiString> errors_;
};

// A request and its acknowledgement in two pieces: the sent frame, then each read with its count
// and bytes, in a file named from the lot's time stamp and number at index 1.
TEST_F(TestDatalog, EachFrameSentAndEachReadIsALineOfTheLotsFile)
{
    Connect();
    ASSERT_TRUE(link_->SendSetVarFTBin(3));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->Frames().size() >= 1; }));
    const std::string sent = link_->GetLastSetVarRequest();
    const std::string ack = tester_->Ack();
    const std::string first = ack.substr(0, 10), rest = ack.substr(10);
    ASSERT_TRUE(tester_->SendRaw(first));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->ReadEventCount() == 1; }));
    ASSERT_TRUE(tester_->SendRaw(rest));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->SetVarAckReceived.load(); }));
    EXPECT_EQ(link_->TestDatalogFileName, "20261227090000_LOT7_Tester1_1.txt");
    EXPECT_EQ(Read("20261227090000_LOT7_Tester1_1.txt"),
              kStamp + " TX: Send: " + sent + "\r\n" + kStamp + " RX: Loop:1 Byte:10--" + first +
                  "\r\n" + kStamp + " RX: Loop:2 Byte:" + std::to_string(rest.size()) + "--" +
                  rest + "\r\n");
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\1", false));
        EXPECT_EQ(reg.ReadString("TestDatalogFileName"), "20261227090000_LOT7_Tester1_1.txt");
    }

    // Without the option nothing more is written.
    link_->ActivateTestDatalogLogOption = false;
    ASSERT_TRUE(link_->SendSetVarFTBin(4));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->Frames().size() >= 2; }));
    ASSERT_TRUE(tester_->SendRaw(tester_->Ack()));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->ReadEventCount() == 0; }));
    kvtest::Spin(20ms);
    EXPECT_EQ(
        Read("20261227090000_LOT7_Tester1_1.txt").find("Send: " + link_->GetLastSetVarRequest()),
        std::string::npos);
    EXPECT_TRUE(errors_.empty());
}

// With no lot open (a blank lot number, a fresh home's) the lines belong to no lot: no file is
// made, no name stored, and no fault told.
TEST_F(TestDatalog, WithNoLotOpenNoFileIsNamed)
{
    stamp_ = " ";
    lot_ = " ";
    Connect();
    ASSERT_TRUE(link_->SendSetVarFTBin(3));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return tester_->Frames().size() >= 1; }));
    ASSERT_TRUE(tester_->SendRaw(tester_->Ack()));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->SetVarAckReceived.load(); }));
    EXPECT_EQ(link_->TestDatalogFileName, "");
    const fs::path folder = rtl::NativePath("Datalog\\TestDatalog\\");
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\1", false));
    EXPECT_EQ(reg.ReadString("TestDatalogFileName"), "");
    EXPECT_TRUE(errors_.empty());
}

// Six replies in one read: the read's line, then the refusal's; a message that never ends:
// its 65 read events each a line, then the limit's line without a count.
TEST_F(TestDatalog, TooManyRepliesAndTheReadLimitAreLinesOfTheirOwn)
{
    Connect();
    std::string six;
    for (int i = 0; i < 6; ++i) six += tester_->Ack();
    ASSERT_TRUE(tester_->SendRaw(six));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !errors_.empty(); }));
    const std::string file = "20261227090000_LOT7_Tester1_1.txt";
    EXPECT_EQ(Read(file), kStamp + " RX: Loop:1 Byte:" + std::to_string(six.size()) + "--" + six +
                              "\r\n" + kStamp + " RX: Loop:1 Byte:" + std::to_string(six.size()) +
                              "--Tester raw data contain more than 5 replies!\r\n");

    link_->ResetReceiveState();
    fs::remove(rtl::NativePath("Datalog\\TestDatalog\\" + file));
    link_->CloseTestDatalogFile();
    std::string expected;
    link_->Receive("\x02ZT", 3);
    expected += kStamp + " RX: Loop:1 Byte:3--\x02ZT\r\n";
    for (int n = 2; n <= 65; ++n) {
        link_->Receive("x", 1);
        expected += kStamp + " RX: Loop:" + std::to_string(n) + " Byte:1--x\r\n";
    }
    link_->Receive(nullptr, 0);  // the read event past the limit reads nothing
    expected += kStamp +
                " RX:--Tester raw data incomplete after maximum recursive loop (64) or no ETX!\r\n";
    EXPECT_EQ(Read(file), expected);
    EXPECT_EQ(link_->ReadEventCount(), 0);
}

// The lot start begins index 1 from the trimmed values; a file of exactly 4 MiB is still written
// to, the first line after it has passed 4 MiB begins index 2; the lot end names no file, and the
// next line names one again from the settings as they stand.
TEST_F(TestDatalog, TheLotStartBeginsIndexOneAndAFilePast4MiBGoesOnInTheNext)
{
    stamp_ = "20261228101500";
    lot_ = "LOT8";
    link_->LastFileIndexNo = 5;
    ASSERT_TRUE(link_->StartTestDatalog(1, " 20261227090000 ", " LOT7\r\n"));
    const std::string first = "20261227090000_LOT7_Tester1_1.txt";
    EXPECT_EQ(link_->TestDatalogFileName, first);
    EXPECT_EQ(link_->LastFileIndexNo, 1);
    EXPECT_EQ(Read(first), "");
    fs::resize_file(rtl::NativePath("Datalog\\TestDatalog\\" + first), 4194303);
    ASSERT_TRUE(link_->WriteTestDatalog(1, "a"));  // 4 194 304 bytes
    ASSERT_TRUE(link_->WriteTestDatalog(1, "b"));  // 4 194 305 bytes
    ASSERT_TRUE(link_->WriteTestDatalog(1, "c"));
    EXPECT_EQ(fs::file_size(rtl::NativePath("Datalog\\TestDatalog\\" + first)), 4194305u);
    // The next file is named from the settings object's values as they stand.
    EXPECT_EQ(link_->LastFileIndexNo, 2);
    EXPECT_EQ(link_->TestDatalogFileName, "20261228101500_LOT8_Tester1_2.txt");
    EXPECT_EQ(Read("20261228101500_LOT8_Tester1_2.txt"), "c");
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\1", false));
        EXPECT_EQ(reg.ReadInteger("LastFileIndexNo"), 2);
    }
    link_->CloseTestDatalog();
    EXPECT_EQ(link_->TestDatalogFileName, "");
    EXPECT_FALSE(link_->TestDatalogFile().IsOpen());
    ASSERT_TRUE(link_->WriteTestDatalog(1, "d"));
    EXPECT_EQ(Read("20261228101500_LOT8_Tester1_2.txt"), "cd");
    EXPECT_TRUE(errors_.empty());
}

// A lot number or time stamp that would leave the folder or is no file name names no file: the
// link says so in its log and writes nothing anywhere.
TEST_F(TestDatalog, ALotThatCannotNameAFileWritesNone)
{
    const struct {
        const char *stamp, *lot;
    } cases[] = {{"20261227090000", "..\\..\\x"}, {"20261227090000", "a/b"}, {"C:", "L1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lot);
        errors_.clear();
        EXPECT_FALSE(link_->StartTestDatalog(1, c.stamp, c.lot));
        EXPECT_EQ(link_->TestDatalogFileName, "");
        ASSERT_EQ(errors_.size(), 1u);
        stamp_ = c.stamp;
        lot_ = c.lot;
        EXPECT_FALSE(link_->WriteTestDatalog(1, "x"));
    }
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(kvtest::Home()))
        if (e.path().extension() == ".txt") files.push_back(e.path().string());
    EXPECT_EQ(files, std::vector<std::string>{});
}

// The lot start purges the folder's text files 30 days old or older, when the option is on.
TEST_F(TestDatalog, TheLotStartPurgesFilesOfThirtyDaysAndMore)
{
    ForceDirectories("Datalog\\TestDatalog\\");
    const auto now = fs::file_time_type::clock::now();
    const struct {
        const char* name;
        std::chrono::hours age;
        bool kept;
    } files[] = {{"old.txt", 31 * 24h, false},
                 {"thirty.txt", 30 * 24h + 1h, false},
                 {"young.txt", 29 * 24h, true},
                 {"old.csv", 40 * 24h, true}};
    for (const auto& f : files) {
        const fs::path p = rtl::NativePath(std::string("Datalog\\TestDatalog\\") + f.name);
        std::ofstream(p) << "x";
        fs::last_write_time(p, now - f.age);
    }
    ASSERT_TRUE(link_->StartTestDatalog(1, "20261227090000", "LOT7"));
    for (const auto& f : files)
        EXPECT_EQ(FileExists(std::string("Datalog\\TestDatalog\\") + f.name), f.kept) << f.name;
}

}  // namespace
