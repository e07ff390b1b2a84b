// The lot start's test programs reach the serial testers on ptys, each answered by the tester
// simulator: uploads in site order, a refusal stops the later sites.
#include "core/GlobalVariable.h"
#include "links/tester/MC300B.h"
#include "links/tester/StatusIndication.h"
#include "links/tester/Tester.h"
#include "model/FlexiBin.h"
#include "model/LotManagement.h"
#include "platform/rtl/Clock.h"
#include "platform/serial/ComDevice.h"
#include "platform/serial/SerialPort.h"
#include "sim/tester/TesterSim.h"
#include "station/MotionHold.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PressCensus.h"
#include "tests/support/PtyPair.h"
#include "tests/ui/lot/MasterDataSupport.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Moves the fake clock while the GUI thread waits for a tester, after each notice a reader
// posts, or after 20 ms of real time without one: the link's own pauses pass quickly and an
// answer on its way is still awaited.
class Ticker {
public:
    Ticker(rtl::FakeClock& clock, kvtest::NoticeCounter& notices)
        : thread_([this, &clock, &notices] {
              auto shut = std::chrono::steady_clock::now();
              while (!stop_) {
                  if (!clock.WaitForSleepers(1, 2ms)) continue;
                  if (notices.Posts() == seen_ && std::chrono::steady_clock::now() - shut < 20ms) {
                      std::this_thread::sleep_for(100us);
                      continue;
                  }
                  seen_ = notices.Posts();
                  shut = std::chrono::steady_clock::now();
                  clock.Advance(10ms);
              }
          })
    {
    }
    ~Ticker()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    int seen_ = 0;
    std::thread thread_;
};

class StartLotTransmit : public kvtest::MasterDataFixture {
protected:
    void SetUp() override
    {
        serial::SetComDeviceResolver([this](unsigned n) {
            return n >= 1 && n <= 4 ? ptys_[n - 1].DevicePath() : std::string();
        });
        for (unsigned i = 0; i < 4; ++i) {
            sims_[i] = std::make_unique<testersim::TesterSim>(ptys_[i].FarFd());
            ASSERT_TRUE(sims_[i]->SetKnob("upload", 10));
            testers_[i] = std::make_unique<TMC300B>(nullptr);
            ASSERT_TRUE(testers_[i]->OpenConnection(i + 1, "9600,n,8,1", CommDeviceRS232::fcKeep));
            form_->Testers[i] = testers_[i].get();
            std::ofstream("site" + std::to_string(i + 1) + ".prg", std::ios::binary)
                << "0123456789";
        }
        settings_.ActivateTesterNo1 = settings_.ActivateTesterNo2 = true;
        settings_.ActivateTesterNo3 = settings_.ActivateTesterNo4 = true;
        form_->Settings = &settings_;
        form_->OnlineLog = [this](const AnsiString& line) { online_.push_back(line); };
        AddProduct("CHIP1");
        form_->txtEditChipType->setText("CHIP1");
        dialogs_.setDefaultAnswer(vcl::mrOk);
    }
    void TearDown() override
    {
        frmTester = nullptr;
        frmStatusIndication = nullptr;
        for (auto& t : testers_) t->CloseConnection();
        for (auto& s : sims_) s.reset();
        serial::SetComDeviceResolver({});
    }
    static void AddProduct(const char* chip, const char* blankField = nullptr)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Chip_Type.DB");
        t.Open();
        t.Append();
        t.FieldByName("ChipType")->setAsString(chip);
        t.FieldByName("ControlFile")->setAsString("#T1");
        const char* fields[] = {"ZU300No1TestFile", "ZU300No2TestFile", "ZU300No1CalFile",
                                "ZU300No2CalFile"};
        for (int i = 0; i < 4; ++i)
            if (!blankField || std::string(blankField) != fields[i])
                t.FieldByName(fields[i])->setAsString("site" + std::to_string(i + 1) + ".prg");
        t.Post();
    }
    static std::string Tail(const std::string& line) { return line.substr(line.find(" # ")); }
    // Tester 1 alone, an Aemulus tester: its lot information is acknowledged through the tester
    // window's wait in the status window, lot management's time-out 5 s.
    void AemulusThroughTheTesterWindow()
    {
        aemulusLots_.ActivateLotManagement = true;
        aemulusLots_.TesterAutolinkTimeOut = 5;
        form_->LotManagement = &aemulusLots_;
        form_->AemulusLotInfo = "LOT1;OP;BP;CHIP1;PRG;100";
        settings_.ActivateTesterNo2 = settings_.ActivateTesterNo3 = false;
        settings_.ActivateTesterNo4 = false;
        testers_[0]->TesterType = 4;
        testers_[0]->StationID = 11;
        tester_ = std::make_unique<TfrmTester>(nullptr);
        status_ = std::make_unique<TfrmStatusIndication>(nullptr);
        frmTester = tester_.get();
        frmStatusIndication = status_.get();
        testers_[0]->OnAemulusResponse = [this](vcl::TObject* s, EnumMCResponse code,
                                                const AnsiString& site) {
            tester_->Tester1AemulusResponse(s, code, site);
        };
    }

    rtl::ScopedFakeClock clock_;
    kvtest::NoticeCounter notices_;
    std::array<kvtest::PtyPair, 4> ptys_;
    std::array<std::unique_ptr<testersim::TesterSim>, 4> sims_;
    std::array<std::unique_ptr<TMC300B>, 4> testers_;
    TGlobalVariable settings_;
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
    std::vector<std::string> online_;
    std::array<CTapeStation*, 6> stations_{};
    CLotManagement aemulusLots_{0,       stations_.data(), nullptr, nullptr,
                                nullptr, nullptr,          nullptr, nullptr};
    std::unique_ptr<TfrmTester> tester_;
    std::unique_ptr<TfrmStatusIndication> status_;
};

TEST_F(StartLotTransmit, RefusalAtTester2LeavesTester1LoadedAnd3And4Untouched)
{
    sims_[1]->SetUploadAnswer(3);
    {
        Ticker ticker(clock_, notices_);
        EXPECT_FALSE(form_->TransmitTestPrograms());
    }
    ASSERT_EQ(online_.size(), 2u);
    EXPECT_EQ(Tail(online_[0]), " # Start Lot : Tester 1 - Transmission OK!");
    EXPECT_EQ(Tail(online_[1]), " # Start Lot : Tester 2 - Error in Transmission!");
    EXPECT_GT(sims_[0]->ReceivedSize(), 0u);
    EXPECT_EQ(sims_[2]->ReceivedSize(), 0u);
    EXPECT_EQ(sims_[3]->ReceivedSize(), 0u);
    const auto boxes = dialogs_.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Test No1 - File Transmisison");
    EXPECT_EQ(boxes[1].caption, "Test No2 - File Transmisison");
    EXPECT_EQ(form_->txtEditLotStTesterNo2CalFile->Text(), "site4.prg") << "the lookup ran first";
}

TEST_F(StartLotTransmit, NoTesterActivatedOnlyLooksUpTheProduct)
{
    settings_.ActivateTesterNo1 = settings_.ActivateTesterNo2 = false;
    settings_.ActivateTesterNo3 = settings_.ActivateTesterNo4 = false;
    EXPECT_TRUE(form_->TransmitTestPrograms());
    EXPECT_TRUE(dialogs_.boxes().empty());
    EXPECT_EQ(form_->txtEditLotStTesterNo1CalFile->Text(), "site3.prg");
    for (auto& s : sims_) EXPECT_EQ(s->ReceivedSize(), 0u);
}

TEST_F(StartLotTransmit, LookupFailuresStopBeforeAnyUpload)
{
    struct Case {
        const char* chip;
        const char* caption;
        const char* text;
    } cases[] = {
        {"", "Start Lot - ChipType Selection", "Chip Type not selected"},
        {"NOSUCH", "Start Lot - Chiptype Finding", "Cannot find ChipType !"},
        // A blank program of a tester that is not even activated still fails the lookup.
        {"BLANK4", "Start Lot - Test4 FileData", "Error in extracting Test No.4 File data !"},
    };
    AddProduct("BLANK4", "ZU300No2CalFile");
    settings_.ActivateTesterNo4 = false;
    for (const Case& c : cases) {
        dialogs_.clear();
        form_->txtEditChipType->setText(c.chip);
        EXPECT_FALSE(form_->TransmitTestPrograms()) << c.chip;
        const auto boxes = dialogs_.boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.chip;
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].text, c.text);
    }
    for (auto& s : sims_) EXPECT_EQ(s->ReceivedSize(), 0u);
}

// Continue with tester 2 alone and its results taken by testers 1 and 3: the FC bin number
// goes to tester 1, then tester 3, never to tester 2.
TEST_F(StartLotTransmit, ContinueSendsTheFCBinToTheResultTesters)
{
    CFlexiBin flexi(256, CFlexiBinLinks{});
    dialogs_.clear();  // its blocks are not on this machine: only the FC bin number matters
    flexi.Activated = true;
    flexi.ActivateTester1ForTestResultOnly = flexi.ActivateTester3ForTestResultOnly = true;
    flexi.FCBinNo = 7;
    flexi.SorterActivated = true;  // and no location map yet: tester 2 is asked for it
    form_->FlexiBin = &flexi;
    std::vector<std::string> testerLog;
    form_->TesterLog = [&](const AnsiString& line) { testerLog.push_back(line); };
    settings_.ActivateTesterNo1 = settings_.ActivateTesterNo3 = false;
    settings_.ActivateTesterNo4 = false;
    settings_.ChipType = "CHIP1";
    settings_.ControlFile = "#T1";
    settings_.MC1TestFile = "site1.prg";
    settings_.MC2TestFile = "site2.prg";
    settings_.MC1CalFile = "site3.prg";
    settings_.MC2CalFile = "site4.prg";
    form_->txtEditControlFile->setText("#T1");
    for (int site = 1; site <= 4; ++site)
        std::array{form_->txtEditLotStTesterNo1TestFile, form_->txtEditLotStTesterNo2TestFile,
                   form_->txtEditLotStTesterNo1CalFile,
                   form_->txtEditLotStTesterNo2CalFile}[size_t(site - 1)]
            ->setText("site" + std::to_string(site) + ".prg");
    {
        Ticker ticker(clock_, notices_);
        EXPECT_TRUE(form_->TransmitContinueLotPrograms());
    }
    ASSERT_EQ(testerLog.size(), 2u);
    EXPECT_EQ(Tail(testerLog[0]), " # Start Lot: Tester 1 - Send FCBinNo(7)OK!");
    EXPECT_EQ(Tail(testerLog[1]), " # Start Lot: Tester 3 - Send FCBinNo(7)OK!");
    EXPECT_NE(sims_[0]->Received().find("\x1b"
                                        "C"),
              std::string::npos);
    EXPECT_NE(sims_[2]->Received().find("\x1b"
                                        "C"),
              std::string::npos);
    EXPECT_EQ(sims_[1]->Received().find("\x1b"
                                        "C"),
              std::string::npos);
    // The map request is the last frame to tester 2: it may still be on the line.
    EXPECT_TRUE(kvtest::SpinUntil([&] {
        const std::string got = sims_[1]->Received();
        return got.find("REQ") != std::string::npos && got.find("RMF") != std::string::npos;
    })) << testersim::TesterSim::Printable(sims_[1]->Received());
    ASSERT_EQ(online_.size(), 1u);
    EXPECT_EQ(Tail(online_[0]), " # Start Lot : Tester 2 - Transmission OK!");
    const auto boxes = dialogs_.boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Test No2 - Program Verification");
    EXPECT_EQ(boxes[1].caption, "Test No2 - File Transmisison");
}

// With the tester window there, the lot start asks for the map through the window's tester 2,
// which notes the request in its log in diagnostics mode; once a map exists nothing is asked.
TEST_F(StartLotTransmit, TheMapIsAskedThroughTheTesterWindowWhileNoneExists)
{
    auto tester = std::make_unique<TfrmTester>(nullptr);
    ASSERT_NE(tester->FlexiBin, nullptr);
    CFlexiBin& flexi = *tester->FlexiBin;  // the one assignment of the program, the window's
    flexi.SorterActivated = true;
    form_->FlexiBin = &flexi;
    tester->DiagnosticsMode = true;
    testers_[1]->CloseConnection();
    ASSERT_TRUE(tester->Tester2->OpenConnection(2, "9600,n,8,1", CommDeviceRS232::fcKeep));
    frmTester = tester.get();
    form_->RequestFlexiMapIfWanted();
    EXPECT_TRUE(kvtest::SpinUntil([&] { return sims_[1]->Received() == "\x1bREQRMF\r\n"; }))
        << testersim::TesterSim::Printable(sims_[1]->Received());
    EXPECT_EQ(tester->txtRETester->Lines()->Strings(0),
              "Tester2: Requested RMF since previously not assigned.");

    sims_[1]->ClearReceived();
    flexi.SetLocationBinPgmBin(3, 9);
    form_->RequestFlexiMapIfWanted();
    frmTester = nullptr;
    tester->Tester2->CloseConnection();
    EXPECT_EQ(sims_[1]->Received(), "");
}

TEST_F(StartLotTransmit, HostOrderedTransmissionShowsNoBox)
{
    sims_[1]->SetUploadAnswer(3);
    {
        Ticker ticker(clock_, notices_);
        EXPECT_FALSE(form_->TransmitTestProgramsQuiet());
    }
    EXPECT_TRUE(dialogs_.boxes().empty());
    ASSERT_EQ(online_.size(), 2u);
    EXPECT_EQ(Tail(online_[1]), " # Start Lot : Tester 2 - Error in Transmission!");
    form_->txtEditChipType->setText("NOSUCH");
    online_.clear();
    EXPECT_FALSE(form_->TransmitTestProgramsQuiet());
    EXPECT_TRUE(online_.empty());
    EXPECT_TRUE(dialogs_.boxes().empty());
}

// Lot management's lot information to Aemulus testers: who takes the lot, and who is told to end
// it when the pass fails at a tester.
TEST_F(StartLotTransmit, AemulusPassWithdrawsTheLotFromEveryTesterThatTookIt)
{
    const std::string E = "\x1b";
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    lots.ActivateLotManagement = true;
    form_->LotManagement = &lots;
    form_->AemulusLotInfo = "LOT1;OP;BP;CHIP1;PRG;100";
    settings_.ActivateTesterNo4 = false;
    struct Case {
        bool autolink;
        const char* codes;
        std::array<bool, 3> acknowledges;
        bool result;
        std::array<bool, 3> takes, ended;
    } cases[] = {
        {true, "#T1#T2#T3", {true, false, true}, false, {true, true, false}, {true, true, false}},
        {false, "", {true, false, true}, false, {true, true, false}, {true, true, false}},
        {true, "#T2", {true, true, true}, true, {false, true, false}, {false, false, false}},
        {false, "", {true, true, true}, true, {true, true, true}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.autolink ? "autolink " : "") + c.codes);
        lots.ActivateMultiTesterIpcAutolink = c.autolink;
        form_->txtEditControlFile->setText(c.codes);
        for (unsigned i = 0; i < 4; ++i) {
            testers_[i]->TesterType = 4;
            testers_[i]->StationID = int(i) + 11;
            sims_[i]->ClearReceived();
        }
        std::vector<int> asked;
        form_->AwaitLotAcknowledgement = [&](int tester, int timeoutMs) {
            EXPECT_EQ(timeoutMs, 60000);
            asked.push_back(tester);
            return c.acknowledges[size_t(tester - 1)];
        };
        {
            Ticker ticker(clock_, notices_);
            EXPECT_EQ(form_->SendAemulusLotInformation(), c.result);
        }
        for (unsigned i = 0; i < 3; ++i) {
            const std::string lot = E + "PLOT1;OP;BP;CHIP1;PRG;100" +
                                    (c.autolink ? ";" + std::to_string(i + 11) : "") + "\r\n";
            const std::string expected = (c.takes[i] ? lot : "") + (c.ended[i] ? E + "LE\r\n" : "");
            sims_[i]->WaitForReceived(expected.size());
            EXPECT_EQ(testersim::TesterSim::Printable(sims_[i]->Received()),
                      testersim::TesterSim::Printable(expected))
                << "tester " << i + 1;
        }
        EXPECT_EQ(sims_[3]->ReceivedSize(), 0u);
    }
}

// The lot start waits for the tester's acknowledgement through the tester window: the wait is
// logged, its timer runs, and the tester's "#01" closes the box so the lot start goes on.
TEST_F(StartLotTransmit, TheTestersAcknowledgementEndsTheTesterWindowsWait)
{
    AemulusThroughTheTesterWindow();
    TfrmTester* tester = tester_.get();
    bool waited = false;
    dialogs_.onModal("frmStatusIndication", [&](vcl::TForm&) {
        waited = tester->AcknowledgeState == 2 && tester->AcknowledgeTimer->Enabled() &&
                 tester->AcknowledgeCountdown == 5000;
        EXPECT_TRUE(kvtest::SpinUntil([&] { return tester->AcknowledgeState == 0; }));
        tester->AcknowledgeTimerTick(tester->AcknowledgeTimer);  // the timer's next second
    });
    bool sent = false;
    {
        Ticker ticker(clock_, notices_);
        sent = form_->SendAemulusLotInformation();
    }
    EXPECT_TRUE(sent);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(tester->AcknowledgeTimer->Enabled());
    // Newest first: the tester's response above the wait.
    auto* log = tester->txtRETester->Lines();
    ASSERT_GE(log->Count(), 2);
    EXPECT_NE(log->Strings(0).find(" @# : Tester1 Response | "), std::string::npos);
    EXPECT_NE(log->Strings(1).find(
                  " @# : Sending lot information to tester 1, wait for tester acknowledgement..."),
              std::string::npos);
}

// The press sweep inside a serial tester's reply wait: the new lot's lot information sent to an
// Aemulus tester and its acknowledgement awaited in the status window, the tester silent until
// the presses are made and answering after them. Inside the new lot's hold (its OK holds it
// around the uploads), each press the lot window and the status window offer (the status
// window's close among them: its buttons are hidden while the answer is awaited), New Lot, OK
// and End Lot are made as the window's modal loop takes them, every box accepted. Each is
// refused with a box or does nothing: the lot information goes once, the late acknowledgement
// ends the wait with the lot sent, and no end of lot reaches the tester.
TEST_F(StartLotTransmit, EachPressInsideTheTestersReplyWaitIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    AemulusThroughTheTesterWindow();
    TfrmTester* tester = tester_.get();
    TfrmStatusIndication* status = status_.get();
    struct Effects {
        bool sent, ended;
        std::string received;
        std::vector<std::string> online;
    };
    const auto send = [&](const std::vector<kvtest::Press>& presses) {
        dialogs_.clear();
        online_.clear();
        sims_[0]->ClearReceived();
        EXPECT_TRUE(sims_[0]->SetKnob("drop", 1));  // silent until the presses are made
        bool ended = false;
        dialogs_.onModal("frmStatusIndication", [&](vcl::TForm& f) {
            ended = kvtest::PressEachInModal(f, presses);
            if (ended) return;
            EXPECT_TRUE(sims_[0]->SendFrame('#', "01;11"));  // the late acknowledgement
            EXPECT_TRUE(kvtest::SpinUntil([&] { return tester->AcknowledgeState == 0; }));
            tester->AcknowledgeTimerTick(tester->AcknowledgeTimer);  // the timer's next second
        });
        Effects e{false, false, {}, {}};
        {
            const station::MotionHold motion(station::kNewLotStep);
            Ticker ticker(clock_, notices_);
            e.sent = form_->SendAemulusLotInformation();
        }
        e.ended = ended;
        e.received = testersim::TesterSim::Printable(sims_[0]->Received());
        for (const std::string& line : online_) e.online.push_back(Tail(line));
        return e;
    };
    const Effects alone = send({});
    ASSERT_TRUE(alone.sent);
    ASSERT_EQ(alone.received, "<ESC>PLOT1;OP;BP;CHIP1;PRG;100<CR><LF>");
    form_->Show();
    status->Show();
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({form_.get(), status}), seed, 8);
    status->Hide();
    presses.push_back({"New Lot", [this] { form_->btnNewLotClick(nullptr); }});
    presses.push_back({"OK", [this] { form_->btnOKClick(nullptr); }});
    presses.push_back({"End Lot", [this] { form_->btnEndLotClick(nullptr); }});
    presses.push_back({"the wait's close", [&] { status->Close(); }});
    const Effects swept = send(presses);
    EXPECT_TRUE(kvtest::RefusedInside(dialogs_, "Start Lot", "new lot"))
        << "the presses came after the wait";
    EXPECT_FALSE(swept.ended) << "a press gave up the wait the tester still answers";
    EXPECT_EQ(swept.sent, alone.sent);
    EXPECT_EQ(swept.received, alone.received);
    EXPECT_EQ(swept.online, alone.online);
}

TEST_F(StartLotTransmit, AemulusPassRefusesATesterOfAnotherType)
{
    std::array<CTapeStation*, 6> stations{};
    CLotManagement lots(0, stations.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    lots.ActivateLotManagement = true;
    form_->LotManagement = &lots;
    form_->AwaitLotAcknowledgement = [](int, int) { return true; };
    {
        Ticker ticker(clock_, notices_);
        EXPECT_FALSE(form_->SendAemulusLotInformation());
    }
    ASSERT_EQ(dialogs_.boxes().size(), 1u);
    EXPECT_EQ(dialogs_.boxes()[0].text, "Wrong tester type ! Please select tester type as AE !");
    EXPECT_EQ(dialogs_.boxes()[0].caption, "Test No1 - Tester Type");
    for (auto& s : sims_) EXPECT_EQ(s->ReceivedSize(), 0u);
}

}  // namespace
