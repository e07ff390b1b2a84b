// The vision window's lot sequences against the vision simulator: results, boxes, summary files,
// and the unsolicited messages during and outside a wait.
#include "links/vision/Vision.h"

#include "core/GlobalVariable.h"
#include "links/tester/StatusIndication.h"
#include "platform/rtl/Files.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/vision/VisionSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Vision A (COM1) on a pty held by the simulator; the wait dialog's script pumps events until a
// handler ends the wait, as the modal loop does.
class VisionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // COM1 leads to pty a and COM2 to pty b; other numbers get an empty path.
        serial::SetComDeviceResolver([this](unsigned n) {
            return n == 1 ? a.DevicePath() : n == 2 ? b.DevicePath() : std::string();
        });
        // Provider 1 speaks in angle-bracket frames such as <LD,R1,0,>. Tests switch to 0 for the
        // Visdynamic controller, and to 2, where lot starts succeed with nothing sent.
        settings.VisionProvider = 1;
        settings.ActivateVision = true;
        form = std::make_unique<TfrmVision>(nullptr);
        // The links hand out the fixture's own fields when they are called, so a test can change
        // settings, customer or unitIdActive after the form is built and the next call sees it.
        form->Links.Settings = [this] { return &settings; };
        form->Links.StatusDialog = [this]() -> vcl::TForm* { return &status; };
        form->Links.HostMachineID = [] { return AnsiString("KV01"); };
        form->Links.CustomerID = [this] { return customer; };
        form->Links.UnitIDTesterActivated = [this] { return unitIdActive; };
        form->Links.SetBarcodeInspectionActivated = [this](bool on) { inspection = on; };
        // Number, text and stop flag go into one string, for example "2964 Bin 3 low stop".
        form->Links.PostErrorWithText = [this](short no, const AnsiString& text, bool stop) {
            errors.push_back(std::to_string(no) + " " + text + (stop ? " stop" : ""));
        };
        form->Links.TopVisionUnitIDReceived = [this](const AnsiString& id) {
            unitIds.push_back(id);
        };
        // Stands in for the modal wait. The link's handlers run only while events are pumped, so
        // the script pumps until one of them sets a result, for 5 s at most. Tests that need
        // another course replace this script, and those that do not count in waits themselves
        // leave it at 0.
        dialogs.onModal("frmStatusIndication", [this](vcl::TForm& f) {
            ++waits;
            if (closeByOperator) return;  // leaves no result: Cancel, as the title bar does
            kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
        });
    }
    void TearDown() override
    {
        // The form goes first, while the simulators and the ptys behind its ports still exist.
        form.reset();
        sims.clear();
        serial::SetComDeviceResolver({});
    }
    // Puts a simulator on vision A's line and then opens the port, unless told not to. The
    // reference stays good when more simulators are added, because the vector holds pointers, but
    // it ends with sims.clear().
    visionsim::VisionSim& Sim(visionsim::Knobs knobs = {}, bool open = true)
    {
        sims.push_back(
            std::make_unique<visionsim::VisionSim>(a.FarFd(), visionsim::Kind::Vitrox, knobs));
        if (open) {
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
            // returning a reference can't do.
            EXPECT_TRUE(form->OpenVision1Port());
        }
        return *sims.back();
    }
    // The dialogs' record also holds the status wait, which is left out here so that tests compare
    // only the message boxes, each as "caption: text".
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const auto& box : dialogs.boxes())
            if (box.caption != "frmStatusIndication" && box.text != "frmStatusIndication")
                out.push_back(box.caption + ": " + box.text);
        return out;
    }
    // Knobs for a controller that refuses one command word, such as LD, NEW or END.
    static visionsim::Knobs Nak(const char* word)
    {
        visionsim::Knobs k;
        k.nak.insert(word);
        return k;
    }

    vcl::ScriptedDialogs dialogs;
    kvtest::PtyPair a, b;
    TGlobalVariable settings;
    TfrmStatusIndication status{nullptr};
    std::unique_ptr<TfrmVision> form;
    std::vector<std::unique_ptr<visionsim::VisionSim>> sims;
    int customer = 0;
    bool unitIdActive = false;
    bool inspection = false;
    bool closeByOperator = false;
    int waits = 0;
    std::vector<std::string> errors;
    std::vector<AnsiString> unitIds;
};

// The commands go one at a time, and NEW is sent only after LD was accepted. A wait closed by the
// operator counts as a failed load and gives the same box as a refusal.
TEST_F(VisionWindow, NewLotEntriesGiveTheirResultAndBox)
{
    const std::string loadFailed =
        "New Lot: Vision failed to load file!\nPlease fix the problem at Vision before start NEW "
        "LOT again";
    const std::string newFailed =
        "New Lot: Vision failed to start new lot!\nPlease fix the problem at Vision before start "
        "NEW LOT again";
    const struct {
        const char* name;
        visionsim::Knobs knobs;
        bool closeByOperator;
        bool result;
        std::vector<std::string> boxes;
        std::vector<std::string> sent;
    } cases[] = {
        {"accepted", {}, false, true, {}, {"<LD,R1,0,>", "<NEW,LOT7,0,0>"}},
        {"load refused", Nak("LD"), false, false, {loadFailed}, {"<LD,R1,0,>"}},
        {"new lot refused",
         Nak("NEW"),
         false,
         false,
         {newFailed},
         {"<LD,R1,0,>", "<NEW,LOT7,0,0>"}},
        {"operator closes the wait", {}, true, false, {loadFailed}, {"<LD,R1,0,>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old controller and connection are given up before Sim starts new ones on the same
        // pty, so each case has an empty log and its own faults.
        sims.clear();
        form->VitVision1->CloseConnection();
        dialogs.clear();
        closeByOperator = c.closeByOperator;
        auto& sim = Sim(c.knobs);
        EXPECT_EQ(form->StartNewLot("LOT7", "R1"), c.result);
        EXPECT_EQ(Boxes(), c.boxes);
        // When the operator closes the wait, the start can return before the simulator has read
        // the frame, so the log is given up to a second to fill. The full comparison behind it
        // also catches a frame too many.
        sim.WaitForLog(c.sent.size(), 1000ms);
        EXPECT_EQ(sim.Log(), c.sent);
    }
}

// A long run of vision lines: the log holds the window's lines, nothing more.
TEST_F(VisionWindow, ALongRunKeepsNoMoreThanTheLinesShown)
{
    QTextEdit* editor = form->txtREVision->Editor();
    // The helper adds 3000 lines through AddLogLine and watches the document behind the editor as
    // well as the text shown.
    kvtest::ExpectTrimmedLogStaysBounded(
        editor->document(), editor, TfrmVision::MaxLines,
        [&](int i) {
            form->AddLogLine("10:00:00: Vision A | unit " + std::to_string(i) + " pass");
        },
        3000);
    // Exactly the limit: trimming must not cut deeper than it needs to.
    EXPECT_EQ(form->txtREVision->Lines()->Count(), TfrmVision::MaxLines);
}

// A new-lot entry on vision B's link (COM2), one case a fresh controller: what the entry answers,
// the boxes it shows and the frames the controller received.
struct VisionBCase {
    const char* name;
    visionsim::Knobs knobs;
    bool result;
    std::vector<std::string> boxes;
    std::vector<std::string> sent;
};

// Runs a table of cases against a simulator on COM2. Vision A's port is never opened here, so a
// start that took the wrong link would leave this simulator's log empty and fail the case.
class VisionBWindow : public VisionWindow {
protected:
    // Takes the lot start as a function, so the same steps serve the plain start and the one with
    // an end prefix. It runs once per case, after that case's controller and port are ready.
    void Expect(const std::vector<VisionBCase>& cases, const std::function<bool()>& start)
    {
        for (const VisionBCase& c : cases) {
            SCOPED_TRACE(c.name);
            sims.clear();
            form->VitVision2->CloseConnection();
            dialogs.clear();
            sims.push_back(std::make_unique<visionsim::VisionSim>(
                b.FarFd(), visionsim::Kind::Vitrox, c.knobs));
            ASSERT_TRUE(form->OpenVision2Port());
            EXPECT_EQ(start(), c.result);
            EXPECT_EQ(Boxes(), c.boxes);
            sims.back()->WaitForLog(c.sent.size(), 1000ms);
            EXPECT_EQ(sims.back()->Log(), c.sent);
        }
    }
};

// Vision B's new lot (vision A switched off): its own link, and its boxes from the message table
// captioned for vision B.
TEST_F(VisionBWindow, VisionBsNewLotGoesOverItsOwnLinkWithItsOwnBoxes)
{
    settings.ActivateVision = false;
    const std::string caption = "Vitrox Vision - New Lot B: ";
    // These boxes join their sentences with a space, where the boxes of the other entries use a
    // line break.
    const std::string retry = " Please fix the problem at Vision before start NEW LOT again";
    Expect({{"accepted", {}, true, {}, {"<LD,R1,0,>", "<NEW,LOT7,0,0>"}},
            {"load refused",
             Nak("LD"),
             false,
             {caption + "Vision B failed to load vision recipe!" + retry},
             {"<LD,R1,0,>"}},
            {"new lot refused",
             Nak("NEW"),
             false,
             {caption + "Vision B failed to start new lot!" + retry},
             {"<LD,R1,0,>", "<NEW,LOT7,0,0>"}}},
           [this] { return form->StartNewLot("LOT7", "R1"); });
}

// The lot start with an end prefix on vision 2: vision 2's link, and a refused load has its box
// here (vision 1's mismatch box comes from the link).
TEST_F(VisionBWindow, AnEndPrefixNewLotOnVisionTwoNamesItInItsBoxes)
{
    const std::string retry = "\nPlease fix the problem at Vision before start NEW LOT again";
    // Vision A stays switched on here: the argument 2 alone picks the link. The prefix S fills the
    // last field of LD, which the plain start leaves empty, while NEW is the same for both.
    Expect({{"accepted", {}, true, {}, {"<LD,R1,0,S>", "<NEW,LOT7,0,0>"}},
            {"load refused",
             Nak("LD"),
             false,
             {"New Lot: Vision 2 failed to load file!" + retry},
             {"<LD,R1,0,S>"}},
            {"new lot refused",
             Nak("NEW"),
             false,
             {"New Lot: Vision 2 failed to start new lot!" + retry},
             {"<LD,R1,0,S>", "<NEW,LOT7,0,0>"}}},
           [this] { return form->StartNewLotWithEndPrefix(2, "LOT7", "R1", "S"); });
}

// A Visdynamic controller that does not take the lot information (here: no line at all): the
// operator's starts say so in a box of their own, a remote start shows none.
TEST_F(VisionWindow, AnUnacknowledgedVisdynamicLotInformationBoxesPerEntry)
{
    // No port is opened in this test, so the lot information can't leave and each start fails.
    settings.VisionProvider = 0;
    const std::string retry = "Please fix the problem at Vision before start NEW LOT again";
    EXPECT_FALSE(form->StartNewLot("LOT7", "R1"));
    EXPECT_FALSE(form->StartNewLotWithEndPrefix(2, "LOT7", "R1", "T"));
    ASSERT_EQ(Boxes(),
              (std::vector<std::string>{"New Lot: Vision failed to start new lot!\n" + retry,
                                        "New Lot: Vision 2 failed to start new lot!\n" + retry}));
    // The warning icon is 0x30 and shares its bits with the icons 0x10 and 0x20, so the masked
    // value is compared with the whole constant and not just tested for non-zero.
    EXPECT_EQ(dialogs.boxes().back().flags & vcl::MB_ICONWARNING, vcl::MB_ICONWARNING);
    dialogs.clear();
    // With vision A off the same entry turns to vision B, and its box takes the message table's
    // caption and wording.
    settings.ActivateVision = false;
    EXPECT_FALSE(form->StartNewLot("LOT7", "R1"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Visdynamic Vision - New Lot B: Vision B failed "
                                                "to start new lot! " +
                                                retry});
    dialogs.clear();
    // The remote start is tried with vision A off and on, and the one check at the end covers
    // both.
    EXPECT_FALSE(form->StartNewLotRemote("LOT7", "R1"));
    settings.ActivateVision = true;
    EXPECT_FALSE(form->StartNewLotRemote("LOT7", "R1"));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(VisionWindow, TheOperatorAndTheBarcodeInspectionGoWithTheNewLot)
{
    auto& sim = Sim();
    settings.OperatorID = "OP1";
    unitIdActive = true;
    // The barcode request goes between load and new lot. With the operator ID set, the lot goes
    // out as LOT7@OP1. Each of the three commands has a wait of its own, hence the count of 3.
    EXPECT_TRUE(form->StartNewLotWithEndPrefix(1, "LOT7", "R1", "T"));
    EXPECT_EQ(sim.Log(),
              (std::vector<std::string>{"<LD,R1,0,T>", "<LDBARCODE>", "<NEW,LOT7@OP1,0,0>"}));
    EXPECT_TRUE(inspection);
    EXPECT_EQ(waits, 3);
}

TEST_F(VisionWindow, AnEndPrefixMismatchShowsOneBoxAndFails)
{
    auto& sim = Sim();
    // The simulator now reports prefix S whatever was sent. The start asks for T, so it stops
    // after the load, and the entry adds no box of its own to the mismatch box.
    ASSERT_EQ(sim.Execute("PREFIX S"), "OK");
    EXPECT_FALSE(form->StartNewLotWithEndPrefix(1, "LOT7", "R1", "T"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Vision - Load Recipe File: Failed to load file!\n"
                                                "Mismatch For End Prefix Sent: T, Received: S"});
    EXPECT_EQ(sim.Log(), std::vector<std::string>{"<LD,R1,0,T>"});
}

TEST_F(VisionWindow, ASequenceStartedDuringAWaitIsRefused)
{
    auto& sim = Sim();
    // Starts as true, so the check below also fails if the inner start was never reached.
    bool nested = true;
    dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
        // Called from inside the outer wait, as a button or remote command could be. Were it let
        // through, LOT8's frames would mix with LOT7's and replies could end the wrong wait. The
        // script then goes on pumping, so the outer sequence still finishes.
        nested = form->StartNewLot("LOT8", "R2");
        form->EndLot("LOT8");
        kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
    });
    EXPECT_TRUE(form->StartNewLot("LOT7", "R1"));
    EXPECT_FALSE(nested);
    EXPECT_EQ(sim.Log(), (std::vector<std::string>{"<LD,R1,0,>", "<NEW,LOT7,0,0>"}));
}

TEST_F(VisionWindow, AnUnansweredBarcodeInspectionRequestStopsTheNewLot)
{
    visionsim::Knobs k;
    // The controller receives the request but sends no reply.
    k.drop.insert("LDBARCODE");
    auto& sim = Sim(k);
    unitIdActive = true;
    closeByOperator = false;
    int wait = 0;
    dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
        // The first wait, for the load, runs to its reply. The second returns at once without a
        // result, which counts as Cancel.
        if (++wait == 1) kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
    });
    EXPECT_FALSE(form->StartNewLot("LOT7", "R1"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "New Lot: Vision  failed to request vision barcode inspection status "
                           "from Vision!\nPlease fix the problem at Vision before start NEW LOT "
                           "again"});
    // The cancelled wait does not show that the controller has read the request yet. A dropped
    // command makes two entries, the frame and its DROPPED line, so three are awaited.
    EXPECT_TRUE(sim.WaitForLog(3, 3000ms));
    EXPECT_EQ(sim.Log(),
              (std::vector<std::string>{"<LD,R1,0,>", "<LDBARCODE>", "DROPPED LDBARCODE"}));
}

TEST_F(VisionWindow, UnsafeTextsAreRefusedBeforeAnythingIsSent)
{
    auto& sim = Sim();
    // Each text would break a message: < opens a frame, a comma parts its fields, @ sets off the
    // operator ID, and \x01 is a control character.
    for (const char* lot : {"LOT<7", "LOT,7", "LOT@7", "LOT\x01"}) {
        dialogs.clear();
        EXPECT_FALSE(form->StartNewLot(lot, "R1")) << lot;
        ASSERT_EQ(Boxes().size(), 1u) << lot;
        EXPECT_NE(Boxes()[0].find("lot number"), std::string::npos);
    }
    // The lot number is good this time; the operator ID is refused because it would travel in the
    // same field.
    settings.OperatorID = "OP>1";
    EXPECT_FALSE(form->StartNewLot("LOT7", "R1"));
    EXPECT_TRUE(sim.Log().empty());
    // No wait was opened either, so the refusal comes before the sequence begins.
    EXPECT_EQ(waits, 0);
}

TEST_F(VisionWindow, EndLotWritesTheSummaryFileOrSaysNoReport)
{
    {
        auto& sim = Sim();
        ASSERT_EQ(sim.Execute("LOT OPEN LOT7"), "OK");  // started before
        // The doubled backslashes reach the simulator as \r\n in text; it turns them into real
        // line breaks, as the file below shows.
        ASSERT_EQ(sim.Execute("SUMMARY Lot LOT7\\r\\nInput: 10\\r\\nPass: 9"), "OK");
        form->EndLot("LOT7");
        // The host machine ID is the first line, and the controller's summary follows unchanged.
        EXPECT_EQ(rtl::ReadWholeFile("Vision\\LOT7.txt"),
                  "KV01\r\nLot LOT7\r\nInput: 10\r\nPass: 9");
        EXPECT_TRUE(Boxes().empty());
    }
    sims.clear();
    form->VitVision1->CloseConnection();
    Sim(Nak("END"));
    // A refused end lot still leaves a file, with a fixed sentence in place of the summary, and
    // shows the box as well.
    form->EndLot("LOT8");
    EXPECT_EQ(rtl::ReadWholeFile("Vision\\LOT8.txt"), "KV01\r\nVI report not available");
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{
                  "End Lot: Vision failed to end lot!\nPlease manually end lot at Vision"});
}

// The wait's close: refused while the link awaits the vision's end-lot reply (the silent vision
// answers late and the lot ends there and here), the operator's own on a line that took no command.
TEST_F(VisionWindow, TheWaitsCloseIsRefusedOnlyWhileTheVisionsReplyIsAwaited)
{
    visionsim::Knobs silent;
    silent.drop.insert("END");
    auto& sim = Sim(silent);
    ASSERT_EQ(sim.Execute("LOT OPEN LOT8"), "OK");
    bool closed = true;
    dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
        if (++waits == 1) {
            // The close is tried only once the controller has the command, so the link is certain
            // to be waiting for a reply.
            EXPECT_TRUE(sim.WaitForLog("DROPPED END", 1));
            f.Close();
            closed = f.CloseQuery();
            // Clears what the close attempt may have left, so that the pumping below ends on the
            // late reply and not on the operator's close.
            f.setModalResult(vcl::mrNone);
            // The late answer, sent by hand. It ends the wait as a normal success, and so no box
            // is shown.
            EXPECT_EQ(sim.Execute("SEND <ENDRP,OK>").rfind("OK", 0), 0u);
        }
        kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
    });
    customer = 1;  // no summary wait behind it
    form->EndLot("LOT8");
    EXPECT_FALSE(closed) << "the operator gave up a wait the vision still answers";
    EXPECT_TRUE(Boxes().empty());

    // With the port closed no command goes out and no reply can come, so here the close has to be
    // granted. closed is false from the first half, and only this script can make it true.
    form->VitVision1->CloseConnection();
    dialogs.clear();
    waits = 0;
    dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
        ++waits;
        f.Close();
        closed = f.CloseQuery();
    });
    form->EndLot("LOT9");
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(closed) << "a wait for nothing is left without a way out";
}

// A reply cut off on the line never lends its word to the reply behind it: the vision's NG to the
// end lot stays an NG, whether the cut-off came before the command or during its wait.
TEST_F(VisionWindow, ACutOffReplyDoesNotTurnTheEndLotsNgIntoOk)
{
    const std::vector<std::string> failed = {
        "End Lot: Vision failed to end lot!\nPlease manually end lot at Vision"};
    auto& sim = Sim(Nak("END"));
    ASSERT_EQ(sim.Execute("LOT OPEN LOT8"), "OK");
    ASSERT_EQ(sim.Execute("SEND <NEWRP,OK").rfind("OK", 0), 0u);
    // The fragment has to be in the buffer before the end lot starts; otherwise it would come
    // during the wait, which is the second half's case.
    ASSERT_TRUE(
        kvtest::SpinUntil([&] { return form->VitVision1->ReceiveBuffer() == "<NEWRP,OK"; }));
    // The buffer holds "<NEWRP,OK" when "<ENDRP,NG>" arrives. Read as one message, the OK would
    // win; the fragment has to be thrown away, and the buffer is empty afterwards.
    form->EndLot("LOT8");
    EXPECT_EQ(Boxes(), failed);
    EXPECT_EQ(form->VitVision1->ReceiveBuffer(), "");

    dialogs.clear();
    // END is now dropped by the simulator, so the only replies in the wait are the two that the
    // script sends, first the cut-off one and then the NG.
    ASSERT_EQ(sim.Execute("FAULT DROP END").rfind("OK", 0), 0u);
    dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
        sim.Execute("SEND <NEWRP,OK");
        sim.Execute("SEND <ENDRP,NG>");
        kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
    });
    form->EndLot("LOT9");
    EXPECT_EQ(Boxes(), failed);
    EXPECT_EQ(rtl::ReadWholeFile("Vision\\LOT9.txt"), "KV01\r\nVI report not available");
}

TEST_F(VisionWindow, AMissingSummaryWritesNoReportAndCustomerOneFetchesNone)
{
    visionsim::Knobs k;
    k.drop.insert("SUMMARY");
    auto& sim = Sim(k);
    ASSERT_EQ(sim.Execute("LOT OPEN LOT9"), "OK");
    // The end lot is answered; the summary wait is closed by the operator.
    int wait = 0;
    dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
        // Wait 1 is the end lot and gets its reply. Wait 2 is the summary and is left without a
        // result, as if the operator had closed it.
        if (++wait == 1) kvtest::SpinUntil([&] { return f.ModalResult() != vcl::mrNone; }, 5000ms);
    });
    form->EndLot("LOT9");
    EXPECT_EQ(wait, 2);
    EXPECT_EQ(rtl::ReadWholeFile("Vision\\LOT9.txt"), "KV01\r\nVI report not available");
    EXPECT_NE(form->txtREVision->Lines()->Strings(0).find("Vision Summary not received"),
              AnsiString::npos);

    // The same script stays in use. For customer 1 the count stops at 1, so the summary is not
    // even asked for.
    customer = 1;
    wait = 0;
    ASSERT_EQ(sim.Execute("LOT OPEN LOT10"), "OK");
    form->EndLot("LOT10");
    EXPECT_EQ(wait, 1) << "no summary wait";
}

TEST_F(VisionWindow, UnsolicitedMessagesReachTheirPeers)
{
    auto& sim = Sim();
    ASSERT_EQ(sim.Execute("YL Bin 3 low").rfind("OK", 0), 0u);
    ASSERT_EQ(sim.Execute("BARCODE U42").rfind("OK", 0), 0u);
    // Nothing waits on the vision here, so the messages are taken in only while the test pumps
    // events. Both peers are awaited, since each message has its own.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !errors.empty() && !unitIds.empty(); }));
    EXPECT_EQ(errors, std::vector<std::string>{"2964 Bin 3 low stop"});
    EXPECT_EQ(unitIds, std::vector<AnsiString>{"U42"});
    const AnsiString top = form->txtREVision->Lines()->Strings(0);
    // The unit ID goes to its peer and also into the window's log, newest line first.
    EXPECT_NE(top.find("@# : UnitID: U42"), AnsiString::npos);
}

TEST_F(VisionWindow, TagAndProviderChoices)
{
    auto& sim = Sim();
    // Tag 3 belongs to neither vision: the start is refused and the end does nothing, both without
    // a box.
    EXPECT_FALSE(form->StartNewLotByTag("LOT7", "R1", 3));
    form->EndLotByTag("LOT7", 3);
    settings.VisionProvider = 2;
    // Provider 2 reports success for one vision or both without sending a frame.
    EXPECT_TRUE(form->StartNewLot("LOT7", "R1"));
    EXPECT_TRUE(form->StartNewLotBothVisions("L(A)", "R1", "L(B)", "R1"));
    settings.VisionProvider = 0;
    form->EndLot("LOT7");
    EXPECT_FALSE(FileExists("Vision\\LOT7.txt"));
    // Nothing is cleared between the steps, so these last checks hold for all of them together.
    EXPECT_TRUE(sim.Log().empty());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(waits, 0);
}

TEST_F(VisionWindow, TheVisdynamicControllerTakesTheLotInformationAndItsAlarms)
{
    settings.VisionProvider = 0;
    // Built by hand because Sim always makes a Vitrox controller.
    sims.push_back(std::make_unique<visionsim::VisionSim>(a.FarFd(), visionsim::Kind::Visdynamic));
    ASSERT_TRUE(form->OpenVision1Port());
    bool stopped = false;
    std::vector<AnsiString> programErrors;
    form->Links.SetStopRequest = [&] { stopped = true; };
    form->Links.PostProgramError = [&](const AnsiString& t) { programErrors.push_back(t); };
    // \x02 ends a frame on this line, so the lot is refused with a box. The comma in the next lot
    // is plain text here, though the angle-bracket frames can't carry it.
    EXPECT_FALSE(form->StartNewLot("LOT\x02", "R1"));
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(form->StartNewLot("LOT,7", "R1"));  // no frame character for this controller
    ASSERT_EQ(sims.back()->Execute("VT").rfind("OK", 0), 0u);
    // Two frames are due: the lot information, which is Q, the recipe R1 and the lot, and then the
    // window's own T in answer to the alarm.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return sims.back()->Log().size() >= 2; }));
    EXPECT_EQ(sims.back()->Log(), (std::vector<std::string>{"\\x01QR1LOT,7\\x02", "\\x01T\\x02"}));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(programErrors, std::vector<AnsiString>{"Top Vision Over Reject"});
}

TEST_F(VisionWindow, TheLogKeepsAHundredLinesAndIsCutWhenShown)
{
    {
        std::string text;
        // 150 lines, 50 more than the window keeps, so loading the file has to cut it.
        for (int i = 0; i < 150; ++i) text += "line " + std::to_string(i) + "\r\n";
        rtl::WriteFileAtomic("TEMP_VISION.RTF", text);
    }
    form->FormShow(nullptr);
    EXPECT_EQ(form->txtREVision->Lines()->Count(), 100);
    form->AddLogLine("newest");
    // Still 100: the new line enters at index 0 and an older one gives way.
    EXPECT_EQ(form->txtREVision->Lines()->Count(), 100);
    EXPECT_EQ(form->txtREVision->Lines()->Strings(0), "newest");
}

}  // namespace

namespace {

TEST_F(VisionWindow, HandlerLinesNameTheVisionByMachineType)
{
    // Machine type 1 names the vision with its letter, type 0 leaves the letter out.
    const struct {
        int machineType;
        std::string timeoutA;
    } cases[] = {{1, "Vision A - Communication timeout"}, {0, "Vision - Communication timeout"}};
    for (const auto& c : cases) {
        form->Links.MachineType = [&] { return c.machineType; };
        form->VitVision1CommTimeout(nullptr);
        const AnsiString top = form->txtREVision->Lines()->Strings(0);
        // Skips the stamp in front: the marker is 5 characters long, so the comparison starts
        // right behind it.
        EXPECT_EQ(top.substr(top.find("@# : ") + 5), c.timeoutA);
    }
    // Called directly, without a port. Vision 2's mismatch is only logged; the box for a refused
    // load comes from the lot start instead.
    form->VitVision2ReceivedLoadRecipePrefixMismatchStatus(nullptr, "Sent: T, Received: S");
    const AnsiString top = form->txtREVision->Lines()->Strings(0);
    EXPECT_EQ(top.substr(top.find("@# : ") + 5),
              "Vision 2 - Load Recipe File, Status (Sent: T, Received: S).");
    EXPECT_TRUE(Boxes().empty()) << "vision B's mismatch shows no box";
}

}  // namespace
