// The vision PC link against the vision PC's simulator on loopback: the lot commands with their
// wait window and verdicts, the units' results into the hand-over and the unit-ID registers (read
// by a second thread, as the result hand-over thread does), retest requests, and a vision PC that
// sends what it should not. Events are pumped on the test's thread; both timers run on a fake
// clock.
#include "machinelog/MachineDatalog.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UITypes.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"
#include "visiontcp/VisionTCPIP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using visionpcsim::Verdict;
namespace fs = std::filesystem;

const std::string S = "\x02", E = "\x03", T = "\t";

const bool kReset = [] {
    kvtest::AddProcessWideReset([] {
        TVisionTCPIP::NumberOfRetry = 10;
        TVisionTCPIP::TCPMessageTimeout = 30000;
    });
    return true;
}();

// The wait window as the operator sees it. Its modal loop is the test's: it lets the link take
// what the vision PC sends until `ready` holds, then moves the wait timer's clock on one second,
// until the window closes with OK or shows its Cancel button (the operator then presses it).
struct Window : IVisionWaitWindow {
    kvtest::FakeLinkTimer* timer = nullptr;
    std::function<bool()> ready = [] { return true; };
    AnsiString caption, message;
    vcl::TColor colour = 0;
    bool prepared = false, okShown = false, cancelShown = false, closedOK = false;
    int shown = 0;
    std::vector<AnsiString> messages;

    void Prepare() override
    {
        prepared = true;
        caption = "x";
        okShown = cancelShown = closedOK = false;
        caption.clear();
        message.clear();
    }
    void SetCaption(const AnsiString& c) override { caption = c; }
    void SetMessage(const AnsiString& text, vcl::TColor c) override
    {
        message = text;
        colour = c;
        messages.push_back(text);
    }
    void ShowOKButton() override { okShown = true; }
    void ShowCancelButton() override { cancelShown = true; }
    void PressOK() override { closedOK = true; }
    bool ShowModal() override
    {
        ++shown;
        for (int tick = 0; tick < 100 && !closedOK && !cancelShown; ++tick) {
            EXPECT_TRUE(kvtest::SpinUntil(ready));
            timer->Advance(1000ms);
        }
        return closedOK;
    }
};

// What the link did to the machine and the windows.
struct Machine {
    std::vector<AnsiString> errors, logLines, tcpIpErrors;
    std::vector<std::pair<VisionStation, int>> highlighted;
    int alarms = 0;
    bool endLot = false;
    bool combine = false;
    CMachineDatalog tableA{"TableDriveA1"}, tableB{"TableDriveB1"}, turret{"TurretA1"};

    static bool Has(const std::vector<AnsiString>& lines, const AnsiString& text)
    {
        for (const auto& l : lines)
            if (l == text) return true;
        return false;
    }
};

// The vision bin map of the test: the handler bin of row n is 100 + n.
int BinOf(int code) { return 100 + code; }

TVisionLinks LinksOf(Machine& m)
{
    TVisionLinks l;
    l.AddErrorLine = [&m](const AnsiString& source, const AnsiString& text) {
        EXPECT_EQ(source, "Vision");
        m.errors.push_back(text);
    };
    l.AddLogLine = [&m](const AnsiString&, const AnsiString& text) { m.logLines.push_back(text); };
    l.PostTcpIpError = [&m](const AnsiString& text) { m.tcpIpErrors.push_back(text); };
    l.SetAlarm = [&m] { ++m.alarms; };
    l.EndLotInProgress = [&m] { return m.endLot; };
    l.HandlerBinOfDefect = [](int code) { return BinOf(code); };
    l.CombineDatalogActive = [&m] { return m.combine; };
    l.MachineDatalogOf = [&m](VisionStation s) {
        return s == VisionStation::TopVisionA   ? &m.tableA
               : s == VisionStation::TopVisionB ? &m.tableB
                                                : &m.turret;
    };
    l.BinAssignment = [](VisionStation, int field) -> std::optional<int> {
        return field == 3 ? std::optional<int>(12) : std::nullopt;
    };
    l.HighlightRejectCount = [&m](VisionStation s, int field) {
        m.highlighted.emplace_back(s, field);
    };
    l.AutoPurgeAfterDays = [] { return 30; };
    l.TimeStampNewLot = [] { return AnsiString("20261227090000"); };
    l.StartLotNo = [] { return AnsiString("LOT1"); };
    return l;
}

class VisionLinkTest : public ::testing::Test {
protected:
    VisionLinkTest() : pc_("127.0.0.1", 0)
    {
        std::string error;
        EXPECT_TRUE(pc_.Start(&error)) << error;
        auto reconnect = std::make_unique<kvtest::FakeLinkTimer>();
        reconnect_ = reconnect.get();
        auto wait = std::make_unique<kvtest::FakeLinkTimer>();
        window_.timer = wait.get();
        link_ = std::make_unique<TVisionTCPIP>(LinksOf(machine_), &window_, std::move(reconnect),
                                               std::move(wait));
        link_->SetIPAddress("127.0.0.1");
        link_->SetIPPort(pc_.Port());
    }

    void ConnectNow()
    {
        link_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->Connected() && pc_.HasHandler(); }));
    }

    // The vision PC has the n-th command of the handler.
    visionpcsim::Command Command(size_t n)
    {
        EXPECT_TRUE(kvtest::SpinUntil([&] { return pc_.CommandCount() > n; }));
        const auto all = pc_.Commands();
        return all.size() > n ? all[n] : visionpcsim::Command{};
    }

    // The link has read everything the vision PC sent until cond holds.
    void Until(const std::function<bool()>& cond) { ASSERT_TRUE(kvtest::SpinUntil(cond)); }

    visionpcsim::VisionPC pc_;
    Machine machine_;
    Window window_;
    kvtest::FakeLinkTimer* reconnect_ = nullptr;
    std::unique_ptr<TVisionTCPIP> link_;
};

// The three lot commands against each answer of the vision PC: the frame as sent, the verdict
// and its text and colour, the number of wait-timer ticks it took.
TEST_F(VisionLinkTest, LotCommandsWaitForTheirVerdictOrTimeOut)
{
    TVisionTCPIP::TCPMessageTimeout = 2500;  // ticks leave 1500, 500 and -500 ms
    struct Case {
        const char* name;
        std::function<void(visionpcsim::VisionPC&)> prepare;
        std::function<bool(TVisionTCPIP&)> command;
        std::string sent;
        bool result;
        const char* verdict;
        vcl::TColor colour;
        const char* caption;
        size_t ticks;
    };
    const auto newLot = [](TVisionTCPIP& l) { return l.SendNewLot("L1", "", "C1"); };
    const auto endLot = [](TVisionTCPIP& l) { return l.SendEndLot(); };
    const auto summary = [](TVisionTCPIP& l) { return l.RequestBinSummary(); };
    const Case cases[] = {
        {"new lot OK", nullptr, newLot, S + "NEWLOT" + T + "L1" + T + T + "C1" + E, true,
         "Success New Lot from Vision !!", vcl::clGreen, "Vision - New Lot", 1},
        {"new lot NAK", [](auto& pc) { pc.SetNewLotVerdict(Verdict::NAK); }, newLot,
         S + "NEWLOT" + T + "L1" + T + T + "C1" + E, false, "Received NAK from Vision !!",
         vcl::clRed, "Vision - New Lot", 1},
        {"new lot silent", [](auto& pc) { pc.SetNewLotVerdict(Verdict::Silent); }, newLot,
         S + "NEWLOT" + T + "L1" + T + T + "C1" + E, false, "No response from Vision !!",
         vcl::clRed, "Vision - New Lot", 3},
        {"end lot OK", nullptr, endLot, S + "<ENDLOT=\"true\">" + E, true,
         "Success End Lot from Vision !!", vcl::clGreen, "Vision - End Lot", 1},
        {"end lot with no lot open", [](auto& pc) { pc.SetNewLotVerdict(Verdict::NAK); }, endLot,
         S + "<ENDLOT=\"true\">" + E, false, "Received NAK from Vision !!", vcl::clRed,
         "Vision - End Lot", 1},
        {"end lot silent", [](auto& pc) { pc.SetEndLotVerdict(Verdict::Silent); }, endLot,
         S + "<ENDLOT=\"true\">" + E, false, "No response from Vision !!", vcl::clRed,
         "Vision - End Lot", 3},
        {"bin summary", [](auto& pc) { pc.SetBinSummary("Bin1=10;Bin2=3"); }, summary,
         S + "BinSummary?" + E, true, "Success received Bin Summary from Vision !!", vcl::clGreen,
         "Vision - Request Bin Summary", 1},
        {"empty bin summary", [](auto& pc) { pc.SetBinSummary(""); }, summary,
         S + "BinSummary?" + E, false, "No response or no data receive from Vision !!", vcl::clRed,
         "Vision - Request Bin Summary", 3},
    };
    ConnectNow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sent.find("ENDLOT") != std::string::npos) {
            // An end lot needs a lot open at the vision PC, unless the case is about one that is
            // not: its new lot is refused first.
            if (c.prepare) c.prepare(pc_);
            window_.ready = [&] { return link_->NewLotOK() || link_->NewLotNAK(); };
            link_->SendNewLot("L9", "P", "C");
            if (std::string(c.name) != "end lot with no lot open") EXPECT_TRUE(pc_.LotOpen());
        } else if (c.prepare) {
            c.prepare(pc_);
        }
        const size_t n = pc_.CommandCount();
        const int ticks = window_.timer->Ticks();
        window_.messages.clear();
        window_.ready = [&] {
            if (pc_.CommandCount() <= n) return false;
            const bool silent = c.ticks > 1;
            if (silent) return true;  // the vision PC took the command and will not answer
            if (c.sent.find("NEWLOT") != std::string::npos)
                return link_->NewLotOK() || link_->NewLotNAK();
            if (c.sent.find("ENDLOT") != std::string::npos)
                return link_->EndLotOK() || link_->EndLotNAK();
            return link_->BinSummaryReceived();
        };
        EXPECT_EQ(c.command(*link_), c.result);
        const visionpcsim::Command sent = Command(n);
        EXPECT_EQ(sent.raw, c.sent);
        EXPECT_TRUE(sent.accepted) << sent.fault;
        EXPECT_EQ(window_.caption, c.caption);
        EXPECT_EQ(window_.message, c.verdict);
        EXPECT_EQ(window_.colour, c.colour);
        EXPECT_EQ(window_.okShown, c.result);
        EXPECT_EQ(window_.cancelShown, !c.result);
        EXPECT_EQ(size_t(window_.timer->Ticks() - ticks), c.ticks);
        EXPECT_FALSE(window_.timer->Enabled());
        if (c.result && c.sent.find("BinSummary?") != std::string::npos)
            EXPECT_EQ(link_->BinSummary(), "Bin1=10;Bin2=3");
        pc_.SetNewLotVerdict(Verdict::OK);
        pc_.SetEndLotVerdict(Verdict::OK);
        pc_.SetBinSummary("Bin1=0");
    }
    EXPECT_EQ(link_->BinSummary(), "");  // the empty summary of the last case
}

// The countdown of the first tick is one second below the time-out; a NAK and a later OK both
// before the first tick give success, as OK is looked at first.
TEST_F(VisionLinkTest, TheCountdownAndAnOKThatFollowsANAK)
{
    ConnectNow();
    pc_.SetNewLotVerdict(Verdict::Silent);
    bool sent = false;
    window_.ready = [&] {
        if (pc_.CommandCount() < 1) return false;
        if (!link_->NewLotNAK()) {
            if (!sent) {
                sent = true;
                pc_.SendRaw(S + "NEWLOT" + T + "NAK" + E + S + "NEWLOT" + T + "OK" + E);
            }
            return false;
        }
        return link_->NewLotOK();
    };
    EXPECT_TRUE(link_->SendNewLot("L1", "P1", "C1"));
    ASSERT_GE(window_.messages.size(), 2u);
    EXPECT_EQ(window_.messages[0], "Wait for Vision New Lot response... 29s");
    EXPECT_EQ(window_.messages[1], "Success New Lot from Vision !!");
}

// A bin summary asked for while the end lot still waits (a QM host's request handled in the
// wait's message loop) is refused with a line and sends nothing; the end lot's wait keeps its
// timer and ends at its own time-out.
TEST_F(VisionLinkTest, ASecondWaitIsRefusedAndTheFirstEndsAtItsTimeOut)
{
    TVisionTCPIP::TCPMessageTimeout = 2500;
    ConnectNow();
    window_.ready = [&] { return link_->NewLotOK(); };
    ASSERT_TRUE(link_->SendNewLot("L1", "P1", "C1"));
    pc_.SetEndLotVerdict(Verdict::Silent);
    pc_.SetBinSummary("Bin1=4");
    const size_t sent = pc_.CommandCount();
    const int ticks = window_.timer->Ticks();
    int inner = 0;
    bool innerResult = true;
    window_.ready = [&] {
        if (pc_.CommandCount() <= sent) return false;
        if (inner++ == 0) innerResult = link_->RequestBinSummary();
        return true;
    };
    EXPECT_FALSE(link_->SendEndLot());
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(window_.shown, 2);  // the new lot's and the end lot's; none for the summary
    EXPECT_EQ(window_.caption, "Vision - End Lot");
    EXPECT_EQ(window_.message, "No response from Vision !!");
    EXPECT_EQ(window_.timer->Ticks() - ticks, 3);
    EXPECT_FALSE(window_.timer->Enabled());
    EXPECT_TRUE(Machine::Has(machine_.errors,
                             "Vision: Vision - Request Bin Summary refused, as a "
                             "Vision request is still waiting for its reply !"));
    EXPECT_EQ(pc_.CommandCount(), sent + 1);
    EXPECT_EQ(Command(sent).raw, S + "<ENDLOT=\"true\">" + E);
    // The refused request left nothing behind: the next one is sent and answered.
    window_.ready = [&] { return link_->BinSummaryReceived(); };
    EXPECT_TRUE(link_->RequestBinSummary());
    EXPECT_EQ(link_->BinSummary(), "Bin1=4");
}

// A program that gives the link no wait window gets the link's own: shown modally, it closes
// with OK on the verdict, and with Cancel left to the operator on a NAK.
TEST_F(VisionLinkTest, TheLinksOwnWaitWindowShowsTheVerdict)
{
    vcl::ScriptedDialogs dialogs;
    auto wait = std::make_unique<kvtest::FakeLinkTimer>();
    kvtest::FakeLinkTimer* clock = wait.get();
    link_.reset();
    link_ = std::make_unique<TVisionTCPIP>(
        LinksOf(machine_), nullptr, std::make_unique<kvtest::FakeLinkTimer>(), std::move(wait));
    ConnectNow();
    AnsiString shown;
    bool cancelShown = false;
    dialogs.onModal("frmVisionWait", [&](vcl::TForm& f) {
        EXPECT_TRUE(kvtest::SpinUntil([&] { return link_->NewLotOK() || link_->NewLotNAK(); }));
        clock->Advance(1000ms);
        shown = f.find<vcl::TLabel>("lblMessage")->Caption();
        cancelShown = f.find<vcl::TButton>("btnCancel")->Visible();
        if (cancelShown) f.find<vcl::TButton>("btnCancel")->Click();
    });
    EXPECT_TRUE(link_->SendNewLot("L1", "P1", "C1"));
    EXPECT_EQ(shown, "Success New Lot from Vision !!");
    EXPECT_FALSE(cancelShown);
    pc_.SetNewLotVerdict(Verdict::NAK);
    EXPECT_FALSE(link_->SendNewLot("L2", "P1", "C1"));
    EXPECT_EQ(shown, "Received NAK from Vision !!");
    EXPECT_TRUE(cancelShown);
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Vision - New Lot");
}

// A command with the socket down sends nothing, shows no wait window and says so.
TEST_F(VisionLinkTest, ACommandWithTheSocketDownFailsAtOnce)
{
    EXPECT_FALSE(link_->SendNewLot("L1", "P1", "C1"));
    EXPECT_FALSE(link_->SendBottomVision(true));
    EXPECT_EQ(window_.shown, 0);
    EXPECT_TRUE(Machine::Has(machine_.errors, " TX: Error in send (" + S + "NEWLOT" + T + "L1" + T +
                                                  "P1" + T + "C1" + E +
                                                  ") to Vision due to TCP socket not active !"));
}

// Retest, the bottom-vision switch and the end lot's "in progress" as the vision PC reads them.
TEST_F(VisionLinkTest, RetestAndBottomVisionFramesAreReadByTheVisionPC)
{
    ConnectNow();
    EXPECT_TRUE(link_->SendRetest("TopVisionA", 12, 300));
    EXPECT_TRUE(link_->SendRetest("5sVision", 1, 0));
    EXPECT_TRUE(link_->SendBottomVision(false));
    const auto retest = Command(0);
    EXPECT_EQ(retest.raw, S + "TopVisionARetest" + T + "Bin=\"12\"" + T + "Quantity=\"300\"" + E);
    EXPECT_TRUE(retest.accepted) << retest.fault;
    EXPECT_EQ(retest.station, "TopVisionA");
    EXPECT_EQ(retest.bin, "12");
    EXPECT_EQ(retest.quantity, "300");
    const auto fiveS = Command(1);
    EXPECT_TRUE(fiveS.accepted);
    EXPECT_EQ(fiveS.quantity, "0");
    EXPECT_EQ(Command(2).raw, S + "BottomVision" + T + "Off" + E);
    EXPECT_FALSE(link_->ActivateBottomVisionStation);
}

// A retest request while an end of lot is under way: "in progress" goes back, and the result
// frame that came in the same batch is not handled. Outside an end of lot it is reported and
// the reject count of its bin lit.
TEST_F(VisionLinkTest, ARetestDuringEndLotIsAnsweredInProgress)
{
    ConnectNow();
    machine_.endLot = true;
    pc_.SendRaw(S + "TopVisionARetest" + T + "Bin=\"12\"" + E +
                visionpcsim::VisionPC::TopResultFrame("TopVisionB", "UB1", 0));
    const auto answer = Command(0);
    EXPECT_EQ(answer.raw, S + "<ENDLOT=\"InProgress\">" + E);
    EXPECT_TRUE(answer.accepted);
    EXPECT_FALSE(link_->ResultReady(VisionStation::TopVisionB));
    EXPECT_TRUE(machine_.tcpIpErrors.empty());

    machine_.endLot = false;
    pc_.SendRetestRequest("TopVisionA", 12);
    Until([&] { return !machine_.tcpIpErrors.empty(); });
    EXPECT_EQ(machine_.tcpIpErrors[0],
              "TopVision A: Please proceed to Retest TopVisionA Reject Bin: 12 !");
    ASSERT_EQ(machine_.highlighted.size(), 1u);
    EXPECT_EQ(machine_.highlighted[0].second, 3);
    EXPECT_TRUE(Machine::Has(machine_.logLines, " Retest TopVisionA Reject Bin: 12"));
    pc_.SendRaw(S + "TopVisionBRetest" + E);
    Until([&] { return machine_.tcpIpErrors.size() >= 2; });
    EXPECT_EQ(machine_.tcpIpErrors[1], "TopVisionB: Receive invalid reject bin: 0");
    EXPECT_EQ(pc_.CommandCount(), 1u);
}

// 1 000 units: the vision PC sends each unit's results of both top visions in one write as soon
// as the hand-over thread has taken the unit before; that thread waits for both, reads the bins
// and the unit IDs, shifts the registers one position per unit and clears the results, while it
// also reads every register entry. The units arrive in order with their bins, and the registers
// hold the last 40 of them behind an empty entry 0.
TEST_F(VisionLinkTest, AThousandResultsReachTheHandOverInOrder)
{
    constexpr int kUnits = 1000;
    link_->SetTopVisionAPosition(0);
    link_->SetTopVisionBPosition(0);
    ConnectNow();
    const auto defectOf = [](int i) { return i % 27 == 26 ? 99 : i % 27; };
    const auto unitOf = [](char side, int i) {
        char name[16];
        std::snprintf(name, sizeof name, "%c%04d", side, i);
        return std::string(name);
    };
    std::atomic<int> handed{0};
    std::atomic<bool> stop{false};
    std::vector<std::string> unitsA, unitsB;
    std::vector<int> binsA, binsB;
    std::thread handOver([&] {
        using VS = VisionStation;
        while (!stop.load()) {
            for (int p = 0; p < TVisionTCPIP::kPositions; ++p) {
                (void)link_->GetTopVisionAUnitID(p);
                (void)link_->GetTopVisionBUnitID(p);
            }
            if (!link_->ResultReady(VS::TopVisionA) || !link_->ResultReady(VS::TopVisionB)) {
                std::this_thread::yield();
                continue;
            }
            binsA.push_back(link_->ResultBin(VS::TopVisionA));
            binsB.push_back(link_->ResultBin(VS::TopVisionB));
            unitsA.push_back(link_->GetTopVisionAUnitID(0));
            unitsB.push_back(link_->GetTopVisionBUnitID(0));
            link_->ShiftPositionRegisters();
            link_->ClearVisionResult(VS::TopVisionA);
            link_->ClearVisionResult(VS::TopVisionB);
            handed.fetch_add(1);
        }
    });
    using VP = visionpcsim::VisionPC;
    for (int i = 0; i < kUnits; ++i) {
        ASSERT_TRUE(pc_.SendRaw(VP::TopResultFrame("TopVisionA", unitOf('A', i), defectOf(i)) +
                                VP::TopResultFrame("TopVisionB", unitOf('B', i), defectOf(i + 1))));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return handed.load() > i; }, 10000ms)) << i;
    }
    stop = true;
    handOver.join();
    ASSERT_EQ(unitsA.size(), size_t(kUnits));
    const auto binOf = [](int defect) { return defect == 99 ? 99 : BinOf(defect); };
    for (int i = 0; i < kUnits; ++i) {
        ASSERT_EQ(unitsA[size_t(i)], unitOf('A', i)) << i;
        ASSERT_EQ(unitsB[size_t(i)], unitOf('B', i)) << i;
        ASSERT_EQ(binsA[size_t(i)], binOf(defectOf(i))) << i;
        ASSERT_EQ(binsB[size_t(i)], binOf(defectOf(i + 1))) << i;
    }
    EXPECT_EQ(link_->GetTopVisionAUnitID(0), "");
    for (int p = 1; p < TVisionTCPIP::kPositions; ++p) {
        EXPECT_EQ(link_->GetTopVisionAUnitID(p), unitOf('A', kUnits - p)) << p;
        EXPECT_EQ(link_->GetTopVisionBUnitID(p), unitOf('B', kUnits - p)) << p;
    }
    EXPECT_TRUE(machine_.tcpIpErrors.empty());
}

// A second result of a station before the first was handed over is dropped as busy; a result
// with an empty field is not stored. Both report what they dropped.
TEST_F(VisionLinkTest, BusyAndEmptyFieldResultsAreDropped)
{
    link_->SetTopVisionAPosition(4);
    ConnectNow();
    pc_.SendTopResult("TopVisionA", "UA1", 7);
    Until([&] { return link_->ResultReady(VisionStation::TopVisionA); });
    pc_.SendTopResult("TopVisionA", "UA2", 0);
    Until([&] { return !machine_.tcpIpErrors.empty(); });
    EXPECT_EQ(machine_.tcpIpErrors.back(),
              "TopVisionA TCP result signal is busy or is not ready !");
    EXPECT_EQ(link_->GetTopVisionAUnitID(4), "UA1");
    EXPECT_EQ(link_->ResultBin(VisionStation::TopVisionA), BinOf(7));

    using VP = visionpcsim::VisionPC;
    struct Case {
        std::string frame;
        VisionStation station;
        const char* error;
        const char* diagnostic;
    };
    const Case cases[] = {
        {VP::RawResultFrame({{"VisionID", "TopVisionB"},
                             {"Tr_DEVICE_DMC", ""},
                             {"Op_VI_DEFECT", "3"},
                             {"Op_VI_RESULT", "FAIL"}}),
         VisionStation::TopVisionB, "TopVisionB TCP Unit ID info is empty !",
         "TopVisionB ID: TopVisionB; UnitID: ; DefectCode: 3; Result: FAIL"},
        {VP::RawResultFrame({{"VisionID", "TopVisionB"},
                             {"Tr_DEVICE_DMC", "UB"},
                             {"Op_VI_DEFECT", ""},
                             {"Op_VI_RESULT", "FAIL"}}),
         VisionStation::TopVisionB, "TopVisionB TCP Defect Code info is empty !", nullptr},
        {VP::RawResultFrame({{"VisionID", "TopVisionB"},
                             {"Tr_DEVICE_DMC", "UB"},
                             {"Op_VI_DEFECT", "3"},
                             {"Op_VI_RESULT", ""}}),
         VisionStation::TopVisionB, "TopVisionB TCP Result info is empty !", nullptr},
        {VP::RawResultFrame({{"VisionID", "5SVision"}, {"Op_5S_VI_DEFECT", ""}, {"X", "PASS"}}),
         VisionStation::Vision5S, "5SVision TCP Defect Code info is empty !",
         "5SVision ID: 5SVision; DefectCode: ; Result: PASS"},
        {VP::RawResultFrame({{"VisionID", "5SVision"}, {"Op_5S_VI_DEFECT", "1"}, {"X", ""}}),
         VisionStation::Vision5S, "5SVision TCP Result info is empty !", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const size_t before = machine_.tcpIpErrors.size();
        pc_.SendRaw(c.frame);
        Until([&] { return machine_.tcpIpErrors.size() > before; });
        EXPECT_EQ(machine_.tcpIpErrors.back(), c.error);
        EXPECT_TRUE(Machine::Has(machine_.errors, c.error));
        EXPECT_FALSE(link_->ResultReady(c.station));
        if (c.diagnostic) EXPECT_TRUE(Machine::Has(machine_.logLines, c.diagnostic));
    }
}

// Results go into the machine data log while the combined datalog is on; the 5S vision's into
// the turret's record, with no register touched. Items with other names but in the usual order
// are read all the same.
TEST_F(VisionLinkTest, ResultsGoIntoTheMachineDatalogWhileCombinedDatalogIsOn)
{
    machine_.combine = true;
    link_->Set5SVisionPosition(9);
    link_->SetTopVisionBPosition(2);
    ConnectNow();
    pc_.SendFiveSResult(7);
    Until([&] { return link_->ResultReady(VisionStation::Vision5S); });
    EXPECT_EQ(link_->ResultBin(VisionStation::Vision5S), BinOf(7));
    EXPECT_EQ(machine_.turret.Records[9].Vision5SDefect, 7);
    EXPECT_EQ(machine_.turret.Records[9].Vision5SStation, "5SVision");
    EXPECT_EQ(machine_.turret.Records[9].Vision5SResult, "FAIL");
    for (int p = 0; p < TVisionTCPIP::kPositions; ++p) EXPECT_EQ(link_->GetTopVisionAUnitID(p), "");

    pc_.SendRaw(visionpcsim::VisionPC::RawResultFrame(
        {{"Station", "TopVisionB"}, {"Dmc", "UB7"}, {"Code", "30"}, {"Verdict", "FAIL"}}));
    Until([&] { return link_->ResultReady(VisionStation::TopVisionB); });
    EXPECT_EQ(link_->GetTopVisionBUnitID(2), "UB7");
    EXPECT_EQ(link_->ResultBin(VisionStation::TopVisionB), 99);  // past the bin map
    EXPECT_EQ(machine_.tableB.Records[2].DeviceDMC, "UB7");
    EXPECT_EQ(machine_.tableB.Records[2].VisionDefect, 30);
}

// Frames are what their items say, not what a text inside them reads: a lot verdict inside
// another frame is no verdict; "BinSummary?" heading a frame makes it a bin summary whatever
// follows; a frame with no known head is reported as unknown.
TEST_F(VisionLinkTest, FramesAreReadByTheirItems)
{
    ConnectNow();
    pc_.SendRaw(S + "XNEWLOT" + T + "OK" + E + S + "BinSummary?NEWLOT" + T + "OK" + E);
    Until([&] { return machine_.tcpIpErrors.size() >= 1 && link_->BinSummaryReceived(); });
    EXPECT_FALSE(link_->NewLotOK());
    EXPECT_EQ(link_->BinSummary(), "NEWLOT" + T + "OK");
    EXPECT_EQ(machine_.tcpIpErrors[0], "Unknown Reply: " + S + "XNEWLOT" + T + "OK" + E);
    EXPECT_TRUE(
        Machine::Has(machine_.logLines, "Unknown Reply 0: " + S + "XNEWLOT" + T + "OK" + E));

    // Bytes before a frame are reported, and the link takes up at the frame's STX.
    pc_.SendRaw("garbage" + S + "NEWLOT" + T + "OK" + E);
    Until([&] { return link_->NewLotOK(); });
    ASSERT_EQ(machine_.tcpIpErrors.size(), 2u);
    EXPECT_EQ(machine_.tcpIpErrors[1], "Vision received raw data dont begin with STX!");
}

// A vision PC that floods: a frame that never ends, and thousands of frames the link does not
// know, each followed by a result. Each flood is one error in the error window and one line in
// the link's window; the rest are counted in the application log once the result (a good frame)
// comes, and the result is taken.
TEST_F(VisionLinkTest, AFloodOfBadFramesIsToldOnceAndTheLinkTakesUpAtTheNextFrame)
{
    using VP = visionpcsim::VisionPC;
    std::string unknown;
    for (int i = 0; i < 20000; ++i) unknown += S + "Hello" + std::to_string(i) + E;
    struct Case {
        const char* name;
        std::string flood;
        std::string error;
        std::vector<AnsiString> errors;  // the error window's, in order
    };
    const std::string incomplete =
        "Vision raw data incomplete after maximum recursive loop (64) or no ETX!";
    const std::string unknownError = "Unknown Reply: " + S + "Hello0" + E;
    const Case cases[] = {
        {"no ETX", S + "VisionID=" + std::string(200000, 'v'), incomplete, {incomplete}},
        // Its reads hold many frames each: that burst is told once too.
        {"unknown frames",
         unknown,
         unknownError,
         {"Vision raw data contain more than 5 replies!", unknownError}},
    };
    ConnectNow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_.tcpIpErrors.clear();
        machine_.errors.clear();
        machine_.logLines.clear();
        // Each case's result is a unit of its own: one naming the unit last taken is a repeat.
        const std::string unit = "UA" + std::to_string(&c - cases + 1);
        const std::string bytes = c.flood + VP::TopResultFrame("TopVisionA", unit, 3);
        // From a thread of its own: the write is larger than the socket holds.
        std::thread sender([&] { EXPECT_TRUE(pc_.SendRaw(bytes)); });
        const bool taken =
            kvtest::SpinUntil([&] { return link_->ResultReady(VisionStation::TopVisionA); }, 60s);
        sender.join();
        ASSERT_TRUE(taken);
        EXPECT_EQ(link_->ResultBin(VisionStation::TopVisionA), BinOf(3));
        link_->ClearVisionResult(VisionStation::TopVisionA);
        EXPECT_EQ(machine_.tcpIpErrors, c.errors);
        size_t told = 0;
        for (const auto& l : machine_.errors) told += l == c.error;
        for (const auto& l : machine_.logLines) told += l.find("Unknown Reply") == 0;
        EXPECT_EQ(told, 1u);
        EXPECT_NE(kvtest::AppLogText().find("Vision: "), std::string::npos);
        EXPECT_NE(kvtest::AppLogText().find("\"" + c.error + "\" not reported"), std::string::npos);
    }
    EXPECT_NE(
        kvtest::AppLogText().find("Vision: 19999 more receive faults after \"Unknown Reply: "),
        std::string::npos);
    // Under the link's own function, not the callback's.
    EXPECT_NE(kvtest::AppLogLineWith("Vision: 19999 more receive faults").find("|TVisionTCPIP("),
              std::string::npos)
        << kvtest::AppLogLineWith("Vision: 19999 more receive faults");
}

// Six frames in one message: the link's own text tells it, and no frame is lost (each is handled
// in order, as every client link of this program handles them).
TEST_F(VisionLinkTest, SixFramesInOneMessageAreToldAndEachHandled)
{
    ConnectNow();
    std::string six;
    for (int i = 0; i < 5; ++i) six += S + "ENDLOT" + T + "NAK" + E;
    six += S + "NEWLOT" + T + "OK" + E;
    pc_.SendRaw(six);
    Until([&] { return link_->NewLotOK(); });
    EXPECT_TRUE(link_->EndLotNAK());
    EXPECT_EQ(machine_.tcpIpErrors,
              std::vector<AnsiString>{"Vision raw data contain more than 5 replies!"});
    EXPECT_TRUE(Machine::Has(machine_.errors, "Vision raw data contain more than 5 replies!"));
}

// A lost connection: status, state 2, the alarm flag, and no attempt until Connect.
TEST_F(VisionLinkTest, ALostConnectionRaisesTheAlarmAndStaysDown)
{
    link_->SetConnectVision(true);
    ConnectNow();
    EXPECT_EQ(link_->StatusText(), "Vision: Connected");
    pc_.Drop();
    Until([&] { return link_->ConnectionState() == 2; });
    EXPECT_EQ(link_->StatusText(), "Vision: Disconnected");
    EXPECT_GE(machine_.alarms, 1);
    EXPECT_FALSE(link_->Link.ReconnectTimer().Enabled());
}

// With two attempts and a vision PC that refuses: each attempt shows its number, the tick that
// makes the third gives up with "Reconnect timeout", state 3 and the box.
TEST_F(VisionLinkTest, TheAttemptsRunOutWithReconnectTimeout)
{
    vcl::ScriptedDialogs dialogs;
    link_->SetNumberOfRetry(2);
    link_->SetConnectVision(true);
    ASSERT_TRUE(pc_.SetRefusing(true));
    link_->Connect();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        // Each refused attempt ends disconnected, its number kept for the status "Vision:
        // Reconnect." that the next attempt shows.
        Until([&] { return link_->ConnectionState() == 2; });
        EXPECT_EQ(link_->Link.RetryCount, attempt);
        EXPECT_EQ(link_->StatusText(), "Vision: Disconnected");
        reconnect_->Advance(1000ms);
    }
    EXPECT_EQ(link_->StatusText(), "Reconnect timeout");
    EXPECT_EQ(link_->ConnectionState(), 3);
    EXPECT_FALSE(reconnect_->Enabled());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.boxes()[0].caption, "Vision Disconnected");
    EXPECT_EQ(dialogs.boxes()[0].text, "Reconnect timeout        \n\n\n\n\n");
}

// The settings on an empty key: all 28 values written with their defaults.
TEST_F(VisionLinkTest, AFirstStartWritesEveryDefault)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TVisionTCPIP::RegistryKey, false));
    const char* const names[] = {"IPAddressA",
                                 "IPAddressB",
                                 "IPAddressC",
                                 "IPAddressD",
                                 "IPPort",
                                 "ConnectVision",
                                 "TopVisionAPosition",
                                 "TopVisionARejectBinPosition",
                                 "TopVisionARejectBin2Position",
                                 "TopVisionBPosition",
                                 "TopVisionBRejectBinPosition",
                                 "TopVisionBRejectBin2Position",
                                 "5SVisionPosition",
                                 "5SVisionRejectBinPosition",
                                 "NumberOfRetry",
                                 "TCPMessageTimeout",
                                 "TopVisionAVariableName",
                                 "TopVisionBVariableName",
                                 "5SVisionVariableName",
                                 "TopVisionResultVariableName",
                                 "TopVisionDefectCodeVariableName",
                                 "TopVisionUnitIDVariableName",
                                 "5SVisionResultVariableName",
                                 "5SVisionDefectCodeVariableName",
                                 "ActivateVisionDatalogLogOption",
                                 "VisionDatalogFileName",
                                 "LastFileIndexNo",
                                 "ActivateBottomVisionStation"};
    for (const char* n : names) EXPECT_TRUE(reg.ValueExists(n)) << n;
    // The fixture set the port to the simulator's; a new link on a fresh key starts at 3000.
    reg.DeleteValue("IPPort");
    reg.DeleteValue("TCPMessageTimeout");
    TVisionTCPIP fresh(TVisionLinks{}, &window_, std::make_unique<kvtest::FakeLinkTimer>(),
                       std::make_unique<kvtest::FakeLinkTimer>());
    EXPECT_EQ(reg.ReadInteger("IPPort"), 3000);
    EXPECT_EQ(reg.ReadInteger("TCPMessageTimeout"), 30000);
    EXPECT_EQ(reg.ReadString("TopVisionUnitIDVariableName"), "Tr_DEVICE_DMC");
}

// With no lot open the settings hold a blank lot number and stamp (" "): the traffic's lines name
// no datalog file, and the lot's start names the first.
TEST_F(VisionLinkTest, WithNoLotOpenTheTrafficNamesNoDatalog)
{
    AnsiString stamp = " ", lot = " ";
    TVisionLinks links = LinksOf(machine_);
    links.TimeStampNewLot = [&] { return stamp; };
    links.StartLotNo = [&] { return lot; };
    link_.reset();
    auto wait = std::make_unique<kvtest::FakeLinkTimer>();
    window_.timer = wait.get();
    link_ = std::make_unique<TVisionTCPIP>(
        links, &window_, std::make_unique<kvtest::FakeLinkTimer>(), std::move(wait));
    link_->SetIPAddress("127.0.0.1");
    link_->SetIPPort(pc_.Port());
    link_->SetActivateVisionDatalogLogOption(true);
    ConnectNow();
    ASSERT_TRUE(link_->SendBottomVision(true));
    EXPECT_EQ(Command(0).raw, S + "BottomVision" + T + "On" + E);
    EXPECT_EQ(link_->VisionDatalogFileName, "");
    const fs::path folder = rtl::NativePath("Datalog\\VisionDatalog");
    const auto files = [&] {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(folder, ec))
            names.push_back(f.path().filename().string());
        return names;
    };
    EXPECT_EQ(files(), std::vector<std::string>{});

    stamp = "20261227090000";
    lot = "LOT1";
    ASSERT_TRUE(link_->StartLotLogFile(stamp, lot));
    ASSERT_TRUE(link_->SendBottomVision(false));
    link_->CloseLogFile();
    EXPECT_EQ(files(), std::vector<std::string>{"20261227090000_LOT1_1.txt"});
    EXPECT_NE(kvtest::ReadTextFile((folder / "20261227090000_LOT1_1.txt").string())
                  .find(" TX: Send (" + S + "BottomVision" + T + "Off" + E + ") to Vision !\r\n"),
              std::string::npos);
}

// The TX/RX datalog of a lot: named by the new-lot stamp and the lot, trimmed for the first
// file, with the send and receive lines of the traffic.
TEST_F(VisionLinkTest, TheLotDatalogHoldsTheTraffic)
{
    link_->SetActivateVisionDatalogLogOption(true);
    ASSERT_TRUE(link_->StartLotLogFile(" 20261227090000 ", " LOT1 "));
    EXPECT_EQ(link_->VisionDatalogFileName, "20261227090000_LOT1_1.txt");
    ConnectNow();
    link_->SendBottomVision(true);
    pc_.SendTopResult("TopVisionA", "UA1", 0);
    Until([&] { return link_->ResultReady(VisionStation::TopVisionA); });
    // A defect code that is no number: no result, and the frame goes into the datalog.
    const std::string odd = visionpcsim::VisionPC::RawResultFrame({{"VisionID", "TopVisionB"},
                                                                   {"Tr_DEVICE_DMC", "UB1"},
                                                                   {"Op_VI_DEFECT", "7x"},
                                                                   {"Op_VI_RESULT", "FAIL"}});
    pc_.SendRaw(odd);
    Until([&] { return link_->ResultReady(VisionStation::TopVisionB); });
    EXPECT_EQ(link_->ResultBin(VisionStation::TopVisionB), 99);
    EXPECT_TRUE(Machine::Has(machine_.errors, "TopVisionB TCP Defect Code is not a number: 7x"));
    link_->CloseLogFile();
    const std::string text =
        kvtest::ReadTextFile(rtl::NativePath("Datalog\\VisionDatalog\\20261227090000_LOT1_1.txt"));
    EXPECT_NE(text.find(" TX: Send (" + S + "BottomVision" + T + "On" + E + ") to Vision !\r\n"),
              std::string::npos);
    EXPECT_NE(text.find(" Message: TopVisionA data array result ready.\r\n"), std::string::npos);
    EXPECT_NE(text.find(" RX: Loop:1 Byte:"), std::string::npos);
    EXPECT_NE(text.find(" Message: TopVisionB TCP Defect Code is not a number: " + odd + "\r\n"),
              std::string::npos);
    // Past 1048576 bytes the next line goes into the lot's next file, named from the settings.
    ASSERT_TRUE(link_->WriteLog(std::string(1048577, 'x')));
    ASSERT_TRUE(link_->WriteLog("next\r\n"));
    EXPECT_EQ(link_->VisionDatalogFileName, "20261227090000_LOT1_2.txt");
    EXPECT_EQ(link_->LastFileIndexNo, 2);
    EXPECT_EQ(
        kvtest::ReadTextFile(rtl::NativePath("Datalog\\VisionDatalog\\20261227090000_LOT1_2.txt")),
        "next\r\n");
    link_->EndLotLogFile();
    EXPECT_EQ(link_->VisionDatalogFileName, "");
}

}  // namespace
