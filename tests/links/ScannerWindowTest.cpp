/*
 * Exercises the scanner window from port settings to its log, its stored text and its PLC bit.
 * Reader stations and the reel changer link open pseudo terminals through a COM port resolver,
 * with simulators at the far end, so the resolver must be set before a port is opened. Answers
 * come back as log lines, message boxes or return values, and boxes go to scripted dialogs where a
 * test expects them. The PLC test reads and writes its byte through the soft PLC fixture.
 */
#include "links/scan/Scanner.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/arc/ArcSim.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "plc/PCPLC.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

namespace {

TEST(ScannerWindow, PortSettingsTextAndNumber)
{
    struct Case {
        int baud, data, parity, stop;
        const char* text;
    };
    // The numbers are list positions: data 4 gives 8 bits and 3 gives 7, parity 2 gives e and 4
    // gives s, stop 1 gives 1.5 and 2 gives 2. Parity 7 and stop 9 are past the lists and fall
    // back to n and 1.
    for (const Case& c : {Case{9600, 4, 0, 0, "9600,n,8,1"}, Case{19200, 3, 2, 1, "19200,e,7,1.5"},
                          Case{9600, 4, 7, 9, "9600,n,8,1"}, Case{4800, 4, 4, 2, "4800,s,8,2"}})
        EXPECT_EQ(TfrmScanner::BuildPortSettings(c.baud, c.data, c.parity, c.stop), c.text);
    EXPECT_EQ(TfrmScanner::PortNumber("COM10"), 10);
    EXPECT_EQ(TfrmScanner::PortNumber("COM3"), 3);
    // A name without a number throws and doesn't pass as port 0.
    EXPECT_THROW(TfrmScanner::PortNumber("COMx"), EConvertError);
    EXPECT_THROW(TfrmScanner::PortNumber("COM"), EConvertError);
}

// The terminals are declared before the simulators that use their far ends, and the window comes
// last, so it is destroyed while both are still there.
class ScannerWindowSetup : public ::testing::Test {
protected:
    ScannerWindowSetup()
        : microscan_(pty_.FarFd(), reelscansim::ReelScanner::Kind::Microscan),
          sim_(honeywellPty_.FarFd(), reelscansim::ReelScanner::Kind::Honeywell)
    {
        const std::string device = pty_.DevicePath(), honeywell = honeywellPty_.DevicePath();
        // COM4 leads to the Microscan and COM6 to the Honeywell. Any other number gives an empty
        // path, which the COM5 case below uses as a missing device.
        serial::SetComDeviceResolver([device, honeywell](unsigned n) {
            return n == 4 ? device : n == 6 ? honeywell : std::string();
        });
        setup_.Port = "COM4";
    }
    ~ScannerWindowSetup() override { serial::SetComDeviceResolver({}); }

    kvtest::PtyPair pty_, honeywellPty_;
    reelscansim::ReelScanner microscan_, sim_;
    TapeStationSetup setup_;
    TfrmScanner window_{nullptr};
};

TEST_F(ScannerWindowSetup, AMicroscanStationHasTwoSetsAndAHoneywellOne)
{
    // The reader type is not the mode: type 1 gives mode 1, but type 3 gives mode 2.
    setup_.TapeScannerType = 1;
    ASSERT_TRUE(window_.SetupTapeStationScanner(2, setup_));
    CBarcodeGUI* p = window_.Processor(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->ScannerMode, 1);
    EXPECT_TRUE(window_.IsReaderPortOpen(2, false));
    EXPECT_FALSE(p->IsEnabled()) << "waits for the tape reel setup";
    EXPECT_EQ(p->ScanIntervalQty(), 200u);
    EXPECT_EQ(p->RegistryKey, "\\Software\\Velmarke\\Kavron\\Barcode\\Tape2");

    setup_.TapeScannerType = 3;
    setup_.Port = "COM6";
    setup_.ActivateARC = true;
    // Sent to the reader during the setup, in milliseconds: 4 becomes 4000 in the first command
    // logged.
    setup_.ReadTimeout = 4;
    ASSERT_TRUE(window_.SetupTapeStationScanner(3, setup_));
    EXPECT_EQ(window_.Processor(3)->ScannerMode, 2);
    EXPECT_EQ(window_.Processor(3)->ScanIntervalQty(), 0u) << "the reel changer scans";
    EXPECT_TRUE(window_.IsReaderPortOpen(3, true));
    EXPECT_TRUE(sim_.WaitForLog(1));
    EXPECT_EQ(sim_.Log()[0], "CMD \\x16M\\x0DTRGSTO4000.");

    setup_.Port = "COM5";
    // A failed open must leave no label process behind at station 5, and the triggers below must
    // cope with a station that has none.
    EXPECT_FALSE(window_.SetupTapeStationScanner(5, setup_)) << "no device";
    EXPECT_FALSE(window_.HasReelLabelProcess(5));
    window_.TriggerTapeStationScan(7, 1);  // nothing
    window_.TriggerTapeStationScan(5, 1);
}

TEST_F(ScannerWindowSetup, ARefusedScanRateIsLogged)
{
    // A refused rate doesn't fail the setup: the interval keeps its 200 and a single log line
    // tells of it.
    setup_.ScanRate = 50;
    ASSERT_TRUE(window_.SetupTapeStationScanner(1, setup_));
    EXPECT_EQ(window_.Processor(1)->ScanIntervalQty(), 200u);
    TStringList lines;
    lines.LoadFromFile(window_.ScannerLogFile());
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_NE(lines.Strings(0).find("ScanRate 50 refused"), std::string::npos);
}

TEST(ScannerWindow, TheLogFileTakesNewestLinesFirstUnderASafeName)
{
    TfrmScanner window(nullptr);
    // Joined to the folder, this lot would give ScannerLog/../L1_20261217.RTF, a file outside the
    // log folder. Asking for the name throws, while AddLogLine swallows the refusal and writes
    // nothing there.
    window.CurrentLot = [] { return std::make_pair(AnsiString("../L1"), AnsiString("20261217")); };
    EXPECT_ANY_THROW(window.ScannerLogFile());
    window.AddLogLine("refused");
    EXPECT_FALSE(FileExists("L1_20261217.RTF"));
    window.CurrentLot = [] { return std::make_pair(AnsiString("L1"), AnsiString("20261217")); };
    const AnsiString path = window.ScannerLogFile();
    EXPECT_EQ(path, "ScannerLog/L1_20261217.RTF");
    window.AddLogLine("first");
    window.AddLogLine("second");
    TStringList lines;
    lines.LoadFromFile(path);
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines.Strings(0), "second");
}

// The scanner window with its reel changer link open on COM15, against the changer simulator.
class ReelChangerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string device = pty.DevicePath();
        serial::SetComDeviceResolver(
            [device](unsigned n) { return n == 15 ? device : std::string(); });
        // Opened after the resolver is set, as the port name is turned into a device at this
        // moment.
        ASSERT_TRUE(window.OpenReelChangerPort("COM15", 9600, 3, 2, 0));
    }
    void TearDown() override
    {
        // The link is closed while the simulator and its terminal still exist; both are members
        // and go only after TearDown.
        window.CommARC1->CloseConnection();
        serial::SetComDeviceResolver({});
    }
    kvtest::PtyPair pty;
    arcsim::ArcSim arc{pty.FarFd()};
    vcl::ScriptedDialogs dialogs;
    TfrmScanner window{nullptr};
};

TEST_F(ReelChangerWindow, TheReelChangersAnswersAreLoggedAndShown)
{
    EXPECT_TRUE(window.CommARC1->TriggerNewReel("X17Q500GA2", 5, 5));
    // Makes the simulator answer the next command with status 01 instead of an acknowledgement, so
    // the same call now returns false.
    ASSERT_EQ(arc.Execute("STATUS 01"), "OK");
    EXPECT_FALSE(window.CommARC1->TriggerNewReel("X17Q500GA2", 5, 5));
    const auto boxes = dialogs.boxes();
    // One box for each answer, in order: the acknowledgement, then the error with its icon.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "ARC New Reel Command Acknowledged, ARC received Barcode Data!");
    EXPECT_EQ(boxes[0].caption, "Start Lot - ARC New Reel");
    EXPECT_EQ(boxes[1].flags, vcl::MB_OK | vcl::MB_ICONERROR);
    // The text is searched for and not compared whole, because a time stamp stands in front of it.
    EXPECT_NE(window.txtREScanner->Lines()->Strings(0).find(
                  " @# : ARC New Reel Command Not Acknowledged, ARC not receive Barcode Data!"),
              std::string::npos);
}

// A reply the reel changer sends when no request waits for it (a late answer, as after a time-out)
// is refused by the link and shown as a line of the window and its log, with no box.
TEST_F(ReelChangerWindow, ARefusedReelChangerReplyIsLogged)
{
    ASSERT_EQ(arc.Execute("SEND NewReel 00\\0").rfind("OK", 0), 0u);
    const std::string refused = " @# : ARC reply to no request waiting for it refused: NewReel 00";
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return window.txtREScanner->Lines()->Count() > 0 &&
               window.txtREScanner->Lines()->Strings(0).find(refused) != std::string::npos;
    }));
    EXPECT_TRUE(dialogs.boxes().empty());
}

TEST(ScannerWindow, TheWindowIsStoredAtExitAlsoWithTheReelChangerClosed)
{
    vcl::ScriptedDialogs dialogs;
    {
        // The inner scope ends this window, and its destruction stores the lines; the changer port
        // was never opened and must not get in the way.
        TfrmScanner window(nullptr);
        window.FormShow(nullptr);
        EXPECT_TRUE(FileExists(TfrmScanner::RawStoreFile)) << "made empty when missing";
        window.txtREScanner->Lines()->Insert(0, "kept line");
    }
    TfrmScanner next(nullptr);
    // Showing the window loads the stored text.
    next.FormShow(nullptr);
    ASSERT_EQ(next.txtREScanner->Lines()->Count(), 1);
    EXPECT_EQ(next.txtREScanner->Lines()->Strings(0), "kept line");
    // A lot start clears the old lines and leaves only its own. The store is emptied as well, or
    // the next window would bring the old lot's lines back.
    next.StartLotLog("19/12/2026 3:00:00 PM @# : Device Type: DEV-A ,Lot Started.");
    ASSERT_EQ(next.txtREScanner->Lines()->Count(), 1);
    EXPECT_NE(next.txtREScanner->Lines()->Strings(0).find(" @# : Device Type: DEV-A ,Lot Started."),
              std::string::npos);
    TStringList stored;
    stored.LoadFromFile(TfrmScanner::RawStoreFile);
    EXPECT_EQ(stored.Count(), 0) << "emptied at the lot start";
    vcl::TCloseAction action = vcl::caHide;
    next.FormClose(nullptr, action);
    // Closing only minimizes, whatever action was asked for.
    EXPECT_EQ(action, vcl::caMinimize);
    // Below level 8 a resize minimizes the window again; at 8 it stays open. The state is set back
    // to normal each round, so one level can't pass on the result of the one before.
    for (int level : {-1, 7, 8}) {
        next.setWindowState(vcl::wsNormal);
        next.AccessLevel = [level] { return level; };
        next.FormResize(nullptr);
        EXPECT_EQ(next.WindowState() == vcl::wsMinimized, level < 8) << level;
    }
}

class ReelChangerInfoBit : public SoftPlcFixture {};

TEST_F(ReelChangerInfoBit, RaisedAndDroppedOnTheModuleSetupsOutput)
{
    // Declared before the window, which keeps a pointer to it.
    TPCPLC link;
    TfrmScanner window(nullptr);
    window.SetArcInfoAvailableBit();  // unbound: nothing happens
    window.Plc = &link;
    int bit = 2;
    // The address text "3" selects byte AB3. The bit is captured by reference, so setting it to -1
    // later takes effect at the next call.
    window.ArcInfoAvailableOutput = [&bit] { return std::make_pair(AnsiString("3"), bit); };
    // 0x81 has its outer bits set, so a lost neighbour would show. Bit 2 is 0x04: raising it gives
    // 0x85 and dropping it gives 0x81 again.
    Set("AB3", 0x81);
    window.SetArcInfoAvailableBit();
    EXPECT_EQ(Get("AB3"), 0x85);
    window.ClearArcInfoAvailableBit();
    EXPECT_EQ(Get("AB3"), 0x81);
    bit = -1;
    window.SetArcInfoAvailableBit();
    EXPECT_EQ(Get("AB3"), 0x81) << "no bit chosen: the byte goes back unchanged";
    window.ArcInfoAvailableOutput = [] { return std::make_pair(AnsiString("x"), 1); };
    // An address that is no number throws here and isn't skipped like the unbound case.
    EXPECT_THROW(window.SetArcInfoAvailableBit(), EConvertError);
}

}  // namespace
