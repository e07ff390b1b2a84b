// The QM host link's lot channel against the QM host's simulator on loopback: the requests with
// their reply waits (ack, nak, silence), the dispatch of the host's messages, host-ordered lots
// with the product database copy, pre-runs and bin maps, the reel reports and the bin-full
// notice, and a host that drops the link. Events are pumped on the test's thread; the reconnect
// and reply-wait timers run on fake clocks.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "qmhost/QMTCPIP.h"
#include "sim/qmhost/QmHost.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/TestHome.h"
#include "tests/support/TextFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qmhostsim::Verdict;
namespace fs = std::filesystem;

const bool kReset = [] {
    kvtest::AddProcessWideReset([] {
        TQMTCPIP::NumberOfRetry = 10;
        TQMTCPIP::TCPMessageTimeout = 180000;
    });
    return true;
}();

const char* const kDBFiles[] = {"CHIP_TYPE.DB", "CHIP_TYPE.PX", "CHIP_TYPE.VAL",
                                "SUB_TYPE.DB",  "SUB_TYPE.PX",  "SUB_TYPE.VAL"};

void WriteFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the link did to the program.
struct Program {
    std::vector<std::string> logLines, diagnostics, errors;
    std::vector<bool> hostAlarm, alert;
    int alarms = 0;
    std::vector<std::string> remoteLots;
    int remoteLotResult = 0;
    std::function<void()> onRemoteLot;  // inside the lot's start, after its checks
    std::vector<std::string> chipTypes;
    bool prerun = false;
    std::vector<bool> prerunBits;
    int prerunResult = 0;
    int rmfResult = 0, rmsResult = 0;
    bool rmsDialog = false;
    std::vector<std::string> binMapRecords;
    int locationMapCleared = 0;
    std::vector<std::string> dialogsShown;
    int machineType = 0;
    bool detape = false;
    std::string productDir;
    TQMTapeReportInputs tape;

    bool Logged(const std::string& text) const
    {
        for (const auto& l : logLines)
            if (l == text) return true;
        return false;
    }
    bool Diagnosed(const std::string& text) const
    {
        for (const auto& l : diagnostics)
            if (l == text) return true;
        return false;
    }
};

class QMTCPIPTest : public ::testing::Test {
protected:
    QMTCPIPTest() : host_("127.0.0.1", 0, 0)
    {
        std::string error;
        EXPECT_TRUE(host_.Start(&error)) << error;
        globals_.StartLotNo = "LOT1";
        globals_.TimeStampNewLot = "20261227090000";
        program_.productDir = kvtest::Home() + "/share/product/";
        for (const char* f : kDBFiles) WriteFile(program_.productDir + f, std::string("new ") + f);
        auto reconnect = std::make_unique<kvtest::FakeLinkTimer>();
        auto wait = std::make_unique<kvtest::FakeLinkTimer>();
        reconnect_ = reconnect.get();
        wait_ = wait.get();
        link_ = std::make_unique<TQMTCPIP>("QM", Links(), std::move(reconnect), std::move(wait));
        link_->SetPortNo(host_.LotPort());
    }

    TQMLinks Links()
    {
        Program& p = program_;
        TQMLinks l;
        l.LotStartTime = [this] { return globals_.TimeStampNewLot; };
        l.LotNo = [this] { return globals_.StartLotNo; };
        l.AddLogLine = [&p](const AnsiString& source, const AnsiString& t) {
            EXPECT_EQ(source, "QM");
            p.logLines.push_back(t);
        };
        l.AddDiagnosticLine = [&p](const AnsiString&, const AnsiString& t) {
            p.diagnostics.push_back(t);
        };
        l.PostTcpIpError = [&p](const AnsiString& t, const AnsiString&, bool, bool) {
            p.errors.push_back(t);
        };
        l.SetAlarm = [&p] { ++p.alarms; };
        l.HostAlarm = [&p](bool on) { p.hostAlarm.push_back(on); };
        l.ShowQMAlert = [&p](bool on) { p.alert.push_back(on); };
        l.MachineStopped = [] { return true; };
        l.LoadDunmirBinTable = [](const AnsiString& table, bool) { return table.empty() ? 1 : 0; };
        l.SetSecsGemChipType = [&p](const AnsiString& c) { p.chipTypes.push_back(c); };
        l.BuildProtocolSummary = [](const AnsiString& vision) { return "SUM" + vision; };
        l.DetapeActivated = [&p] { return p.detape; };
        l.DetapeSummary = [] { return AnsiString("DT"); };
        l.ProductDirectoryPath = [&p] { return p.productDir; };
        l.RemoteNewLot = [&p](const AnsiString& chip, const AnsiString& lot, const AnsiString& side,
                              const AnsiString& emp, const AnsiString& prod,
                              const AnsiString& group) {
            p.remoteLots.push_back(chip + "|" + lot + "|" + side + "|" + emp + "|" + prod + "|" +
                                   group);
            if (p.onRemoteLot) p.onRemoteLot();
            return p.remoteLotResult;
        };
        l.LotPrerunActive = [&p] { return p.prerun; };
        l.SetLotPrerunActive = [&p] { p.prerun = true; };
        l.ClearLotData = [&p] { p.prerun = false; };
        l.ResetTesterCounters = [&p] { p.prerun = false; };
        l.RemotePreRunBeginLot = [&p](const AnsiString&) { return p.prerunResult; };
        l.WritePreRunBits = [&p](bool on) { p.prerunBits.push_back(on); };
        l.MachineType = [&p] { return p.machineType; };
        l.ProcessRMF = [&p](QMBinMapOp, const AnsiString& records, const AnsiString& marker) {
            EXPECT_EQ(marker, ";PB");
            p.binMapRecords.push_back(records);
            return p.rmfResult;
        };
        l.ProcessRMS = [&p](QMBinMapOp, const AnsiString& records, const AnsiString&, bool& a,
                            bool&) {
            p.binMapRecords.push_back(records);
            a = p.rmsDialog;
            return p.rmsResult;
        };
        l.ClearLocationMap = [&p] { ++p.locationMapCleared; };
        l.ShowReassignDialog = [&p](int drawer, const AnsiString& request,
                                    const AnsiString& requester) {
            p.dialogsShown.push_back(std::to_string(drawer) + ":" + request + ":" + requester);
        };
        l.TapeReportInputs = [&p](int) { return p.tape; };
        l.ShowReplyWait = [this](TQMReplyWaitBox& box) { return Wait(box); };
        return l;
    }

    // The operator in front of the box: the script of the running test, then Cancel once the
    // box offers it.
    bool Wait(TQMReplyWaitBox& box)
    {
        ++waits_;
        if (onWait_) onWait_(box);
        while (box.Result == TQMReplyWaitBox::Open && !box.CancelVisible && wait_->Enabled())
            wait_->Advance(1000ms);
        if (box.Result == TQMReplyWaitBox::Open && box.CancelVisible)
            box.Result = TQMReplyWaitBox::Cancel;
        return box.Result == TQMReplyWaitBox::OK;
    }

    void ConnectNow()
    {
        const int before = host_.Lot().Accepted();
        link_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return link_->Connected && host_.Lot().Accepted() > before && host_.Lot().HasClient();
        }));
    }

    // The host's next frame.
    std::string Next()
    {
        const size_t want = seen_ + 1;
        EXPECT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= want; }));
        const auto frames = host_.LotFrames();
        if (frames.size() < want) return "";
        EXPECT_TRUE(frames[seen_].accepted) << frames[seen_].fault << ": " << frames[seen_].payload;
        return frames[seen_++].payload;
    }

    // Sends an order and pumps until the link has taken it (cond).
    void Order(const std::string& payload, const std::function<bool()>& taken)
    {
        ASSERT_TRUE(host_.SendOrder(payload));
        ASSERT_TRUE(kvtest::SpinUntil(taken)) << payload;
    }

    qmhostsim::QmHost host_;
    TGlobalVariable globals_;
    Program program_;
    kvtest::FakeLinkTimer* reconnect_ = nullptr;
    kvtest::FakeLinkTimer* wait_ = nullptr;
    std::unique_ptr<TQMTCPIP> link_;
    std::function<void(TQMReplyWaitBox&)> onWait_;
    int waits_ = 0;
    size_t seen_ = 0;
};

// Every request with a wait, against each of the host's verdicts: what went out, what the box
// said last, how many seconds it waited, and what the caller learnt.
TEST_F(QMTCPIPTest, EachRequestEndsOnTheHostsVerdictOrItsTimeOut)
{
    ConnectNow();
    struct Request {
        const char* kind;  // the simulator's script
        const char* payload;
        const char* caption;
        std::function<bool(TQMTCPIP&)> send;
        const char* ack;
        const char* nak;
        const char* silent;
        int timeoutTicks;
    };
    const Request requests[] = {
        {"HLNP", "HLNP;LOTID,L1|OPID,OP7", "QM - New Lot",
         [](TQMTCPIP& l) { return l.SendNewLotRequest("LOTID,L1|OPID,OP7"); },
         "Success New Lot by QM !", "Received NAK from QM for New Lot Process !",
         "No response from QM for New Lot Process !", 180},
        {"LA", "LA", "QM - Abort Lot", [](TQMTCPIP& l) { return l.SendAbortLot(); },
         "Success Abort Lot by QM !", "Received NAK from QM for Abort Lot Process !",
         "No response from QM for Abort Lot Process !", 180},
        {"LE", "LE", "QM - End Lot", [](TQMTCPIP& l) { return l.SendEndLot(); },
         "Success End Lot by QM !", "Received NAK from QM for End Lot Process !",
         "No response from QM for End Lot Process !", 180},
        {"LM", "LM", "QM - Combine Lot", [](TQMTCPIP& l) { return l.SendCombineLot(); },
         "Success Combine Lot by QM !", "Received NAK from QM for Combine Lot Process !",
         "No response from QM for Combine Lot Process !", 180},
        {"DUNMIR", "DUNMIR?", "QM - Request Dunmir Information",
         [](TQMTCPIP& l) { return l.SendDunmirRequest(); },
         "Success received and processed Dunmir !",
         "Incorrect Dunmir data !\r\nMessage: Response Code: No column exist in Dunmir !",
         "No response for Dunmir Data Request !", 5},
    };
    for (const Request& r : requests) {
        for (const Verdict v : {Verdict::Ack, Verdict::Nak, Verdict::Silent}) {
            SCOPED_TRACE(std::string(r.kind) + " verdict " + std::to_string(int(v)));
            host_.Script(r.kind, {v});
            AnsiString caption, firstTick;
            int ticks = 0;
            onWait_ = [&](TQMReplyWaitBox& box) {
                caption = box.Caption;
                EXPECT_EQ(Next(), r.payload);
                if (v != Verdict::Silent) {
                    // The answer is in before the first tick.
                    ASSERT_TRUE(kvtest::SpinUntil([&] {
                        return link_->NewLotAccepted || link_->NewLotRefused ||
                               link_->AbortLotAccepted || link_->AbortLotRefused ||
                               link_->EndLotAccepted || link_->EndLotRefused ||
                               link_->CombineLotAccepted || link_->CombineLotRefused ||
                               link_->DunmirAccepted || link_->DunmirRefused;
                    }));
                }
                while (box.Result == TQMReplyWaitBox::Open && !box.CancelVisible &&
                       wait_->Enabled()) {
                    wait_->Advance(1000ms);
                    if (++ticks == 1) firstTick = box.Message;
                }
            };
            const bool ok = r.send(*link_);
            EXPECT_EQ(caption, r.caption);
            EXPECT_EQ(ok, v == Verdict::Ack);
            const TQMReplyWaitBox& box = link_->WaitBox();
            EXPECT_EQ(box.Message, v == Verdict::Ack   ? r.ack
                                   : v == Verdict::Nak ? r.nak
                                                       : r.silent);
            EXPECT_EQ(box.MessageColour,
                      v == Verdict::Ack ? TQMReplyWaitBox::Green : TQMReplyWaitBox::Red);
            EXPECT_EQ(box.OKVisible, v == Verdict::Ack);
            EXPECT_EQ(box.CancelVisible, v != Verdict::Ack);
            EXPECT_EQ(ticks, v == Verdict::Silent ? r.timeoutTicks : 1);
            if (v == Verdict::Silent && r.timeoutTicks == 180) {
                EXPECT_EQ(firstTick.substr(firstTick.size() - 4), "179s");
            }
            EXPECT_FALSE(wait_->Enabled());
            EXPECT_FALSE(link_->Waiting());
            // A refused table is also told to the host.
            if (std::string(r.kind) == "DUNMIR" && v == Verdict::Nak) {
                EXPECT_EQ(Next(), "E;1676;Response Code: No column exist in Dunmir !");
            }
        }
    }
    // The accepted new lot took the chip type and the host's product database.
    EXPECT_EQ(program_.chipTypes, std::vector<std::string>{"CHIP-A"});
    EXPECT_EQ(ReadFile("DB/CHIP_TYPE.DB"), "new CHIP_TYPE.DB");
    EXPECT_EQ(ReadFile("DB/SUB_TYPE.VAL"), "new SUB_TYPE.VAL");
}

// The host accepts the new lot but its product directory cannot be reached: the wait ends red on
// its first tick with the copy's text, the caller learns of no lot, and the host's chip type has
// already reached the SECS/GEM link.
TEST_F(QMTCPIPTest, ANewLotWhoseProductDatabaseCannotBeCopiedEndsTheWaitAsAFailure)
{
    ConnectNow();
    fs::remove_all(program_.productDir);
    host_.Script("HLNP", {Verdict::Ack});
    int ticks = 0;
    onWait_ = [&](TQMReplyWaitBox& box) {
        EXPECT_EQ(Next(), "HLNP;LOTID,L2");
        ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->ProductDBCopyFailed; }));
        while (box.Result == TQMReplyWaitBox::Open && !box.CancelVisible && wait_->Enabled()) {
            wait_->Advance(1000ms);
            ++ticks;
        }
    };
    EXPECT_FALSE(link_->SendNewLotRequest("LOTID,L2"));
    EXPECT_EQ(ticks, 1);
    const TQMReplyWaitBox& box = link_->WaitBox();
    EXPECT_EQ(box.Message,
              "Fail to copy Product DB from QM Product Directory, please check for network shared "
              "folder connectivity !");
    EXPECT_EQ(box.MessageColour, TQMReplyWaitBox::Red);
    EXPECT_TRUE(box.CancelVisible);
    EXPECT_FALSE(box.OKVisible);
    EXPECT_FALSE(link_->NewLotAccepted);
    EXPECT_EQ(program_.chipTypes, std::vector<std::string>{"CHIP-A"});
    EXPECT_TRUE(program_.Logged("TH unable to copy Product DB file from QM Product Directory !!"));
    EXPECT_FALSE(fs::exists("DB/CHIP_TYPE.DB"));
}

TEST_F(QMTCPIPTest, AStaleVerdictDoesNotEndTheNextWaitAndASecondRequestIsRefused)
{
    ConnectNow();
    link_->EndLotRefused = true;  // left over from the last end lot
    host_.Script("LE", {Verdict::Ack});
    bool nested = true;
    onWait_ = [&](TQMReplyWaitBox&) {
        EXPECT_EQ(Next(), "LE");
        // A second request from an event handled during the wait.
        nested = link_->SendAbortLot();
        ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->EndLotAccepted; }));
    };
    EXPECT_TRUE(link_->SendEndLot());
    EXPECT_FALSE(nested);
    EXPECT_EQ(waits_, 1);
    EXPECT_TRUE(program_.Logged(
        "QM: QM - Abort Lot refused, as a QM request is still waiting for its reply !"));
    kvtest::Spin(20ms);
    EXPECT_EQ(host_.LotFrameCount(), 1u);  // no "LA" went out
}

TEST_F(QMTCPIPTest, ARequestOnAClosedSocketSendsNothingAndShowsNoBox)
{
    EXPECT_FALSE(link_->SendCombineLot());
    EXPECT_FALSE(link_->SendEndLot());
    EXPECT_EQ(waits_, 0);
    EXPECT_TRUE(
        program_.Logged(" TX: Error in send (\x02LM\x03) to QM due to TCP socket not active !"));
    EXPECT_TRUE(
        program_.Logged(" TX: Error in send (\x02LE\x03) to QM due to TCP socket not active  !"));
}

// The host's messages, each pushed by the simulator: which one the link took it for.
TEST_F(QMTCPIPTest, TheHostsMessagesAreToldApartByTheCodeTheyBeginWith)
{
    ConnectNow();
    // Reports outstanding at tape stations 1 and 2 and at detaper 3.
    link_->SetTapeAckReceived(1, false);
    link_->SetTapeAckReceived(2, false);
    link_->SetDetapeAckReceived(3, false);
    // Two acknowledgements in one write: station 1 acknowledged, station 2 refused.
    ASSERT_TRUE(host_.SendRaw("\x02TCR;1;00\x03\x02TCR;2;05\x03"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->GetTapeAckReceived(1); }));
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return program_.Logged("Received Tape2 TCR NAK command from QM !"); }));
    EXPECT_FALSE(link_->GetTapeAckReceived(2));
    EXPECT_TRUE(program_.Diagnosed("Received Tape1 TCR ACK command from QM !"));
    EXPECT_TRUE(program_.Logged("Received Tape2 TCR NAK command from QM !"));

    struct Case {
        const char* frame;
        std::function<bool()> taken;
    };
    TQMTCPIP& l = *link_;
    Program& p = program_;
    const Case cases[] = {
        // "DTCR;" before "TCR;".
        {"DTCR;2;05", [&] { return p.Logged("Received Tape2 DTCR NAK command from QM !"); }},
        {"DTAR;2;07", [&] { return p.Logged("Received Tape2 DTAR DNAK command from QM !"); }},
        {"DDAR;3;00", [&] { return p.Diagnosed("Received Detape3 DDAR ACK command from QM !"); }},
        // "HLNP;" before "LNP;".
        {"HLNP;3;No lot;", [&] { return l.NewLotRefused; }},
        // A new-lot code that is no number is the host's acceptance; a chip type that would
        // name another folder is not.
        {"HLNP;0;Fine;../CHIP",
         [&] { return p.Logged("Unable to New Lot !! Chip type from QM is not valid: ../CHIP"); }},
        {"HLNP;;Fine;CHIP-B", [&] { return l.NewLotAccepted; }},
        // An end-lot reply whose code is no number is a refusal.
        {"LE;X;Busy",
         [&] { return p.Logged("Unable to End Lot !! ResponseCode: X Message: Busy"); }},
        {"LA;00;OK",
         [&] { return p.Diagnosed("Lot Abort success with QM !! ResponseCode: 00 Message: OK"); }},
        {"RAL01", [&] { return p.hostAlarm == std::vector<bool>{true}; }},
        {"RAL00",
         [&] {
             return p.hostAlarm == (std::vector<bool>{true, false});
         }},
        {"ERROR;bad",
         [&] {
             return p.Logged(
                 "Error: \x02"
                 "ERROR;bad\x03");
         }},
        {"NOSUCH;1", [&] { return p.Diagnosed("Unknown Reply 0: \x02NOSUCH;1\x03"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        Order(c.frame, c.taken);
    }
    EXPECT_EQ(p.alert, (std::vector<bool>{true, false}));
    EXPECT_FALSE(l.GetTapeAckReceived(2));
    EXPECT_TRUE(l.GetDetapeAckReceived(3));
    EXPECT_EQ(p.chipTypes, std::vector<std::string>{"CHIP-B"});
    EXPECT_EQ(p.errors, std::vector<std::string>{"Error: \x02"
                                                 "ERROR;bad\x03"});

    // A lot ID holding "RAL01" is a lot, not an alarm; a station outside 1 to 3 changes nothing.
    link_->SetDetapeAckReceived(1, false);
    Order("DDAR;4;00", [] { return true; });
    Order("LNP;RAL01X;CHIP-B;E1;P1;G1", [&] { return p.remoteLots.size() == 1; });
    EXPECT_EQ(p.hostAlarm.size(), 2u);
    EXPECT_FALSE(link_->GetDetapeAckReceived(1));
    // The detape summary is not asked for while the detape feature is off; the lot's is.
    Order("LDTPROTOCOL", [] { return true; });
    Order("LPROTOCOL", [] { return true; });
    std::vector<std::string> sent;
    for (int i = 0; i < 2; ++i) sent.push_back(Next());
    EXPECT_EQ(sent, (std::vector<std::string>{"LNP;RAL01X;CHIP-B;E1;P1;G1", "PROTOCOL;SUM"}));
}

TEST_F(QMTCPIPTest, AHostOrderedLotIsCreatedOrRefusedWithItsCode)
{
    ConnectNow();
    struct Case {
        const char* order;
        int lotResult;
        bool copyFails;
        const char* answer;
        const char* lot;  // the lot start's call, "" none
    };
    const Case cases[] = {
        {"LNP;L-1;CHIP-B;E7;P9;G2", 0, false, "LNP;L-1;CHIP-B;E7;P9;G2", "CHIP-B|L-1||E7|P9|G2"},
        // Only the lot ID and the chip type: the other fields repeat the chip type.
        {"LNP;L-2;CHIP-B", 0, false, "LNP;L-2;CHIP-B", "CHIP-B|L-2||CHIP-B|CHIP-B|CHIP-B"},
        {"LNP;", 0, false, "LNP;23", ""},
        {"LNP;L-3;CHIP-B;E7;P9;G2", 17, false, "LNP;17", "CHIP-B|L-3||E7|P9|G2"},
        // Lower case passes the lot-ID check (it is upper-cased for it), as in the dialogs.
        {"LNP;l-9.a;CHIP-B;E7;P9;G2", 0, false, "LNP;l-9.a;CHIP-B;E7;P9;G2",
         "CHIP-B|l-9.a||E7|P9|G2"},
        {"LNP;L-4;CHIP-B;E7;P9;G2", 0, true, "LNP;98", ""},
        // A lot ID or chip type that would name another folder creates nothing.
        {"LNP;../L-5;CHIP-B;E7;P9;G2", 0, false, "LNP;21", ""},
        {"LNP;L-6;CH/IP;E7;P9;G2", 0, false, "LNP;21", ""},
        // A lot ID the operator's dialogs would refuse is refused alike.
        {"LNP;L_7;CHIP-B;E7;P9;G2", 0, false, "LNP;21", ""},
        {"LNP;L 8;CHIP-B;E7;P9;G2", 0, false, "LNP;21", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        program_.remoteLots.clear();
        program_.remoteLotResult = c.lotResult;
        if (c.copyFails) fs::remove(program_.productDir + "SUB_TYPE.DB");
        ASSERT_TRUE(host_.SendOrder(c.order));
        EXPECT_EQ(Next(), c.answer);
        EXPECT_EQ(program_.remoteLots,
                  *c.lot ? std::vector<std::string>{c.lot} : std::vector<std::string>{});
    }
    // The checks before the fields, for payloads the reception never hands over whole.
    for (const auto& [payload, answer] :
         std::vector<std::pair<std::string, std::string>>{{"LNP", "LNP;21"}, {"LNPX", "LNP;22"}}) {
        link_->ProcessLotNewProcess(payload);
        EXPECT_EQ(Next(), answer);
    }
    // The copy that failed at SUB_TYPE.DB left the local set whole, as the last lot had it.
    EXPECT_EQ(ReadFile("DB/CHIP_TYPE.DB"), "new CHIP_TYPE.DB");
    EXPECT_EQ(ReadFile("DB/SUB_TYPE.DB"), "new SUB_TYPE.DB");
    EXPECT_FALSE(fs::exists("DB.incoming"));
}

// A host-ordered lot's start owes the echo with the flush that stores the lot; a settings file
// that takes nothing from then on (another process holds it) keeps the echo owed on disk, whether
// the start is refused (the echo forgiven) or taken (the echo sent): either is told, as a stop
// before the file takes it would send the echo after all or again. Once the file takes it, the
// echo is owed no longer.
TEST_F(QMTCPIPTest, AnEchoForgivenOrSentThatTheSettingsFileDoesNotTakeIsTold)
{
    ConnectNow();
    struct Case {
        int lotResult;
        const char* answer;
        const char* told;
    };
    const Case cases[] = {
        {17, "LNP;17",
         "The frame owed to QM is no longer owed, but the settings file did not take that: a stop "
         "before the settings file takes it would send it after all.\r\nPlease check the "
         "settings file's disk."},
        {0, "LNP;L-1;CHIP-B;E7;P9;G2",
         "The frame owed to QM has gone, but the settings file did not take that it went: a stop "
         "before the settings file takes it would send it again.\r\nPlease check the settings "
         "file's disk."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        vcl::ScriptedDialogs dialogs;
        std::optional<kvtest::HeldSettingsStore> held;
        program_.remoteLotResult = c.lotResult;
        program_.onRemoteLot = [&] {
            link_->OweOrderAnswer();
            held.emplace();  // the echo owed on disk, then the file held
            ASSERT_TRUE(held->Holding());
        };
        ASSERT_TRUE(host_.SendOrder("LNP;L-1;CHIP-B;E7;P9;G2"));
        EXPECT_EQ(Next(), c.answer);
        std::vector<std::string> told;
        for (const auto& box : dialogs.boxes())
            if (box.caption == "QM - Settings File") told.push_back(box.text);
        EXPECT_EQ(told, std::vector<std::string>{c.told});
        EXPECT_FALSE(link_->LotNewProcessOwed()) << "in the program";
        held->Release();
        ASSERT_TRUE(registry::Store::MakeDurable());
        registry::Store::ResetForTests();  // read from the file again, as after a restart
        EXPECT_FALSE(link_->LotNewProcessOwed()) << "owed on disk once the file took it";
    }
}

TEST_F(QMTCPIPTest, AFailedProductCopyLeavesTheOldSetWhole)
{
    WriteFile("DB/CHIP_TYPE.DB", "old chip");
    WriteFile("DB/SUB_TYPE.DB", "old sub");
    fs::remove(program_.productDir + "SUB_TYPE.PX");
    EXPECT_FALSE(link_->CopyProductDB(program_.productDir, "DB\\"));
    EXPECT_EQ(ReadFile("DB/CHIP_TYPE.DB"), "old chip");
    EXPECT_EQ(ReadFile("DB/SUB_TYPE.DB"), "old sub");
    WriteFile(program_.productDir + "SUB_TYPE.PX", "px");
    EXPECT_TRUE(link_->CopyProductDB(program_.productDir, "DB\\"));
    EXPECT_EQ(ReadFile("DB/CHIP_TYPE.DB"), "new CHIP_TYPE.DB");
}

TEST_F(QMTCPIPTest, PreRunsAndBinMapsAreAnswered)
{
    ConnectNow();
    // A pre-run the lot start cannot load, then one it can, then its end twice.
    program_.prerunResult = 4;
    ASSERT_TRUE(host_.SendOrder("LPB;CHIP-X"));
    EXPECT_EQ(Next(), "LPB;02");
    EXPECT_FALSE(program_.prerun);
    EXPECT_EQ(program_.prerunBits, std::vector<bool>{false});
    program_.prerunResult = 0;
    ASSERT_TRUE(host_.SendOrder("LPB;CHIP-A"));
    EXPECT_EQ(Next(), "LPB;00");
    EXPECT_TRUE(program_.prerun);
    ASSERT_TRUE(host_.SendOrder("LPE"));
    EXPECT_EQ(Next(), "LPE;00");
    ASSERT_TRUE(host_.SendOrder("LPE"));
    ASSERT_TRUE(kvtest::SpinUntil([&] {
        return program_.Logged(
            "Warning: Prerun mode not activated previously, ignore PBE Command !");
    }));
    EXPECT_EQ(program_.prerunBits, (std::vector<bool>{false, true, false, false}));

    // Bin maps: a single one needing no dialog, one needing it, a full one refused.
    ASSERT_TRUE(host_.SendOrder("RMS;PB0012,LB0005"));
    EXPECT_EQ(Next(), "RMS;PB0012,LB0005,PR0000,QT0000,QT0000");
    program_.rmsDialog = true;
    ASSERT_TRUE(host_.SendOrder("RMS;PB0013,LB0006"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !program_.dialogsShown.empty(); }));
    EXPECT_EQ(program_.dialogsShown[0], "0:RMS;PB0013,LB0006:Tester1Tcp");
    program_.rmfResult = 30;
    ASSERT_TRUE(host_.SendOrder("RMF;PB0001,LB0001;PB0002,LB0002"));
    EXPECT_EQ(Next(), "RMF;30");
    EXPECT_EQ(program_.locationMapCleared, 1);
    EXPECT_EQ(program_.binMapRecords, (std::vector<std::string>{";PB0012,LB0005", ";PB0013,LB0006",
                                                                ";PB0001,LB0001;PB0002,LB0002"}));
    program_.rmfResult = 0;
    ASSERT_TRUE(host_.SendOrder("RMF;PB0001,LB0001"));
    EXPECT_EQ(Next(), "RMF;PB0001,LB0001");

    // The handler's own: the full-map request and the bin-full notice with its two semicolons.
    link_->SendRemoteFullBinMapRequest();
    EXPECT_EQ(Next(), "REQRMF");
    link_->SendBinFullReachCmd("LFR;", "PB0012,LB0005");
    EXPECT_EQ(Next(), "LFR;;PB0012,LB0005");
}

TEST_F(QMTCPIPTest, AReelReportWaitsForTheHostsAcknowledgement)
{
    ConnectNow();
    struct Case {
        const char* label;
        unsigned taped;
        Verdict verdict;
        const char* report;
    };
    const Case cases[] = {
        {"A,B,C", 3000, Verdict::Ack, "TCR;3;C;B;A;3000"},
        {"A,B,C,D", 2999, Verdict::Ack, "TAR;3;C,D;B;A;2999"},
        {"ABC", 3000, Verdict::Nak, "TCR;3;;;ABC;3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        host_.Script("REEL", {c.verdict});
        program_.tape = {"BAU7", "3000", true, true, c.label, c.taped};
        link_->SendTapeReport(3, false, false);
        EXPECT_FALSE(link_->GetTapeAckReceived(3));
        EXPECT_EQ(Next(), c.report);
        if (c.verdict == Verdict::Ack) {
            EXPECT_TRUE(kvtest::SpinUntil([&] { return link_->GetTapeAckReceived(3); }));
        } else {
            ASSERT_TRUE(kvtest::SpinUntil(
                [&] { return program_.Logged("Received Tape3 TCR NAK command from QM !"); }));
            EXPECT_FALSE(link_->GetTapeAckReceived(3));
        }
    }
    // From the result hand-over thread, as the tape jobs send it: the frame and its window line
    // reach the socket and the window on the GUI thread.
    host_.Script("REEL", {Verdict::Ack});
    program_.tape = {"BAU7", "3000", true, true, "A,B,C", 3000u};
    const size_t lines = program_.diagnostics.size();
    std::thread([&] { link_->SendTapeReport(5, false, false); }).join();
    EXPECT_EQ(Next(), "TCR;5;C;B;A;3000");
    EXPECT_TRUE(kvtest::SpinUntil([&] { return link_->GetTapeAckReceived(5); }));
    EXPECT_GT(program_.diagnostics.size(), lines);
    // A report the host cannot take (a station it does not have) is refused with ERROR, which
    // the link shows as a TCP/IP error.
    link_->SendTapeReelReport(true, "9", "A", "B", "C", "10");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !program_.errors.empty(); }));
    EXPECT_EQ(program_.errors[0],
              "Error: \x02"
              "ERROR;reel report fields\x03");
    EXPECT_FALSE(host_.LotFrames().back().accepted);
    ++seen_;
    // No report needed: nothing goes out and the station counts as acknowledged.
    link_->SetTapeAckReceived(4, false);
    program_.tape = {"", "3000", true, true, "A,B,C", 10};
    link_->SendTapeReport(4, false, false);
    EXPECT_TRUE(link_->GetTapeAckReceived(4));
}

// A reel answer counts only while its report is outstanding: the host's repeated acknowledgement
// and a stray refusal, of a tape or a detaper, settle nothing, are not told as refusals (nor
// filed) and leave the station's next wait alone; each is told once as ignored.
TEST_F(QMTCPIPTest, AReelAnswerWithNoReportOutstandingSettlesNothing)
{
    ConnectNow();
    host_.Script("REEL", {Verdict::Ack});
    program_.tape = {"BAU7", "3000", true, true, "A,B,C", 3000u};
    link_->SendTapeReport(3, false, false);
    EXPECT_EQ(Next(), "TCR;3;C;B;A;3000");
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->GetTapeAckReceived(3); }));
    const size_t logged = program_.logLines.size();
    const std::string ignored = " command from QM with no report outstanding, ignored !";
    const struct {
        const char* order;
        std::string told;
    } strays[] = {
        {"TCR;3;00", "Received Tape3 TCR ACK" + ignored},
        {"TCR;3;05", "Received Tape3 TCR NAK" + ignored},
        {"TAR;6;05", "Received Tape6 TAR NAK" + ignored},
        {"DTAR;2;07", "Received Tape2 DTAR NAK" + ignored},
        {"DDAR;1;05", "Received Detape1 DDAR NAK" + ignored},
    };
    for (const auto& s : strays) {
        SCOPED_TRACE(s.order);
        Order(s.order, [&] { return program_.Diagnosed(s.told); });
    }
    Order("TCR;3;05", [&] {
        return std::count(program_.diagnostics.begin(), program_.diagnostics.end(),
                          strays[1].told) == 2;
    });
    for (const auto& s : strays)
        EXPECT_EQ(std::count(program_.diagnostics.begin(), program_.diagnostics.end(), s.told),
                  s.order == strays[1].order ? 2 : 1)
            << s.told;
    EXPECT_EQ(program_.logLines.size(), logged) << ::testing::PrintToString(program_.logLines);
    EXPECT_TRUE(link_->GetTapeAckReceived(3));
    EXPECT_TRUE(link_->GetTapeAckReceived(6));
    EXPECT_TRUE(link_->GetTapeAckReceived(2));
    EXPECT_TRUE(link_->GetDetapeAckReceived(1));
    EXPECT_TRUE(program_.errors.empty());
}

// A scanned reel label or a typed entry holding a control character never reaches the host: an
// ETX would end the frame inside the field and a \x01 would reach the host's field whole. The
// link says so and sends the next sound frame as ever.
TEST_F(QMTCPIPTest, AFrameHoldingAControlCharacterIsNotSentAtAll)
{
    ConnectNow();
    program_.tape = {"BAU7", "3000", true, true, "A\x03Z,B,C", 3000u};
    link_->SendTapeReport(3, false, false);
    EXPECT_FALSE(link_->GetTapeAckReceived(3));
    EXPECT_TRUE(
        program_.Logged(" TX: Refused to send (TCR;3;C;B;A<03>Z;3000) to QM: it holds a "
                        "control character !"));
    EXPECT_FALSE(
        link_->SendNewLotRequest("PPID,R|OPID,OP\x01"
                                 "6"));
    EXPECT_FALSE(link_->SendLotNewProcess("L1", "CHIP", "OP6\x03X", "P5", ""));
    EXPECT_TRUE(
        program_.Logged(" TX: Refused to send (LNP;L1;CHIP;OP6<03>X;P5;) to QM: it holds a "
                        "control character !"));
    // The host's own texts keep their line ends.
    link_->SendErrorMsg("E", "1676", "Line one\r\nline two");
    EXPECT_EQ(Next(), "E;1676;Line one\r\nline two");
    link_->SendBinFullReachCmd("LFR;", "PB0012");
    EXPECT_EQ(Next(), "LFR;;PB0012") << "nothing of the refused frames reached the host";
}

TEST_F(QMTCPIPTest, TheLinkSurvivesTheHostsDropAndConnectsAgain)
{
    link_->SetActivate(true);
    ConnectNow();
    const int alarms = program_.alarms;
    host_.DropLot();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->LinkState == 2; }));
    EXPECT_EQ(link_->StatusText, "QM: Disconnected");
    EXPECT_GT(program_.alarms, alarms);
    ConnectNow();
    EXPECT_EQ(link_->StatusText, "QM: Connected");
    host_.Script("LE", {Verdict::Ack});
    onWait_ = [&](TQMReplyWaitBox&) {
        ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->EndLotAccepted; }));
    };
    EXPECT_TRUE(link_->SendEndLot());
}

TEST_F(QMTCPIPTest, TheDatalogFollowsTheLotAndTheLogOption)
{
    link_->SetActivateQMTcpIpLogOption(true);
    ASSERT_TRUE(link_->StartNewDatalogFile(" 20261227090000 ", " LOT1 "));
    EXPECT_EQ(link_->QMTcpIpDatalogFileName, "20261227090000_LOT1_1.txt");
    link_->SendEndLot();  // not connected: the error line reaches the file
    const std::string text = ReadFile("Datalog/QMTcpDatalog/20261227090000_LOT1_1.txt");
    EXPECT_NE(text.find(" TX: Error in send (\x02LE\x03) to QM due to TCP socket not active !\r\n"),
              std::string::npos);
    link_->CloseDatalogFile();
    EXPECT_EQ(link_->QMTcpIpDatalogFileName, "");
}

// The lot channel's file goes on up to 1 MiB and the line after the one that passed it starts
// the next index; a new lot's file purges the folder's files of the purge age, only while the
// log option is on.
TEST_F(QMTCPIPTest, TheDatalogRollsPastOneMebibyteAndANewLotPurgesOldFiles)
{
    link_->SetActivateQMTcpIpLogOption(true);
    const std::string dir = "Datalog/QMTcpDatalog/";
    ASSERT_TRUE(link_->WriteDatalog(std::string(1048575, 'x')));
    EXPECT_EQ(link_->QMTcpIpDatalogFileName, "20261227090000_LOT1_1.txt");
    ASSERT_TRUE(link_->WriteDatalog("y"));  // exactly 1 MiB: still this file
    ASSERT_TRUE(link_->WriteDatalog("z"));  // one byte past: the next line starts file 2
    EXPECT_EQ(fs::file_size(dir + "20261227090000_LOT1_1.txt"), 1048577u);
    ASSERT_TRUE(link_->WriteDatalog("next"));
    EXPECT_EQ(fs::file_size(dir + "20261227090000_LOT1_2.txt"), 4u);
    EXPECT_EQ(link_->LastFileIndexNo, 2);
    EXPECT_EQ(link_->QMTcpIpDatalogFileName, "20261227090000_LOT1_2.txt");

    using namespace std::chrono;
    struct Old {
        const char* name;
        minutes age;
        bool kept;
    };
    const Old files[] = {
        {"young.txt", hours(30 * 24 - 1), true},
        {"old.txt", hours(30 * 24) + minutes(1), false},
        {"old.log", hours(40 * 24), true},  // not a datalog file
    };
    int purgeDays = 30;
    auto links = Links();
    links.AutoPurgeAfterDays = [&] { return purgeDays; };
    link_ = std::make_unique<TQMTCPIP>("QM", links, std::make_unique<kvtest::FakeLinkTimer>(),
                                       std::make_unique<kvtest::FakeLinkTimer>());
    for (const bool option : {false, true}) {
        SCOPED_TRACE(option ? "log option on" : "log option off");
        for (const Old& f : files) {
            WriteFile(dir + f.name, "old");
            fs::last_write_time(dir + f.name, fs::file_time_type::clock::now() - f.age);
        }
        link_->SetActivateQMTcpIpLogOption(option);
        ASSERT_TRUE(link_->StartNewDatalogFile("20261228090000", "LOT2"));
        EXPECT_EQ(link_->LastFileIndexNo, 1);
        for (const Old& f : files) EXPECT_EQ(fs::exists(dir + f.name), !option || f.kept) << f.name;
        EXPECT_TRUE(fs::exists(dir + "20261228090000_LOT2_1.txt"));
    }
}

TEST_F(QMTCPIPTest, BadBytesFromTheHostAreReportedInTheLinksOwnWords)
{
    ConnectNow();
    ASSERT_TRUE(host_.SendRaw("xTCR;1;00\x03"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !program_.errors.empty(); }));
    EXPECT_EQ(program_.errors[0], "Received QM client raw data dont begin with STX!");
    EXPECT_TRUE(program_.Logged("Received QM client raw data dont begin with STX!"));
    // A second fault is only counted, and the application log tells the count at the next good
    // message, under the link's own function, not the callback's.
    ASSERT_TRUE(host_.SendRaw("yTCR;1;00\x03"));
    // Nothing was lost for the next message.
    link_->SetTapeAckReceived(1, false);
    ASSERT_TRUE(host_.SendRaw("\x02TCR;1;"));
    ASSERT_TRUE(host_.SendRaw("00\x03"));
    EXPECT_TRUE(kvtest::SpinUntil([&] { return link_->GetTapeAckReceived(1); }));
    ASSERT_TRUE(kvtest::SpinUntil(
        [] { return !kvtest::AppLogLineWith(" more receive faults after").empty(); }));
    EXPECT_NE(kvtest::AppLogLineWith(" more receive faults after").find("|TQMTCPIP("),
              std::string::npos)
        << kvtest::AppLogLineWith(" more receive faults after");
    // Six answers in one write: told in the link's words, and none of them is lost.
    std::string six;
    for (int n = 1; n <= 6; ++n) {
        link_->SetTapeAckReceived(n, false);
        six += "\x02TCR;" + std::to_string(n) + ";00\x03";
    }
    ASSERT_TRUE(host_.SendRaw(six));
    EXPECT_TRUE(kvtest::SpinUntil([&] {
        for (int n = 1; n <= 6; ++n)
            if (!link_->GetTapeAckReceived(n)) return false;
        return true;
    }));
    EXPECT_EQ(program_.errors.back(), "QM client raw data contain more than 5 replies!");
}

// A message whose ETX never comes is given up once it holds more than 64 full reads (the 65th
// read of 1 024 bytes): reported in the window's words, and in the lot's datalog as the line of
// that read event, led by its time.
TEST_F(QMTCPIPTest, AMessageWithoutEtxIsGivenUpWithItsDatalogLine)
{
    link_->SetActivateQMTcpIpLogOption(true);
    ASSERT_TRUE(link_->StartNewDatalogFile("20261227090000", "LOT1"));
    ConnectNow();
    for (int i = 0; i < 70 && program_.errors.empty(); ++i) {
        const int loops = link_->Link.ReadLoopCount;
        ASSERT_TRUE(
            host_.SendRaw(i == 0 ? "\x02TCR;1" + std::string(1018, 'x') : std::string(1024, 'x')));
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return link_->Link.ReadLoopCount != loops || !program_.errors.empty(); }));
    }
    const std::string text =
        "QM client raw data incomplete after maximum recursive loop (64) or no ETX!";
    ASSERT_EQ(program_.errors, std::vector<std::string>{text});
    EXPECT_TRUE(program_.Logged(text));
    link_->CloseDatalogFile();
    std::istringstream file(ReadFile("Datalog/QMTcpDatalog/20261227090000_LOT1_1.txt"));
    std::vector<std::string> limit;
    for (std::string line; std::getline(file, line);)
        if (line.find("incomplete") != std::string::npos) limit.push_back(line);
    ASSERT_EQ(limit.size(), 1u);
    EXPECT_TRUE(std::regex_match(limit[0], std::regex(R"(\d{8} \d\d:\d\d:\d\d\.\d{3})"
                                                      R"( RX: Loop:65--QM TcpIp client raw data)"
                                                      R"( incomplete after maximum recursive)"
                                                      R"( loop \(64\) or no ETX!\r)")))
        << limit[0];
}

TEST_F(QMTCPIPTest, AnUnreachableHostEndsInReconnectTimeoutAndTheKeyHoldsItsDefaults)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\TCPClient\\QM", false));
        EXPECT_EQ(reg.ReadInteger("PortNo"), host_.LotPort());  // set by the fixture
        EXPECT_EQ(reg.ReadInteger("TCPMessageTimeout"), 180000);
        EXPECT_EQ(reg.ReadInteger("NumberOfRetry"), 10);
        EXPECT_FALSE(reg.ReadBool("Activate"));
        EXPECT_FALSE(reg.ReadBool("ActivateQMTcpIpLogOption"));
        EXPECT_EQ(reg.ReadInteger("LastFileIndexNo"), 1);
    }
    vcl::ScriptedDialogs dialogs;
    link_->SetActivate(true);
    link_->SetNumberOfRetry(2);
    ASSERT_TRUE(host_.Lot().SetRefusing(true));
    link_->Connect();
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_TRUE(kvtest::SpinUntil([&] { return link_->LinkState == 2; }));
        reconnect_->Advance(1000ms);
    }
    EXPECT_EQ(link_->StatusText, "Reconnect timeout");
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().caption, "QM Disconnected");
    EXPECT_EQ(dialogs.last().text, "Reconnect timeout        \n\n\n\n\n");
}

}  // namespace
