// The end of a lot against the soft PLC: the confirmation, the DB52 bits of the lot's side, the
// generic reports from their templates, the bins the lot left, the clean-up of the working
// folder, and an end lot asked for again while one runs.
#include "core/GlobalVariable.h"
#include "hostlink/DualLotSelection.h"
#include "hostlink/HostFileLink.h"
#include "hostlink/LotManager.h"
#include "links/tester/MC300B.h"
#include "model/QuelmMaster.h"
#include "platform/serial/ComDevice.h"
#include "platform/serial/SerialPort.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/PtyPair.h"
#include "tests/support/RegistryWriteLock.h"
#include "model/BinSorter.h"
#include "dblink/BinBarcode.h"
#include "model/HandlerBinSorter.h"
#include "model/LotManagement.h"
#include "model/TapeStation.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/Threads.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "station/MotionHold.h"
#include "reports/MachineData.h"
#include "reports/MachineStats.h"
#include "app/bindings/EndLotBindings.h"
#include "tests/support/MovingClock.h"
#include "tests/support/PressCensus.h"
#include "tests/support/TestHome.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/ui/lot/HostWindow.h"
#include "ui/lot/EndLot.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <memory>
#include <utility>

namespace {

class EndLot : public SoftPlcFixture {
protected:
    EndLot()
    {
        form_->Plc = &link_;
        // No worker exchanges DB1 here: the machine is taken as standing, as a lot's end needs,
        // and as the soft PLC itself last reported it in an exchange that carried the stop.
        link_.MachineStopped = true;
        link_.StopRequest = true;
        link_.NoteExchange(true, true);
        form_->Settings = &settings_;
        form_->UserSettings = &db52_;
        form_->HistoryLog = [this](const AnsiString& line) { history_.push_back(line); };
        form_->ScannerLog = [this](const AnsiString& line) { scanner_.push_back(line); };
        settings_.StartLotNo = "LOT42";
        settings_.ChipType = "CHIP1";
        db52_.Activated = true;
        EXPECT_TRUE(db52_.ReadUserSettings());
    }

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption);
        return out;
    }
    // The boxes of `caption` whose text begins with `start` and holds `holds`.
    size_t Told(const std::string& caption, const std::string& start,
                const std::string& holds) const
    {
        size_t n = 0;
        for (const auto& b : dialogs_.boxes())
            n += b.caption == caption && b.text.rfind(start, 0) == 0 &&
                 b.text.find(holds) != std::string::npos;
        return n;
    }
    static std::string Read(const std::string& path) { return rtl::ReadWholeFile(path); }

    rtl::ScopedFakeClock clock_;
    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC link_;
    CPLCUserSettings db52_;
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
    std::vector<std::string> history_, scanner_;
};

TEST_F(EndLot, ConfirmationAndTheLotBitOfItsSide)
{
    struct Case {
        const char* side;
        bool noConfirm;
        int answer;  // of the "End Lot?" question
        int result, bitA, bitB;
        std::vector<std::string> captions;
    } cases[] = {
        {"", true, 0, 1, 0, 1, {"Start Lot"}},
        {"A", false, vcl::mrYes, 1, 0, 1, {"Confirm", "Start Lot"}},
        {"B", false, vcl::mrYes, 1, 1, 0, {"Confirm", "Start Lot"}},
        {"", false, vcl::mrNo, 0, 1, 1, {"Confirm", "Start Lot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + (c.noConfirm ? " quiet" : " asked"));
        dialogs_.clear();
        Set("DB52.DBX151.3", 1);
        Set("DB52.DBX151.4", 1);
        Set("DB52.DBX151.5", 1);
        ASSERT_TRUE(db52_.ReadUserSettings());
        form_->SideText = c.side;
        if (c.answer) dialogs_.answer(c.answer);
        EXPECT_EQ(form_->RunEndLotModule(c.noConfirm), c.result);
        Scans();
        EXPECT_EQ(Get("DB52.DBX151.3"), c.bitA);
        EXPECT_EQ(Get("DB52.DBX151.4"), c.bitB);
        // Without the QM host the high-yield pre-run ends with every ended lot.
        EXPECT_EQ(Get("DB52.DBX151.5"), c.result ? 0 : 1);
        EXPECT_EQ(Captions(), c.captions);
        EXPECT_EQ(dialogs_.boxes().back().text,
                  c.result ? "End lot process completed !!" : "End lot process aborted !!");
    }
    ASSERT_FALSE(history_.empty());
    EXPECT_NE(history_.back().find("@# : Lot (LOT42) End !"), std::string::npos) << history_.back();
    ASSERT_FALSE(scanner_.empty());
    EXPECT_NE(scanner_.back().find(" @# : Device Type: CHIP1 ,Lot Ended."), std::string::npos);
    EXPECT_NE(settings_.TimeStampEndLot, " ");
}

// The end time is in the registry once the lot has ended, not only at the window's close: a
// program stopped by a signal leaves it there for the next start.
TEST_F(EndLot, TheEndTimeIsStoredWithTheEndOfTheLot)
{
    settings_.TimeStampEndLot = "20251231 11:00:00 pm";
    ASSERT_TRUE(settings_.SaveLastUseData());
    ASSERT_EQ(form_->RunEndLotModule(true), 1);
    TGlobalVariable restarted;
    ASSERT_TRUE(restarted.LoadLastUseData());
    EXPECT_EQ(restarted.TimeStampEndLot, "20260101 12:00:00 AM");
}

TEST_F(EndLot, ReportsFromTheTemplatesAndTheWorkingFolderCleared)
{
    ASSERT_TRUE(ForceDirectories("Template"));
    std::ofstream("Template/ReportTemplate1.txt", std::ios::binary)
        << "Lot: &&LOT&&\nChip: CHIP1\r\nUnknown &&NOPE&&\n";
    std::ofstream("Template/ReportTemplate3.txt", std::ios::binary) << "Third &&LOT&&";
    for (const char* f : {"_QSQ0001.DB", "_qsq77.db", "Del12.MB", "Keep.DB", "_QSQ.txt"})
        std::ofstream(f) << "x";
    form_->EndLotLinks.ReportLotNo = [] { return AnsiString("LOT42"); };
    form_->EndLotLinks.ParseTemplate = [](const std::vector<AnsiString>& lines) {
        std::vector<AnsiString> out;
        for (AnsiString l : lines) {
            if (const size_t at = l.find("&&LOT&&"); at != AnsiString::npos)
                l.replace(at, 7, "LOT42");
            out.push_back(l);
        }
        return out;
    };
    std::vector<std::string> offered;
    form_->EndLotLinks.OfferReportPrint = [&](const AnsiString& f) { offered.push_back(f); };

    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_EQ(Read("Report/202601010000_RPT1_LOT42.txt"),
              "Lot: LOT42\r\nChip: CHIP1\r\nUnknown &&NOPE&&\r\n");
    EXPECT_EQ(Read("Report/202601010000_RPT3_LOT42.txt"), "Third LOT42\r\n");
    EXPECT_FALSE(FileExists("Report/202601010000_RPT2_LOT42.txt"));
    EXPECT_EQ(offered, (std::vector<std::string>{"Report\\202601010000_RPT1_LOT42.txt",
                                                 "Report\\202601010000_RPT3_LOT42.txt"}));
    for (const char* gone : {"_QSQ0001.DB", "_qsq77.db", "Del12.MB"})
        EXPECT_FALSE(FileExists(gone));
    for (const char* kept : {"Keep.DB", "_QSQ.txt"}) EXPECT_TRUE(FileExists(kept));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Start Lot"}));
}

// A lot number that cannot name a file gets a box for its report; the lot still ends.
TEST_F(EndLot, UnsafeLotNumberWritesNoReportAndTheLotEnds)
{
    ASSERT_TRUE(ForceDirectories("Template"));
    std::ofstream("Template/ReportTemplate1.txt") << "x";
    form_->EndLotLinks.ReportLotNo = [] { return AnsiString("..\\x"); };
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"Generic Report File Management", "Start Lot"}));
    EXPECT_TRUE(std::filesystem::is_empty("Report"));
    EXPECT_FALSE(FileExists("x.txt"));
}

// Host link side 1 with lot LOT42 open, its summary going to protocol file p.txt.
struct OpenHostSide : COrvoNet {
    OpenHostSide()
        : COrvoNet("1", "\\Software\\Velmarke\\Kavron\\OrvoNet1", 0, nullptr, nullptr, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
    {
        ActivateOrvoNet = true;
        LotID = "LOT42";
        FilenameProtocol = "p.txt";
        AllowMachineToRun = true;
    }
};

// Without lot management the end of lot closes the lot on the host link's side: the summary
// block in its protocol file, the lot history, the online log's line, the side's gate off.
TEST_F(EndLot, TheHostLinkSideEndsItsLotWithTheSummaryBlock)
{
    OpenHostSide side;
    form_->HostSide = &side;
    kvtest::HostWindow host(&settings_, &link_);
    host.Side = &side;
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_FALSE(side.AllowMachineToRun);
    // No bins or stations on this side: the counts, one, three and four empty lines.
    EXPECT_EQ(Read("Orvonet/p.txt"), "Total units    : 0\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_NE(Read("LotInfo.Log").find(" - LotID LOT42 ended."), std::string::npos);
    ASSERT_FALSE(host.Lines().empty());
    EXPECT_EQ(host.Lines().front(), " # OrvoNet: End Lot Process OK.");
    form_->HostSide = nullptr;
}

// A timer or queued call that runs inside the module's boxes finds the lot's end running.
TEST_F(EndLot, AskedAgainWhileItRunsIsRefused)
{
    int nested = -1;
    form_->EndLotLinks.CloseTcpTestDatalogs = [&] { nested = form_->RunEndLotModule(true); };
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Start Lot"})) << "one end, one box";
    EXPECT_EQ(form_->RunEndLotModule(true), 1) << "the next end lot runs again";
}

// End Lot clicked again while the first waits for the machine to stand (the wait serves the
// window's events, the click among them): the second click is refused with a box naming the end
// lot under way, asks nothing, and the lot ends once, as the machine stands.
TEST_F(EndLot, ClickedAgainWhileItWaitsForTheMachineToStandIsIgnored)
{
    form_->EndLotLinks.HoldMachineStopped = [this] { return link_.HoldUntilStopped(); };
    int ends = 0;
    form_->EndLotLinks.CloseTcpTestDatalogs = [&] { ++ends; };
    link_.MachineStopped = false;
    link_.NoteExchange(true, false);  // the soft PLC last reported it running
    SleepStepper stepper(clock_);     // the wait's looks pass without real time
    bool waiting = false;
    ASSERT_TRUE(vcl::Queue([&] {
        waiting = link_.StopRequest && !link_.MachineStopped;
        form_->btnEndLot->Click();
        // Three whole exchanges: one under way, one carrying the request, one bringing the stop.
        for (int n = 0; n < 3; ++n) link_.NoteExchange(true, true);
    }));
    dialogs_.answer(vcl::mrYes);
    form_->btnEndLot->Click();
    EXPECT_TRUE(waiting) << "the second click came while the first waited";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm", "End Lot", "Start Lot"}));
    ASSERT_EQ(dialogs_.boxes().size(), 3u);
    EXPECT_EQ(dialogs_.boxes()[1].text,
              "Unable to perform this action as end lot is in progress !\r\nPlease wait for the "
              "completion !");
    EXPECT_EQ(dialogs_.boxes().back().text, "End lot process completed !!");
}

// The lot window's other lot steps pressed while End Lot waits for the machine to stand: Continue
// Lot would reopen the lot being closed (its upload, its "LA"), New Lot would end it a second time
// or prepare the next lot under it. Each is refused with a box naming the end lot under way, asks
// nothing, and the lot ends once.
TEST_F(EndLot, TheLotStepsPressedWhileItWaitsAreRefused)
{
    form_->EndLotLinks.HoldMachineStopped = [this] { return link_.HoldUntilStopped(); };
    int ends = 0;
    form_->EndLotLinks.CloseTcpTestDatalogs = [&] { ++ends; };
    link_.MachineStopped = false;
    link_.NoteExchange(true, false);
    SleepStepper stepper(clock_);
    ASSERT_TRUE(vcl::Queue([&] {
        form_->btnContinueLot->Click();
        form_->btnNewLot->Click();
        for (int n = 0; n < 3; ++n) link_.NoteExchange(true, true);
    }));
    dialogs_.answer(vcl::mrYes);
    form_->btnEndLot->Click();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm", "Start Lot - Continue Lot",
                                                    "Start Lot - New Lot", "Start Lot"}));
    ASSERT_EQ(dialogs_.boxes().size(), 4u);
    for (size_t n : {1u, 2u})
        EXPECT_EQ(dialogs_.boxes()[n].text,
                  "Unable to perform this action as end lot is in progress !\r\nPlease wait for "
                  "the completion !");
}

// OK pressed while End Lot waits for the stand, the window in a station change or in a new lot's
// fields: the station change (its settings saved, its tape settings sent) or the new lot's
// preparation (the bin slip's grouping, the pending uploads) would run inside the end. It is
// refused with a box naming the end lot, and does nothing.
TEST_F(EndLot, OkPressedWhileItWaitsIsRefused)
{
    form_->EndLotLinks.HoldMachineStopped = [this] { return link_.HoldUntilStopped(); };
    int reloads = 0;
    form_->Steps.ReloadBinSlipGrouping = [&] { ++reloads; };
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "station change" : "new lot");
        dialogs_.clear();
        link_.MachineStopped = false;
        link_.NoteExchange(true, false);
        SleepStepper stepper(clock_);
        ASSERT_TRUE(vcl::Queue([&] {
            form_->StartLotMode = mode;
            form_->btnOK->setEnabled(true);
            form_->btnOK->Click();
            for (int n = 0; n < 3; ++n) link_.NoteExchange(true, true);
        }));
        dialogs_.answer(vcl::mrYes);
        form_->btnEndLot->Click();
        EXPECT_EQ(reloads, 0);
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot", "end lot"));
        for (const auto& box : dialogs_.boxes())
            EXPECT_NE(box.caption, "Start Lot - Tape Station") << "the station change ran";
    }
}

// Inside a bag's label print (its hold taken as the scan takes it), no caller ends the lot or
// starts a lot step: the New Lot and Continue Lot buttons, the watcher's automated end and the
// bin slip's give-up (the module without its confirmation). Each is refused with a box naming the
// bag, and the lot stays open.
TEST_F(EndLot, NoLotStepRunsInsideABagsLabelPrint)
{
    OpenHostSide side;
    form_->HostSide = &side;
    int ends = 0;
    form_->EndLotLinks.CloseTcpTestDatalogs = [&] { ++ends; };
    const struct {
        const char* press;
        std::function<void()> run;
        const char* caption;
    } presses[] = {
        {"New Lot", [&] { form_->btnNewLot->Click(); }, "Start Lot - New Lot"},
        {"Continue Lot", [&] { form_->btnContinueLot->Click(); }, "Start Lot - Continue Lot"},
        {"End Lot", [&] { form_->btnEndLot->Click(); }, "End Lot"},
        {"the automated end", [&] { EXPECT_EQ(form_->RunEndLotModule(true), 0); }, "End Lot"},
    };
    const station::MotionHold printing("the label and clear of bag S12");
    for (const auto& p : presses) {
        SCOPED_TRACE(p.press);
        dialogs_.clear();
        dialogs_.answer(vcl::mrYes);
        p.run();
        EXPECT_EQ(Captions(), (std::vector<std::string>{p.caption}));
        ASSERT_FALSE(dialogs_.boxes().empty());
        EXPECT_EQ(dialogs_.last().text,
                  "Unable to perform this action as the label and clear of bag S12 is in "
                  "progress !\r\nPlease wait for the completion !");
        EXPECT_EQ(ends, 0);
        EXPECT_TRUE(side.AllowMachineToRun) << "the lot was ended";
    }
    EXPECT_FALSE(FileExists("LotInfo.Log") &&
                 Read("LotInfo.Log").find("ended.") != std::string::npos);
    form_->HostSide = nullptr;
}

// The press sweep of the lot window: while End Lot waits, in each of its waits (for the machine
// to stand, the TCP testers' datalogs, the host link's upload, the report's print), and inside a
// bag's label print, each control the window offers is pressed (its second End Lot and its close
// among them), every box accepted. Each press is refused with a box or does nothing: the lot
// ends once inside End Lot and stays open inside the print, with the history lines, the PLC
// commands and the end's own boxes of an end nobody pressed into.
TEST_F(EndLot, EachPressWhileALotStepWaitsIsRefusedOrDoesNothing)
{
    OpenHostSide side;
    form_->HostSide = &side;
    kvtest::HostWindow host(&settings_, &link_);
    host.Side = &side;
    TEndLotLinks& L = form_->EndLotLinks;
    L.HoldMachineStopped = [this] { return link_.HoldUntilStopped(); };
    int ends = 0;
    // The end's later waits, each a hook the presses may be made in.
    std::function<void()> testers = [] {}, upload = [] {}, print = [] {};
    L.CloseTcpTestDatalogs = [&] { ++ends, testers(); };
    L.UploadHostDataFiles = [&] { upload(); };
    L.OfferReportPrint = [&](const AnsiString&) { print(); };
    ASSERT_TRUE(ForceDirectories("Template"));
    std::ofstream("Template/ReportTemplate1.txt", std::ios::binary) << "Lot report";
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    struct Effects {
        int ends;
        bool lotOpen, shown;  // shown: the lot window, which the end runs in
        std::vector<std::string> history, mailbox, endBoxes;
    };
    const auto effects = [&] {
        Effects e{ends, side.AllowMachineToRun, form_->Visible(), {}, {}, {}};
        for (const std::string& line : history_) e.history.push_back(kvtest::Untimed(line));
        for (const std::string& line : Log())
            if (line.rfind("MAILBOX", 0) == 0) e.mailbox.push_back(line);
        // The end's own question and last box.
        for (const auto& box : dialogs_.boxes())
            if (box.caption == "Start Lot" || box.text == "End Lot?")
                e.endBoxes.push_back(box.text);
        if (FileExists("LotInfo.Log")) e.history.push_back(kvtest::Untimed(Read("LotInfo.Log")));
        return e;
    };
    // The end lot with the presses made inside its wait for the stand (queued) and its later
    // waits (their hooks); none: the lot as it ends alone.
    const auto endLot = [&](const std::vector<kvtest::Press>& queued) {
        side.AllowMachineToRun = true;
        ends = 0;
        history_.clear();
        dialogs_.clear();
        std::remove("LotInfo.Log");
        std::filesystem::remove_all("Report");  // its report written and offered again
        Sim("LOG CLEAR");
        form_->Show();
        link_.MachineStopped = false;
        link_.NoteExchange(true, false);
        SleepStepper stepper(clock_);
        EXPECT_TRUE(vcl::Queue([&] {
            kvtest::PressEach(queued);
            for (int n = 0; n < 3; ++n) link_.NoteExchange(true, true);
        }));
        dialogs_.answer(vcl::mrYes);
        form_->btnEndLot->Click();
        vcl::Application->ProcessMessages();
        return effects();
    };
    const Effects alone = endLot({});
    ASSERT_EQ(alone.ends, 1);
    ASSERT_FALSE(alone.lotOpen);
    const struct {
        const char* wait;
        std::function<void()>* hook;  // none: the wait for the stand
    } waits[] = {
        {"the stand", nullptr},
        {"the TCP testers' datalogs", &testers},
        {"the host link's upload", &upload},
        {"the report's print", &print},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        form_->Show();
        const std::vector<kvtest::Press> all = kvtest::PressCensus({form_.get()});
        ASSERT_GT(all.size(), 3u);
        std::vector<kvtest::Press> presses = kvtest::PressSample(all, seed, 8);
        presses.push_back({"End Lot again", [this] { form_->btnEndLotClick(nullptr); }});
        presses.push_back({"the window's close", [this] { form_->Close(); }});
        bool pressed = false;
        if (w.hook)
            *w.hook = [&] {
                if (!std::exchange(pressed, true)) kvtest::PressEach(presses);
            };
        const Effects swept = endLot(w.hook ? std::vector<kvtest::Press>{} : presses);
        if (w.hook) {
            *w.hook = [] {};
            EXPECT_TRUE(pressed) << "the end did not reach the wait";
        }
        EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "End Lot", "end lot"))
            << "the presses came after the wait";
        EXPECT_EQ(swept.ends, 1);
        EXPECT_FALSE(swept.lotOpen);
        EXPECT_EQ(swept.history, alone.history);
        EXPECT_EQ(swept.mailbox, alone.mailbox);
        EXPECT_EQ(swept.endBoxes, alone.endBoxes);
        EXPECT_EQ(swept.shown, alone.shown) << "the window was closed under the end";
    }

    // Inside a bag's label print the lot stays open whatever is pressed.
    side.AllowMachineToRun = true;
    ends = 0;
    history_.clear();
    std::remove("LotInfo.Log");
    Sim("LOG CLEAR");
    link_.MachineStopped = true;
    link_.NoteExchange(true, true);
    form_->Show();
    {
        const station::MotionHold printing("the label and clear of bag S12");
        kvtest::PressEach(kvtest::PressSample(kvtest::PressCensus({form_.get()}), seed, 8), [&] {
            vcl::Application->ProcessMessages();
            EXPECT_EQ(ends, 0) << "the lot ended inside the print";
            EXPECT_TRUE(side.AllowMachineToRun) << "the lot ended inside it";
        });
    }
    EXPECT_TRUE(history_.empty());
    EXPECT_FALSE(FileExists("LotInfo.Log"));
    for (const std::string& line : Log()) EXPECT_NE(line.rfind("MAILBOX", 0), 0u) << line;
    form_->HostSide = nullptr;
}

// A standing machine the soft PLC reported a moment ago stands; one it reported before the
// worker fell silent may have been started at the machine since, so End Lot waits for a new
// report (none comes here: the machine is not taken as standing).
TEST_F(EndLot, AStandingReportOnlyJustReadIsTheStopAnOlderOneIsNot)
{
    const auto holdsNow = [&] { return link_.HoldUntilStopped(std::chrono::milliseconds(0)); };
    link_.StopRequest = true;
    link_.NoteExchange(true, true);  // carried the stop request, read the machine standing
    EXPECT_TRUE(holdsNow()) << "just read";
    clock_.Advance(std::chrono::seconds(1));
    EXPECT_FALSE(holdsNow()) << "read a second before";
    link_.NoteExchange(true, true);
    EXPECT_TRUE(holdsNow()) << "read again";
}

TEST_F(EndLot, BinsTheLotLeftByLabel)
{
    struct Case {
        int machineType;
        std::vector<std::string> lines;
    } cases[] = {
        {0, {"LotID :\tLOT42", "3=5", "65=2"}},
        {1, {"LotID :\tLOT42", "A3=5", "B1=2"}},
        {5, {"LotID :\tLOT42", "A3=5", "A65=2"}},
    };
    CBinSorter sorter(128);
    sorter.GetBin(3)->CounterCurrent = 5;
    sorter.GetBin(65)->CounterCurrent = 2;
    sorter.GetBin(7)->CounterAccumulated = 9;  // counted before a PLC restart: not left in it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machineType);
        std::vector<std::string> lines;
        TEndLotLinks& L = form_->EndLotLinks;
        L.BinSorter = &sorter;
        L.ClearPrevBinSorter = [&] { lines.clear(); };
        L.AddPrevBinSorterLine = [&](const AnsiString& l) { lines.push_back(l); };
        L.AddPrevBinSorterBin = [&](const AnsiString& name, unsigned q, bool) {
            lines.push_back(name + "=" + std::to_string(q));
        };
        form_->MachineInfo.machineType = c.machineType;
        form_->WriteEndLotBinLists();
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(EndLot, BinsLeftWaitForTheirScanAndTheListIsShown)
{
    struct Case {
        bool scanner, accumulated, debug;
        std::vector<std::string> pending;
        int shown;
    } cases[] = {
        {false, false, false, {}, 0},
        {true, false, false, {"BIN 3"}, 1},
        // The total counts: a bin emptied by a PLC restart still holds units.
        {true, true, false, {"BIN 3", "BIN 7"}, 1},
        {true, false, true, {"BIN 1", "BIN 10", "BIN 3"}, 1},  // the list is sorted
    };
    CBinSorter sorter(128);
    sorter.GetBin(3)->CounterCurrent = 5;
    sorter.GetBin(7)->CounterAccumulated = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending.size());
        CBinBarcode barcode("", "");
        barcode.AllowMachineToRun = true;
        barcode.ActivateScanner = c.scanner;
        barcode.PrintAccumulatedQty = c.accumulated;
        int shown = 0;
        TEndLotLinks& L = form_->EndLotLinks;
        L.BinSorter = &sorter;
        L.BinBarcode = &barcode;
        L.DebugMode = [&] { return c.debug; };
        L.ShowBinScanList = [&] { ++shown; };
        endlot::ListPendingBinScans(L, 0);
        std::vector<std::string> pending;
        for (int i = 0; i < barcode.PendingBinList.Count(); ++i)
            pending.push_back(barcode.PendingBinList.Strings(i));
        EXPECT_EQ(pending, c.pending);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(barcode.AllowMachineToRun, !c.scanner);
        for (const stBinBarcode& r : barcode.ScanList)
            EXPECT_NE(r.Category, 0) << "no end-lot bin is taken for a grouping bin";
        EXPECT_EQ(barcode.AreGroupBinsScanned(nullptr), 1);
    }
    // An empty lot still holds the machine until the operator goes on, without the dialog.
    CBinSorter empty(128);
    CBinBarcode barcode("", "");
    barcode.ActivateScanner = barcode.AllowMachineToRun = true;
    int shown = 0;
    form_->EndLotLinks = {};
    form_->EndLotLinks.BinSorter = &empty;
    form_->EndLotLinks.BinBarcode = &barcode;
    form_->EndLotLinks.ShowBinScanList = [&] { ++shown; };
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_FALSE(barcode.AllowMachineToRun);
    EXPECT_TRUE(barcode.EndLotScan);
    EXPECT_EQ(shown, 0);
}

TEST_F(EndLot, TheMachineDataGetsTheHandlerBinNamesBeforeItsLotEnd)
{
    CMachineData* data = CMachineData::GetInstance();
    ASSERT_NE(data, nullptr);
    CHandlerBinSorter handler(82);
    handler.GetBin(82)->SetBinModuleName("M-LAST");
    form_->EndLotLinks.HandlerSorter = &handler;
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_TRUE(data->HandlerBinModuleName[82].empty()) << "the sorter is not activated";

    handler.Activated = true;
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_EQ(data->HandlerBinModuleName[1], handler.GetBin(1)->BinModuleName);
    EXPECT_EQ(data->HandlerBinModuleName[82], "M-LAST");
    CMachineData::ReleaseInstance();
}

// The end lot as the program binds it: the machine reports past their purge age go with the
// scanner logs; and a DB52 the PLC does not take leaves the lot running there, which the end lot
// tells instead of its completion, the cleared bit kept for DB52's next write.
TEST_F(EndLot, TheProgramsEndLotPurgesMachineReportsAndTellsAnUnclearedLotBit)
{
    namespace fs = std::filesystem;
    CMachineData& data = *CMachineData::GetInstance();
    TfrmMachineStats stats(nullptr);
    frmMachineStats = &stats;
    BindEndLotLinks(*form_);
    fs::create_directories("MachineReport/LotReport");
    std::ofstream("MachineReport/LotReport/old.txt") << "x";
    data.SetRecordPurge(30);
    FileSetDate("MachineReport\\LotReport\\old.txt", Now() - 31);

    Set("DB52.DBX151.3", 1);
    ASSERT_TRUE(db52_.ReadUserSettings());
    Sim("FAULT DB52 UNWRITABLE");
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_FALSE(fs::exists("MachineReport/LotReport/old.txt"));
    std::vector<std::string> texts;
    for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
    const std::string told =
        "Start Lot: End lot process completed, but the PLC still sees the "
        "lot running: its lot bit in DB52 could not be cleared !!";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Start Lot: End lot process completed !!"), 0);
    ASSERT_FALSE(history_.empty());
    EXPECT_NE(history_.back().find("could not be cleared"), std::string::npos);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);

    Sim("FAULT CLEAR");
    ASSERT_TRUE(db52_.WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBX151.3"), 0) << "the next write carries the cleared bit";
    frmMachineStats = nullptr;
    CMachineData::ReleaseInstance();
}

// The end lot as the program binds it, beside the machine statistics and their window.
class EndLotWithStatistics : public EndLot {
protected:
    EndLotWithStatistics()
    {
        frmMachineStats = &stats_;
        BindEndLotLinks(*form_);
    }
    ~EndLotWithStatistics() override
    {
        frmMachineStats = nullptr;
        CMachineData::ReleaseInstance();
    }
    CMachineData& data_ = *CMachineData::GetInstance();
    TfrmMachineStats stats_{nullptr};
};

// A machine lot report its folder does not take (a file holds the folder's name): the lot ends
// all the same, its statistics cleared, and a box tells the report that is missing and that it
// comes later; the report, kept on disk, is written at the next lot start once the folder is
// back, after a restart too.
TEST_F(EndLotWithStatistics, AMachineLotReportThatCannotBeWrittenIsTold)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(ForceDirectories("Template"));
    rtl::WriteFileAtomic("Template\\LotReportTemplate.txt", "Lot &&MD_LOTNO&&\r\n");
    fs::create_directories("MachineReport");
    fs::remove_all("MachineReport/LotReport");
    std::ofstream("MachineReport/LotReport") << "not a folder";
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_EQ(Told("Lot Basis Handler Report",
                   "The machine lot report of lot LOT42 could not be written: ",
                   ". It is kept and will be written once its folder takes it."),
              1u)
        << (dialogs_.boxes().empty() ? "" : dialogs_.boxes().back().text);
    EXPECT_TRUE(data_.LotNo.empty()) << "the ended lot's statistics were not cleared";
    // A restart: the statistics start afresh, and the kept report is still owed.
    CMachineData::ReleaseInstance();
    CMachineData& restarted = *CMachineData::GetInstance();
    fs::remove("MachineReport/LotReport");
    restarted.OnStartLot("LOT43");
    std::vector<std::string> reports;
    std::error_code none;
    for (const auto& f : fs::directory_iterator("MachineReport/LotReport", none)) {
        std::ifstream in(f.path());
        reports.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(reports, (std::vector<std::string>{"Lot LOT42\r\n"}));
    // Written once: the next lot's start writes nothing again.
    restarted.OnStartLot("LOT44");
    EXPECT_EQ(std::distance(fs::directory_iterator("MachineReport/LotReport", none),
                            fs::directory_iterator()),
              1);
}

// A report from a template its folder does not take ("Report" a file): the lot ends, a box says
// the report comes later, and it is written whole at the next lot start once the folder is back,
// after a restart too, once: an end repeated meanwhile keeps no second copy.
TEST_F(EndLotWithStatistics, ATemplateReportThatCannotBeWrittenIsKeptAndWrittenLater)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(ForceDirectories("Template"));
    std::ofstream("Template/ReportTemplate2.txt", std::ios::binary) << "Second\nLine\n";
    fs::remove_all("Report");
    std::ofstream("Report") << "not a folder";
    form_->EndLotLinks.ReportLotNo = [] { return AnsiString("LOT42"); };
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_EQ(form_->RunEndLotModule(true), 1);  // repeated, as after a kill
    EXPECT_EQ(Told("Generic Report File Management", "Generic lot report 2 not written: ",
                   ". It is kept and will be written once its folder takes it."),
              1u)
        << (dialogs_.boxes().empty() ? "" : dialogs_.boxes().back().text);
    CMachineData::ReleaseInstance();
    CMachineData& restarted = *CMachineData::GetInstance();
    fs::remove("Report");
    restarted.OnStartLot("LOT43");
    std::vector<std::string> names;
    std::error_code none;
    for (const auto& f : fs::directory_iterator("Report", none))
        names.push_back(f.path().filename().string());
    ASSERT_EQ(names, (std::vector<std::string>{"202601010000_RPT2_LOT42.txt"}));
    EXPECT_EQ(Read("Report/202601010000_RPT2_LOT42.txt"), "Second\r\nLine\r\n");
    restarted.OnStartLot("LOT44");
    EXPECT_EQ(std::distance(fs::directory_iterator("Report", none), fs::directory_iterator()), 1);
}

// Lot management's summary on a full disk: the lot ends, and the lost lot-end block is told.
TEST_F(EndLot, ASummaryTheDiskRefusesIsTold)
{
    namespace fs = std::filesystem;
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    lots.ActivateLotManagement = true;
    ASSERT_TRUE(lots.StartNewLot("LOT42"));
    const fs::path summary = fs::path("Report") / lots.LotSummaryFileName;
    fs::remove(summary);
    fs::create_symlink("/dev/full", summary);
    form_->LotManagement = &lots;
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    EXPECT_FALSE(lots.IsLotRunning);
    std::vector<std::string> texts;
    for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
    const std::string told =
        "Start Lot - Lot Management: Lot management could not write the end "
        "of lot LOT42 to its summary " +
        lots.LotSummaryFileName + " !";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << texts.size();
    ASSERT_FALSE(history_.empty());
    form_->LotManagement = nullptr;
}

// A progress mark the settings store does not take (its key refused) is a failure, not a mark
// kept: the end goes on, and the operator is told once that a stop would leave it unfinished.
TEST_F(EndLot, AProgressMarkTheSettingsStoreRefusesIsTold)
{
    settings_.KeyLastUseData = "Software\\\\Orvo";  // an empty key name: no key opens
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    std::vector<std::string> texts;
    for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
    const std::string told =
        "End Lot - Settings File: The end of lot LOT42 goes on, but its progress could not be "
        "stored in the settings file: a stop before the settings file takes it would leave the "
        "lot's end unfinished.\r\nPlease check the settings file's disk.";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << ::testing::PrintToString(texts);
}

// The settings file taken by another process in the middle of an end (once its recorded stage
// is on disk) and freed at the next write: the lot's close on the host link's side cannot be made
// durable. The end goes on, and the operator is told once, before the close is announced (the
// side's summary block and "ended." line). Lot management's close: LotManagementTest.
namespace heldmidend {
std::unique_ptr<kvtest::WriteLockHolder> held;
std::vector<std::string> writes;
vcl::ScriptedDialogs* dialogs = nullptr;
size_t boxesAtAnnouncement = 0;
void Observe(const std::string& what)
{
    writes.push_back(what);
    if (what == "store flush end lot recorded" && !held) {
        held = std::make_unique<kvtest::WriteLockHolder>(registry::Store::FileName());
    } else if (held && held->Holding()) {
        // The first write after it (the held file took none): the file is free again, so that
        // the end's later flushes do not each wait out the store's busy time.
        if (what.rfind("file ", 0) == 0) boxesAtAnnouncement = dialogs->boxes().size() + 1;
        held->Release();
    }
}
}  // namespace heldmidend

TEST_F(EndLot, AStoreLostMidEndIsToldBeforeTheHostLinksCloseIsAnnounced)
{
    OpenHostSide side;
    kvtest::HostWindow host(&settings_, &link_);
    host.Side = &side;
    form_->HostSide = &side;
    heldmidend::dialogs = &dialogs_;
    rtl::durable::SetObserver(heldmidend::Observe);
    EXPECT_EQ(form_->RunEndLotModule(true), 1);
    rtl::durable::SetObserver(nullptr);
    form_->HostSide = nullptr;
    ASSERT_TRUE(heldmidend::held) << ::testing::PrintToString(heldmidend::writes);
    heldmidend::held.reset();

    std::vector<std::string> texts;
    for (const auto& b : dialogs_.boxes()) texts.push_back(b.caption + ": " + b.text);
    const std::string told =
        "End Lot - Settings File: The end of lot LOT42 goes on, but its close on the host link "
        "could not be stored in the settings file: a stop before the settings file takes it "
        "would leave the lot's end unfinished.\r\nPlease check the settings file's disk.";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1) << ::testing::PrintToString(texts);
    // The box came before the first file the close wrote, its summary block.
    ASSERT_GT(heldmidend::boxesAtAnnouncement, 1u) << ::testing::PrintToString(heldmidend::writes);
    EXPECT_EQ(texts[heldmidend::boxesAtAnnouncement - 2], told);
    EXPECT_EQ(texts.back(), "Start Lot: End lot process completed !!");
    EXPECT_FALSE(side.AllowMachineToRun);
    EXPECT_NE(Read("LotInfo.Log").find(" - LotID LOT42 ended."), std::string::npos);
}

TEST(EndLotHelpers, FileMasksMatchAsTheFileSystemDoes)
{
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"_QSQ12.DB", "_QSQ*.DB", true},
        {"_qsq.db", "_QSQ*.DB", true},
        {"_QSQ12.DBX", "_QSQ*.DB", false},
        {"X_QSQ1.DB", "_QSQ*.DB", false},
        {"Del.MB", "Del*.MB", true},
        {"Del1.MB.bak", "Del*.MB", false},
        {"a.b", "?.b", true},
        {"ab.b", "?.b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(endlot::MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

}  // namespace

namespace {

// Tester link 1 on a pty, the tester simulator of `type` at its far end.
class EndLotOnTesterLine : public EndLot {
protected:
    void OpenLine(int type)
    {
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 1 ? pty_.DevicePath() : std::string(); });
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd(), type);
        line_.TesterType = static_cast<unsigned char>(type);
        ASSERT_TRUE(line_.OpenConnection(1, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }
    void CloseLine()
    {
        line_.CloseConnection();
        sim_.reset();
        serial::SetComDeviceResolver({});
    }

    kvtest::PtyPair pty_;
    std::unique_ptr<testersim::TesterSim> sim_;
    TMC300B line_{nullptr};
};

// The QM host behind tester link 1 (tester type 5) is the tester simulator on a pty.
class EndLotQM : public EndLotOnTesterLine {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenLine(5));
        master_.SetActivated(true);
        TEndLotLinks& L = form_->EndLotLinks;
        L.QuelmMaster = &master_;
        L.ShowLotCombine = [this](bool& combine) {
            combine = combine_;
            return confirmed_;
        };
        L.ChooseQMHostLink = [this](bool) -> IQMHostLink* { return link_ ? &qm_ : nullptr; };
        L.MasterHostEndLotSummary = [] { return true; };
        L.PostProgramError = [this](const AnsiString& t) { posted_.push_back(t); };
        L.Pause = [](int) {};
    }
    void TearDown() override
    {
        stop_ = true;
        ticker_.join();
        CloseLine();
    }

    TMC300B& qm_ = line_;
    // The link's pauses between frames pass on the fake clock as soon as it sleeps in them.
    std::atomic<bool> stop_{false};
    std::thread ticker_{[this] {
        while (!stop_)
            if (clock_.WaitForSleepers(1, std::chrono::milliseconds(2)))
                clock_.Advance(std::chrono::milliseconds(10));
    }};
    CQuelmMaster master_;
    bool combine_ = false, confirmed_ = true, link_ = true;
    std::vector<std::string> posted_;
};

TEST_F(EndLotQM, EndAndCombineFramesAndTheirRefusals)
{
    struct Case {
        const char* name;
        bool confirmed, link, combine;
        int result;
        const char* frame;  // what the host receives, "" for nothing
        std::vector<std::string> captions;
    } cases[] = {
        {"end", true, true, false, 1, "<ESC>LE<CR><LF>", {"Start Lot"}},
        {"combine", true, true, true, 0, "<ESC>LM<CR><LF>", {"QM - Combine Lot"}},
        {"dialog closed", false, true, false, 0, "", {"End Lot Module - Process Abort"}},
        {"no link", true, false, false, 0, "", {"EndLot Module - No Active Link"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.clear();
        sim_->ClearReceived();
        posted_.clear();
        Set("DB52.DBX151.3", 1);
        Set("DB52.DBX151.5", 1);
        ASSERT_TRUE(db52_.ReadUserSettings());
        confirmed_ = c.confirmed;
        link_ = c.link;
        combine_ = c.combine;
        // The stored state of an earlier combine decides nothing: the dialog's choice does.
        master_.CombinedLot = !c.combine;
        EXPECT_EQ(form_->RunEndLotModule(true), c.result);
        if (*c.frame) {
            ASSERT_TRUE(sim_->WaitForReceived(5));
            EXPECT_EQ(sim_->Log(), (std::vector<std::string>{c.frame}));
        } else {
            EXPECT_EQ(sim_->ReceivedSize(), 0u);
        }
        EXPECT_EQ(Captions(), c.captions);
        Scans();
        // A combined or refused lot stays open; the QM host's lot never touches DBX151.5.
        EXPECT_EQ(Get("DB52.DBX151.3"), c.result ? 0 : 1);
        EXPECT_EQ(Get("DB52.DBX151.5"), 1);
        if (c.confirmed && c.link) {
            EXPECT_EQ(master_.CombinedLot, c.combine);
        }
    }
}

// Tester 1 (type 3, told of a lot's end with :S "Off") on a pty, without the QM host.
class EndLotTester : public EndLotOnTesterLine {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenLine(3));
        settings_.ActivateTesterNo1 = true;
        form_->Testers[0] = &line_;
    }
    void TearDown() override
    {
        rtl::durable::SetObserver(nullptr);
        CloseLine();
    }
};

// The program stopped dead (as a kill would) right after a write the observer names.
struct KilledAtWrite {};

// Killed once the end's committed mark is on disk, before the testers heard of the end: the
// restart's completion of the end tells them, once.
TEST_F(EndLotTester, AnEndKilledOnceCommittedTellsTheTestersAtTheRestart)
{
    rtl::durable::SetObserver([](const std::string& what) {
        if (what == "store flush end lot committed") throw KilledAtWrite{};
    });
    EXPECT_THROW(form_->RunEndLotModule(true), KilledAtWrite);
    rtl::durable::SetObserver(nullptr);
    EXPECT_EQ(sim_->ReceivedSize(), 0u);

    // The restart: a new window over the same settings store and tester.
    TfrmStartLot restarted(nullptr);
    restarted.Plc = &link_;
    restarted.Settings = &settings_;
    restarted.UserSettings = &db52_;
    restarted.HistoryLog = [this](const AnsiString& line) { history_.push_back(line); };
    restarted.Testers[0] = &line_;
    EXPECT_TRUE(restarted.CompleteInterruptedEndLot());
    ASSERT_TRUE(sim_->WaitForReceived(9));
    EXPECT_EQ(sim_->Log(), (std::vector<std::string>{":S \"Off\"<CR>"}));
    const std::vector<std::string> captions = Captions();
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Start Lot"), 1) << "the end told done";
}

// The end of lot with the QM host sends the lot side's summary through the host link's window,
// as the program binds it, before the lot's end: ESC "D1", the block with its lot id, ESC "D2",
// then ESC "LE". A one-side lot gets every bin, a duplicate-drawer machine (type 2) bin n and
// n + 64 together, side B of a dual lot its bins 65-128 as 1-64; the window's line tells which
// went out. A side without the master-host options sends nothing and the operator is told.
TEST_F(EndLotQM, TheMasterHostGetsTheLotSidesSummaryBeforeTheEndOfLot)
{
    TfrmStartLot program(nullptr);
    BindEndLotLinks(program);
    form_->EndLotLinks.MasterHostEndLotSummary = program.EndLotLinks.MasterHostEndLotSummary;
    kvtest::HostWindow host(&settings_, form_->Plc);
    CBinSorter sorter(128);
    sorter.GetBin(5)->SetKind(2, "X");
    sorter.GetBin(5)->SetCurrentCounter(10);
    sorter.GetBin(69)->SetKind(2, "Y");
    sorter.GetBin(69)->SetCurrentCounter(7);
    const auto block = [](const std::string& counts, const std::string& bins) {
        return "\x1b"
               "D1Lot id         : LOT42\r\n" +
               counts + "\r\n" + bins + "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\x1b" + "D2";
    };
    struct Case {
        const char* name;
        int machineType;
        bool master, sideB;
        std::string summary;  // what the host receives before the end of lot, "" for nothing
        const char* line;
        std::vector<std::string> captions;
    } cases[] = {
        {"one side",
         0,
         true,
         false,
         block("Total units    : 17\r\n",
               "Bin   5 Fail       10 units         X\r\n"
               "Bin  69 Fail        7 units         Y\r\n"),
         " # OrvoNet: QM End Lot Process OK.",
         {"Start Lot"}},
        {"duplicate drawer",
         2,
         true,
         false,
         block("Total units    : 17\r\n", "Bin   5 Fail       17 units         X\r\n"),
         " # OrvoNet: QM DuplicateDrawer End Lot Process OK.",
         {"Start Lot"}},
        {"side B of a dual lot",
         1,
         true,
         true,
         block("Total units    : 7\r\n", "Bin   5 Fail        7 units         X\r\n"),
         " # OrvoNet Twin: QM End Lot Process OK.",
         {"Start Lot"}},
        {"no master-host options",
         0,
         false,
         false,
         "",
         " # OrvoNet: QM End Lot Process Failed!!",
         {"QM - Communication Error", "Start Lot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.clear();
        sim_->ClearReceived();
        COrvoNet side("1", "\\Software\\Velmarke\\Kavron\\OrvoNet1", c.machineType, nullptr,
                      &sorter, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      c.master ? &master_ : nullptr);
        side.LotID = "LOT42";
        host.Side = &side;
        CLotManager dual(&side, &side, c.machineType == 1);
        dual.Activated = c.sideB;
        TfrmDualLotSelection dialog(nullptr);
        dialog.LotManager = &dual;
        frmDualLotSelection = &dialog;
        if (c.sideB) dialog.btnLotSelectBClick(nullptr);
        EXPECT_EQ(form_->RunEndLotModule(true), 1);
        frmDualLotSelection = nullptr;
        ASSERT_TRUE(
            sim_->WaitForTail("\x1b"
                              "LE\r\n"));
        EXPECT_EQ(sim_->Received(), c.summary + "\x1b" + "LE\r\n");
        ASSERT_FALSE(host.Lines().empty());
        EXPECT_EQ(host.Lines().front(), c.line);
        EXPECT_EQ(Captions(), c.captions);
    }
}

}  // namespace

namespace {

// The shift SPC lines: written for customer 1's SPC/CAL lots of a shift that requires one, the
// start line once a shift, the end line at every end after that start.
TEST(ShiftSpcLines, StartOnceEndAfterEachSpcLot)
{
    CMachineData& md = *CMachineData::GetInstance();
    md.InitSPCFeature();
    md.SetActivateShiftSPCFeature(true);
    md.CurrentHour = md.HourSlotForSPC.size() > 2 ? md.HourSlotForSPC[2] : 0;
    ASSERT_TRUE(md.RequestSPCForShift(2));

    TfrmStartLot form(nullptr);
    std::string lines;
    int mode = 1;
    bool spcActive = false;
    TEndLotLinks& L = form.EndLotLinks;
    L.RecipeMode = [&] { return mode; };
    L.SpcLog = [&](const AnsiString& text) { lines += text + "\n"; };
    L.StaffID = [] { return AnsiString("S7"); };
    L.OperatorName = [] { return AnsiString("ANN"); };
    L.SetSpcLotActive = [&](bool on) { spcActive = on; };

    form.MachineInfo.customerID = 0;
    form.WriteShiftSpcStartLine();  // not the customer's flow
    form.MachineInfo.customerID = 1;
    mode = 0;
    form.WriteShiftSpcStartLine();  // a production lot
    form.WriteShiftSpcEndLine();
    EXPECT_EQ(lines, "");
    EXPECT_FALSE(md.IsSPCLotStarted(2));

    mode = 1;
    form.WriteShiftSpcStartLine();
    EXPECT_TRUE(spcActive);
    form.WriteShiftSpcStartLine();  // once a shift
    form.WriteShiftSpcEndLine();
    EXPECT_FALSE(spcActive);
    form.WriteShiftSpcEndLine();  // every later end of an SPC lot in the shift
    EXPECT_TRUE(md.IsSPCLotEnd(2));
    std::ifstream golden(kvtest::SourceDir() + "/tests/ui/lot/golden/ShiftSpcLines.txt");
    std::stringstream want;
    want << golden.rdbuf();
    EXPECT_EQ(lines, want.str());
    CMachineData::ReleaseInstance();
}

}  // namespace
