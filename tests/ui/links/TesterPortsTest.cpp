// The tester window's ports, opened from the settings on pty pairs with the tester simulator on
// the far end, the lines of the testers' port events, the window's resize rule, and the model it
// builds on every machine type.
#include "core/GlobalVariable.h"
#include "links/tester/CommUnitIDTester.h"
#include "links/tester/Tester.h"
#include "app/bindings/TesterHandOverPeers.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/HandlerBin.h"
#include "hostlink/LotManager.h"
#include "model/QuelmMaster.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCManager.h"
#include "sim/tester/TesterSim.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"
#include "ui/main/MainForm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// Runs the tester form with its main window the way the program builds them, and reads the results
// from the log, the message boxes and the form's own fields. Order matters: switches kept in the
// registry are written before Create(), because the forms take them up while they are built,
// whereas the port settings in GlobalVar are changed after it and take effect at the next open.
// The tests on a pty exchange real bytes with the simulator; the others call the testers' event
// handlers directly. The newest log line is at index 0.
const std::string NUL(1, '\0');

// Creates the key when it is missing. A failed ASSERT_TRUE returns from this helper alone and not
// from the test, which goes on with the failure recorded.
void WriteMachineValue(const char* key, const char* name, int value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(name, value);
}

// The feature switches are stored this way; a test has to write them before Create() for the forms
// to see them.
void WriteBool(const char* key, const char* name, bool value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteBool(name, value);
}

// The station's COM-port table: "COMn" names the device the port opens.
void MapComPort(unsigned n, const std::string& device)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\SerialPorts", true));
    // MapComPort(12, path) stores the path under "COM12". The name is looked up when a port opens,
    // so a test may still map it after the forms exist.
    reg.WriteString("COM" + std::to_string(n), device);
}

// The main window and the tester window as the program makes them, on the soft PLC in this
// process; the clock stands at 04/03/2026 10:20:30.
class TesterPortsTest : public SoftPlcFixture {
protected:
    // Sets up the PLC blocks only. The forms are left to Create(), which gives a test room to
    // write its registry values first.
    TesterPortsTest()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    }
    ~TesterPortsTest() override
    {
        // The tester form goes before the main window, because it works with objects that the main
        // window owns, such as the settings. After a pty test it is already gone, and the reset
        // does nothing.
        tester_.reset();
        frmTester = nullptr;
        main_.reset();
        frmMainForm = nullptr;
        CPLCManager::DestroyInstance();
    }
    // The main window is published and created before the tester form is built, since the tester
    // form finds its settings through it.
    void Create()
    {
        main_ = std::make_unique<TfrmMainForm>(nullptr);
        frmMainForm = main_.get();
        main_->DoCreate();
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
    }
    TGlobalVariable& Settings() { return *main_->GlobalVar; }
    vcl::TStrings* Lines() { return tester_->txtRETester->Lines(); }
    // An empty log gives "<empty>", so a comparison fails with a readable text instead of reading
    // a line that is not there.
    AnsiString Top() { return Lines()->Count() ? Lines()->Strings(0) : AnsiString("<empty>"); }

    rtl::ScopedFakeClock clock_{EncodeDate(2026, 3, 4) + EncodeTime(10, 20, 30, 0)};
    std::unique_ptr<TfrmMainForm> main_;
    std::unique_ptr<TfrmTester> tester_;
};

// ---- settings text ----

TEST_F(TesterPortsTest, TheSettingsTextIsBuiltFromTheComPortGroup)
{
    Create();
    struct Case {
        int baud, dataBits, parity, stopBits;
        const char* text;
    };
    // Data bits are stored as an index, 0 for 4 bits up to 4 for 8 bits, so 3 gives 7. Parity 0 to
    // 4 gives n, o, e, m, s, and stop bits 0 to 2 give 1, 1.5, 2. Parity and stop-bit values
    // outside these ranges, negative ones included, fall back to n and 1.
    const Case cases[] = {
        {19200, 4, 0, 0, "19200,n,8,1"},  // the defaults
        {9600, 3, 1, 1, "9600,o,7,1.5"},   {38400, 0, 2, 2, "38400,e,4,2"},
        {1200, 4, 3, 0, "1200,m,8,1"},     {2400, 4, 4, 0, "2400,s,8,1"},
        {19200, 4, 7, 5, "19200,n,8,1"},  // parity 7 and stop bits 5 have no letter
        {19200, 4, -1, -1, "19200,n,8,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Settings().ComPortTesterNo4 = {"COM4", c.baud, c.dataBits, c.parity, c.stopBits};
        tester_->BuildTester4CommSettings();
        // Tester numbers start at 1 and the array at 0, so tester 4's text is at index 3.
        EXPECT_EQ(tester_->TesterCommSettings[3], c.text);
    }
    EXPECT_EQ(tester_->TesterCommSettings[0], "") << "only tester 4's text was built";
}

// ---- opening, resetting and closing on a pty ----

class TesterPortsOnPty : public TesterPortsTest {
protected:
    // COM12 leads to the near end of the pty and the simulator holds the far end. No port is
    // opened here; each test gives COM12 to the tester it needs.
    void SetUp() override
    {
        MapComPort(12, pty_.DevicePath());
        sim_ = std::make_unique<testersim::TesterSim>(pty_.FarFd());
        Create();
    }
    // The form has to go here and not in the base destructor: this class's members are destroyed
    // before that runs, so the pty would vanish under a port that is still open.
    void TearDown() override
    {
        tester_.reset();
        sim_.reset();
    }
    // Bytes arrive in their own time, so the log is polled. More than n lines also pass; a test
    // that needs the exact count checks it separately.
    bool LineCountBecomes(int n)
    {
        return kvtest::SpinUntil([&] { return Lines()->Count() >= n; }, 10s);
    }

    // Lets a test see that data has come in even when nothing is written to the log.
    kvtest::NoticeCounter notices_;
    kvtest::PtyPair pty_;
    std::unique_ptr<testersim::TesterSim> sim_;
};

TEST_F(TesterPortsOnPty, Tester3OpensCom12WithItsSettingsAndLogsResponses)
{
    Settings().ComPortTesterNo3.Port = "COM12";
    ASSERT_TRUE(tester_->OpenTester3Port());
    EXPECT_TRUE(tester_->Tester3->Connected());
    EXPECT_EQ(tester_->Tester3->PortNumber(), 12);
    EXPECT_EQ(tester_->TesterCommSettings[2], "19200,n,8,1");
    ASSERT_EQ(Lines()->Count(), 1);
    EXPECT_EQ(Top(), "04/03/2026 10:20:30 @# : Tester3: Com port opened successfully.");

    // A response of the tester is logged in or out of diagnostics mode, once for a repeat.
    ASSERT_TRUE(sim_->SendFrame('I', "05"));
    ASSERT_TRUE(LineCountBecomes(2));
    EXPECT_EQ(Top(), "* Tester3 Response | 04/03/2026:10:20:30 | Transmission timeout (5)");
    ASSERT_TRUE(sim_->SendFrame('I', "05"));
    // A different answer follows the repeat on purpose. Frames arrive in order, so once its line
    // is there the repeat has been dealt with, and three lines instead of four show that it was
    // dropped.
    ASSERT_TRUE(sim_->SendFrame('I', "00"));
    ASSERT_TRUE(LineCountBecomes(3));
    EXPECT_EQ(Top(), "* Tester3 Response | 04/03/2026:10:20:30 | OK (0)");
    EXPECT_EQ(Lines()->Strings(1),
              "* Tester3 Response | 04/03/2026:10:20:30 | Transmission timeout (5)");

    // Opening again only clears the queues: no new line, the text is not rebuilt.
    Settings().ComPortTesterNo3.BaudRate = 9600;
    EXPECT_TRUE(tester_->OpenTester3Port());
    EXPECT_EQ(Lines()->Count(), 3);
    EXPECT_EQ(tester_->TesterCommSettings[2], "19200,n,8,1");
}

TEST_F(TesterPortsOnPty, ReceivedTextIsShownOnlyInDiagnosticsModeAndAlwaysTaken)
{
    Settings().ComPortTesterNo2.Port = "COM12";
    ASSERT_TRUE(tester_->OpenTester2Port());
    ASSERT_TRUE(sim_->Send("  stray text\r\n" + NUL));
    // Both waits are needed before diagnostics mode goes on. A first text still on its way would
    // otherwise be shown, and the count of two lines below would be wrong.
    ASSERT_TRUE(notices_.WaitForPosts(1));
    ASSERT_TRUE(
        kvtest::SpinUntil([&] { return tester_->Tester2->BytesInInputBuffer() == 0; }, 10s));

    // The text that came out of diagnostics mode was taken and not written: the next one stands
    // alone right above the opening line.
    tester_->DiagnosticsMode = true;
    ASSERT_TRUE(sim_->Send("  next text\r\n" + NUL));
    ASSERT_TRUE(LineCountBecomes(2));
    EXPECT_EQ(Top(), "next text") << "tester 2's text goes in bare and trimmed";
    EXPECT_EQ(Lines()->Count(), 2);
    EXPECT_TRUE(tester_->Tester2->FReceiveBuffer.empty());

    // The escape ends at the Q, which is no hex digit. The ESC, the closing blank and the NUL do
    // not reach the log, so "Q odd frame" is left.
    ASSERT_TRUE(sim_->Send("\x1bQ odd frame " + NUL));
    ASSERT_TRUE(LineCountBecomes(3));
    EXPECT_EQ(Top(), "Q odd frame");
}

TEST_F(TesterPortsOnPty, AnOpenFailureShowsItsBoxAndKeepsTheBuiltText)
{
    // Catches the message boxes, so the test can read their text and caption and does not stop for
    // an answer.
    vcl::ScriptedDialogs dialogs;
    Settings().ComPortTesterNo5 = {"COM13", 9600, 4, 2, 0};  // COM13 has no device
    MapComPort(13, "/nonexistent/tty");
    EXPECT_FALSE(tester_->OpenTester5Port());
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, "Com port cannot open !");
    EXPECT_EQ(dialogs.last().caption, "Tester No5");
    EXPECT_FALSE(tester_->Tester5->Connected());
    // The text is built before the open is tried, so it stays after the failure: parity 2 gives e,
    // data bits 4 give 8, stop bits 0 give 1.
    EXPECT_EQ(tester_->TesterCommSettings[4], "9600,e,8,1");
    EXPECT_EQ(Lines()->Count(), 0);
}

TEST_F(TesterPortsOnPty, APortTextWithoutANumberRaisesAndOpensNothing)
{
    // Everything after "COM" has to be a number: nothing, a letter, or a digit with a letter
    // behind it all raise. "COM1x" is not taken as COM1.
    for (const char* port : {"COM", "COMx", "COM1x"}) {
        SCOPED_TRACE(port);
        Settings().ComPortTesterNo1.Port = port;
        EXPECT_THROW(tester_->OpenTester1Port(), EConvertError);
        EXPECT_FALSE(tester_->Tester1->Connected());
        EXPECT_EQ(Lines()->Count(), 0);
    }
}

TEST_F(TesterPortsOnPty, TheMainWindowReportsARaisedOpenInItsBox)
{
    vcl::ScriptedDialogs dialogs;
    Settings().ActivateTesterNo2 = true;
    Settings().ComPortTesterNo2.Port = "COM";
    Settings().ActivateTesterNo6 = false;
    tester_->FlexiBin->ActivateTester6ForTestResultOnly = true;  // opened for its results
    Settings().ComPortTesterNo6.Port = "COM12";
    // Tester 2's port text raises, which gives the one box, and the run still goes on to tester 6.
    // That one is not activated, but its result-only switch is enough to open it.
    main_->OpenTesterPorts();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "Tester - Com Port");
    EXPECT_FALSE(tester_->Tester2->Connected());
    EXPECT_TRUE(tester_->Tester6->Connected());
    EXPECT_FALSE(tester_->Tester1->Connected()) << "not in use";
}

TEST_F(TesterPortsOnPty, CloseResetsAndClosesAndShutDownClosesWhatIsOpen)
{
    vcl::ScriptedDialogs dialogs;
    Settings().ComPortTesterNo1.Port = "COM12";
    ASSERT_TRUE(tester_->OpenTester1Port());
    tester_->CloseTester1Port();
    EXPECT_FALSE(tester_->Tester1->Connected());
    EXPECT_EQ(dialogs.count(), 0u);

    // The close of a closed port is refused by the component: the reset and the close say so.
    tester_->CloseTester1Port();
    // A failed reset does not stop the close from being tried, so one call gives two boxes, the
    // reset's first.
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.boxes()[0].text, "Tester1 serial port for cannot reset !");
    EXPECT_EQ(dialogs.boxes()[0].caption, "Tester No1");
    EXPECT_EQ(dialogs.boxes()[1].text, "Com port cannot close !");
    dialogs.clear();

    ASSERT_TRUE(tester_->OpenTester1Port());
    // Five of the six testers are closed at this point. An explicit close of each would bring two
    // boxes, so a count of 0 shows that shut-down passes over ports that are not open.
    tester_->FormDestroy(tester_.get());
    EXPECT_FALSE(tester_->Tester1->Connected());
    EXPECT_EQ(dialogs.count(), 0u) << "closed ports get no box at shut-down";
}

TEST_F(TesterPortsOnPty, TheUnitIDTesterOpensOnItsOwnPort)
{
    tester_->CommUnitIDTester1->SetComPort(11);  // 0-based: COM12
    ASSERT_TRUE(tester_->OpenUnitIDTesterPort());
    // This line has no time stamp, unlike the opening lines of the numbered testers.
    EXPECT_EQ(Top(), "UnitID Tester 1: Com port opened successfully.");
    EXPECT_TRUE(tester_->OpenUnitIDTesterPort());
    EXPECT_EQ(Lines()->Count(), 1) << "open already: reset only";
    tester_->FormDestroy(tester_.get());
    EXPECT_FALSE(tester_->CommUnitIDTester1->Connected());
}

// ---- the port events' lines ----

TEST_F(TesterPortsTest, ResponseLinesCarryTheSignedCodeAndItsText)
{
    Create();
    struct Case {
        unsigned char code;
        const char* line;
    };
    // The code is read as a signed byte, so 254 becomes 254 - 256 = -2 and 252 becomes -4. Code 12
    // has no text, which leaves two blanks before its number.
    const Case cases[] = {
        {12, "* Tester4 Response | 04/03/2026:10:20:30 |  (12)"},
        {254, "* Tester4 Response | 04/03/2026:10:20:30 | QM connection failed (-2)"},
        {252, "* Tester4 Response | 04/03/2026:10:20:30 | Aemulus tester site ID MisMatch ! (-4)"},
        {9, "* Tester4 Response | 04/03/2026:10:20:30 | Not Single Bias Testprogram (9)"},
    };
    for (const Case& c : cases) {
        tester_->Tester4->TriggerEventOnZU300BResponse(static_cast<EnumMCResponse>(c.code));
        EXPECT_EQ(Top(), c.line);
    }
}

TEST_F(TesterPortsTest, ARepeatOfTheTopLineIsNotWrittenAgain)
{
    Create();
    TMC300B& t = *tester_->Tester2;
    t.OnCommTimeout(&t);
    // 300 ms later the stamp still reads 10:20:30, since it shows whole seconds. The line equals
    // the top one and is dropped.
    clock_.Advance(300ms);
    t.OnCommTimeout(&t);
    ASSERT_EQ(Lines()->Count(), 1);
    EXPECT_EQ(Top(), "* Tester2 Timeout | 04/03/2026:10:20:30");

    // Another line between them lets the same time-out through.
    t.OnErrorOccured(&t, -5);
    // A repeat is compared with the top line only. With this error on top, the earlier time-out is
    // written again although an equal line stands just below.
    EXPECT_EQ(Top(), "* Tester2 Error | 04/03/2026:10:20:30 | Error Code = -5");
    t.OnCommTimeout(&t);
    ASSERT_EQ(Lines()->Count(), 3);

    // A second later the stamp differs.
    clock_.Advance(1s);
    // The clock is now 1.3 s past its start, so the stamp reads 10:20:31 and the line is new.
    t.OnCommTimeout(&t);
    ASSERT_EQ(Lines()->Count(), 4);
    EXPECT_EQ(Top(), "* Tester2 Timeout | 04/03/2026:10:20:31");
}

TEST_F(TesterPortsTest, PortLinesAreNeverCutWhileTester1sDataIsCutToFiftyOne)
{
    Create();
    for (int i = 0; i < 60; ++i) tester_->InsertLogLine("old " + std::to_string(i));
    // 60 old lines and this one make 61, past the 51 at which the log writers cut.
    tester_->Tester6->OnCommTimeout(tester_->Tester6);
    EXPECT_EQ(Lines()->Count(), 61) << "the port lines insert without cutting";

    tester_->DiagnosticsMode = true;
    // The handler takes its text from this buffer, so filling it by hand stands for received data.
    tester_->Tester2->FReceiveBuffer = " bare ";
    tester_->Tester2->OnDataAvailable(tester_->Tester2);
    EXPECT_EQ(Lines()->Count(), 62);
    EXPECT_EQ(Top(), "bare");

    // Tester 1's data goes through a log writer, which adds stamp and name and then cuts: 62 lines
    // and this one would be 63, and 51 stay. The tab and the line end are trimmed off.
    tester_->Tester1->FReceiveBuffer = "\tPASS 12\r\n";
    tester_->Tester1->OnDataAvailable(tester_->Tester1);
    EXPECT_EQ(Lines()->Count(), 51);
    EXPECT_EQ(Top(), "10:20:30: Tester1 | PASS 12");
    EXPECT_TRUE(tester_->Tester1->FReceiveBuffer.empty());
}

TEST_F(TesterPortsTest, ResultOnlyTestersReduceTheirLines)
{
    // Written before Create(), because the form's FlexiBin reads its switches while it is built.
    WriteBool(CFlexiBin::RegistryKey, "ActivateTester1ForTestResultOnly", true);
    WriteBool(CFlexiBin::RegistryKey, "ActivateTester5ForTestResultOnly", true);
    Create();
    ASSERT_TRUE(tester_->FlexiBin->ActivateTester1ForTestResultOnly);
    TMC300B& t1 = *tester_->Tester1;
    TMC300B& t5 = *tester_->Tester5;

    // Out of diagnostics mode tester 1 writes nothing; tester 5 logs as any tester.
    t1.TriggerEventOnZU300BResponse(mcOK);
    t1.OnCommTimeout(&t1);
    t1.OnErrorOccured(&t1, 3);
    EXPECT_EQ(Lines()->Count(), 0);
    t5.OnCommTimeout(&t5);
    EXPECT_EQ(Top(), "* Tester5 Timeout | 04/03/2026:10:20:30");
    t5.TriggerEventOnZU300BResponse(mcOK);
    EXPECT_EQ(Top(), "* Tester5 Response | 04/03/2026:10:20:30 | OK (0)");

    tester_->DiagnosticsMode = true;
    // Emptied so that the count of 0 below speaks for tester 1's response alone and not for tester
    // 5's lines from before.
    tester_->txtRETester->Clear();
    t1.TriggerEventOnZU300BResponse(mcOK);
    EXPECT_EQ(Lines()->Count(), 0) << "its responses are never logged";
    t1.OnCommTimeout(&t1);
    EXPECT_EQ(Top(), "Tester1(activated for test RS232 Result ONLY): Com timeout.");
    t1.OnErrorOccured(&t1, 3);
    EXPECT_EQ(Top(), "Tester1(activated for test RS232 Result ONLY): Error occured.");
    t1.TriggerEventOnUnknownEscData("\x1bQ");
    EXPECT_EQ(Top(), "Tester1(activated for test RS232 Result ONLY): Unknown esc data.");
    // The buffer is emptied although its content is not shown; the log gets a fixed text in its
    // place.
    t1.FReceiveBuffer = "ignored";
    t1.OnDataAvailable(&t1);
    EXPECT_EQ(Top(),
              "10:20:30: Tester1 | Tester1(activated for test RS232 Result ONLY): Data available.");
    EXPECT_TRUE(t1.FReceiveBuffer.empty());
    // Tester 5 reads its switch for unknown escape data, but not for its time-outs, responses or
    // received data.
    t5.TriggerEventOnUnknownEscData("\x1bQ");
    EXPECT_EQ(Top(), "Tester5(activated for test RS232 Result ONLY): Unknown esc data.");
    t5.FReceiveBuffer = "shown";
    t5.OnDataAvailable(&t5);
    EXPECT_EQ(Top(), "shown") << "tester 5's data does not read its switch";
}

// ---- resizing ----

TEST_F(TesterPortsTest, ResizingMinimisesForAnybodyBelowTheTesterMenu)
{
    Create();
    // Fixes the limit the steps below rely on: level 4 is minimised and level 5 is not.
    EXPECT_EQ(main_->mnuTesterOnline->Tag(), 5);
    tester_->setWindowState(vcl::wsNormal);
    tester_->FormResize(tester_.get());
    EXPECT_EQ(tester_->WindowState(), vcl::wsMinimized) << "nobody logged in";

    // Set back each time, because the resize before it minimised the window and the next check
    // would otherwise pass without doing anything.
    tester_->setWindowState(vcl::wsNormal);
    Settings().PasswordOk = true;
    Settings().AccessLevel = 4;
    tester_->FormResize(tester_.get());
    EXPECT_EQ(tester_->WindowState(), vcl::wsMinimized);

    tester_->setWindowState(vcl::wsNormal);
    Settings().AccessLevel = 5;
    main_->mnuTile->setChecked(true);
    tester_->FormResize(tester_.get());
    EXPECT_EQ(tester_->WindowState(), vcl::wsNormal);
}

TEST_F(TesterPortsTest, TheDiagnosticBoxesFollowTheirRulesAfterTheAccessCheck)
{
    WriteBool(CFlexiBin::RegistryKey, "RS232TestResultActivated", true);
    Create();
    Settings().PasswordOk = true;
    Settings().AccessLevel = 9;
    // Both boxes start opposite to what the rules give, so a box that has not changed shows that
    // the rules were not reached.
    tester_->cbTesterRS232ResultDiagnostic->setVisible(false);
    tester_->cbQMDatalogDiagnostic->setVisible(true);

    main_->CustomerID = 1;  // level 10 wanted
    // Level 9 is below the 10 wanted for customer 1, so the resize ends before the box rules.
    tester_->FormResize(tester_.get());
    EXPECT_FALSE(tester_->cbTesterRS232ResultDiagnostic->Visible()) << "left as it was";
    EXPECT_TRUE(tester_->cbQMDatalogDiagnostic->Visible());

    main_->CustomerID = 0;
    // For customer 0 level 9 is enough, and the rules run: the RS232 box appears because its
    // switch was stored before Create().
    tester_->FormResize(tester_.get());
    EXPECT_TRUE(tester_->cbTesterRS232ResultDiagnostic->Visible());
    EXPECT_FALSE(tester_->cbQMDatalogDiagnostic->Visible()) << "the server does not listen";

    main_->CustomerID = 2;
    tester_->cbTesterRS232ResultDiagnostic->setVisible(false);
    // Raised to 10 so that the access level is not what keeps the box hidden.
    Settings().AccessLevel = 10;
    tester_->FormResize(tester_.get());
    EXPECT_FALSE(tester_->cbTesterRS232ResultDiagnostic->Visible()) << "never for customer 2";
}

// ---- construction per machine type ----

TEST_F(TesterPortsTest, TheModelIsSizedAndNamedForEachMachineType)
{
    struct Case {
        int machineType;
        int bins;
        std::vector<std::pair<unsigned, const char*>> names;
        bool twin;
    };
    // Types 1 and 2 split their 128 bins into halves of 64, so bin 65 is B001 and bin 128 is B064.
    // Type 5 splits 256 at 128, so bin 129 is B001 and bin 256 is B128. Types 0, 3 and 4 number
    // straight through under A. Only type 1 counts as a twin machine.
    const Case cases[] = {
        {0, 128, {{1, "A001"}, {65, "A065"}, {128, "A128"}}, false},
        {1, 128, {{64, "A064"}, {65, "B001"}, {128, "B064"}}, true},
        {2, 128, {{64, "A064"}, {65, "B001"}, {128, "B064"}}, false},
        {3, 128, {{1, "A001"}, {65, "A065"}, {128, "A128"}}, false},
        {4, 256, {{128, "A128"}, {129, "A129"}, {256, "A256"}}, false},
        {5, 256, {{128, "A128"}, {129, "B001"}, {256, "B128"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("machine type " + std::to_string(c.machineType));
        // The machine type takes effect when the forms are built, so both are deleted before the
        // next value is written, the tester form first.
        tester_.reset();
        main_.reset();
        frmTester = nullptr;
        frmMainForm = nullptr;
        WriteMachineValue("\\Software\\Velmarke\\Kavron\\", "MachineType", c.machineType);
        Create();
        EXPECT_EQ(tester_->SorterBinCount, c.bins);
        EXPECT_EQ(tester_->BinSorter->GetBinCount(), unsigned(c.bins));
        // Bins are counted from 1, so GetBin(1) is the first one.
        for (auto [n, name] : c.names) EXPECT_EQ(tester_->BinSorter->GetBin(n)->BinName, name);
        EXPECT_EQ(tester_->FlexiBin->MaximumBinCount, 128) << "128 on every machine type";
        EXPECT_EQ(tester_->LotManager->TwinMachine, c.twin);
        EXPECT_EQ(main_->FeatureText, "") << "no switch on";
    }
}

TEST_F(TesterPortsTest, FeatureTagsFollowOneAnotherInOrder)
{
    // "Activated" is stored under two keys: here it stands for the QM tag, and under the FlexiBin
    // key for FlexiTape.
    WriteBool(CQuelmMaster::RegistryKey, "Activated", true);
    for (const char* name :
         {"Activated", "RS232TestResultActivated", "SorterActivated", "SmartBinActivated"})
        WriteBool(CFlexiBin::RegistryKey, name, true);
    Create();
    EXPECT_EQ(main_->FeatureText, "+QM+FlexiTape+RS+FlexiSort+SmartBin");
}

TEST_F(TesterPortsTest, TheReelReportStateStartsSettled)
{
    Create();
    // True with no retries is the resting state of a report. A flag that started false would look
    // like a report still waiting for its answer.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(tester_->TapeReportAcknowledged[i]);
        EXPECT_EQ(tester_->TapeCompleteRetries[i], 0);
        EXPECT_EQ(tester_->TapeIncompleteRetries[i], 0);
        EXPECT_EQ(tester_->TapeReport[i].LabelFirst, "");
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(tester_->DetapeTapeReportAcknowledged[i]);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(tester_->DetapeAbortAcknowledged[i]);
        EXPECT_EQ(tester_->DetapeAbortRetries[i], 0);
    }
    EXPECT_FALSE(tester_->EndLotConfirmed);
    for (const AnsiString& text : tester_->TesterCommSettings) EXPECT_EQ(text, "");
}

// The hand-over thread reads and settles the form's flags through its peers.
TEST_F(TesterPortsTest, TheHandOverPeersReachTheReelReportAndEndLotFlags)
{
    Create();
    // The peers count stations from 1 and the form's arrays from 0, so station 6 is index 5.
    // Station 5 is read as well, to catch a shift by one.
    IHandOverPeers& peers = *tester_->HandOverPeers;
    tester_->TapeReportAcknowledged[5] = false;
    EXPECT_FALSE(peers.TapeReportAcknowledged(6));
    EXPECT_TRUE(peers.TapeReportAcknowledged(5));
    peers.SetTapeReportAcknowledged(6);
    EXPECT_TRUE(tester_->TapeReportAcknowledged[5]);

    tester_->DetapeTapeReportAcknowledged[1] = false;
    tester_->DetapeAbortAcknowledged[2] = false;
    EXPECT_FALSE(peers.DetapeTapeReportAcknowledged(2));
    EXPECT_FALSE(peers.DetapeAbortAcknowledged(3));
    peers.SetDetapeTapeReportAcknowledged(2);
    peers.SetDetapeAbortAcknowledged(3);
    EXPECT_TRUE(tester_->DetapeTapeReportAcknowledged[1]);
    EXPECT_TRUE(tester_->DetapeAbortAcknowledged[2]);

    // Only 1 and 2 exist here. Other numbers read as acknowledged, so a caller is not left waiting
    // for a station that does not exist, and setting them must not write outside the array.
    for (int n : {0, 3, 7, -1}) {
        EXPECT_TRUE(peers.DetapeTapeReportAcknowledged(n)) << n;
        peers.SetDetapeTapeReportAcknowledged(n);  // nothing to set, nothing touched
    }
    // One past the end of the six tape and the three abort flags, with the same answer.
    EXPECT_TRUE(peers.TapeReportAcknowledged(7));
    EXPECT_TRUE(peers.DetapeAbortAcknowledged(4));

    // The form raises this flag and the peer clears it, so both sides work on the same field and
    // not on a copy.
    EXPECT_FALSE(peers.EndLotConfirmed());
    tester_->EndLotConfirmed = true;
    EXPECT_TRUE(peers.EndLotConfirmed());
    peers.ClearEndLotConfirmed();
    EXPECT_FALSE(tester_->EndLotConfirmed);
}

// The end-lot tape datalog takes the tape stations in use from the settings object.
TEST_F(TesterPortsTest, TheHandOverPeersReadTheTapeStationsInUse)
{
    Create();
    IHandOverPeers& peers = *tester_->HandOverPeers;
    // The two stations get opposite values, so a peer that reads the wrong station's switch is
    // noticed.
    Settings().ActivatedTS1 = false;
    Settings().ActivatedTS4 = true;
    EXPECT_FALSE(peers.TapeStationActivated(1));
    EXPECT_TRUE(peers.TapeStationActivated(4));
    // Numbers outside 1 to 6 read as not in use, the opposite of the acknowledged flags, which
    // read true there.
    for (int n : {0, 7}) EXPECT_FALSE(peers.TapeStationActivated(n)) << n;
}

}  // namespace
