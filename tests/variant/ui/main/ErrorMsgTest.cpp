// The variant error window over the program's binding of its links, against the SECS/GEM
// converter's simulator, the QM host's simulator and the soft PLC laid out as the variant's, in
// this process: every shown error is an alarm at the SECS/GEM host and a typed error message at
// the QM host, a PLC error of type "E" is charged to the collet or clamper the soft PLC names,
// and the reset clears the host's alarms of every listed error.
#include "app/ErrorMsgBinding.h"
#include "core/GlobalVariable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/ColletOrClamperActivation.h"
#include "plc/HSOBuffer.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "qmhost/QMTCPIP.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "secsgem/SecsGemClient.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/ui/main/ErrorCatalogueSupport.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using kvtest::PassingClock;
using kvtest::WriteCatalogue;

class VariantErrorWindow : public SoftPlcFixture {
protected:
    VariantErrorWindow() : converter_("127.0.0.1", 0), qm_("127.0.0.1", 0, 0)
    {
        std::string error;
        EXPECT_TRUE(converter_.Start(&error)) << error;
        EXPECT_TRUE(qm_.Start(&error)) << error;
        WriteCatalogue({{3001, "Feeder", "Bowl empty", "E"},
                        {3002, "Tape", "Cover tape low", "W"},
                        {3003, "Vision", "Lamp hours", "I"},
                        {3004, "Turret", "Vacuum lost", "E"},
                        {1, "Run", "Machine started", "I"},
                        {2, "Run", "Machine stopped", "I"},
                        {2928, "Run", "Silent", "W"}});
        // DB169 holds the collet or clamper of the errors above 1800.
        CPLCManager::GetInstance()->AddDataBlock(168);
        CPLCManager::GetInstance()->AddDataBlock(169);
        Set("DB169.DBW" + std::to_string(2 * (3001 - 1801)), 205);

        history_ = std::make_unique<TfrmErrHistory>(nullptr);
        frmErrHistory = history_.get();
        collets_ = std::make_unique<CColletOrClamperActivation>();
        secsGem_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &settings_, TSecsGemLinks{}, std::make_unique<kvtest::FakeLinkTimer>());
        secsGem_->MachineID = "EQ01";
        secsGem_->SetIPPort(converter_.Port());
        secsGem_->SetActivate(true);
        secsGem_->SetActivateSendColletOrClamperCounter(true);
        qmLink_ =
            std::make_unique<TQMTCPIP>("QM", TQMLinks{}, std::make_unique<kvtest::FakeLinkTimer>(),
                                       std::make_unique<kvtest::FakeLinkTimer>());
        qmLink_->SetPortNo(qm_.LotPort());
        qmLink_->SetActivate(true);

        TErrorWindowPeers peers;
        peers.Plc = [this] { return &plcLink_; };
        peers.Settings = [this] { return &settings_; };
        peers.MachineData = [this]() -> CMachineData* {
            return machineData_ ? CMachineData::GetInstance() : nullptr;
        };
        peers.ColletOrClamper = [this] { return collets_.get(); };
        peers.SecsGem = [this] { return secsGem_.get(); };
        peers.QMLink = [this] { return qmLink_.get(); };
        peers.SetMainResetEnabled = [this](bool on) { mainReset_.push_back(on); };
        BindErrorWindowLinks(TfrmErrorMsg::Wiring(), peers);
        window_ = std::make_unique<TfrmErrorMsg>(nullptr);
        frmErrorMsg = window_.get();
        dialogs_.clear();
    }
    ~VariantErrorWindow() override
    {
        frmErrorMsg = nullptr;
        window_.reset();
        TfrmErrorMsg::Wiring() = {};
        secsGem_.reset();
        qmLink_.reset();
        collets_.reset();
        frmErrHistory = nullptr;
        history_.reset();
        CMachineData::ReleaseInstance();
        CMachineErrorLog::ReleaseInstance();
    }

    void ConnectHosts()
    {
        secsGem_->Connect();
        qmLink_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return secsGem_->Connected && converter_.HasHandler() && qmLink_->Connected &&
                   qm_.Lot().HasClient();
        }));
    }

    void PlcError(int number)
    {
        settings_.LastPlcErrorNo = number;
        window_->ShowPlcError();
    }

    // The converter's frames of the handler as "SET 3001 Feeder:Bowl empty", "CLEAR ..." and
    // "EVENT 106 180,205;181,1;...", in order.
    std::vector<std::string> HostFrames(size_t want)
    {
        EXPECT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() >= want; }))
            << converter_.FrameCount();
        std::vector<std::string> out;
        for (const secsgemsim::Frame& f : converter_.Frames()) {
            EXPECT_TRUE(f.accepted) << f.fault << ": " << f.raw;
            if (f.Command() == "ALARM_REPORT")
                out.push_back(f.Value("MTY") + " " + f.Value("ALARM_ID") + " " +
                              f.Value("ALARM_TEXT"));
            else if (f.Command() == "EVENT_REPORT")
                out.push_back("EVENT " + f.Value("EVENT_ID") + " " + f.Value("VID"));
        }
        return out;
    }
    std::vector<std::string> QmFrames(size_t want)
    {
        EXPECT_TRUE(kvtest::SpinUntil([&] { return qm_.LotFrameCount() >= want; }))
            << qm_.LotFrameCount();
        std::vector<std::string> out;
        for (const qmhostsim::LotFrame& f : qm_.LotFrames()) {
            EXPECT_TRUE(f.accepted) << f.fault << ": " << f.payload;
            out.push_back(f.payload);
        }
        return out;
    }
    std::vector<std::string> Memo() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < window_->txtErrorMsg->Lines()->Count(); ++i)
            lines.push_back(window_->txtErrorMsg->Lines()->Get(i));
        return lines;
    }
    std::string HistoryTop() const
    {
        vcl::TStrings& l = *history_->txtLine->Lines();
        return l.Count() ? std::string(l.Get(0)) : std::string();
    }
    void Reset()
    {
        plcLink_.MachineStopped = true;
        plcLink_.ManualExecute = false;
        window_->btnResetErrorClick(nullptr);
    }

    static constexpr const char* kStamp = "01/01/2026 12:00:00@# : ";
    PassingClock clock_{46023.5};  // 01/01/2026 12:00:00
    vcl::ScriptedDialogs dialogs_;
    secsgemsim::Converter converter_;
    qmhostsim::QmHost qm_;
    TGlobalVariable settings_;
    TPCPLC plcLink_;
    bool machineData_ = true;
    std::vector<bool> mainReset_;
    std::unique_ptr<TfrmErrHistory> history_;
    std::unique_ptr<CColletOrClamperActivation> collets_;
    std::unique_ptr<TSecsGemTHDataClientTCPIP> secsGem_;
    std::unique_ptr<TQMTCPIP> qmLink_;
    std::unique_ptr<TfrmErrorMsg> window_;
};

// A PLC error of type "E" whose collet the soft PLC names: the line names the collet, the
// window shows it, the SECS/GEM host gets the alarm and event 106 with MT2 position 5's new lot
// count, the QM host the "E" line; the reset clears the alarm at the host, empties the list,
// sends "AC" to the PLC and closes the window.
TEST_F(VariantErrorWindow, APlcErrorRaisesTheHostsAlarmsAndTheResetClearsThem)
{
    ASSERT_NO_FATAL_FAILURE(ConnectHosts());
    collets_->SetMT2Counter(5, 7);
    PlcError(3001);
    const std::string line =
        std::string(kStamp) + "3001 : Feeder : Bowl empty [ColletOrClamperNo: 205]";
    EXPECT_EQ(Memo(), std::vector<std::string>{line});
    EXPECT_EQ(HistoryTop(), line);
    EXPECT_EQ(window_->lblErrorMsg->Caption(), "3001 : Feeder : Bowl empty");
    EXPECT_TRUE(window_->Visible());
    EXPECT_EQ(collets_->GetMT2Counter(5), 8);
    const std::vector<std::string> raised = {
        "SET 3001 Feeder:Bowl empty",
        "EVENT 106 180,205;181,8;105," + std::string(secsGem_->GetVidValue(105))};
    EXPECT_EQ(HostFrames(2), raised);
    EXPECT_EQ(QmFrames(1), std::vector<std::string>{"E;3001;Feeder:Bowl empty"});
    EXPECT_EQ(dialogs_.count(), 0u);

    window_->PostProgramError("Bin 5 retest limit reached", "", false, false);
    ASSERT_EQ(HostFrames(3).size(), 3u);
    plcLink_.ErrorQueue->PushMessage("3001");
    plcLink_.ErrorUpdated = true;
    Reset();
    Scans();
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 1u);
    EXPECT_FALSE(plcLink_.ErrorUpdated) << "the link's error flag";
    std::vector<std::string> frames = HostFrames(5);
    frames.erase(frames.begin(), frames.begin() + 3);
    const std::vector<std::string> cleared = {
        "CLEAR 3001 Feeder : Bowl empty [ColletOrClamperNo: 205]",
        "CLEAR 1676 Kavron : Bin 5 retest limit reached"};
    EXPECT_EQ(frames, cleared);
    EXPECT_TRUE(Memo().empty());
    EXPECT_FALSE(window_->Visible());
    EXPECT_FALSE(plcLink_.ErrorQueue->HasData());
    EXPECT_FALSE(window_->btnResetError->Enabled());
    ASSERT_FALSE(mainReset_.empty());
    EXPECT_FALSE(mainReset_.back());

    // A reset with nothing listed clears nothing at the host and still closes the window.
    window_->Show();
    Reset();
    Scans();
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 2u);
    EXPECT_FALSE(window_->Visible());
    EXPECT_EQ(converter_.FrameCount(), 5u);
}

// Each poster kind: the list line (none: not in the window), the history line, the SECS/GEM
// alarm, the QM host's line and the PLC link's two requests.
TEST_F(VariantErrorWindow, EachPosterKindShowsItsLineAndTellsBothHosts)
{
    ASSERT_NO_FATAL_FAILURE(ConnectHosts());
    const std::string s = kStamp;
    const struct {
        const char* name;
        std::function<void()> post;
        std::optional<std::string> memo;  // also the label's source when set
        std::string label, history, alarm, qm;
        bool alarmRequest, stopRequest;
    } cases[] = {
        {"program message", [&] { window_->PostProgramError("Tape reel low", "", false, false); },
         s + "1676 : Kavron : Tape reel low", "1676 : Kavron : Tape reel low",
         s + "1676 : Kavron : Tape reel low", "SET 1676 Kavron : Tape reel low",
         "E;1676;Kavron : Tape reel low", false, false},
        {"program message with type and requests",
         [&] { window_->PostProgramError("Retest limit", "E", true, true); },
         s + "1676 : Kavron : Retest limit", "1676 : Kavron : Retest limit",
         s + "1676 : Kavron : Retest limit", "SET 1676 Kavron : Retest limit",
         "E;1676;Kavron : Retest limit", true, true},
        {"link message", [&] { window_->PostTcpIpError("QM link lost", "", true, true); },
         s + "1677 : TcpIp : QM link lost", "1677 : TcpIp : QM link lost",
         s + "1677 : TcpIp : QM link lost", "SET 1677 TcpIp : QM link lost",
         "E;1677;TcpIp : QM link lost", true, true},
        {"warning", [&] { PlcError(3002); }, s + "3002 : Tape : Cover tape low",
         "3002 : Tape : Cover tape low", s + "3002 : Tape : Cover tape low",
         "SET 3002 Tape:Cover tape low", "W;3002;Tape:Cover tape low", false, false},
        {"information goes to the QM host as a warning", [&] { PlcError(3003); },
         s + "3003 : Vision : Lamp hours", "3003 : Vision : Lamp hours",
         s + "3003 : Vision : Lamp hours", "SET 3003 Vision:Lamp hours", "W;3003;Vision:Lamp hours",
         false, false},
        {"error without a collet", [&] { PlcError(3004); }, s + "3004 : Turret : Vacuum lost",
         "3004 : Turret : Vacuum lost", s + "3004 : Turret : Vacuum lost",
         "SET 3004 Turret:Vacuum lost", "E;3004;Turret:Vacuum lost", false, false},
        {"machine started", [&] { PlcError(1); }, std::nullopt, "", s + "1 : Run : Machine started",
         "SET 1 Run:Machine started", "W;1;Run:Machine started", false, false},
        {"silent error", [&] { PlcError(2928); }, std::nullopt, "", s + "2928 : Run : Silent",
         "SET 2928 Run:Silent", "W;2928;Run:Silent", false, false},
    };
    size_t hostFrames = 0, qmFrames = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window_->txtErrorMsg->Lines()->Clear();
        window_->lblErrorMsg->setCaption("");
        plcLink_.AlarmRequest = false;
        plcLink_.StopRequest = false;
        window_->BlinkActive = true;
        c.post();
        EXPECT_EQ(Memo(), c.memo ? std::vector<std::string>{*c.memo} : std::vector<std::string>{});
        EXPECT_EQ(window_->lblErrorMsg->Caption(), c.label);
        EXPECT_EQ(HistoryTop(), c.history);
        const std::vector<std::string> host = HostFrames(++hostFrames);
        EXPECT_EQ(host.size() == hostFrames ? host.back() : "", c.alarm);
        const std::vector<std::string> qm = QmFrames(++qmFrames);
        EXPECT_EQ(qm.size() == qmFrames ? qm.back() : "", c.qm);
        EXPECT_EQ(plcLink_.AlarmRequest.load(), c.alarmRequest);
        EXPECT_EQ(plcLink_.StopRequest.load(), c.stopRequest);
        // Only error 1, the machine's start, stops the category picture's blinking; program
        // and link messages leave it as it was.
        EXPECT_EQ(window_->BlinkActive, std::string(c.name) != "machine started");
    }
    EXPECT_EQ(collets_->GetMT1Counter(1) + collets_->GetMT2Counter(4), 0);
    EXPECT_EQ(dialogs_.count(), 0u);
}

// A link that keeps failing does not grow the list without end: it keeps the newest 1000 lines,
// and the reset still clears at the SECS/GEM host the alarm of every line it let go.
TEST_F(VariantErrorWindow, TheListKeepsTheNewestLinesAndTheResetClearsEveryAlarm)
{
    constexpr int kPosts = 1003;
    ASSERT_NO_FATAL_FAILURE(ConnectHosts());
    for (int i = 0; i < kPosts; ++i)
        window_->PostTcpIpError("Link fault " + std::to_string(i), "", true, true);
    const std::vector<std::string> memo = Memo();
    ASSERT_EQ(memo.size(), 1000u);
    EXPECT_EQ(memo.front(), std::string(kStamp) + "1677 : TcpIp : Link fault 3");
    EXPECT_EQ(memo.back(), std::string(kStamp) + "1677 : TcpIp : Link fault 1002");
    ASSERT_EQ(HostFrames(kPosts).size(), size_t(kPosts));
    Reset();
    std::vector<std::string> frames = HostFrames(2 * kPosts);
    ASSERT_EQ(frames.size(), size_t(2 * kPosts));
    frames.erase(frames.begin(), frames.begin() + kPosts);
    std::set<std::string> cleared(frames.begin(), frames.end());
    EXPECT_EQ(cleared.size(), size_t(kPosts));
    for (int i : {0, 2, 3, 1002})
        EXPECT_EQ(cleared.count("CLEAR 1677 TcpIp : Link fault " + std::to_string(i)), 1u) << i;
    EXPECT_TRUE(Memo().empty());
}

// Error 2 sends "UB" and reaches the hosts without the window; a number the catalogue lacks is
// one line and tells no host.
TEST_F(VariantErrorWindow, ErrorTwoSendsUbAndAnUnknownNumberTellsNoHost)
{
    ASSERT_NO_FATAL_FAILURE(ConnectHosts());
    PlcError(2);
    Scans();
    EXPECT_EQ(LogCount("MAILBOX UB 0"), 1u);
    EXPECT_TRUE(Memo().empty());
    EXPECT_FALSE(window_->Visible());
    EXPECT_EQ(HistoryTop(), std::string(kStamp) + "2 : Run : Machine stopped");
    EXPECT_EQ(HostFrames(1), std::vector<std::string>{"SET 2 Run:Machine stopped"});
    EXPECT_EQ(QmFrames(1), std::vector<std::string>{"W;2;Run:Machine stopped"});

    PlcError(4321);
    const std::string notFound = std::string(kStamp) + "Kavron : Error No not found! Code No: 4321";
    EXPECT_EQ(Memo(), std::vector<std::string>{notFound});
    EXPECT_EQ(HistoryTop(), notFound);
    // A reset sends no alarm clear for the not-found line, whose id is no number.
    Reset();
    window_->PostProgramError("after", "", false, false);
    EXPECT_EQ(HostFrames(2).back(), "SET 1676 Kavron : after");
    EXPECT_EQ(QmFrames(2).back(), "E;1676;Kavron : after");
}

// With the SECS/GEM link down the collet still enters the line, but no counter changes and no
// alarm goes; without the machine data the box says so and the line carries no collet.
TEST_F(VariantErrorWindow, AColletIsChargedOnlyWhileTheSecsGemHostIsConnected)
{
    PlcError(3001);
    EXPECT_EQ(Memo().back(),
              std::string(kStamp) + "3001 : Feeder : Bowl empty [ColletOrClamperNo: 205]");
    EXPECT_EQ(collets_->GetMT2Counter(5), 0);
    EXPECT_EQ(converter_.FrameCount(), 0u);

    machineData_ = false;
    PlcError(3001);
    EXPECT_EQ(Memo().back(), std::string(kStamp) + "3001 : Feeder : Bowl empty");
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Invalid Machine DataObject!!");
    EXPECT_EQ(dialogs_.last().caption, "frmErrorMsg");
}

// A reset while the machine runs does nothing; one during a manual action only adds its note.
TEST_F(VariantErrorWindow, AResetIsRefusedWhileTheMachineRunsOrActsByHand)
{
    ASSERT_NO_FATAL_FAILURE(ConnectHosts());
    window_->PostProgramError("held", "", false, false);
    ASSERT_EQ(HostFrames(1).size(), 1u);
    plcLink_.MachineStopped = false;
    window_->btnResetErrorClick(nullptr);
    plcLink_.MachineStopped = true;
    plcLink_.ManualExecute = true;
    window_->btnResetErrorClick(nullptr);
    Scans();
    EXPECT_EQ(LogCount("MAILBOX AC 0"), 0u);
    EXPECT_EQ(Memo().size(), 2u);
    EXPECT_EQ(Memo().back(), "=> Machine is doing manual action !");
    EXPECT_TRUE(window_->Visible());
    EXPECT_EQ(converter_.FrameCount(), 1u);
}

// Selecting a line shows its number and text again.
TEST_F(VariantErrorWindow, TheSelectedLineShowsItsNumberAndText)
{
    PlcError(3002);
    window_->PostProgramError("second", "", false, false);
    window_->txtErrorMsg->setSelStart(3);
    window_->ShowSelectedLine();
    EXPECT_EQ(window_->lblErrorMsg->Caption(), "3002: Tape : Cover tape low");
}

TEST(VariantErrorWindowPlaces, AColletOrClamperNumberNamesItsModuleAndPosition)
{
    const struct {
        int number, module, position;
    } cases[] = {{1, 1, 1},     {200, 1, 200}, {201, 2, 1}, {205, 2, 5},
                 {400, 2, 200}, {401, 3, 1},   {440, 3, 40}};
    for (const auto& c : cases) {
        int module = 0, position = 0;
        ASSERT_TRUE(TfrmErrorMsg::ColletOrClamperPlace(c.number, module, position)) << c.number;
        EXPECT_EQ(module, c.module) << c.number;
        EXPECT_EQ(position, c.position) << c.number;
    }
    int module = 0, position = 0;
    EXPECT_FALSE(TfrmErrorMsg::ColletOrClamperPlace(0, module, position));
}

}  // namespace
