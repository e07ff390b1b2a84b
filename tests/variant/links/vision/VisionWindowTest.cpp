// The variant vision window against the vision simulator: its design rows, the lot sequences'
// lines, frames, boxes and summary files, their time-outs on a fake clock, the lot command
// refused while one waits, and the vision PC link's lines.
#include "links/vision/Vision.h"

#include "core/GlobalVariable.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kRetry = "\nPlease fix the problem at Vision before start NEW LOT again";

// Vision A on COM1 and vision B on COM2, each a pty held by a Vitrox simulator.
class VariantVisionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        serial::SetComDeviceResolver([this](unsigned n) {
            return n == 1 ? a.DevicePath() : n == 2 ? b.DevicePath() : std::string();
        });
        settings.VisionProvider = 1;
        settings.ActivateVision = true;
        settings.VisionComPort = 0;
        settings.VisionComPort2 = 1;
        settings.OperatorID = "";  // the plain new-lot frame unless a test logs one in
        form = std::make_unique<TfrmVision>(nullptr);
        form->Links.Settings = [this] { return &settings; };
        form->Links.MachineType = [this] { return machineType; };
        form->Links.HostMachineID = [] { return AnsiString("KV01"); };
        form->Links.ShowStatusText = [this](const AnsiString& text) {
            statusTexts.push_back(text);
        };
    }
    void TearDown() override
    {
        form.reset();
        simA.reset();
        simB.reset();
        serial::SetComDeviceResolver({});
    }
    visionsim::VisionSim& SimA(visionsim::Knobs knobs = {})
    {
        simA = std::make_unique<visionsim::VisionSim>(a.FarFd(), visionsim::Kind::Vitrox, knobs);
        EXPECT_TRUE(form->OpenVision1Port());
        return *simA;
    }
    visionsim::VisionSim& SimB(visionsim::Knobs knobs = {})
    {
        simB = std::make_unique<visionsim::VisionSim>(b.FarFd(), visionsim::Kind::Vitrox, knobs);
        EXPECT_TRUE(form->OpenVision2Port());
        return *simB;
    }
    static Lines Frames(const visionsim::VisionSim& sim)
    {
        Lines out;
        for (const std::string& line : sim.Log())
            if (!line.empty() && line[0] == '<') out.push_back(line);
        return out;
    }
    // The window's lines, newest first, without their date and time.
    Lines Texts() const
    {
        Lines out;
        const vcl::TStrings& lines = *form->txtREVision->Lines();
        for (int i = 0; i < lines.Count(); ++i) {
            const std::string line = lines[i];
            const std::size_t at = line.find(": ");
            out.push_back(at == std::string::npos ? line : line.substr(at + 2));
        }
        return out;
    }
    Lines Boxes() const
    {
        Lines out;
        for (const auto& box : dialogs.boxes()) out.push_back(box.caption + ": " + box.text);
        return out;
    }
    static std::string Summary(const char* name)
    {
        return rtl::ReadWholeFile(rtl::NativePath(AnsiString("Vision\\") + name));
    }
    // The link's waits on the fake clock: each look at the message loop first lets the link's
    // answer come (when one is on its way) and then moves the clock on by one rest.
    void FakeTime(TVitCommVision& link, rtl::FakeClock& clock, bool answerComes)
    {
        link.PumpMessages = [this, &link, &clock, answerComes] {
            if (onPump) onPump();
            if (answerComes && link.ExpectedReply() != TVitCommVision::ExpectSummary)
                kvtest::SpinUntil([&] { return link.AckOk() || link.AckNg(); }, 5000ms);
            vcl::Application->ProcessMessages();
            clock.Advance(TVitCommVision::PollStep);
        };
    }
    static visionsim::Knobs Knob(const char* what, const char* word)
    {
        visionsim::Knobs k;
        (std::string(what) == "nak" ? k.nak : k.drop).insert(word);
        return k;
    }

    vcl::ScriptedDialogs dialogs;
    kvtest::PtyPair a, b;
    TGlobalVariable settings;
    std::unique_ptr<TfrmVision> form;
    std::unique_ptr<visionsim::VisionSim> simA, simB;
    int machineType = 0;
    Lines statusTexts;
    std::function<void()> onPump;
};

TEST_F(VariantVisionWindow, TheWindowIsItsDesignRows)
{
    const std::string dump = vcl::DumpForm(*form);
    for (const char* row : {"TfrmVision frmVision \"Vision Diagnostic\"", "TPanel pnlTop",
                            "TButton btnClose in pnlTop", "\"Close\"", "TButton btnClear in pnlTop",
                            "\"Clear Data\"", "TCheckBox cbVisionTcpIpResultDiagnostic in pnlTop",
                            "\"TCP Diagnostic\"", "TRichEdit txtREVision"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << "\n" << dump;
    EXPECT_EQ(form->cbVisionTcpIpResultDiagnostic->Hint(),
              "To activate diagnostic mode to display TCPIP vision result if this option is "
              "selected");
    EXPECT_FALSE(form->cbVisionTcpIpResultDiagnostic->Checked());
    EXPECT_TRUE(form->txtREVision->ReadOnly());
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
    EXPECT_EQ(form->txtREVision->Lines()->Count(), 0);
    ASSERT_NE(form->VisionTCPIP(), nullptr);
    EXPECT_EQ(VisionLink(), form->VisionTCPIP());
    EXPECT_TRUE(DirectoryExists("Vision\\"));
}

// A long run of vision results over TCP: the log holds its 51 lines, nothing more.
TEST_F(VariantVisionWindow, ALongRunKeepsNoMoreThanTheLinesShown)
{
    QTextEdit* editor = form->txtREVision->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TfrmVision::TcpMaxLines + 1,
        [&](int i) { form->AddTcpLine("VisionA", "result unit " + std::to_string(i)); }, 3000);
    EXPECT_EQ(form->txtREVision->Lines()->Count(), TfrmVision::TcpMaxLines + 1);
}

TEST_F(VariantVisionWindow, ANewLotLoadsTheRecipeThenStartsTheLotAndNamesTheVisionByMachineType)
{
    visionsim::VisionSim& sim = SimA();
    EXPECT_TRUE(form->StartNewLot("LOT7", "PKG"));
    EXPECT_EQ(Frames(sim), (Lines{"<LD,PKG,0,>", "<NEW,LOT7,0,0>"}));
    EXPECT_EQ(Texts(), (Lines{"Vision - New Lot success", "Vision - Send New Lot command",
                              "Vision - Load recipe file success",
                              "Vision - Send Load Recipe File command"}));

    // On the twin machine vision A says so; an operator goes with the lot.
    machineType = 1;
    settings.OperatorID = "OP1";
    form->txtREVision->Lines()->Clear();
    EXPECT_TRUE(form->StartNewLotVisionA("LOT8(A)", "PKG"));
    EXPECT_EQ(Frames(sim).back(), "<NEW,LOT8(A)@OP1,0,0>");
    EXPECT_EQ(Texts().front(), "Vision A - New Lot success");
    EXPECT_TRUE(Boxes().empty());

    // Another provider: nothing is sent and every sequence succeeds.
    settings.VisionProvider = 2;
    form->txtREVision->Lines()->Clear();
    const std::size_t frames = Frames(sim).size();
    EXPECT_TRUE(form->StartNewLot("LOT9", "PKG"));
    EXPECT_TRUE(form->StartNewLotVisionBRemote("LOT9", "PKG"));
    form->EndLot("LOT9");
    EXPECT_EQ(Frames(sim).size(), frames);
    EXPECT_TRUE(Texts().empty());
}

TEST_F(VariantVisionWindow, AFailedNewLotOnVisionBBoxesUnlessRemote)
{
    visionsim::VisionSim& sim = SimB(Knob("nak", "NEW"));
    EXPECT_FALSE(form->StartNewLotVisionB("LOT7(B)", "PKG"));
    EXPECT_EQ(Boxes(), (Lines{"Vitrox Vision - New Lot B: Vision B failed to start new lot! Please "
                              "fix the problem at Vision before start NEW LOT again"}));
    EXPECT_EQ(Texts().front(), "Vision B - New Lot failed");
    EXPECT_FALSE(form->StartNewLotVisionBRemote("LOT7(B)", "PKG"));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Frames(sim),
              (Lines{"<LD,PKG,0,>", "<NEW,LOT7(B),0,0>", "<LD,PKG,0,>", "<NEW,LOT7(B),0,0>"}));
}

TEST_F(VariantVisionWindow, AnEndLotWritesTheSummaryOrSaysNoReport)
{
    visionsim::VisionSim& sim = SimA();
    ASSERT_EQ(sim.Execute("SUMMARY Input: 5\\r\\nPass: 4").rfind("OK", 0), 0u);
    ASSERT_EQ(sim.Execute("LOT OPEN L1").rfind("OK", 0), 0u);
    form->EndLot("L1");
    EXPECT_EQ(Summary("L1.txt"), "KV01\r\nInput: 5\r\nPass: 4");
    EXPECT_EQ(Texts(), (Lines{"Vision - Summary received", "Vision - End Lot success",
                              "Vision - Send End Lot command"}));
    EXPECT_TRUE(Boxes().empty());

    // Vision B with no lot open refuses the end lot: no report, and the box.
    SimB();
    settings.ActivateVision = false;
    form->EndLot("L2");
    EXPECT_EQ(Summary("L2.txt"), "KV01\r\nVI report not available");
    EXPECT_EQ(Boxes(), (Lines{"Vitrox Vision - End Lot B: Vision B failed to end lot ! Please "
                              "manually end lot at vision !"}));
}

TEST_F(VariantVisionWindow, ASummaryThatNeverComesIsNoReportAfterTwentySecondsWithoutABox)
{
    visionsim::VisionSim& sim = SimB(Knob("drop", "SUMMARY"));
    ASSERT_EQ(sim.Execute("LOT OPEN L3").rfind("OK", 0), 0u);
    settings.ActivateVision = false;
    rtl::ScopedFakeClock clock;
    FakeTime(*form->VitVision2, clock, true);
    const rtl::MonoTime start = clock.Monotonic();
    form->EndLot("L3");
    EXPECT_GE(clock.Monotonic() - start, 20s);
    EXPECT_LT(clock.Monotonic() - start, 20s + 500ms);
    EXPECT_EQ(Summary("L3.txt"), "KV01\r\nVI report not available");
    EXPECT_EQ(Texts().front(), "Vision B - Summary not received");
    EXPECT_TRUE(Boxes().empty());
}

// The load is never answered: 10 s later the time-out's line and the load's box. Meanwhile a
// host-driven lot start and an end lot arrive through the message loop: both are refused with
// the status text, and nothing of theirs reaches a vision.
TEST_F(VariantVisionWindow, AnUnansweredLoadTimesOutAndALotCommandMeanwhileIsRefused)
{
    visionsim::VisionSim& sim = SimA(Knob("drop", "LD"));
    visionsim::VisionSim& simBRef = SimB();
    rtl::ScopedFakeClock clock;
    FakeTime(*form->VitVision1, clock, false);
    bool remote = true;
    int pumps = 0;
    onPump = [&] {
        if (++pumps != 1) return;
        remote = form->StartNewLotVisionBRemote("LOT9(B)", "PKG");
        form->EndLot("LOT9");
    };
    const rtl::MonoTime start = clock.Monotonic();
    vcl::Screen->setCursor(vcl::crHourGlass);
    EXPECT_FALSE(form->StartNewLot("LOT7", "PKG"));
    EXPECT_EQ(clock.Monotonic() - start, 10s);
    EXPECT_FALSE(remote);
    EXPECT_EQ(statusTexts, (Lines{TfrmVision::BusyText, TfrmVision::BusyText}));
    EXPECT_EQ(Texts(), (Lines{"Vision - Communication timeout", TfrmVision::BusyText,
                              TfrmVision::BusyText, "Vision - Send Load Recipe File command"}));
    EXPECT_EQ(Boxes(), (Lines{"New Lot: Vision failed to load file!" + kRetry}));
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
    ASSERT_TRUE(sim.WaitForLog(2));
    EXPECT_EQ(Frames(sim), (Lines{"<LD,PKG,0,>"}));
    EXPECT_TRUE(Frames(simBRef).empty());
    EXPECT_FALSE(DirectoryExists("Vision\\LOT9.txt") || FileExists("Vision\\LOT9.txt"));
    // Once the wait is over the next lot command goes out.
    EXPECT_FALSE(form->Busy());
}

// The Visdynamic controller: the lot information (recipe then lot) without a text that would
// break its frame, and its over-reject alarms, which stop the machine, post the program error and
// are acknowledged.
TEST_F(VariantVisionWindow, TheVisdynamicControllerTakesTheLotInformationAndItsAlarms)
{
    settings.VisionProvider = 0;
    simA = std::make_unique<visionsim::VisionSim>(a.FarFd(), visionsim::Kind::Visdynamic);
    ASSERT_TRUE(form->OpenVision1Port());
    bool stopped = false;
    Lines programErrors;
    form->Links.SetStopRequest = [&] { stopped = true; };
    form->Links.PostProgramError = [&](const AnsiString& t) { programErrors.push_back(t); };
    EXPECT_FALSE(form->StartNewLot("LOT\x02", "R1"));
    EXPECT_EQ(Boxes(), (Lines{"New Lot: Vision failed to start new lot!" + kRetry}));
    EXPECT_TRUE(form->StartNewLot("LOT,7", "R1"));  // no frame character for this controller
    ASSERT_EQ(simA->Execute("VS").rfind("OK", 0), 0u);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return simA->Log().size() >= 2; }));
    EXPECT_EQ(simA->Log(), (Lines{"\\x01QR1LOT,7\\x02", "\\x01S\\x02"}));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(programErrors, Lines{"Side Vision Over Reject"});
    EXPECT_EQ(Texts(), Lines{"Side Vision Over Reject"});
}

TEST_F(VariantVisionWindow, TheVisionPcLinksLinesAndTheirTrimming)
{
    TVisionTCPIP& tcp = *form->VisionTCPIP();
    // Not connected: the refused retest notice is a line always shown.
    EXPECT_FALSE(tcp.SendRetest("TopVisionA", 3, 5));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0],
              "Vision |  TX: Error in send (\x02TopVisionARetest\tBin=\"3\"\tQuantity="
              "\"5\"\x03) to Vision due to TCP socket not active !");
    // A diagnostic line only while "TCP Diagnostic" is ticked.
    tcp.HandleFrame(0, "Hello");
    EXPECT_EQ(Texts().size(), 1u);
    // A good frame between them, or the second unknown reply would only be counted.
    tcp.Link.Faults.Good();
    form->cbVisionTcpIpResultDiagnostic->setChecked(true);
    tcp.HandleFrame(0, "Hello");
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0].rfind("Vision | Unknown Reply 0: Hello", 0), 0u) << Texts()[0];

    // The TCP lot commands go through the link: not connected, each is refused with its line.
    form->btnClearClick(nullptr);
    EXPECT_FALSE(form->NewLotTcp("LOT7", "P1", "C1"));
    EXPECT_FALSE(form->EndLotTcp());
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_NE(Texts()[0].find("ENDLOT"), std::string::npos) << Texts()[0];
    EXPECT_NE(Texts()[1].find("LOT7"), std::string::npos) << Texts()[1];

    // Link and sequence lines are never trimmed; a TCP line first trims to 50, then goes on top.
    form->btnClearClick(nullptr);
    EXPECT_EQ(form->txtREVision->Lines()->Count(), 0);
    for (int i = 0; i < 60; ++i) form->VitVision1CommTimeout(nullptr);
    EXPECT_EQ(form->txtREVision->Lines()->Count(), 60);
    tcp.SendRetest("TopVisionB", 1, 1);
    EXPECT_EQ(form->txtREVision->Lines()->Count(), 51);
    EXPECT_EQ(Texts()[0].rfind("Vision |  TX: Error in send (", 0), 0u);
    // Nothing is ever saved.
    form->btnClearClick(nullptr);
    EXPECT_FALSE(FileExists("TEMP_VISION.RTF"));
}

}  // namespace
