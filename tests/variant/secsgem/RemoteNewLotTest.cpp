// The new lot for the SECS/GEM host, against the converter's and the QM host's simulators
// together: the recipe select's road (HLNP, the reply, the lot start, LNP, event 103) with its
// refusals, and the offline new-lot dialog's paths. The QM hooks are the program's own binding;
// the lot start is a recording stand-in for the start-lot form, or the form itself over a product
// directory the QM host hands over (its "LNP;" orders too). Events are pumped on the test's
// thread; the link timers run on fake clocks.
#include "app/RemoteLotBinding.h"
#include "core/GlobalVariable.h"
#include "platform/db/Pxlib.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/UITypes.h"
#include "plc/PCPLC.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemCreateNewLot.h"
#include "secsgem/SecsGemForm.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/RegistryWriteLock.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/TestHome.h"
#include "ui/lot/StartLot.h"
#include "model/LotID.h"
#include "tests/support/ParadoxWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qmhostsim::Verdict;
namespace fs = std::filesystem;

std::string ReadAll(const AnsiString& path)
{
    std::ifstream in(rtl::NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the program around the two links did, in order.
struct Program {
    std::vector<std::string> steps;  // "lot start ...", "close tables", "lot active"
    std::vector<std::string> errors;
    int lotStartCode = 0;
    std::function<void()> duringStart;  // inside the lot start, before its code
    TfrmStartLot* form = nullptr;       // set: the real lot start form starts the lot
    bool dunmirFormat = false;
    int dunmirResult = 0;
    std::vector<bool> unitValidationBits;  // written to the PLC
};

class RemoteNewLotTest : public ::testing::Test {
protected:
    RemoteNewLotTest() : converter_("127.0.0.1", 0), host_("127.0.0.1", 0, 0)
    {
        std::string error;
        EXPECT_TRUE(converter_.Start(&error)) << error;
        EXPECT_TRUE(host_.Start(&error)) << error;
        globals_.StartLotNo = "LOT1";
        globals_.TimeStampNewLot = "20261227090000";
        productDir_ = kvtest::Home() + "/share/product/";
        for (const char* f : {"CHIP_TYPE.DB", "CHIP_TYPE.PX", "CHIP_TYPE.VAL", "SUB_TYPE.DB",
                              "SUB_TYPE.PX", "SUB_TYPE.VAL"}) {
            fs::create_directories(productDir_);
            std::ofstream(productDir_ + f) << "new " << f;
        }
        savedWiring_ = TfrmSECSGEM::Wiring().Links;
        savedLinkObject_ = TfrmSecsGEMCreateNewLot::LinkObject();
        BindRemoteLot([this] { return qm_.get(); });
        TSecsGemLinks links = TfrmSECSGEM::Wiring().Links;
        TfrmSECSGEM::Wiring().Links = savedWiring_;
        Program& p = program_;
        links.PostTcpIpError = [&p](const AnsiString& text, const AnsiString&, bool, bool) {
            p.errors.push_back(text);
        };
        auto lotStart = [&p](const char* way) {
            return [&p, way](const AnsiString& chip, const AnsiString& lot,
                             const AnsiString& product, const AnsiString& side) {
                p.steps.push_back(std::string(way) + " " + chip + " " + lot + " " + product + " [" +
                                  side + "]");
                if (p.form)
                    return std::string(way) == "remote lot start"
                               ? p.form->RemoteSecsGemNewLot(chip, lot, side, product)
                               : p.form->OfflineSecsGemNewLot(chip, lot, side, product);
                if (p.duringStart) p.duringStart();
                return p.lotStartCode;
            };
        };
        links.SecsGemRemoteNewLot = lotStart("remote lot start");
        links.SecsGemOfflineNewLot = lotStart("offline lot start");
        links.CloseMasterDataTables = [&p] { p.steps.push_back("close tables"); };
        links.DunmirFormat = [&p] { return p.dunmirFormat; };
        links.SetLotActive = [&p](bool on) { p.steps.push_back(on ? "lot active" : "lot idle"); };
        links.WriteUnitValidationBit = [&p](bool on) { p.unitValidationBits.push_back(on); };
        // A reel of tape 1 is complete at 10 units.
        links.TapedCount = [](int) { return 10u; };
        links.RequiredQuantityCaption = [](int) { return AnsiString("10"); };
        client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &globals_, links, std::make_unique<kvtest::FakeLinkTimer>());
        client_->SetIPPort(converter_.Port());
        auto wait = std::make_unique<kvtest::FakeLinkTimer>();
        wait_ = wait.get();
        qm_ = std::make_unique<TQMTCPIP>("QM", QmLinks(), std::make_unique<kvtest::FakeLinkTimer>(),
                                         std::move(wait));
        qm_->SetPortNo(host_.LotPort());
        TfrmSecsGEMCreateNewLot::LinkObject() = [this] { return client_.get(); };
    }

    ~RemoteNewLotTest() override { TfrmSecsGEMCreateNewLot::LinkObject() = savedLinkObject_; }

    TQMLinks QmLinks()
    {
        TQMLinks l;
        // "LNP;" goes to the program's lot start form (none made: the lot start's refusal).
        BindQmRemoteLot(l);
        l.SetSecsGemChipType = [this](const AnsiString& chip) { client_->SetChipType(chip); };
        l.ProductDirectoryPath = [this] { return AnsiString(productDir_); };
        l.LoadDunmirBinTable = [this](const AnsiString&, bool) { return program_.dunmirResult; };
        // The reply wait as the operator sees it: the host's answer, then the box's ticks
        // until it offers OK (taken) or Cancel (pressed).
        l.ShowReplyWait = [this](TQMReplyWaitBox& box) {
            if (!silent_) {
                kvtest::SpinUntil([&] {
                    const TQMTCPIP& q = *qm_;
                    return q.WaitKind == 4
                               ? q.DunmirAccepted || q.DunmirRefused
                               : q.NewLotAccepted || q.NewLotRefused || q.ProductDBCopyFailed;
                });
            }
            while (box.Result == TQMReplyWaitBox::Open && !box.CancelVisible && wait_->Enabled())
                wait_->Advance(1000ms);
            if (box.Result == TQMReplyWaitBox::Open) box.Result = TQMReplyWaitBox::Cancel;
            return box.Result == TQMReplyWaitBox::OK;
        };
        return l;
    }

    void ConnectBoth()
    {
        client_->Connect();
        qm_->Connect();
        ASSERT_TRUE(kvtest::SpinUntil([&] {
            return client_->Connected && converter_.HasHandler() && qm_->Connected &&
                   host_.Lot().HasClient();
        }));
    }

    // The host's recipe select, pumped until the client has answered it and the road has ended
    // (the acknowledgement first, then whatever the road sends). The client takes the host's
    // commands one after the other, so the answer to a query sent behind the select comes when
    // the road is over.
    void PPSelect(const std::string& params, size_t qmFrames)
    {
        ASSERT_TRUE(converter_.SendCommand("PP-SELECT", "EQ01", "5", params));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= qmFrames; }));
        const size_t queries = QueryReplies();
        ASSERT_TRUE(converter_.SendCommand("VID_QUERY", "EQ01", "77", "148"));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return QueryReplies() > queries; }));
    }
    size_t QueryReplies() const
    {
        size_t n = 0;
        for (const auto& f : converter_.Frames()) n += IsQueryReply(f.raw) ? 1 : 0;
        return n;
    }
    static bool IsQueryReply(const std::string& raw)
    {
        return raw.find("VID_QUERY_REPLY") != std::string::npos;
    }

    // What the QM host received, less the error reports ("E;...") the QM link sends of its
    // own while it waits.
    std::vector<std::string> QmFrames() const
    {
        std::vector<std::string> out;
        for (const auto& f : host_.LotFrames()) {
            EXPECT_TRUE(f.accepted) << f.fault << ": " << f.payload;
            if (f.payload.rfind("E;", 0) != 0) out.push_back(f.payload);
        }
        return out;
    }

    std::vector<std::string> ConverterFrames() const
    {
        std::vector<std::string> out;
        for (const auto& f : converter_.Frames()) {
            EXPECT_TRUE(f.accepted) << f.fault << ": " << f.raw;
            if (!IsQueryReply(f.raw)) out.push_back(f.raw.substr(1, f.raw.size() - 2));
        }
        return out;
    }

    secsgemsim::Converter converter_;
    qmhostsim::QmHost host_;
    TGlobalVariable globals_;
    Program program_;
    std::string productDir_;
    bool silent_ = false;
    TSecsGemLinks savedWiring_;
    std::function<TSecsGemTHDataClientTCPIP*()> savedLinkObject_;
    kvtest::FakeLinkTimer* wait_ = nullptr;
    std::unique_ptr<TSecsGemTHDataClientTCPIP> client_;
    std::unique_ptr<TQMTCPIP> qm_;
};

const char* const kAck =
    "CMD/A=CMD_ACK MID/A=EQ01 TID/U4=5 ECD/B=0 ETX/A=Acknowledge, command has been performed.";

TEST_F(RemoteNewLotTest, ARecipeSelectCreatesTheLotThroughTheQmHostAndReportsItToBoth)
{
    ConnectBoth();
    client_->SetTapeLabelData(1, "REEL-1");
    host_.ChipType = "CHIP-Q";
    PPSelect("PPID,RCP1;LOTID,l-77.a;OPID,OP9;PRODUCT,P-5", 3);
    // The QM host: the request with the pairs, "DADUDO?", then the lot as the handler made it.
    EXPECT_EQ(QmFrames(),
              (std::vector<std::string>{"HLNP;PPID,RCP1|LOTID,l-77.a|OPID,OP9|PRODUCT,P-5",
                                        "DADUDO?", "LNP;l-77.a;CHIP-Q;OP9;P-5;"}));
    // The lot start got the host's chip type and the record's lot and product, after the
    // QM host's acceptance had brought the product database over.
    EXPECT_EQ(program_.steps,
              (std::vector<std::string>{"remote lot start CHIP-Q l-77.a P-5 []", "lot active"}));
    EXPECT_EQ(client_->ChipType, "CHIP-Q");
    std::ifstream db("DB/CHIP_TYPE.DB");
    EXPECT_TRUE(db.good());
    // The SECS/GEM host: the acknowledgement, then event 103 with the lot and the recipe.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() >= 2; }));
    EXPECT_EQ(ConverterFrames(),
              (std::vector<std::string>{
                  kAck, "CMD/A=EVENT_REPORT MID/A=EQ01 EVENT_ID/U4=103 VID/A=101,l-77.a;24,RCP1"}));
    EXPECT_EQ(client_->TapeLabelData[0], "");
    EXPECT_TRUE(program_.errors.empty());
}

// Each way the road stops: what the QM host hears, what the operator sees, what the SECS/GEM
// host gets (the acknowledgement only), and whether the lot start ran.
TEST_F(RemoteNewLotTest, EachRefusalIsAnsweredToTheQmHostAndShownAndNoEventGoesOut)
{
    struct Case {
        const char* name;
        const char* lotId;
        Verdict qm;
        int lotStartCode;
        bool dunmir;
        std::vector<std::string> qmFrames;  // after the HLNP request, when one went out
        const char* error;
        bool lotStarted;
    };
    const std::string prefix = "TH unable to complete start new lot process with Error Code: ";
    const std::vector<Case> cases = {
        {"QM refuses",
         "L-78",
         Verdict::Nak,
         0,
         false,
         {"LNP;99;Unable to New Lot by QM !"},
         "Unable to New Lot by QM !",
         false},
        {"QM silent",
         "L-78",
         Verdict::Silent,
         0,
         false,
         {"LNP;99;Unable to New Lot by QM !"},
         "Unable to New Lot by QM !",
         false},
        {"chip type missing",
         "L-78",
         Verdict::Ack,
         4,
         false,
         {"LNP;4;" + prefix + "4, Error Message: Unable to find ChipType !!"},
         "",
         true},
        {"vision package refused",
         "L-78",
         Verdict::Ack,
         5,
         false,
         {"LNP;5;" + prefix + "5 !!"},
         "",
         true},
        {"lot id used",
         "L-78",
         Verdict::Ack,
         12,
         false,
         {"LNP;12;" + prefix + "12, Error Message: Lot ID is used !!"},
         "",
         true},
        {"Dunmir refused",
         "L-78",
         Verdict::Ack,
         0,
         true,
         {"DUNMIR?", "LNP;99;Unable to process Dunmir Info due to wrong format !"},
         "Unable to process Dunmir Info due to wrong format at New Lot with QM !",
         true},
    };
    ConnectBoth();
    client_->SetActivateDatalog(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program_ = Program();
        program_.lotStartCode = c.lotStartCode;
        program_.dunmirFormat = c.dunmir;
        program_.dunmirResult = 1;
        silent_ = c.qm == Verdict::Silent;
        host_.Script("HLNP", {c.qm});
        host_.ClearLotFrames();
        converter_.ClearFrames();
        client_->SetTapeLabelData(2, "REEL-2");
        PPSelect(std::string("LOTID,") + c.lotId + ";OPID,OP9",
                 1 + c.qmFrames.size() + (c.dunmir ? 1 : 0));
        std::vector<std::string> want = {std::string("HLNP;LOTID,") + c.lotId + "|OPID,OP9"};
        want.insert(want.end(), c.qmFrames.begin(), c.qmFrames.end());
        EXPECT_EQ(QmFrames(), want);
        const std::string shown =
            *c.error ? c.error : c.qmFrames.back().substr(c.qmFrames.back().find(';', 4) + 1);
        EXPECT_EQ(program_.errors, std::vector<std::string>{shown});
        EXPECT_EQ(ConverterFrames(), std::vector<std::string>{kAck});
        EXPECT_EQ(program_.steps.size(), c.lotStarted ? 1u : 0u);  // never "lot active"
        EXPECT_EQ(client_->TapeLabelData[1], "REEL-2");
    }
    // The datalog holds one line per refusal, the QM host's with the pairs it was sent.
    client_->CloseDatalogFile();
    const std::string log = ReadAll(client_->SecsGemDatalogDir + client_->SecsGemDatalogFileName);
    for (const char* line :
         {" Message: Unable to New Lot by QM (LOTID,L-78|OPID,OP9) !\r\n",
          " Message: TH unable to complete start new lot process with Error Code: 12, Error "
          "Message: Lot ID is used !! !\r\n",
          " Message: Unable to process Dunmir Info due to wrong format at New Lot with QM !\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A lot ID the operator's dialogs would refuse goes no further: no request to the QM host, no
// product database, no lot start; the QM host hears the lot start's code for it.
TEST_F(RemoteNewLotTest, ALotIdTheDialogsWouldRefuseIsAnsweredBeforeAnyLotOrFileIsMade)
{
    ConnectBoth();
    const std::string prefix = "TH unable to complete start new lot process with Error Code: ";
    const std::pair<const char*, const char*> cases[] = {
        {"LOTID,../x", "14"}, {"LOTID,AB_1", "14"}, {"LOTID, L1", "14"}, {"OPID,OP9", "11"}};
    for (const auto& [params, code] : cases) {
        SCOPED_TRACE(params);
        program_ = Program();
        host_.ClearLotFrames();
        client_->LotID.clear();
        PPSelect(params, 1);
        EXPECT_EQ(QmFrames(), std::vector<std::string>{"LNP;" + std::string(code) + ";" + prefix +
                                                       code + " !!"});
        EXPECT_EQ(program_.errors, std::vector<std::string>{prefix + code + " !!"});
        EXPECT_TRUE(program_.steps.empty());
    }
    EXPECT_FALSE(fs::exists("DB"));
}

// A value that would make an item or a frame of its own in the list the QM host is sent is
// refused with the converter's invalid-parameter code: no request, no lot, the record as it was.
TEST_F(RemoteNewLotTest, AValueThatWouldAddAnItemToTheQmHostsListIsRefused)
{
    ConnectBoth();
    client_->LotID = "DAY-1";
    for (const char* params :
         {"LOTID,L-1|OPID,X;OPID,OP9", "LOTID,L-1;OPID,OP9|LOTQTY,1", "PPID,R|X,1;LOTID,L-1"}) {
        SCOPED_TRACE(params);
        program_ = Program();
        host_.ClearLotFrames();
        converter_.ClearFrames();
        PPSelect(params, 0);
        const std::vector<std::string> acks = ConverterFrames();
        ASSERT_EQ(acks.size(), 1u);
        EXPECT_NE(acks[0].find("TID/U4=5 ECD/B=3 ETX/A=At least one parameter is invalid."),
                  std::string::npos)
            << acks[0];
        EXPECT_EQ(QmFrames(), std::vector<std::string>{});
        EXPECT_TRUE(program_.steps.empty());
        EXPECT_EQ(client_->LotID, "DAY-1");
    }
}

// The link's lot record as the registry holds it: lot ID, recipe, operator, unit validation.
std::vector<std::string> StoredLotRecord()
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, false)) return {};
    return {reg.ReadString("LotID"), reg.ReadString("PPID"), reg.ReadString("OperatorID"),
            reg.ReadBool("ActivatePPUpdate") ? "1" : "0"};
}

// A recipe select whose lot does not start, sent while lot DAY-1 runs, leaves DAY-1's record as
// it was: in the registry, the PLC's unit-validation bit, and the lot ID that the running lot's
// unit and reel events carry. The lot start refusing puts back the chip type the QM host's
// acceptance stored; the QM host down refuses at its request.
TEST_F(RemoteNewLotTest, ARecipeSelectWhoseLotDoesNotStartLeavesTheRunningLotsRecord)
{
    ConnectBoth();
    host_.ChipType = "CHIP-Q";
    PPSelect("PPID,RCP1;LOTID,DAY-1;OPID,OP9;UNITVALIDATION,1", 3);
    ASSERT_EQ(program_.steps.back(), "lot active");
    const std::vector<std::string> running = {"DAY-1", "RCP1", "OP9", "1"};
    EXPECT_EQ(StoredLotRecord(), running);
    EXPECT_EQ(program_.unitValidationBits, (std::vector<bool>{false, true}));  // made, started

    // The QM host accepts with another chip type; the lot start refuses.
    program_ = Program();
    program_.lotStartCode = 4;
    host_.ChipType = "CHIP-Z";
    host_.ClearLotFrames();
    PPSelect("PPID,RCP7;LOTID,OTHER-2;OPID,OP2;UNITVALIDATION,0", 2);
    EXPECT_EQ(QmFrames().back(),
              "LNP;4;TH unable to complete start new lot process with Error Code: 4, Error "
              "Message: Unable to find ChipType !!");
    EXPECT_EQ(StoredLotRecord(), running);
    EXPECT_EQ(client_->ChipType, "CHIP-Q");
    EXPECT_TRUE(program_.unitValidationBits.empty());

    // The QM host down: acknowledged, then refused.
    host_.Stop();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !qm_->Connected; }));
    program_ = Program();
    converter_.ClearFrames();
    PPSelect("PPID,RCP9;LOTID,INTRUDER;OPID,OP1;UNITVALIDATION,0", 0);
    EXPECT_EQ(program_.errors, std::vector<std::string>{"Unable to New Lot by QM !"});
    EXPECT_EQ(ConverterFrames(), std::vector<std::string>{kAck});
    EXPECT_EQ(StoredLotRecord(), running);
    EXPECT_TRUE(program_.unitValidationBits.empty());
    EXPECT_EQ(client_->LotID, "DAY-1");
    EXPECT_TRUE(client_->ActivatePPUpdate);

    // The running lot's units and reels go on reporting DAY-1.
    converter_.ClearFrames();
    client_->ReportSortA1(1);
    client_->FinishReel(1);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter_.FrameCount() >= 2; }));
    // Each event's number and its lot (VID 101).
    std::vector<std::string> events;
    for (const auto& f : converter_.Frames()) {
        const std::string vids = ";" + f.Value("VID");
        const size_t at = vids.find(";101,");
        const std::string lot =
            at == std::string::npos ? "" : vids.substr(at + 5, vids.find(';', at + 5) - at - 5);
        events.push_back(f.Value("EVENT_ID") + " " + lot);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"104 DAY-1", "105 DAY-1"}));
}

// A start that owed the lot's event 103 with the flush that stored the lot, and then did not go
// through, forgives it; a settings file that takes nothing by then (another process holds it)
// keeps it owed on disk, which is told: a stop before the file takes it would send the event of
// a lot that never started. Once the file takes it, nothing is owed.
TEST_F(RemoteNewLotTest, AnEventForgivenThatTheSettingsFileDoesNotTakeIsTold)
{
    ConnectBoth();
    host_.ChipType = "CHIP-Q";
    vcl::ScriptedDialogs dialogs;
    std::optional<kvtest::HeldSettingsStore> held;
    program_.lotStartCode = 4;
    program_.duringStart = [&] {
        client_->OweStartingLot();
        held.emplace();  // the event owed on disk, then the file held
        ASSERT_TRUE(held->Holding());
    };
    PPSelect("PPID,RCP7;LOTID,OTHER-2;OPID,OP2;UNITVALIDATION,0", 2);
    std::vector<std::string> told;
    for (const auto& box : dialogs.boxes())
        if (box.caption == "SECSGEM - Settings File") told.push_back(box.text);
    EXPECT_EQ(told, std::vector<std::string>{
                        "The frame owed to SECSGEM is no longer owed, but the settings file did "
                        "not take that: a stop before the settings file takes it would send it "
                        "after all.\r\nPlease check the settings file's disk."});
    held->Release();
    ASSERT_TRUE(registry::Store::MakeDurable());
    registry::Store::ResetForTests();  // read from the file again, as after a restart
    converter_.ClearFrames();
    ASSERT_TRUE(client_->SendEventReport103());
    EXPECT_EQ(ConverterFrames(), std::vector<std::string>{}) << "no event of a lot not started";
}

// The offline dialog: the operator's checks with their boxes, then the same road as the host's
// without the SECS/GEM host.
TEST_F(RemoteNewLotTest, TheOfflineDialogChecksTheOperatorsEntriesAndCreatesTheLot)
{
    vcl::ScriptedDialogs dialogs;
    ConnectBoth();
    TfrmSecsGEMCreateNewLot dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), "SECSGEM - Create New Lot");
    EXPECT_EQ(dialog.txtProductNo->MaxLength(), 20);
    EXPECT_EQ(dialog.txtLotID->MaxLength(), 0);
    auto fill = [&](const char* ppid, const char* lot, const char* op, const char* product) {
        dialog.txtPPID->setText(ppid);
        dialog.txtLotID->setText(lot);
        dialog.txtOperatorID->setText(op);
        dialog.txtProductNo->setText(product);
    };
    dialog.txtLotQty->setText(" 100 ");
    dialog.txtChipTypeName->setText("qfn");
    struct Check {
        const char *ppid, *lot, *op, *product, *box;
    };
    const Check checks[] = {
        {"", "L1", "OP9", "P5", "Make sure PPID is not empty !!"},
        {"R", "", "OP9", "P5", "Make sure LotID is not empty !!"},
        {"R", " l-1", "OP9", "P5", "Make sure LotID is valid !!"},
        {"R", "l_1", "OP9", "P5", "Make sure LotID is valid !!"},
        {"R", "l-1", "", "P5", "Make sure OperatorID is not empty !!"},
        {"R", "l-1", "OP9", "", "Make sure Product No is not empty !!"},
        // An entry that would add an item to the lists the QM host is sent.
        {"R|X,1", "l-1", "OP9", "P5", "Make sure PPID holds no \";\" or \"|\" !!"},
        {"R", "l-1", "OP9;LOTQTY,5", "P5", "Make sure OperatorID holds no \";\" or \"|\" !!"},
        // A control character would end the QM host's frame inside the field (ETX) or reach
        // the host whole, as the host's own recipe select is refused for.
        {"R", "l-1", "OP6\x03X", "P5", "Make sure OperatorID holds no control character !!"},
        {"R", "l-1",
         "OP\x01"
         "6",
         "P5", "Make sure OperatorID holds no control character !!"},
        {"R\x02X", "l-1", "OP9", "P5", "Make sure PPID holds no control character !!"},
        {"R", "l-1", "OP9",
         "P\x7f"
         "5",
         "Make sure Product No holds no control character !!"},
    };
    for (const Check& c : checks) {
        SCOPED_TRACE(c.box);
        dialogs.clear();
        fill(c.ppid, c.lot, c.op, c.product);
        dialog.btnOK->Click();
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().text, c.box);
        EXPECT_EQ(dialogs.last().caption, "SECSGEM - Offline Create New Lot");
        EXPECT_EQ(dialogs.last().flags, vcl::MB_OK);
    }
    EXPECT_EQ(host_.LotFrameCount(), 0u);
    // The QM host refuses: the error box, and the dialog stays open.
    host_.Script("HLNP", {Verdict::Nak});
    dialogs.clear();
    fill("   ", "l-1.x", "op9", " p5 ");
    dialog.btnOK->Click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              "Unable to trigger Start New Lot by QM !!\r\nPlease check QM "
              "Diagnostic for more information !!");
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONERROR);
    EXPECT_EQ(dialog.ModalResult(), vcl::mrNone);
    EXPECT_EQ(dialog.txtLotID->Text(), "L-1.X");
    const std::string request =
        "HLNP;PPID,|LOTID,L-1.X|OPID,OP9|LOTQTY,100|DEVICE,|PROFILE,|FAMILY,|SUBFAMILY,|"
        "OPERATION,|EPA,|PRODUCT,P5|FACILITY,|CHIPTYPE,QFN|OPNAME,";
    EXPECT_EQ(QmFrames(), std::vector<std::string>{request});
    EXPECT_TRUE(program_.steps.empty());

    // The lot start refuses: its code and text to the QM host and in a box.
    host_.ClearLotFrames();
    dialogs.clear();
    program_.lotStartCode = 8;
    // The blanks-only PPID went out empty and stays so: it is typed again.
    EXPECT_EQ(dialog.txtPPID->Text(), "");
    fill("   ", "l-1.x", "op9", " p5 ");
    dialog.btnOK->Click();
    const std::string refused =
        "TH unable to complete start new lot process with error code: 8: "
        "Please select ChipType with valid data !!";
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 2; }));
    EXPECT_EQ(QmFrames(), (std::vector<std::string>{request, "LNP;8;" + refused}));
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, refused);
    EXPECT_EQ(dialogs.last().flags, vcl::MB_OK | vcl::MB_ICONERROR);
    EXPECT_EQ(program_.steps,
              (std::vector<std::string>{"close tables", "offline lot start CHIP-A L-1.X P5 []"}));

    // Dunmir refused: the lot stays started, the QM host hears "99", not the lot.
    host_.ClearLotFrames();
    dialogs.clear();
    program_ = Program();
    program_.dunmirFormat = true;
    program_.dunmirResult = 1;
    fill("   ", "l-1.x", "op9", " p5 ");
    dialog.btnOK->Click();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 4; }));
    EXPECT_EQ(QmFrames(), (std::vector<std::string>{
                              request, "DUNMIR?",
                              "LNP;99;Unable to process Dunmir Info due to wrong format !!"}));
    EXPECT_EQ(dialogs.last().text, "Unable to process Dunmir info due to wrong format !!");
    EXPECT_EQ(program_.steps.size(), 2u);  // no "lot active"
    EXPECT_EQ(dialog.ModalResult(), vcl::mrNone);

    // Accepted and started: "DADUDO?", the lot to the QM host, the lot marked active, closed.
    host_.ClearLotFrames();
    dialogs.clear();
    program_ = Program();
    client_->SetTapeLabelData(3, "REEL-3");
    fill("   ", "l-1.x", "op9", " p5 ");
    dialog.btnOK->Click();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 3; }));
    EXPECT_EQ(QmFrames(),
              (std::vector<std::string>{request, "DADUDO?", "LNP;L-1.X;CHIP-A;OP9;P5;"}));
    EXPECT_EQ(program_.steps,
              (std::vector<std::string>{"close tables", "offline lot start CHIP-A L-1.X P5 []",
                                        "lot active"}));
    EXPECT_EQ(dialogs.count(), 0u);
    EXPECT_EQ(dialog.ModalResult(), vcl::mrOk);
    EXPECT_EQ(client_->TapeLabelData[2], "");
    // Nothing went to the SECS/GEM host.
    kvtest::Spin(30ms);
    EXPECT_EQ(converter_.FrameCount(), 0u);
}

// The offline dialog while lot DAY-1 runs: refused with 2 before the QM host is asked, so the
// product database stays the running lot's and the link's record, which DAY-1's events carry,
// stays DAY-1's; with no lot open and the QM host down, the record stays as it was too.
TEST_F(RemoteNewLotTest, TheOfflineDialogLeavesTheRunningLotsRecordUnlessItsLotStarts)
{
    fs::create_directories("DB");
    std::ofstream("DB/CHIP_TYPE.DB") << "the running lot's";
    TfrmStartLot form(nullptr);
    form.Links.Settings = &globals_;
    bool open = true;
    form.Links.LotOpen = [&open] { return open; };
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &form);
    program_.form = &form;
    ConnectBoth();
    TSecsGemLotRecord day = client_->LotRecord();
    day.LotID = "DAY-1";
    day.PPID = "RCP1";
    day.OperatorID = "OP9";
    day.LotQty = "250";
    client_->SetLotRecord(day);
    const std::vector<std::string> running = {"DAY-1", "RCP1", "OP9",
                                              day.ActivatePPUpdate ? "1" : "0"};

    vcl::ScriptedDialogs dialogs;
    TfrmSecsGEMCreateNewLot dialog(nullptr);
    dialog.txtPPID->setText("RCP7");
    dialog.txtLotID->setText("OFF-9");
    dialog.txtOperatorID->setText("OP2");
    dialog.txtLotQty->setText("30");
    dialog.txtProductNo->setText("P5");
    dialog.btnOK->Click();
    const std::string refused =
        "TH unable to complete start new lot process with error code: 2: Previous Lot is not "
        "end properly !!";
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 1; }));
    kvtest::Spin(30ms);
    EXPECT_EQ(QmFrames(), std::vector<std::string>{"LNP;2;" + refused});
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, refused);
    EXPECT_EQ(dialog.ModalResult(), vcl::mrNone);
    EXPECT_EQ(ReadAll("DB/CHIP_TYPE.DB"), "the running lot's");
    EXPECT_EQ(StoredLotRecord(), running);
    EXPECT_EQ(client_->LotID, "DAY-1");
    EXPECT_EQ(client_->LotQty, "250");

    // No lot open, the QM host down: refused at its request, the record still DAY-1's.
    open = false;
    host_.Stop();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !qm_->Connected; }));
    dialogs.clear();
    dialog.btnOK->Click();
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text,
              "Unable to trigger Start New Lot by QM !!\r\nPlease check QM "
              "Diagnostic for more information !!");
    EXPECT_EQ(StoredLotRecord(), running);
    EXPECT_EQ(client_->LotID, "DAY-1");
    EXPECT_EQ(client_->LotQty, "250");
}

}  // namespace

namespace {

// The product directory the QM host's acceptance brings over: a real chip-type table.
void MakeProductDirectory(const std::string& productDir)
{
    std::vector<kvtest::PxField> fields = {{"ChipType", pxfAlpha, 30},
                                           {"ControlFile", pxfAlpha, 20}};
    std::vector<kvtest::PxValue> row = {kvtest::PxValue("CHIP-Q"), kvtest::PxValue("#T1")};
    for (const char* f :
         {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile", "ZU300No2CalFile"}) {
        fields.push_back({f, pxfAlpha, 40});
        row.push_back(kvtest::PxValue(std::string("Q_") + f));
    }
    kvtest::WriteParadox(fs::path(productDir) / "CHIP_TYPE.DB", fields, 1, {row});
}

}  // namespace

// The host's recipe select reaches the lot start form itself: the QM host's chip type is looked
// up in the product directory it brought over, the lot is registered and started with the host's
// lot quantity as its input; the same lot ID selected again is refused with its code and text.
TEST_F(RemoteNewLotTest, ARecipeSelectStartsTheLotOnTheLotStartFormAndALotIdAgainIsRefused)
{
    MakeProductDirectory(productDir_);
    TfrmStartLot form(nullptr);
    form.Links.Settings = &globals_;
    form.Links.ChipTypeRecord = ReadChipTypeRecord;
    form.Links.SecsGemLotQty = [this] { return client_->StartingLotQty(); };
    program_.form = &form;
    globals_.LotInputQuantity = "77";  // the previous lot's
    ConnectBoth();
    host_.ChipType = "CHIP-Q";
    PPSelect("PPID,RCP1;LOTID,L-90;OPID,OP9;LOTQTY,250;PRODUCT,P-5", 3);
    EXPECT_EQ(QmFrames(),
              (std::vector<std::string>{"HLNP;PPID,RCP1|LOTID,L-90|OPID,OP9|LOTQTY,250|PRODUCT,P-5",
                                        "DADUDO?", "LNP;L-90;CHIP-Q;OP9;P-5;"}));
    EXPECT_EQ(globals_.StartLotNo, "L-90");
    EXPECT_EQ(globals_.LotInputQuantity, "250") << "the host's lot is the lot's traveller";
    EXPECT_EQ(globals_.ChipType, "CHIP-Q");
    EXPECT_EQ(globals_.MC2CalFile, "Q_ZU300No2CalFile");
    EXPECT_FALSE(CLotID().IsFree("L-90"));

    PPSelect("PPID,RCP1;LOTID,L-90;OPID,OP9;LOTQTY,999;PRODUCT,P-5", 5);
    const std::vector<std::string> frames = QmFrames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[4],
              "LNP;12;TH unable to complete start new lot process with Error Code: 12, "
              "Error Message: Lot ID is used !!");
    EXPECT_EQ(globals_.StartLotNo, "L-90");
    EXPECT_EQ(globals_.LotInputQuantity, "250") << "a refused lot changes the running one's";
}

// A host's lot that the lot start form refuses because the PLC did not take the host link's
// clear of the last lot's bin counts: the QM host and the offline dialog's operator hear that
// reason with the code, as the operator's own New Lot's box gives it, not the unread yield data
// the code's own text names.
TEST_F(RemoteNewLotTest, AHostLotWhoseClearThePlcRefusedIsRefusedWithThatReason)
{
    MakeProductDirectory(productDir_);
    TfrmStartLot form(nullptr);
    form.Links.Settings = &globals_;
    form.Links.ChipTypeRecord = ReadChipTypeRecord;
    AnsiString clearedFor;
    // The host link's lot start as bound, its clear refused by the PLC.
    form.Links.HostLinkStartNewLot = [&] {
        clearedFor = globals_.StartLotNo;
        return TPCPLC::LotClearRefusedText(globals_.StartLotNo);
    };
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &form);
    program_.form = &form;
    ConnectBoth();
    host_.ChipType = "CHIP-Q";
    const std::string reason =
        "The PLC did not take the clear of the last lot's bin counts: lot L-91 is not started. "
        "Start it again once the PLC link answers.";
    PPSelect("PPID,RCP1;LOTID,L-91;OPID,OP9;PRODUCT,P-5", 2);
    EXPECT_EQ(clearedFor, "L-91");
    EXPECT_EQ(QmFrames(),
              (std::vector<std::string>{"HLNP;PPID,RCP1|LOTID,L-91|OPID,OP9|PRODUCT,P-5",
                                        "LNP;3;TH unable to complete start new lot process with "
                                        "Error Code: 3, Error Message: " +
                                            reason}));
    EXPECT_EQ(globals_.StartLotNo, "LOT1") << "the refused lot is not the station's";

    host_.ClearLotFrames();
    vcl::ScriptedDialogs dialogs;
    TfrmSecsGEMCreateNewLot dialog(nullptr);
    dialog.txtPPID->setText("RCP1");
    dialog.txtLotID->setText("L-91");
    dialog.txtOperatorID->setText("OP9");
    dialog.txtProductNo->setText("P-5");
    dialog.btnOK->Click();
    const std::string refused =
        "TH unable to complete start new lot process with error code: 3: " + reason;
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 2; }));
    EXPECT_EQ(QmFrames().back(), "LNP;3;" + refused);
    ASSERT_GE(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().text, refused);
}

// The QM host's "LNP;" order reaches the lot start form through the program's binding: the lot
// starts and is answered with its fields; the same lot ID again, and an unknown chip type, are
// answered with their codes.
TEST_F(RemoteNewLotTest, TheQmHostsLotOrderStartsTheLotOnTheLotStartForm)
{
    MakeProductDirectory(productDir_);
    TfrmStartLot form(nullptr);
    form.Links.Settings = &globals_;
    form.Links.ChipTypeRecord = ReadChipTypeRecord;
    form.Links.UploadTestProgramsOfEdits = [](bool, bool) {
        return true;
    };  // no serial tester in use
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &form);
    globals_.LotInputQuantity = "250";  // the last SECS/GEM lot's
    TSecsGemLotRecord last;
    last.LotID = "SG-7";
    last.PPID = "RCP1";
    last.LotQty = "250";
    client_->SetLotRecord(last);
    ConnectBoth();
    const std::vector<std::pair<std::string, std::string>> orders = {
        {"LNP;Q-1;CHIP-Q;E7;P9;G2", "LNP;Q-1;CHIP-Q;E7;P9;G2"},
        {"LNP;Q-1;CHIP-Q;E7;P9;G2", "LNP;12"},
        {"LNP;Q-2;NOCHIP;E7;P9;G2", "LNP;4"},
        // The refused lot gave its ID back: the host's retry with a chip type that exists starts.
        {"LNP;Q-2;CHIP-Q;E7;P9;G2", "LNP;Q-2;CHIP-Q;E7;P9;G2"},
    };
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(orders[i].first);
        ASSERT_TRUE(host_.SendOrder(orders[i].first));
        ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= i + 1; }));
        EXPECT_EQ(QmFrames().back(), orders[i].second);
        if (i == 0) {
            EXPECT_EQ(globals_.StartLotNo, "Q-1");
            EXPECT_EQ(globals_.ChipType, "CHIP-Q");
            EXPECT_EQ(globals_.LotInputQuantity, "") << "no quantity of an earlier lot";
            EXPECT_TRUE(form.LotActive());
            // The SECS/GEM lot record names the QM lot, in memory and in the registry.
            EXPECT_EQ(client_->LotID, "Q-1");
            EXPECT_EQ(client_->LotQty, "");
            EXPECT_EQ(client_->PPID, "");
            EXPECT_EQ(client_->OperatorID, "E7");
            EXPECT_EQ(StoredLotRecord(), (std::vector<std::string>{"Q-1", "", "E7", "0"}));
        }
    }
    EXPECT_EQ(globals_.StartLotNo, "Q-2");
}

// With dual lot the QM host's order, which names no side, starts its lot on side A: it is taken
// while side B, the operator's current side, runs, and refused before "DB\\" is replaced while
// side A runs though the current side B is free.
TEST_F(RemoteNewLotTest, TheQmHostsLotOrderIsJudgedOnTheSideItsLotTakes)
{
    MakeProductDirectory(productDir_);
    TfrmStartLot form(nullptr);
    form.Links.Settings = &globals_;
    form.Links.ChipTypeRecord = ReadChipTypeRecord;
    form.Links.UploadTestProgramsOfEdits = [](bool, bool) { return true; };
    bool running[2] = {false, false};  // side A, side B
    int current = 1;                   // the operator chose side B
    form.Links.DualLotActive = [] { return true; };
    form.Links.SelectDualLotSide = [&](const AnsiString& side, bool) {
        current = side == "B" ? 1 : 0;
    };
    form.Links.LotOpen = [&] { return running[current]; };
    form.Links.SideLotOpen = [&](const AnsiString& side) { return running[side == "B" ? 1 : 0]; };
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &form);
    ConnectBoth();

    // Side A runs, side B is current and free: refused, the running lot's tables kept.
    running[0] = true;
    fs::create_directories("DB");
    std::ofstream("DB/CHIP_TYPE.DB") << "side A's";
    ASSERT_TRUE(host_.SendOrder("LNP;Q-1;CHIP-Q;E7;P9;G2"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 1; }));
    EXPECT_EQ(QmFrames().back(), "LNP;2");
    EXPECT_EQ(ReadAll("DB/CHIP_TYPE.DB"), "side A's");
    EXPECT_EQ(globals_.StartLotNo, "LOT1");

    // Side B runs, side A is free: the lot starts on side A.
    running[0] = false;
    running[1] = true;
    current = 1;
    ASSERT_TRUE(host_.SendOrder("LNP;Q-2;CHIP-Q;E7;P9;G2"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 2; }));
    EXPECT_EQ(QmFrames().back(), "LNP;Q-2;CHIP-Q;E7;P9;G2");
    EXPECT_EQ(globals_.StartLotNo, "Q-2");
    EXPECT_EQ(current, 0) << "side A is the lot's";
}

// A host's lot ordered while a lot is open is refused with 2 before anything of the running lot
// changes: the QM host's "LNP;" and the SECS/GEM host's recipe select alike leave "DB\" as the
// running lot has it, and the lot start uploads, purges and resets nothing; the recipe select
// asks the QM host nothing and tells it the refusal.
TEST_F(RemoteNewLotTest, AHostLotOrderedWhileALotIsOpenIsRefusedBeforeAnythingChanges)
{
    MakeProductDirectory(productDir_);
    fs::create_directories("DB");
    std::ofstream("DB/CHIP_TYPE.DB") << "the running lot's";
    TfrmStartLot form(nullptr);
    form.Links.Settings = &globals_;
    form.Links.ChipTypeRecord = ReadChipTypeRecord;
    form.Links.LotOpen = [] { return true; };
    std::vector<std::string> steps;
    form.Links.OpenProductDirectory = [&] {
        steps.push_back("open directory");
        return true;
    };
    form.Links.UploadAndCheckProgramsQuiet = [&] { steps.push_back("upload"); };
    form.Links.PurgeDetapeFiles = [&] { steps.push_back("purge"); };
    form.TapeBauNo[1] = "BAU-1";
    kvtest::ScopedGlobal<TfrmStartLot> made(frmStartLot, &form);
    program_.form = &form;
    ConnectBoth();
    host_.ChipType = "CHIP-Q";
    ASSERT_TRUE(host_.SendOrder("LNP;Q-1;CHIP-Q;E7;P9;G2"));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return host_.LotFrameCount() >= 1; }));
    PPSelect("PPID,RCP1;LOTID,L-91;OPID,OP9;PRODUCT,P-5", 2);
    EXPECT_EQ(QmFrames(),
              (std::vector<std::string>{"LNP;2",
                                        "LNP;2;TH unable to complete start new lot process with "
                                        "Error Code: 2, Error Message: Previous Lot is not end "
                                        "properly !!"}));
    EXPECT_EQ(ReadAll("DB/CHIP_TYPE.DB"), "the running lot's");
    EXPECT_EQ(steps, std::vector<std::string>{});
    EXPECT_EQ(form.TapeBauNo[1], "BAU-1");
    EXPECT_TRUE(program_.steps.empty());
    EXPECT_EQ(globals_.StartLotNo, "LOT1");
    EXPECT_EQ(ConverterFrames(), std::vector<std::string>{kAck});
}
