// The variant system setup's detape, vision, vision TCP, temperature, SECS/GEM and machine
// structure pages: what an activation shows, the audit lines of those pages against lines written
// from their documented frames, what OK stores and sends (the temperature controllers' simulator
// on a pseudo-terminal, the vision PC's and the SECS/GEM converter's simulators on loopback), the
// refusals, and the pages' own buttons, exit checks, interlock and bottom-vision switch.
#include "ui/setup/SystemSetupForm.h"

#include "core/GlobalVariable.h"
#include "links/scan/CommDetapeScanner.h"
#include "machinelog/MachineDatalog.h"
#include "platform/registry/Registry.h"
#include "platform/serial/ComDevice.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "secsgem/SecsGemClient.h"
#include "sim/secsgem/Converter.h"
#include "sim/shinko/ControllerBank.h"
#include "sim/visionpc/VisionPC.h"
#include "station/Station.h"
#include "temperature/TemperatureLogForm.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/ui/setup/AuditLines.h"
#include "visiontcp/VisionTCPIP.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using setuptest::Audit;

// A window that never waits: the pages send no lot commands.
struct NoWait : IVisionWaitWindow {
    // Every member is an empty stub, and ShowModal returns false at once, so a vision call that
    // reaches this window can never block a test.
    void Prepare() override {}
    void SetCaption(const AnsiString&) override {}
    void SetMessage(const AnsiString&, vcl::TColor) override {}
    void ShowOKButton() override {}
    void ShowCancelButton() override {}
    bool ShowModal() override { return false; }
    void PressOK() override {}
};

// Reads back what an OK or a setter saved. The key is opened with creation off, so a key that was
// never written fails the expectation instead of being made here. That failure is not fatal: the
// read still runs, and the key's name in the message tells which one was absent.
int RegistryInt(const std::string& key, const char* value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(reg.OpenKey(key, false)) << key;
    return reg.ReadInteger(value);
}

// Builds the real link objects, hands them to the form through its Links and leaves the tests to
// drive the form's handlers directly. Each test then checks three places: the object itself, its
// registry key and the simulator at the far end.
class VariantSystemSetupDevices : public SoftPlcFixture {
protected:
    VariantSystemSetupDevices()
    {
        // These four are static members, so they outlive a fixture and would carry one test's
        // values into the next. The SECS/GEM test, for example, leaves 4 retries and 7000 ms
        // behind.
        TVisionTCPIP::NumberOfRetry = 10;
        TVisionTCPIP::TCPMessageTimeout = 30000;
        TSecsGemTHDataClientTCPIP::NumberOfRetry = 10;
        TSecsGemTHDataClientTCPIP::TCPMessageTimeout = 120000;
        // The audit trail is one shared object as well, and lines from an earlier test would break
        // the exact comparisons.
        Audit().lines.clear();
        StationAuditTrail.Provide([]() -> IAuditTrail* { return &Audit(); });
        // Only COM port 11 leads to the pseudo-terminal, and any other number resolves to an empty
        // path. It must agree with the port the temperature controllers use, which the first test
        // reads from the page as "11".
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == 11 ? pty_.DevicePath() : std::string(); });
        // Wired before the next line builds the temperature window, so the settings are already
        // reachable during its construction.
        TfrmTemperatureLog::Wiring().Globals = [this] { return &settings_; };
        temperature_ = std::make_unique<TfrmTemperatureLog>(nullptr);
        // IDs count from 1 while the array counts from 0: the scanner at index 2 has ID 3 and
        // saves under the subkey "\3".
        for (unsigned n = 0; n < 3; ++n) {
            detape_[n] = std::make_unique<TCommDetapeScanner>(nullptr);
            detape_[n]->DetapeScannerID = n + 1;
        }
        // The link gets fake timers in place of real ones and the window that never waits, so no
        // test depends on a retry or time-out running out by the clock.
        vision_ = std::make_unique<TVisionTCPIP>(TVisionLinks{}, &wait_,
                                                 std::make_unique<kvtest::FakeLinkTimer>(),
                                                 std::make_unique<kvtest::FakeLinkTimer>());
        vision_->SetIPAddress("127.0.0.1");
        secsGem_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &settings_, TSecsGemLinks{}, std::make_unique<kvtest::FakeLinkTimer>());
        secsGem_->SetIPAddress("127.0.0.1");
        // OK is refused while the machine runs, so without this no test here could store anything.
        plc_.MachineStopped = true;
        TSystemSetupFormLinks& l = form_->Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.ExitProgram = [this] { ++exits_; };
        l.MachineType = [] { return 0; };
        // Scanner numbers come in from 1 to 3, and anything else gives null. The machine datalog
        // lookup below differs: its tables are numbered 0 to 2 and index the array directly.
        l.DetapeScanner = [this](int n) -> TCommDetapeScanner* {
            return n >= 1 && n <= 3 ? detape_[size_t(n - 1)].get() : nullptr;
        };
        // These links look the object up on each call and hand out a raw pointer; ownership stays
        // with the fixture.
        l.SecsGemLink = [this] { return secsGem_.get(); };
        l.VisionLink = [this] { return vision_.get(); };
        l.TempController = [this] { return temperature_->ShinkoTempCtrl; };
        l.SendTemperatureLimits = [this] { temperature_->SendActivatedLimitsAndSetValues(); };
        l.MachineDatalog = [this](int t) {
            return t >= 0 && t < 3 ? tables_[size_t(t)].get() : nullptr;
        };
    }
    ~VariantSystemSetupDevices() override
    {
        // The form goes first because its links point into the objects released after it. The
        // process-wide hooks are cleared only once those objects are gone. They have to be
        // cleared, since the settings and COM port lambdas capture this fixture and would dangle
        // in the next test.
        form_.reset();
        vision_.reset();
        secsGem_.reset();
        temperature_.reset();
        TfrmTemperatureLog::Wiring() = {};
        serial::SetComDeviceResolver({});
        StationAuditTrail.Provide(nullptr);
        TVisionTCPIP::TCPMessageTimeout = 30000;
        TSecsGemTHDataClientTCPIP::TCPMessageTimeout = 120000;
    }
    // Activation fills the page and records the before-texts. The boxes and audit lines are then
    // emptied, so that later counts cover just what the test itself did.
    void Open()
    {
        form_->FormActivate(nullptr);
        dialogs_.clear();
        Audit().lines.clear();
    }
    // The click handler is run by hand after the index is set, so the form reacts as it would to
    // an operator's pick. Indexes start at 0: index 2 of the vision port box is the item "3".
    void Pick(vcl::TComboBox* box, int index)
    {
        box->setItemIndex(index);
        if (box->OnClick) box->OnClick(box);
    }
    // Stands for typing and moving the focus away. There is no check for a missing handler, so
    // pass only edits that have an exit handler.
    void Leave(vcl::TEdit* e, const char* text)
    {
        e->setText(text);
        e->OnExit(e);
    }
    std::vector<std::string> AuditTails() const { return setuptest::AuditTails("System Setup"); }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    kvtest::PtyPair pty_;
    // Must stay below pty_: members are built in declaration order, and the bank takes the far
    // end's descriptor from it. Destruction runs the other way, so the bank stops using the
    // descriptor before the terminal closes.
    shinkosim::ControllerBank bank_{pty_.FarFd()};
    std::unique_ptr<TfrmTemperatureLog> temperature_;
    std::array<std::unique_ptr<TCommDetapeScanner>, 3> detape_;
    NoWait wait_;
    std::unique_ptr<TVisionTCPIP> vision_;
    std::unique_ptr<TSecsGemTHDataClientTCPIP> secsGem_;
    // The position in this array is the table number used by PositionEdit and the MachineDatalog
    // link, and each name is also the table's registry subkey. Reordering them would send
    // positions to the wrong table.
    std::array<std::unique_ptr<CMachineDatalog>, 3> tables_ = {
        std::make_unique<CMachineDatalog>("TableDriveA1"),
        std::make_unique<CMachineDatalog>("TableDriveB1"),
        std::make_unique<CMachineDatalog>("TurretA1")};
    std::unique_ptr<TfrmSystemSetupForm> form_ = std::make_unique<TfrmSystemSetupForm>(nullptr);
    int exits_ = 0;
};

TEST_F(VariantSystemSetupDevices, TheActivationShowsEachOwnersValues)
{
    // Ports are held from 0 and shown from 1, so 2 appears as "3" here and the detape scanner's 4
    // as "5" below.
    settings_.VisionComPort = 2;
    settings_.VisionParity = 7;  // no such parity: no item, empty before-text
    settings_.VisionProvider = 1;
    detape_[1]->ComPort = 4;
    detape_[1]->Parity = 2;
    detape_[1]->BaudRate = "9600";
    // Tape numbers start at 1, so tape 3 is checked at index 2 of the edits. The mask pads the
    // value to four digits: 950 becomes "0950".
    temperature_->ShinkoTempCtrl->SetTapeValue(3, 950);
    tables_[2]->SetTape2Position(31);
    vision_->TopVisionBRejectBin2Position = 17;
    Open();
    EXPECT_EQ(form_->Pages[8]->Caption(), "PC-Scanner (Detape)");
    EXPECT_EQ(form_->cmbVisionComPort[0]->Text(), "3");
    EXPECT_EQ(form_->BeforeText(form_->cmbVisionComPort[0]), "3");
    EXPECT_EQ(form_->cmbVisionParity[0]->ItemIndex(), -1);
    EXPECT_EQ(form_->BeforeText(form_->cmbVisionParity[0]), "");
    EXPECT_EQ(form_->BeforeText(form_->rdVisionProvider), "Vit");
    EXPECT_EQ(form_->grpVision1->Caption(), "Vision");
    EXPECT_FALSE(form_->grpVision2->Visible());
    EXPECT_EQ(form_->BeforeText(form_->cmbDetapeScannerComPort[1]), "5");
    EXPECT_EQ(form_->BeforeText(form_->cmbDetapeScannerParity[1]), "Even Parity");
    EXPECT_EQ(form_->cmbDetapeScannerBaudRate[1]->Text(), "9600");
    EXPECT_EQ(form_->meditTapeSetValue[2]->EditText(), "0950");
    EXPECT_EQ(form_->BeforeText(form_->cmbTapeTempControllerComPort), "11");
    EXPECT_EQ(form_->PositionEdit(2, 20)->Text(), "31");
    EXPECT_EQ(form_->txtEditVisionPosition[5]->Text(), "17");
    EXPECT_EQ(form_->txtEditVisionIPAddress[3]->Text(), "1");
    EXPECT_EQ(form_->txtEditSecsGemIPPort->Text(), "99");
    EXPECT_EQ(form_->txtEditVisionTCPClientMessageTimeout->Text(), "30000");
}

// One changed item per frame of these pages, in the audit's order, written from the documented
// frames; an OK with nothing changed writes none of them.
TEST_F(VariantSystemSetupDevices, TheAuditWritesOneLinePerChangedItemInTheirFrames)
{
    // Known values for two of the items changed later; they become the "Before" texts "9600" and
    // "1".
    settings_.VisionBaudRate2 = "9600";
    settings_.VisionComPort = 0;
    Open();
    // This OK proves that an untouched page is silent. It still ends in an exit, which is why the
    // count at the end is 2.
    form_->btnOKClick(nullptr);
    EXPECT_TRUE(AuditTails().empty());
    Open();
    Pick(form_->cmbVisionComPort[0], 2);
    form_->chkActivateVision[0]->setChecked(true);
    form_->cmbVisionBaudRate[1]->setText("19200");
    Pick(form_->cmbDetapeScannerParity[0], 2);
    form_->chkActivateDetapeScanner[1]->setChecked(true);
    form_->txtEditSecsGemIPAdd[3]->setText("010");
    form_->txtEditSecsGemIPPort->setText("98");
    form_->txtEditSECSGEMTCPClientNumRetry->setText("3");  // no line of its own
    form_->meditTapeLowLimitValue[1]->setText("1650");
    form_->txtEditVisionVariableName[1]->setText("TVB");
    form_->txtEditVisionTCPClientMessageTimeout->setText("5000");
    form_->txtEditVisionPosition[1]->setText("5");
    // Although this box belongs to SECS/GEM, its line is expected last, after the vision TCP
    // lines. The order of the expected list is therefore part of the check.
    form_->cbActivateSendColletOrClamperCounter->setChecked(true);
    form_->btnOKClick(nullptr);
    const std::vector<std::string> expected = {
        "System Setup (PC-Vision): \"Com Port for Vision No.1 \", Before: \"1\", After: \"3\"",
        "System Setup (PC-Vision): \"Activate \", Before: \"0\", After: \"1\"",
        "System Setup (PC-Vision): \"Baud Rate for Vision No.2 (PC-Vision) \", Before: \"9600\", "
        "After: \"19200\"",
        "System Setup (PC-Detape Scanner): \"Parity for Detape Scanner No.1 \", Before: \"No "
        "Parity\", After: \"Even Parity\"",
        "System Setup (PC-Detape Scanner): \"Activate \", Before: \"0\", After: \"1\"",
        "System Setup (SECSGEM)): \"IP: \", Before: \"127.0.0.1\", After: \"127.0.0.010\"",
        "System Setup (SECSGEM)): \"Port: \", Before: \"99\", After: \"98\"",
        "System Setup (PC-TempController(Tape)): \"Tape2 SV Low Limit \", Before: \"1600\", "
        "After: \"1650\"",
        "System Setup (PC-Vision TCP): \"TopVisionB Variable Name \", Before: \"TopVisionB\", "
        "After: \"TVB\"",
        "System Setup (PC-Vision TCP)): \"TCP Message timeout (ms) \", Before: \"30000\", After: "
        "\"5000\"",
        "System Setup (PC-Vision TCP)): \"TopVisionA Reject Bin Position:  \", Before: \"0\", "
        "After: \"5\"",
        "System Setup (SECSGEM)): \"Activate Send Collet Or Clamper Counter Status (For Latest "
        "SECSGEM) \", Before: \"0\", After: \"1\""};
    EXPECT_EQ(AuditTails(), expected);
    EXPECT_EQ(exits_, 2);
}

// OK with the controllers activated and tape stations 2 and 5 on: each is given its low limit,
// high limit and set value, station 2 first, and the controller's key holds the new value.
TEST_F(VariantSystemSetupDevices, OkSendsTheLimitsAndSetValueOfEachActivatedTapeStation)
{
    settings_.ActivatedTS2 = true;
    settings_.ActivatedTS5 = true;
    // The port has to be open before OK, or the frames would have no way to reach the simulated
    // controllers.
    ASSERT_TRUE(temperature_->OpenControllerPort());
    Open();
    form_->chkActivateTapeTempController->setChecked(true);
    // Index 4 is tape 5. Its new set value of 1900 is followed to the end: in the simulated
    // controller and in the registry.
    form_->meditTapeSetValue[4]->setText("1900");
    form_->btnOKClick(nullptr);
    // OK returns while frames may still be on their way, so the bank is read only after the
    // controller link is idle, with 10 seconds allowed.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !temperature_->ShinkoTempCtrl->Busy(); }, 10s));
    const auto frames = bank_.Frames();
    ASSERT_EQ(frames.size(), 6u);
    // Seven characters are compared from the second one on, beginning with the station's address
    // as a character: 0x20 plus the number, so station 2 is '"' (0x22) and station 5 is '%'
    // (0x25). P0004 is the low limit, P0003 the high limit and P0001 the set value. Two stations
    // with three items each give the six frames.
    const char* expected[] = {"\" P0004", "\" P0003", "\" P0001", "% P0004", "% P0003", "% P0001"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(frames[i].substr(1, 7), expected[i]) << i;
    EXPECT_EQ(bank_.Get(5).sv, 1900);
    EXPECT_EQ(RegistryInt(TShinkoCommTC::RegistryKey, "Tape5SetValue"), 1900);
    EXPECT_EQ(exits_, 1);
}

// A set value outside its limits, a low limit not below the high one or a high limit above 4000
// refuses the OK with a box naming the tape: nothing is written, stored or sent.
TEST_F(VariantSystemSetupDevices, ATemperatureOutsideItsLimitsRefusesTheOk)
{
    // Only station 2 is switched on here, yet bad values for tapes 4 and 6 are refused too: the
    // check does not depend on the station being activated.
    settings_.ActivatedTS2 = true;
    ASSERT_TRUE(temperature_->OpenControllerPort());
    struct Case {
        // The column chooses the edit array used below: 0 is the set value, 1 the low limit and 2
        // the high limit. The tape counts from 1.
        int column, tape;
        const char* text;
        const char* box;
    };
    // The set value is tried on both sides of its range; 1500, for instance, lies under tape 2's
    // low limit of 1600. The last two cases break a limit itself, and the box then names the limit
    // and not the set value.
    const Case cases[] = {
        {0, 2, "2100", "Tape2: Set Value should fall in between SV Low Limit and SV High Limit"},
        {0, 2, "1500", "Tape2: Set Value should fall in between SV Low Limit and SV High Limit"},
        {1, 4, "2000", "Tape4: SV Low Limit should not greater than SV High Limit"},
        {2, 6, "4100", "Tape6: SV High Limit should not greater than 4000"},
    };
    for (const Case& c : cases) {
        // Activating again reloads the page and drops the entry refused in the previous round, so
        // each case has one bad field and gets exactly one box.
        Open();
        form_->chkActivateTapeTempController->setChecked(true);
        std::array<vcl::TMaskEdit*, 6>* columns[] = {&form_->meditTapeSetValue,
                                                     &form_->meditTapeLowLimitValue,
                                                     &form_->meditTapeHighLimitValue};
        (*columns[c.column])[size_t(c.tape - 1)]->setText(c.text);
        form_->btnOKClick(nullptr);
        ASSERT_EQ(dialogs_.count(), 1u) << c.text;
        EXPECT_EQ(dialogs_.last().text, c.box);
        EXPECT_TRUE(Audit().lines.empty());
        // The switch was ticked on the page, so a controller still inactive shows that the check
        // comes before any storing.
        EXPECT_FALSE(temperature_->ShinkoTempCtrl->Activate);
    }
    EXPECT_TRUE(bank_.Frames().empty());
    EXPECT_EQ(exits_, 0);
}

// OK stores the SECS/GEM page through the link's setters, which save its key; Connect works only
// with the page's own switch ticked and then reaches the converter.
TEST_F(VariantSystemSetupDevices, TheSecsGemPageIsStoredAndItsButtonsFollowThePagesSwitch)
{
    // Port 0 lets the system choose a free port, so parallel runs do not collide.
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    // Set before the page is opened, because OK stores the port the page shows. The registry check
    // further down relies on this.
    secsGem_->SetIPPort(converter.Port());
    Open();
    form_->btnSecsGemConnectClick(nullptr);
    EXPECT_EQ(dialogs_.last().text, "Please activate SECSGEM first !");
    EXPECT_EQ(dialogs_.last().caption, "SECSGEM TCP Connection");
    // The tick alone is enough for Connect. OK has not run yet, so the button follows the page and
    // not the stored switch.
    form_->cbActivateSecsGem->setChecked(true);
    form_->btnSecsGemConnectClick(nullptr);
    // Both ends are awaited, since the client can be connected before the converter has taken the
    // connection up.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return secsGem_->Connected && converter.HasHandler(); }));
    form_->txtEditSECSGEMTCPClientNumRetry->setText("4");
    form_->txtEditSECSGEMTCPClientMessageTimeout->setText("7000");
    form_->cbActivateReelCompletionSummary->setChecked(true);
    form_->btnOKClick(nullptr);
    EXPECT_TRUE(secsGem_->Activate);
    EXPECT_EQ(TSecsGemTHDataClientTCPIP::NumberOfRetry, 4);
    const std::string key = TSecsGemTHDataClientTCPIP::RegistryKey;
    EXPECT_EQ(RegistryInt(key, "NumberOfRetry"), 4);
    EXPECT_EQ(RegistryInt(key, "TCPMessageTimeout"), 7000);
    EXPECT_EQ(RegistryInt(key, "IPPort"), converter.Port());
    form_->btnSecsGemDisconnectClick(nullptr);
    EXPECT_FALSE(secsGem_->Connected);
}

// The bottom-vision switch goes to the vision PC at once: sent, the box follows, one audit line,
// the link keeps and saves it; with the link down a warning and nothing else.
TEST_F(VariantSystemSetupDevices, TheBottomVisionSwitchIsSentAtOnce)
{
    Open();
    // Calls the mouse handler itself and never sets the box, so a change of the tick can only come
    // from the form after a successful send.
    auto press = [&] {
        form_->cbActivateBottomVisionByTCP->OnMouseDown(form_->cbActivateBottomVisionByTCP,
                                                        vcl::mbLeft, 0, 0, 0);
    };
    press();
    EXPECT_EQ(dialogs_.last().text,
              "Unable to send Bottom Station Turn On activation to Vision !\r\nPlease check Vision "
              "TCP connection between TH and Vision !");
    EXPECT_EQ(dialogs_.last().caption, "System Setup - Bottom Vision Activation");
    EXPECT_FALSE(form_->cbActivateBottomVisionByTCP->Checked());
    EXPECT_TRUE(Audit().lines.empty());

    visionpcsim::VisionPC pc("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(pc.Start(&error)) << error;
    vision_->SetIPPort(pc.Port());
    form_->chkActivateVisionTCP->setChecked(true);
    form_->btnVisionConnectClick(nullptr);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return vision_->Connected() && pc.HasHandler(); }));
    press();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return pc.CommandCount() >= 1; }));
    // The frame is STX, the name, a tab, the state and ETX. The literal is split after \x02
    // because a hex escape takes in every hex digit that follows, and the B of "BottomVision" is
    // one.
    EXPECT_EQ(pc.Commands()[0].raw,
              "\x02"
              "BottomVision\tOn\x03");
    EXPECT_TRUE(form_->cbActivateBottomVisionByTCP->Checked());
    EXPECT_EQ(AuditTails(), std::vector<std::string>{
                                "System Setup (PC-Vision TCP)): \"Activate Bottom Vision (By TCP) "
                                "\", Before: \"0\", After: \"1\""});
    // No OK has been pressed: the switch is kept and saved by the press alone, unlike the other
    // fields of the page.
    EXPECT_TRUE(vision_->ActivateBottomVisionStation);
    EXPECT_EQ(RegistryInt(TVisionTCPIP::RegistryKey, "ActivateBottomVisionStation"), 1);
    press();
    // The first press accounts for one command and Off is the second, so waiting for three means
    // another command follows the Off. Its content is not compared.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return pc.CommandCount() >= 3; }));
    EXPECT_EQ(pc.Commands()[1].raw,
              "\x02"
              "BottomVision\tOff\x03");
    EXPECT_FALSE(vision_->ActivateBottomVisionStation);
    EXPECT_EQ(RegistryInt(TVisionTCPIP::RegistryKey, "ActivateBottomVisionStation"), 0);
}

// The vision TCP switch's interlock and its buttons; OK stores the page and the positions.
TEST_F(VariantSystemSetupDevices, TheVisionTcpPageIsStoredAndItsPositionsReachTheMachineDatalog)
{
    // Starts with the serial vision on, so that ticking the TCP switch has something to turn off.
    settings_.ActivateVision = true;
    Open();
    EXPECT_TRUE(form_->chkActivateVision[0]->Checked());
    form_->btnVisionDisconnectClick(nullptr);
    EXPECT_EQ(dialogs_.last().text, "Please activate Vision TCP");
    EXPECT_EQ(dialogs_.last().caption, "Vision TCP Connection");
    form_->chkActivateVisionTCP->setChecked(true);
    EXPECT_FALSE(form_->chkActivateVision[0]->Checked()) << "the serial vision goes off";
    // The leading zeros show that the number is stored and not the text. This one entry must
    // arrive in four places: the structure page's edit 4 of table 0, the datalog object, the
    // datalog's key and the vision link's own key.
    form_->txtEditVisionPosition[0]->setText("007");
    form_->txtEditVisionPosition[6]->setText("18");
    form_->PositionEdit(0, 12)->setText("12");
    form_->PositionEdit(2, 22)->setText("40");
    form_->btnOKClick(nullptr);
    EXPECT_EQ(form_->PositionEdit(0, 4)->Text(), "7");
    EXPECT_EQ(tables_[0]->TopVisionPosition, 7);
    EXPECT_TRUE(vision_->ConnectVision());
    EXPECT_FALSE(settings_.ActivateVision);
    const std::string key = "\\Software\\Velmarke\\Kavron\\MachineDatalog\\";
    EXPECT_EQ(RegistryInt(key + "TableDriveA1", "TopVisionPosition"), 7);
    EXPECT_EQ(RegistryInt(key + "TableDriveA1", "TransferIn1Position"), 12);
    EXPECT_EQ(RegistryInt(key + "TurretA1", "5SVisionPosition"), 18);
    EXPECT_EQ(RegistryInt(key + "TurretA1", "LastPositionInDriveStation"), 40);
    EXPECT_EQ(RegistryInt(TVisionTCPIP::RegistryKey, "TopVisionAPosition"), 7);

    // A last position past the records is refused before anything is stored.
    Open();
    // The last position 40 was accepted for table 2 above, and 41 is one too many. The exit count
    // stays at 1, from the first OK.
    form_->PositionEdit(1, 22)->setText("41");
    form_->btnOKClick(nullptr);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(exits_, 1);
}

// A module position the machine datalog cannot take refuses the OK with a box naming the field
// as the page shows it, its table's group and its label: nothing is stored and Exit does not run.
TEST_F(VariantSystemSetupDevices, ARefusedPositionIsNamedByItsTableAndLabel)
{
    struct Case {
        int table, entry;
        const char* text;
        const char* box;
    };
    // One case for each way to fail: above the 16-bit range, below it, and not a number. Each uses
    // a different table, so the group name in the box is checked for all three.
    const Case cases[] = {
        {0, 12, "70000",
         "'70000' is outside 0 to 65535 (Table Drive A1 (Main Turner1) - Position 12)"},
        {1, 15, "-1", "'-1' is outside 0 to 65535 (Table Drive B1 (Main Turner 3) - Position 15)"},
        {2, 16, "abc",
         "'abc' is not a valid integer value (Turret A1 (Main Turner 2) - Position 16)"},
    };
    // Takes the three fields the cases aim at, in table order: entry 12 of table 0, entry 15 of
    // table 1 and entry 16 of table 2. Comparing before and after shows that no refused text
    // reached them.
    const auto held = [this] {
        return std::array<int, 3>{tables_[0]->TransferIn1Position, tables_[1]->TransferOut2Position,
                                  tables_[2]->SorterBinPosition};
    };
    const std::array<int, 3> before = held();
    for (const Case& c : cases) {
        Open();
        form_->PositionEdit(c.table, c.entry)->setText(c.text);
        form_->btnOKClick(nullptr);
        ASSERT_EQ(dialogs_.count(), 1u) << c.text;
        EXPECT_EQ(dialogs_.last().text, c.box);
        EXPECT_TRUE(Audit().lines.empty()) << c.text;
    }
    EXPECT_EQ(held(), before);
    EXPECT_EQ(exits_, 0);
}

// The detape scanners the test made take the page's values and write their keys.
TEST_F(VariantSystemSetupDevices, TheDetapeScannersTakeThePageAndSaveTheirKeys)
{
    Open();
    // The stored port equals the item's index, 6, not the number shown to the operator.
    Pick(form_->cmbDetapeScannerComPort[2], 6);
    form_->cmbDetapeScannerBaudRate[2]->setText("115200");
    form_->chkActivateDetapeScanner[2]->setChecked(true);
    form_->btnOKClick(nullptr);
    EXPECT_EQ(detape_[2]->ComPort, 6);
    EXPECT_EQ(detape_[2]->BaudRate, "115200");
    EXPECT_TRUE(detape_[2]->Activated);
    const std::string key = std::string(TCommDetapeScanner::RegistryKey) + "\\3";
    EXPECT_EQ(RegistryInt(key, "DetapeScannerComPort"), 6);
    EXPECT_EQ(RegistryInt(key, "ActivateDetapeScanner"), 1);
}

// Leaving an address, port, retry or time-out edit with what its link cannot take.
TEST_F(VariantSystemSetupDevices, TheEditsExitChecksResetWhatTheLinksCannotTake)
{
    Open();
    // The cases run one after another on the same open form, so an edit keeps its reset text for
    // the later ones.
    struct Case {
        vcl::TEdit* edit;
        const char* typed;
        const char* box;
        const char* caption;
        const char* reset;
    };
    // A reset goes to a fixed value, not back to what the edit held. The second address part opens
    // as 0 and becomes "127", the SECS/GEM port opens as 99 and becomes "8890", and the vision
    // time-out opens as 30000 and becomes "120000".
    const Case cases[] = {
        {form_->txtEditSecsGemIPAdd[1], "256", "Please insert value between 0 to 255", "Invalid IP",
         "127"},
        {form_->txtEditVisionIPAddress[0], "a", "Please insert value between 0 to 255",
         "Invalid IP", "127"},
        {form_->txtEditVisionIPPort, "70000", setupaudit::kPortRangeBox, "Invalid Port", "8890"},
        {form_->txtEditSecsGemIPPort, "", setupaudit::kPortRangeBox, "Invalid Port", "8890"},
        {form_->txtEditVisionTCPClientMessageTimeout, "0", "Please insert value above 0",
         "Invalid TCP Message Timeout value", "120000"},
        {form_->txtEditVisionTCPClientMessageTimeout, "-5", "Please insert value above 0",
         "Invalid TCP Message Timeout value", "120000"},
        {form_->txtEditSECSGEMTCPClientNumRetry, "x", "Please insert value above 0",
         "Invalid Retry Number", "10"},
    };
    for (const Case& c : cases) {
        dialogs_.clear();
        Leave(c.edit, c.typed);
        ASSERT_EQ(dialogs_.count(), 1u) << c.typed;
        EXPECT_EQ(dialogs_.last().text, c.box);
        EXPECT_EQ(dialogs_.last().caption, c.caption);
        EXPECT_EQ(c.edit->Text(), c.reset);
    }
    // Values the links can take raise no box. The second address part still reads "127" from the
    // first case, so leaving one edit does not refill its neighbours.
    dialogs_.clear();
    Leave(form_->txtEditSecsGemIPAdd[2], "10");
    Leave(form_->txtEditVisionTCPClientNumRetry, "3");
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(form_->txtEditSecsGemIPAdd[1]->Text(), "127") << "only the edit left changes";
}

}  // namespace
