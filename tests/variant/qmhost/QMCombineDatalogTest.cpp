// The QM host link's combined-datalog channel against the QM host's simulator: the records as
// the host reads them, the replies per channel, a run of 1000 units through every station with
// the hand-over thread's send-and-wait, the 4 MiB datalog roll, and a host that drops the link.
// The channel is driven through its senders and reply flags from a thread standing in for the
// result hand-over thread.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "sim/qmhost/QmHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const bool kReset = [] {
    kvtest::AddProcessWideReset([] {
        TQMCombineDatalogTCPIP::NumberOfRetry = 10;
        TQMCombineDatalogTCPIP::TCPMessageTimeout = 3000;
    });
    return true;
}();

class QMCombineDatalogTest : public ::testing::Test {
protected:
    QMCombineDatalogTest()
        : host_("127.0.0.1", 0, 0),
          tableA1_("TableDriveA1"),
          tableB1_("TableDriveB1"),
          turret_("TurretA1")
    {
        std::string error;
        EXPECT_TRUE(host_.Start(&error)) << error;
        globals_.StartLotNo = "LOT1";
        globals_.TimeStampNewLot = "20261227090000";
        globals_.ChipType = "CHIP-A";
        TQMCombineLinks l;
        l.AddLogLine = [this](const AnsiString&, const AnsiString& t) { logLines_.push_back(t); };
        l.AddDiagnosticLine = [this](const AnsiString&, const AnsiString& t) {
            diagnostics_.push_back(t);
        };
        l.PostTcpIpError = [this](const AnsiString& t, const AnsiString&, bool, bool) {
            errors_.push_back(t);
        };
        l.TableDriveA1 = [this] { return &tableA1_; };
        l.TableDriveB1 = [this] { return &tableB1_; };
        l.TurretA1 = [this] { return &turret_; };
        l.GetQMBinNo = [](int code) { return code >= 0 && code <= 25 ? 100 + code : 999; };
        l.PocketNumber = [this](int tape) -> std::optional<unsigned> { return pocket_ + tape; };
        l.ReelLabelText = [this](int) { return reelLabel_; };
        l.PositionFlag = [this](int drive, std::uint16_t n) {
            return drive >= 0 && drive < 3 && n < CMachineDatalog::kPositions
                       ? flags_[size_t(drive)][n]
                       : 0;
        };
        for (auto& drive : flags_) drive.fill(1);
        auto timer = std::make_unique<kvtest::FakeLinkTimer>();
        link_ = std::make_unique<TQMCombineDatalogTCPIP>("QMCombineDatalog", &globals_, l,
                                                         std::move(timer));
        link_->SetPortNo(host_.DatalogPort());
    }

    void ConnectNow()
    {
        const int before = host_.Datalog().Accepted();
        link_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return link_->Connected && host_.Datalog().Accepted() > before &&
                   host_.Datalog().HasClient();
        }));
    }

    CMachineDatalog::MCDatalog Unit(int n) const
    {
        CMachineDatalog::MCDatalog r;
        r.VisionStation = "";
        r.DeviceDMC = "DMC<" + std::to_string(n) + ">&\"x\"";  // a unit ID that is no XML
        r.VisionDefect = std::int16_t(n % 30);
        r.VisionResult = n % 30 ? "FAIL" : "PASS";
        r.TestStation = {"ZT-A1(FT)", "ZT-A2(FC)", "ZT-A3(FT)"};
        r.TestBin = {1, std::int16_t(n % 4), 0};
        r.TestData = {"", "x<Data DataID=\"2\"><Bin>" + std::to_string(n % 4) + "</Bin></Data>y",
                      ""};
        r.Vision5SDefect = 99;
        r.Vision5SResult = "PASS";
        return r;
    }

    void Place(CMachineDatalog& log, short position, const CMachineDatalog::MCDatalog& r)
    {
        std::lock_guard<std::recursive_mutex> hold(log.Lock);
        log.Records[size_t(position)] = r;
    }

    qmhostsim::QmHost host_;
    TGlobalVariable globals_;
    CMachineDatalog tableA1_, tableB1_, turret_;
    unsigned pocket_ = 40;
    std::array<std::array<int, CMachineDatalog::kPositions>, 3> flags_{};  // table A1, B1, turret
    AnsiString reelLabel_ = "PROD-1,LOT-9,B1,B2";
    std::vector<AnsiString> logLines_, diagnostics_, errors_;
    std::unique_ptr<TQMCombineDatalogTCPIP> link_;
};

// A top-vision message and a tape message, character for character as the host gets them.
TEST_F(QMCombineDatalogTest, TheRecordsAreTheHostsXml)
{
    ConnectNow();
    CMachineDatalog::MCDatalog r;
    r.VisionStation = "";
    r.DeviceDMC = "U1";
    r.VisionDefect = 3;
    r.VisionResult = "FAIL";
    r.TestStation = {"ZT-A1(FT)", "ZT-A2(FC)", "ZT-A3(FT)"};
    r.TestBin = {1, 4, 0};
    r.TestData = {"", "[<Data DataID=\"1\"><X/></Data>]", ""};
    r.Vision5SDefect = 99;
    r.Vision5SResult = "PASS";
    Place(tableA1_, 5, r);
    Place(turret_, 7, r);
    link_->SendTopVisionA1Datalog(5);
    const std::string empty5S =
        "<Station ID=\"5SVision\"><Data DataID=\"1\"><ProgramInfo Name=\"CHIP-A\" Version=\"\" "
        "Author=\"\" LastModified=\"\"/><VarList><Var Name=\"Op_5S_VI_RESULT\" Value=\"PASS\" "
        "Type=\"String\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/><Var Name=\"Op_5S_VI_DEFECT\" "
        "Value=\"99\" "
        "Type=\"Int\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/></VarList></Data></Station>";
    const std::string top =
        "<Station ID=\"TopVisionA\"><Data DataID=\"1\"><ProgramInfo Name=\"CHIP-A\" Version=\"\" "
        "Author=\"\" LastModified=\"\"/><VarList><Var Name=\"Op_VI_RESULT\" Value=\"FAIL\" "
        "Type=\"String\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/><Var Name=\"Op_VI_DEFECT\" Value=\"3\" "
        "Type=\"Int\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/><Var Name=\"Tr_DEVICE_DMC\" Value=\"U1\" "
        "Type=\"String\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/></VarList></Data></Station>";
    auto tape = [](const std::string& station, const std::string& pocket, const std::string& batch,
                   const std::string& lot, const std::string& product) {
        auto var = [](const std::string& name, const std::string& value, const char* type) {
            return "<Var Name=\"" + name + "\" Value=\"" + value + "\" Type=\"" + type +
                   "\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/>";
        };
        return "<Station ID=\"Tape Station\"><Data DataID=\"1\"><ProgramInfo Name=\"CHIP-A\" "
               "Version=\"\" Author=\"\" LastModified=\"\"/><VarList>" +
               var("Tape Station", station, "String") + var("Pocket Number", pocket, "Int") +
               var("BatchNo Barcode", batch, "String") + var("LotID Barcode", lot, "String") +
               var("ProductNo Barcode", product, "String") + "</VarList></Data></Station>";
    };
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() >= 1; }));
    EXPECT_EQ(host_.Records()[0].raw, "\x02<CDATALOG><Info THBin=\"103\" />" + top + empty5S +
                                          tape("", "", "", "", "") + "</CDATALOG>\x03");
    link_->SendTape1Datalog(7);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() >= 2; }));
    // Test type 5: test 2 always, test 3 only with a datalog; the bin is test 2's.
    EXPECT_EQ(
        host_.Records()[1].raw,
        "\x02<CDATALOG><Info THBin=\"4\" />" + top + empty5S +
            tape("1", "41", "B1,B2", "LOT-9", "PROD-1") +
            "<Station ID=\"ZT-A2(FC)\"><Data DataID=\"1\"><X/></Data></Station></CDATALOG>\x03");
    EXPECT_EQ(link_->GetLastTurretDriveRecord(), host_.Records()[1].raw);
    EXPECT_EQ(host_.Unparsed(), 0u);
}

// Where each station's report takes its unit: one position past the vision-reject, sort-bin and
// 5S stations while the drive's presence flag stands there, the tape stations' own position
// whatever the flag; the record goes out by the station's sender.
TEST_F(QMCombineDatalogTest, EachStationReportsTheUnitAtItsPositionWhenOneStandsThere)
{
    tableA1_.TopVisionRejectBinPosition = 2;
    tableA1_.TopVisionRejectBin2Position = 4;
    tableB1_.TopVisionRejectBinPosition = 6;
    tableB1_.TopVisionRejectBin2Position = 8;
    turret_.SorterBinPosition = 10;
    turret_.Vision5SRejectPosition = 40;  // one past is past the records
    turret_.Tape1Position = 14;
    turret_.Tape2Position = 16;
    flags_[1][9] = 0;   // no unit at table drive B1's second reject station
    flags_[2][14] = 0;  // the tape stations ask no flag
    flags_[2][16] = 0;
    const struct {
        int station;
        bool reported;
        short position;
    } cases[] = {{0, true, 3},  {1, true, 5},  {2, true, 7},  {3, false, 0}, {4, true, 11},
                 {5, false, 0}, {6, true, 14}, {7, true, 16}, {8, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE("station " + std::to_string(c.station));
        short position = -1;
        EXPECT_EQ(link_->StationPosition(c.station, position), c.reported);
        if (c.reported) {
            EXPECT_EQ(position, c.position);
        }
    }

    ConnectNow();
    for (int p = 0; p < CMachineDatalog::kPositions; ++p) {
        CMachineDatalog::MCDatalog r = Unit(p);
        r.VisionStation = "U@" + std::to_string(p);
        Place(tableA1_, short(p), r);
        Place(turret_, short(p), r);
    }
    link_->SetActivate(false);
    EXPECT_TRUE(link_->ReportStation(1));   // table drive A1, position 5
    EXPECT_FALSE(link_->ReportStation(6));  // a tape record only while the link is on
    EXPECT_FALSE(link_->ReportStation(5));
    link_->SetActivate(true);
    EXPECT_TRUE(link_->ReportStation(7));  // tape 2, position 16
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() >= 2; }));
    const auto all = host_.Records();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].stations[0], "U@5");
    EXPECT_EQ(all[1].stations[0], "U@16");
    EXPECT_EQ(all[1].values.at("Tape Station/Tape Station"), "2");
}

// Which tests a turret message carries and which bin it reports, for each datalog type, as the
// host reads them; the 5S message maps its defect code.
TEST_F(QMCombineDatalogTest, TheDatalogTypeChoosesTheTestsAndTheBin)
{
    link_->SetActivateMainTurnerStationIDAssignment(true);
    ConnectNow();
    CMachineDatalog::MCDatalog r = Unit(1);
    r.TestBin = {1, 2, 3};
    r.TestData = {"[<Data DataID=\"1\"/>]", "[<Data DataID=\"2\"/>]", ""};
    r.Vision5SDefect = 4;
    Place(turret_, 2, r);
    struct Case {
        int type;
        const char* thBin;
        std::vector<std::string> tests;
    };
    const Case cases[] = {
        {0, "1", {"ZT-A1(FT)"}},
        {1, "2", {"ZT-A2(FC)"}},
        {2, "2", {"ZT-A1(FT)", "ZT-A2(FC)"}},
        {3, "2", {"ZT-A2(FC)"}},
        {4, "3", {"ZT-A1(FT)", "ZT-A2(FC)"}},
        {5, "3", {"ZT-A2(FC)"}},
        {6, "0", {}},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        link_->SetTestDatalogType(c.type);
        link_->SendBinSortDatalog(2);
        ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() > n; }));
        const qmhostsim::Record rec = host_.Records()[n++];
        ASSERT_TRUE(rec.parsed) << rec.fault;
        EXPECT_EQ(rec.thBin, c.thBin);
        EXPECT_EQ(rec.tableNo, "2");
        std::vector<std::string> tests(rec.stations.begin() + 3, rec.stations.end());
        EXPECT_EQ(tests, c.tests);
    }
    link_->Send5SVisionDatalog(2);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() > n; }));
    EXPECT_EQ(host_.Records()[n].thBin, "104");
    // The host's answer names the turret: only its channel is acknowledged.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->TurretAckReceived.load(); }));
    EXPECT_TRUE(link_->TurretReplyPending);
    EXPECT_FALSE(link_->TableAckReceived);
    EXPECT_FALSE(link_->ReplyPending);
}

// The host's replies in station-ID mode, each on its own channel.
TEST_F(QMCombineDatalogTest, EachReplyActsOnItsChannel)
{
    link_->SetActivateMainTurnerStationIDAssignment(true);
    ConnectNow();
    struct Case {
        const char* reply;
        bool table, turret;
    };
    const Case cases[] = {
        {"ACK;2", false, true}, {"ACK;3", true, true}, {"NAK;1", false, true}, {"ACK", false, true},
        {"ACK;7", false, true}, {"ACK;1", true, true}, {"NAK;2", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        const size_t before = diagnostics_.size();
        ASSERT_TRUE(host_.Datalog().Send(std::string("\x02") + c.reply + "\x03\x02?\x03"));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return diagnostics_.size() > before; }));
        EXPECT_EQ(link_->TableAckReceived.load(), c.table);
        EXPECT_EQ(link_->TurretAckReceived.load(), c.turret);
        EXPECT_EQ(diagnostics_.back(), "Unknown Reply 1: \x02?\x03");
    }
    EXPECT_FALSE(link_->AckReceived);
    ASSERT_TRUE(
        host_.Datalog().Send("\x02"
                             "ERROR;full\x03"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !errors_.empty(); }));
    EXPECT_EQ(errors_[0],
              "Error: \x02"
              "ERROR;full\x03");
}

// A production run as the hand-over thread drives it: per unit the table drives' four top-vision
// messages, the turret's bin-sort and 5S messages and both tapes, each sent and waited for.
TEST_F(QMCombineDatalogTest, AThousandUnitsEachStationAcknowledgedAndTheDatalogRolls)
{
    link_->SetActivateCombineDatalogLogOption(true);
    ASSERT_TRUE(link_->StartNewDatalogFile("20261227090000", "LOT1"));
    ConnectNow();
    constexpr int kUnits = 1000;
    std::atomic<int> consumed{0}, timedOut{0};
    std::atomic<bool> done{false};
    std::thread handOver([&] {
        using Sender = void (TQMCombineDatalogTCPIP::*)(short);
        const Sender senders[] = {
            &TQMCombineDatalogTCPIP::SendTopVisionA1Datalog,
            &TQMCombineDatalogTCPIP::SendTopVisionA2Datalog,
            &TQMCombineDatalogTCPIP::SendTopVisionB1Datalog,
            &TQMCombineDatalogTCPIP::SendTopVisionB2Datalog,
            &TQMCombineDatalogTCPIP::SendBinSortDatalog,
            &TQMCombineDatalogTCPIP::Send5SVisionDatalog,
            &TQMCombineDatalogTCPIP::SendTape1Datalog,
            &TQMCombineDatalogTCPIP::SendTape2Datalog,
        };
        for (int u = 0; u < kUnits; ++u) {
            const CMachineDatalog::MCDatalog r = Unit(u);
            Place(tableA1_, 3, r);
            Place(tableB1_, 3, r);
            Place(turret_, 3, r);
            for (Sender s : senders) {
                (link_.get()->*s)(3);
                // The thread's wait: pending and acknowledged, consumed together.
                const auto limit = std::chrono::steady_clock::now() + 10s;
                while (!(link_->ReplyPending && link_->AckReceived)) {
                    if (std::chrono::steady_clock::now() > limit) break;
                    std::this_thread::yield();
                }
                if (link_->ReplyPending && link_->AckReceived) {
                    link_->SetReplyPending(false);
                    link_->SetAckReceived(false);
                    ++consumed;
                } else {
                    ++timedOut;
                }
            }
        }
        done = true;
    });
    EXPECT_TRUE(kvtest::SpinUntil([&] { return done.load(); }, 600s));
    handOver.join();
    const size_t records = size_t(kUnits) * 8;
    EXPECT_EQ(timedOut.load(), 0);
    EXPECT_EQ(consumed.load(), int(records));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() >= records; }));
    EXPECT_EQ(host_.RecordCount(), records);
    EXPECT_EQ(host_.Unparsed(), 0u);
    EXPECT_EQ(host_.Answered(), records);
    // Every unit ID came through as it was, markup and all.
    const auto all = host_.Records();
    EXPECT_EQ(all[8 * 999].values.at("TopVisionA/Tr_DEVICE_DMC"), "DMC<999>&\"x\"");
    EXPECT_EQ(all[8 * 999 + 7].values.at("Tape Station/Tape Station"), "2");
    // The datalog went on in the next file once past 4 MiB, and only then.
    std::vector<std::uintmax_t> sizes;
    for (int i = 1;
         fs::exists("Datalog/QMCombineDatalog/20261227090000_LOT1_" + std::to_string(i) + ".txt");
         ++i)
        sizes.push_back(fs::file_size("Datalog/QMCombineDatalog/20261227090000_LOT1_" +
                                      std::to_string(i) + ".txt"));
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(link_->LastFileIndexNo, int(sizes.size()));
    for (size_t i = 0; i + 1 < sizes.size(); ++i) {
        EXPECT_GT(sizes[i], std::uintmax_t(TQMCombineDatalogTCPIP::DatalogLimit));
        EXPECT_LT(sizes[i], std::uintmax_t(TQMCombineDatalogTCPIP::DatalogLimit) + 4096);
    }
}

TEST_F(QMCombineDatalogTest, ARecordTheHostCannotReadIsRefusedAndTheLinkSurvivesADrop)
{
    link_->SetActivate(true);
    ConnectNow();
    // Bytes that are no record reach the host only through a writer that does not escape.
    link_->Link.SendQuiet(
        "\x02<CDATALOG><Info THBin=\"1\" /><Station ID=\"a\"b\"/></CDATALOG>\x03");
    link_->SetReplyPending(true);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.RecordCount() >= 1; }));
    EXPECT_EQ(host_.Unparsed(), 1u);
    EXPECT_FALSE(link_->AckReceived);

    host_.DropDatalog();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->LinkState == 2; }));
    EXPECT_EQ(link_->StatusText, "QMLog: Disconnected");
    // While it is down a record is only logged; the channel stays pending.
    link_->SetReplyPending(false);
    link_->SendBinSortDatalog(1);
    EXPECT_TRUE(link_->ReplyPending);
    ConnectNow();
    link_->SendBinSortDatalog(1);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->AckReceived.load(); }));
    EXPECT_EQ(host_.RecordCount(), 2u);
}

TEST_F(QMCombineDatalogTest, AFileIsContinuedUpToFourMebibytesAndItsKeyHoldsItsDefaults)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(
            reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\QMCombineDatalog", false));
        EXPECT_EQ(reg.ReadInteger("TestDatalogType"), 5);
        EXPECT_EQ(reg.ReadInteger("TCPMessageTimeout"), 3000);
        EXPECT_FALSE(reg.ReadBool("ActivateMainTurnerStationIDAssignment"));
        EXPECT_EQ(reg.ReadString("CombineDatalogFileName"), "");
    }
    // No file yet: the first line names it from the lot's time stamp, number and index.
    const std::string dir = "Datalog/QMCombineDatalog/";
    ASSERT_TRUE(link_->WriteDatalog(std::string(4194303, 'x')));
    EXPECT_EQ(link_->CombineDatalogFileName, "20261227090000_LOT1_1.txt");
    ASSERT_TRUE(link_->WriteDatalog("y"));  // exactly 4 MiB: still this file
    ASSERT_TRUE(link_->WriteDatalog("z"));  // one byte past: the next line starts file 2
    EXPECT_EQ(fs::file_size(dir + "20261227090000_LOT1_1.txt"), 4194305u);
    ASSERT_TRUE(link_->WriteDatalog("next"));
    EXPECT_EQ(fs::file_size(dir + "20261227090000_LOT1_2.txt"), 4u);
    EXPECT_EQ(link_->LastFileIndexNo, 2);
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\QMCombineDatalog", false));
    EXPECT_EQ(reg.ReadString("CombineDatalogFileName"), "20261227090000_LOT1_2.txt");
    EXPECT_EQ(reg.ReadInteger("LastFileIndexNo"), 2);
}

}  // namespace
