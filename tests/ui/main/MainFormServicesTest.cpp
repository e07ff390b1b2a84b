// The main window's small services: the path test, the daily RTF log, the link status bar, the
// soft PLC's processor cores and the machine-wide values.
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"
#include "platform/win/ProcessList.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

using kvtest::MainWindowTest;
using Calls = std::vector<std::string>;

std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Services : public MainWindowTest {};

TEST(MainFormPaths, StartsWithBackslash)
{
    struct Case {
        const char* text;
        bool expected;
    };
    for (const Case c : {Case{"\\\\server\\share\\file", true}, Case{"\\folder", true},
                         Case{"C:\\folder\\", false}, Case{"no separator", false}, Case{"", false},
                         Case{"a\\b", false}})
        EXPECT_EQ(TfrmMainForm::StartsWithBackslash(c.text), c.expected) << c.text;
}

// Two lines of one day in the order written, into the same file with or without the folder's
// trailing "\"; after midnight a new file.
TEST_F(Services, TheDailyRtfLogAppendsItsLinesDayByDay)
{
    auto form = Create();
    std::filesystem::create_directories("Logs");
    clock_.SetNow(46023.0 + (23 * 3600 + 59 * 60 + 58) / 86400.0);  // 2026/01/01 11:59:58 PM
    form->WriteRtfLog("Logs\\", "first line");
    form->WriteRtfLog("Logs", "second\r\nline");
    clock_.SetNow(46024.0 + 5 / 86400.0);
    form->WriteRtfLog("Logs\\", "next day");
    form->WriteRtfLog("", "dropped");               // no folder: nothing, no box
    form->WriteRtfLog("Missing\\", "dropped too");  // a folder that is not there: quiet
    EXPECT_EQ(ShownBoxes(), Calls{});

    const std::string golden = kvtest::SourceDir() + "/tests/ui/main/golden/";
    EXPECT_EQ(ReadFile("Logs/2026_01_01.RTF"), ReadFile(golden + "RtfLog_2026_01_01.RTF"));
    EXPECT_EQ(ReadFile("Logs/2026_01_02.RTF"), ReadFile(golden + "RtfLog_2026_01_02.RTF"));
}

TEST_F(Services, CoreMasksSplitTheProcessorsBetweenTheSoftPlcAndTheRest)
{
    struct Case {
        int processors, setting;
        std::uint32_t others, softPlc;
        bool warned;
    };
    for (const Case c :
         {Case{1, 4, 0x1, 0x1, false}, Case{8, 2, 0x3, 0xC0, false}, Case{8, 4, 0xF, 0xF0, false},
          Case{4, 4, 0x3, 0xC, true}, Case{5, 7, 0x7, 0x1C, true}, Case{8, 0, 0x0, 0x0, false},
          Case{32, 16, 0xFFFF, 0xFFFF0000, false}}) {
        SCOPED_TRACE(std::to_string(c.processors) + " " + std::to_string(c.setting));
        auto form = Create();
        form->ReadProcessorCount = [&] { return c.processors; };
        form->GlobalVar->ProcessorCoreAssignmentForSoftPLC = c.setting;
        form->ComputeCoreMasks();
        EXPECT_EQ(form->OtherProcessAffinityMask, c.others);
        EXPECT_EQ(form->SoftPlcAffinityMask, c.softPlc);
        const Calls boxes = ShownBoxes();
        if (c.warned) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Assigned Core VS Physical Core Processor | Assigned Core (" +
                                    std::to_string(c.setting) + ") is > Physical Core Processor (" +
                                    std::to_string(c.processors) +
                                    ") !\r\nAuto Assignment = Physical Core (" +
                                    std::to_string(c.processors) + ") / 2 !");
        } else {
            EXPECT_EQ(boxes, Calls{});
        }
    }
}

// Only the soft PLC and this program are placed: the soft PLC with the most threads in real time
// on the high processors, this program at normal priority on the low ones.
TEST_F(Services, TheSoftPlcGetsItsCoresAndOnlyItAndThisProgramAreTouched)
{
    kvtest::SoftPlcProcess plc;
    auto form = Create();
    form->ReadProcessorCount = [] { return 8; };
    form->GlobalVar->ProcessorCoreAssignmentForSoftPLC = 2;
    struct Placed {
        int pid;
        bool realtime;
        std::uint32_t mask;
    };
    std::vector<Placed> placed;
    form->PlaceProcess = [&](int pid, bool realtime, std::uint32_t mask) {
        placed.push_back({pid, realtime, mask});
    };
    const std::uint32_t chosen = form->AssignSoftPlcCores("PLC416.EXE");
    ASSERT_NE(chosen, 0u);
    bool self = false;
    bool ours = false;
    bool chosenRealtime = false;
    for (const Placed& p : placed) {
        if (std::uint32_t(p.pid) == chosen) chosenRealtime = p.realtime;
        if (p.pid == getpid()) {
            self = true;
            EXPECT_FALSE(p.realtime);
            EXPECT_EQ(p.mask, 0x3u);
            continue;
        }
        EXPECT_EQ(p.mask, p.realtime ? 0xC0u : 0x3u);
        if (p.pid == plc.pid()) ours = true;
        // Tests running beside this one start and end soft PLCs of their own, which the machine-
        // wide list rightly holds too; one that has ended since can no longer be named.
        const auto entry = win::ProcessList::Read(p.pid);
        if (!entry) continue;
        EXPECT_TRUE(win::ProcessNameMatches(*entry, "plc416.exe")) << entry->exeName;
    }
    EXPECT_TRUE(self);
    EXPECT_TRUE(ours);
    EXPECT_TRUE(chosenRealtime);
    // The last placed are the real-time ones, after every normal one.
    ASSERT_FALSE(placed.empty());
    EXPECT_TRUE(placed.back().realtime);
}

// The link bar draws each TCP tester link's own text in its state's colour, the QM-host server
// by its state, and a dropped link asks the machine to stop at every drawing.
TEST_F(Services, TheLinkBarDrawsTheLinksAndADroppedOneStopsTheMachine)
{
    auto form = Create();
    frmMainForm = form.get();
    auto tester = std::make_unique<TfrmTester>(nullptr);
    frmTester = tester.get();
    form->MasterTimerArmed = true;
    vcl::TStatusPanels& panels = *form->barMainStatusBar2->Panels();

    struct Case {
        int state;
        const char* text;
        vcl::TColor colour;
        bool stops;
    };
    TTestTCPIP* link = tester->TCPTester2;
    ASSERT_NE(link, nullptr);
    for (const Case c : {Case{1, "Connected", vcl::clGreen, false},
                         Case{0, "Disabled", vcl::clGreen, false},  // keeps the colour
                         Case{2, "Disconnected", vcl::clRed, true},
                         Case{3, "Reconnect failed", vcl::clBlack, true}}) {
        SCOPED_TRACE(c.text);
        link->LinkState = c.state;
        link->StatusText = c.text;
        form->PCPLC->StopRequest = false;
        form->sysMasterTimerTimer(form.get());
        EXPECT_EQ(panels.Items(1)->Text(), c.text);
        EXPECT_EQ(panels.Items(1)->FontColor(), c.colour);
        EXPECT_EQ(bool(form->PCPLC->StopRequest), c.stops);
    }
    link->LinkState = 1;

    const struct {
        int state;
        const char* text;
        vcl::TColor colour;
        bool stops;
    } server[] = {{0, "QMHost Disabled", vcl::clBlack, false},
                  {1, "QM Connected", vcl::clGreen, false},
                  {2, "QM Disconnected", vcl::clRed, true},
                  {4, "QMHost Ready", vcl::clBlack, false},
                  {3, "QMHost Ready", vcl::clBlack, false}};  // nothing drawn
    for (const auto& c : server) {
        SCOPED_TRACE(c.state);
        tester->QMServer->ServerState = c.state;
        form->PCPLC->StopRequest = false;
        form->sysMasterTimerTimer(form.get());
        EXPECT_EQ(panels.Items(4)->Text(), c.text);
        EXPECT_EQ(panels.Items(4)->FontColor(), c.colour);
        EXPECT_EQ(bool(form->PCPLC->StopRequest), c.stops);
    }
    tester.reset();
    frmTester = nullptr;
    frmMainForm = nullptr;
}

TEST_F(Services, TheMachineWideValuesAreReadOrCreated)
{
    auto form = Create();
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron", false));
    EXPECT_EQ(reg.ReadInteger("LotTravelerScannerTimeOut"), 2000);
    form->MachineType = 1;
    form->CustomerID = 1;
    ASSERT_TRUE(form->WriteMachineRegistry());
    form.reset();
    auto next = Create();
    EXPECT_EQ(next->MachineType, 1);
    EXPECT_TRUE(next->IsTwinMachine());
    EXPECT_EQ(next->CustomerID, 1);
}

}  // namespace

namespace {

win::ProcessEntry Process(int pid, const char* name, int threads)
{
    win::ProcessEntry e;
    e.pid = pid;
    e.comm = name;
    e.exeName = name;
    e.argv0Name = name;
    e.threads = threads;
    return e;
}

// An instance with more threads than the ones listed before it joins the soft PLC; the others
// and this program run normally; no other process is touched.
TEST(MainFormCores, TheSoftPlcIsTheInstanceWithMoreThreadsThanThoseBefore)
{
    const auto split = [](std::vector<win::ProcessEntry> list) {
        return TfrmMainForm::SplitSoftPlcProcesses(list, "plc416.exe", 50);
    };
    TSoftPlcGroups g = split({Process(10, "plc416.exe", 5), Process(20, "bash", 1),
                              Process(30, "PLC416.EXE", 8), Process(50, "halbreck", 9)});
    EXPECT_EQ(g.SoftPlc, (std::vector<int>{10, 30}));
    EXPECT_EQ(g.Others, (std::vector<int>{50}));
    EXPECT_EQ(g.Chosen, 30);

    g = split(
        {Process(10, "plc416.exe", 8), Process(30, "plc416.exe", 5), Process(50, "halbreck", 9)});
    EXPECT_EQ(g.SoftPlc, (std::vector<int>{10}));
    EXPECT_EQ(g.Others, (std::vector<int>{30, 50}));
    EXPECT_EQ(g.Chosen, 10);

    g = split({Process(20, "bash", 3), Process(21, "plc416.exe.bak", 40)});
    EXPECT_TRUE(g.SoftPlc.empty());
    EXPECT_TRUE(g.Others.empty());
    EXPECT_EQ(g.Chosen, 0);
}

}  // namespace
