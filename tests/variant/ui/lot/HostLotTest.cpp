// The variant lot start's new lots against the soft PLC laid out as the variant's and the product
// directory "Chip_Type.DB": the host-driven lots with each of their answers, a lot ID used before,
// and OK's lot creation with the lot-side bit in DB52 and the new datalog on every activated TCP
// link (six tester simulators).
#include "app/LotDatalogs.h"
#include "core/GlobalVariable.h"
#include "links/tester/TestTCPIP.h"
#include "model/CreateNewLot.h"
#include "model/LotID.h"
#include "platform/db/Table.h"
#include "platform/plc32/TestHooks.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "qmhost/QMTCPIP.h"
#include "secsgem/SecsGemClient.h"
#include "tests/support/FakeLinkTimer.h"
#include "tests/support/ScopedGlobal.h"
#include "tests/support/UnstartedNewLot.h"
#include "tests/variant/links/tester/TesterLinkShared.h"
#include "visiontcp/VisionTCPIP.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCUserSettings.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "ui/lot/StartLot.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(rtl::NativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool BoxShown(const vcl::ScriptedDialogs& dialogs, const std::string& text)
{
    for (const auto& b : dialogs.boxes())
        if (b.text == text) return true;
    return false;
}

// A PLC link host whose machine type cannot be read: the yield read raises.
struct FailingHost : IPLCLinkHost {
    bool fail = false;
    const TGlobalVariable* settings = nullptr;
    bool TestProgramVerified() const override { return settings && settings->TestProgramVerified; }
    int MachineType() const override
    {
        if (fail) throw std::runtime_error("machine type not readable");
        return 0;
    }
};

// A file-size quota of nothing on this process while it lives: files can still be made, but no
// byte reaches one, as on a full disk.
class NoFileBytes {
public:
    NoFileBytes()
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = old_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileBytes()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    NoFileBytes(const NoFileBytes&) = delete;
    NoFileBytes& operator=(const NoFileBytes&) = delete;

private:
    rlimit old_{};
    void (*handler_)(int) = SIG_DFL;
};

// The product directory with its chip types; "NOFILE" has no second tester program (the field
// is blank, which a remote lot's upload takes as a program named "").
void MakeProducts()
{
    ForceDirectories("DB\\");
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Chip_Type.DB");
    t.FieldDefs()->Add("ChipType", db::ftString, 30);
    t.FieldDefs()->Add("ControlFile", db::ftString, 60);
    for (const char* f :
         {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile", "ZU300No2CalFile"})
        t.FieldDefs()->Add(f, db::ftString, 60);
    t.CreateTable();
    t.Open();
    for (const char* chip : {"CHIP-A", "CHIP-B", "O'BRIEN"}) {
        t.Append();
        t.FieldByName("ChipType")->setAsString(chip);
        t.FieldByName("ControlFile")->setAsString("#T1#PKG1");
        for (const char* f :
             {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile", "ZU300No2CalFile"})
            t.FieldByName(f)->setAsString(AnsiString(chip) + "_" + f);
        t.Post();
    }
    t.Close();
}

class VariantHostLot : public SoftPlcFixture {
public:  // the case table scripts the fixture's members
    VariantHostLot()
    {
        Scans();
        MakeProducts();
        host_.settings = &settings_;
        plc_.SetHost(&host_);
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
        });
        db52_.Activated = true;
        EXPECT_TRUE(db52_.ReadUserSettings());
        settings_.StartLotNo = "RUNNING";
        settings_.ChipType = "CHIP-A";
        TStartLotFormLinks& l = form_.Links;
        l.Plc = &plc_;
        l.Settings = &settings_;
        l.UserSettings = &db52_;
        l.MachineType = [this] { return machineType_; };
        l.ChipTypeRecord = ReadChipTypeRecord;
        l.LotOpen = [this] { return lotOpen_; };
        l.UploadTestProgramsOfEdits = [this](bool, bool) {
            steps_.push_back("upload " + form_.txtEditLotStTesterNo2TestFile->Text());
            return uploadOk_;
        };
        l.VisionNewLot = [this](TVisionNewLot which, const AnsiString& lot, const AnsiString&) {
            steps_.push_back("vision " + std::to_string(int(which)) + " " + lot);
            return visionOk_;
        };
        l.VisionPcConnected = [this] { return visionPc_; };
        l.VisionNewLotOverTcp = [this](const AnsiString& lot, const AnsiString& product,
                                       const AnsiString& chip) {
            steps_.push_back("vision pc " + lot + " " + product + " " + chip);
            return visionOk_;
        };
        l.StartLinkDatalogs = [this](const AnsiString& stamp, const AnsiString& lot) {
            steps_.push_back("datalogs " + lot + " " + std::to_string(stamp.size()));
        };
        l.SetLotActive = [this](bool on) { steps_.push_back(on ? "lot active" : "lot idle"); };
        l.ClearColletLotCounters = [this] { steps_.push_back("collets cleared"); };
    }
    ~VariantHostLot() override { plc_.SetHost(nullptr); }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    TPCPLC plc_;
    FailingHost host_;
    CPLCUserSettings db52_;
    std::optional<plc32::test::ScopedCallHook> hook_;
    TfrmStartLot form_{nullptr};
    std::optional<NoFileBytes> noFileBytes_;
    int machineType_ = 0;
    bool lotOpen_ = false, uploadOk_ = true, visionOk_ = true, visionPc_ = false;
    std::vector<std::string> steps_;
};

// Every answer of the QM host's new lot, each from the failure that causes it, and what the
// machine was left with: a refused lot ID never reaches the register or the PLC.
TEST_F(VariantHostLot, EachFailureOfAHostLotIsAnsweredWithItsCode)
{
    ASSERT_TRUE(CLotID().Create("USED-1"));
    struct Case {
        const char* name;
        const char* chip;
        const char* lot;
        std::function<void(VariantHostLot&)> script;
        int code;
        bool lnSent;      // the PLC heard "LN"
        bool registered;  // the lot ID's register file is there afterwards
    };
    const std::vector<Case> cases = {
        {"lot open", "CHIP-A", "L2", [](VariantHostLot& t) { t.lotOpen_ = true; }, 2, false, false},
        {"yield read raises", "CHIP-A", "L3", [](VariantHostLot& t) { t.host_.fail = true; }, 3,
         false, false},
        // A lot that fails after its ID was registered gives the ID back for the host's retry.
        {"chip type unknown", "NOCHIP", "L4", nullptr, 4, true, false},
        {"twin, both visions, side A refused", "CHIP-A", "L5",
         [](VariantHostLot& t) {
             t.machineType_ = 1;
             t.settings_.ActivateVision = t.settings_.ActivateVision2 = true;
             t.visionOk_ = false;
         },
         5, true, false},
        {"twin, one vision refused", "CHIP-A", "L6",
         [](VariantHostLot& t) {
             t.machineType_ = 1;
             t.settings_.ActivateVision = true;
             t.visionOk_ = false;
         },
         6, true, false},
        {"serial vision refused", "CHIP-A", "L7",
         [](VariantHostLot& t) {
             t.settings_.ActivateVision = true;
             t.visionOk_ = false;
         },
         7, true, false},
        {"vision PC refused", "CHIP-A", "L7B",
         [](VariantHostLot& t) {
             t.visionPc_ = true;
             t.visionOk_ = false;
         },
         7, true, false},
        {"upload fails", "CHIP-A", "L8", [](VariantHostLot& t) { t.uploadOk_ = false; }, 8, true,
         false},
        {"lot ID empty", "CHIP-A", "", nullptr, 11, false, false},
        {"lot ID used before", "CHIP-A", "USED-1", nullptr, 12, false, true},
        {"lot ID of blanks", "CHIP-A", "   ", nullptr, 14, false, false},
        {"lot ID naming another folder", "CHIP-A", "..\\x", nullptr, 14, false, false},
        {"lot ID with a refused character", "CHIP-A", "A_B", nullptr, 14, false, false},
        {"register file made but its time not written", "CHIP-A", "L13",
         [](VariantHostLot& t) { t.noFileBytes_.emplace(); }, 13, false, false},
        {"a folder lies under the lot ID's file name", "CHIP-A", "L15",
         [](VariantHostLot&) { fs::create_directories("LotID.DB/L15.dat"); }, 15, false, false},
        {"register folder cannot be written", "CHIP-A", "L16",
         [](VariantHostLot&) {
             fs::remove_all("LotID.DB");
             std::ofstream("LotID.DB") << "not a folder";
         },
         16, false, false},
        {"lot created", "CHIP-B", "L0", nullptr, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lotOpen_ = false;
        host_.fail = false;
        machineType_ = 0;
        settings_.ActivateVision = settings_.ActivateVision2 = false;
        visionOk_ = uploadOk_ = true;
        visionPc_ = false;
        steps_.clear();
        plc_.StopRequest = false;
        settings_.TestProgramVerified = false;
        if (c.script) c.script(*this);
        const size_t lnBefore = LogCount("MAILBOX LN 0");
        EXPECT_EQ(form_.RemoteNewLot(c.chip, c.lot, "A", "EMP", "P-1", "G"), c.code);
        noFileBytes_.reset();
        // A refused registration leaves nothing half made in the register.
        if (fs::is_directory("LotID.DB"))
            for (const auto& e : fs::directory_iterator("LotID.DB"))
                EXPECT_NE(e.path().filename().string().rfind('.', 0), 0u) << e.path();
        EXPECT_EQ(LogCount("MAILBOX LN 0") - lnBefore, c.lnSent ? 1u : 0u);
        if (*c.lot && std::string(c.lot).find_first_not_of(' ') != std::string::npos &&
            CLotID::HasOnlyValidChars(c.lot) && fs::is_directory("LotID.DB"))
            EXPECT_EQ(!CLotID().IsFree(c.lot), c.registered);
        // Held from the start, unless a lot still open refused the order before anything; the
        // manual-mode checks after the upload release the machine.
        const bool held = !(c.code == 0 || c.code == 2 || (c.code >= 5 && c.code <= 7));
        EXPECT_EQ(plc_.StopRequest.load(), held);
        if (c.code != 0) {
            EXPECT_EQ(settings_.StartLotNo, "RUNNING");
            EXPECT_FALSE(form_.LotActive());
        }
        if (fs::is_regular_file("LotID.DB")) {
            fs::remove("LotID.DB");
            fs::create_directory("LotID.DB");
        }
    }
    // The last case made the lot: the settings, side A's bit, the datalogs, the lot active.
    EXPECT_EQ(settings_.StartLotNo, "L0");
    EXPECT_EQ(settings_.ChipType, "CHIP-B");
    EXPECT_EQ(settings_.MC2TestFile, "CHIP-B_ZU300No2TestFile");
    EXPECT_TRUE(settings_.TestProgramVerified);
    EXPECT_EQ(settings_.TimeStampNewLot.size(), 14u);
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    EXPECT_EQ(Get("DB52.DBX151.4"), 0);
    EXPECT_EQ(steps_, (std::vector<std::string>{"upload CHIP-B_ZU300No2TestFile", "datalogs L0 14",
                                                "lot active"}));
    EXPECT_TRUE(form_.LotActive());
    // The vision steps asked the vision the machine has, with the lot's name for it.
    for (const auto& b : dialogs_.boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
}

// A lot still open refuses a host's new lot, whichever way it is ordered, before anything of the
// running lot changes: the machine is not held, no station slot is reset, nothing is uploaded,
// purged or sent to the PLC, and the product directory is not opened.
TEST_F(VariantHostLot, ALotStillOpenRefusesAHostLotBeforeAnythingChanges)
{
    lotOpen_ = true;
    std::vector<std::string> touched;
    form_.Links.OpenProductDirectory = [&] {
        touched.push_back("open directory");
        return true;
    };
    form_.Links.UploadAndCheckProgramsQuiet = [&] { touched.push_back("upload"); };
    form_.Links.PurgeDetapeFiles = [&] { touched.push_back("purge"); };
    form_.TapeBauNo[1] = "BAU-1";
    form_.TapeLeader[1] = 77;
    const size_t lnBefore = LogCount("MAILBOX LN 0");
    EXPECT_EQ(form_.RemoteNewLot("CHIP-B", "L2", "A", "EMP", "P-1", "G"), 2);
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-B", "L3", "", "P-1"), 2);
    EXPECT_EQ(form_.OfflineSecsGemNewLot("CHIP-B", "L4", "", "P-1"), 2);
    EXPECT_FALSE(plc_.StopRequest.load());
    EXPECT_FALSE(plc_.AlarmRequest.load());
    EXPECT_EQ(touched, std::vector<std::string>{});
    EXPECT_EQ(form_.TapeBauNo[1], "BAU-1");
    EXPECT_EQ(form_.TapeLeader[1], 77);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), lnBefore);
    EXPECT_EQ(settings_.StartLotNo, "RUNNING");
    EXPECT_EQ(steps_, std::vector<std::string>{});
    for (const char* lot : {"L2", "L3", "L4"}) EXPECT_TRUE(CLotID().IsFree(lot)) << lot;
}

// A product directory the station cannot read refuses a host's lot, whichever way it is ordered,
// with the chip-type code: no lot is registered, started or told to the PLC.
TEST_F(VariantHostLot, AnUnreadableProductDirectoryRefusesAHostLot)
{
    form_.Links.OpenProductDirectory = [] { return false; };
    const size_t lnBefore = LogCount("MAILBOX LN 0");
    EXPECT_EQ(form_.RemoteNewLot("CHIP-B", "L2", "A", "EMP", "P-1", "G"), 4);
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-B", "L3", "", "P-1"), 4);
    EXPECT_EQ(form_.OfflineSecsGemNewLot("CHIP-B", "L4", "", "P-1"), 4);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), lnBefore);
    // A pre-run tells the PLC of its new lot before it looks the chip type up, as it does for
    // one the directory lacks.
    EXPECT_EQ(form_.RemotePreRunBeginLot("CHIP-B"), 4);
    EXPECT_EQ(steps_, std::vector<std::string>{});
    EXPECT_FALSE(form_.LotActive());
    for (const char* lot : {"L2", "L3", "L4"}) EXPECT_TRUE(CLotID().IsFree(lot)) << lot;
}

TEST_F(VariantHostLot, TheVisionsAreAskedByMachineAndSide)
{
    machineType_ = 1;
    settings_.ActivateVision = settings_.ActivateVision2 = true;
    EXPECT_EQ(form_.RemoteNewLot("CHIP-A", "LB", "B", "", "", ""), 0);
    EXPECT_EQ(steps_[1], "vision " + std::to_string(int(TVisionNewLot::SideBRemote)) + " LB(B)");
    EXPECT_EQ(Get("DB52.DBX151.4"), 1) << "side B's lot";
    steps_.clear();
    machineType_ = 0;
    settings_.ActivateVision = settings_.ActivateVision2 = false;
    visionPc_ = true;
    EXPECT_EQ(form_.RemoteNewLot("CHIP-A", "LP", "", "", "P-9", ""), 0);
    EXPECT_EQ(steps_[1], "vision pc LP P-9 CHIP-A");
}

// A host lot that failed gave its ID back, so the host's retry starts the lot under it. A lot ID
// sent again once its lot started is refused: a second lot under one ID would mix the two lots'
// records. The SECS/GEM host's too, and the started lot's file is kept as it was.
TEST_F(VariantHostLot, ALotIdSentAgainIsFreeAfterAFailureAndRefusedOnceItsLotStarted)
{
    uploadOk_ = false;
    EXPECT_EQ(form_.RemoteNewLot("CHIP-A", "AGAIN", "", "", "", ""), 8);
    EXPECT_EQ(settings_.StartLotNo, "RUNNING");
    EXPECT_TRUE(CLotID().IsFree("AGAIN"));
    uploadOk_ = true;
    EXPECT_EQ(form_.RemoteNewLot("CHIP-A", "AGAIN", "", "", "", ""), 0);
    EXPECT_EQ(settings_.StartLotNo, "AGAIN");
    const std::string file = rtl::FindFileNoCase("LotID.DB\\AGAIN.dat");
    const std::string before = ReadFileText(file);
    EXPECT_EQ(form_.RemoteNewLot("CHIP-A", "AGAIN", "", "", "", ""), 12);
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-A", "AGAIN", "", ""), 12);
    EXPECT_EQ(ReadFileText(file), before);
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("LotID.DB")) ++files;
    EXPECT_EQ(files, 1u) << "nothing archived, nothing created";
}

// A host's lot whose "LN" the PLC refused would count the last lot's insertions and rejects: the
// command goes again before the lot is the station's, and a second refusal answers the host with
// 3, keeps the running lot's settings and gives the lot ID back for the host's retry.
TEST_F(VariantHostLot, AHostLotWhoseNewLotCommandThePlcRefusesStartsNoLot)
{
    Sim("FAULT DB9 REFUSES 7 LN");
    EXPECT_EQ(form_.RemoteNewLot("CHIP-B", "L1", "A", "EMP", "P-1", "G"), 3);
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-B", "L1", "", "P-1"), 3);
    EXPECT_EQ(settings_.StartLotNo, "RUNNING");
    EXPECT_FALSE(form_.LotActive());
    EXPECT_TRUE(CLotID().IsFree("L1"));
    EXPECT_TRUE(plc_.StopRequest.load()) << "the machine is held";
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u);
    // The window is not left choosing a chip type for the lot the start gave up.
    EXPECT_FALSE(form_.btnOK->Enabled());
    EXPECT_TRUE(form_.btnNewLot->Enabled());
    Sim("FAULT CLEAR");
    // The host file link holds the lot once its start has taken it.
    form_.Links.HostLinkStartNewLot = [this] {
        lotOpen_ = true;
        return AnsiString();
    };
    EXPECT_EQ(form_.RemoteNewLot("CHIP-B", "L1", "A", "EMP", "P-1", "G"), 0);
    EXPECT_EQ(settings_.StartLotNo, "L1");
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 1u);
    EXPECT_TRUE(form_.LotActive());
    EXPECT_FALSE(form_.btnOK->Enabled()) << "an OK would start the host's lot again";
    EXPECT_TRUE(form_.btnEndLot->Enabled());
}

// A host's lot that the host link refuses (its clear of the PLC's counters refused) is not the
// station's: the host is answered 3, the machine stays held and the settings keep the last lot.
TEST_F(VariantHostLot, AHostLotTheHostLinkRefusesKeepsTheLastLotsSettings)
{
    settings_.LotInputQuantity = "250";
    form_.Links.HostLinkStartNewLot = [] { return AnsiString("refused"); };
    EXPECT_EQ(form_.RemoteNewLot("CHIP-B", "L1", "A", "EMP", "P-1", "G"), 3);
    EXPECT_EQ(settings_.StartLotNo, "RUNNING");
    EXPECT_EQ(settings_.ChipType, "CHIP-A");
    EXPECT_EQ(settings_.LotInputQuantity, "250");
    EXPECT_TRUE(plc_.StopRequest.load()) << "the machine is held";
    EXPECT_TRUE(CLotID().IsFree("L1"));
    EXPECT_FALSE(form_.LotActive());
}

TEST_F(VariantHostLot, TheSecsGemNewLotLoadsTheFilesWithoutUploadAndClearsTheColletCounters)
{
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-B", "SG-1", "", "P-1"), 0);
    EXPECT_EQ(settings_.StartLotNo, "SG-1");
    EXPECT_EQ(settings_.MC1CalFile, "CHIP-B_ZU300No1CalFile");
    EXPECT_EQ(steps_, (std::vector<std::string>{"datalogs SG-1 14", "collets cleared"}))
        << "no upload, and the link marks the lot active itself";
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    EXPECT_EQ(form_.OfflineSecsGemNewLot("NOCHIP", "SG-2", "", ""), 4);
    // A refused vision: the lot ID is released and, the manual-mode checks coming after the
    // vision here, the machine stays held.
    settings_.ActivateVision = true;
    visionOk_ = false;
    plc_.StopRequest = false;
    EXPECT_EQ(form_.RemoteSecsGemNewLot("CHIP-B", "SG-3", "", ""), 7);
    EXPECT_TRUE(plc_.StopRequest);
    EXPECT_TRUE(CLotID().IsFree("SG-3"));
    settings_.ActivateVision = false;
    // The chip-type re-registration keeps the lot and sends "LC", never "LN".
    const size_t ln = LogCount("MAILBOX LN 0");
    EXPECT_EQ(form_.RemoteReRegisterChipType("CHIP-A", ""), 0);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), ln);
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 1u);
    EXPECT_EQ(settings_.StartLotNo, "SG-1");
    EXPECT_EQ(settings_.ChipType, "CHIP-A");
}

// The new-lot dialog's chip-type filter is a value: a quote in the operator's text finds the
// chip type of that name and changes nothing else.
TEST_F(VariantHostLot, TheChipTypeFilterIsTheOperatorsTextWhole)
{
    form_.LotNo = "F-1";
    form_.ChipTypeFilter = "X' OR ChipType <> '";
    form_.StartLotMode = 2;
    form_.NewLotWithChipTypeInfo();
    EXPECT_TRUE(BoxShown(dialogs_, "Chip Type not valid"));
    EXPECT_EQ(settings_.StartLotNo, "RUNNING");

    form_.Links.UploadTestProgramsOfEdits = [](bool, bool) { return true; };
    form_.ChipTypeFilter = "O'BRIEN";
    form_.NewLotWithChipTypeInfo();
    EXPECT_EQ(settings_.ChipType, "O'BRIEN");
    EXPECT_EQ(settings_.StartLotNo, "F-1");
}

// OK after New Lot with a new test program: "LN" when the path began, then the lot with its
// settings, side A's bit and the datalogs of the activated links only.
TEST_F(VariantHostLot, OkCreatesTheLotAndStartsTheDatalogOfEveryActivatedTcpLink)
{
    std::array<std::unique_ptr<tcptester::TcpTester>, 6> sims;
    std::array<std::unique_ptr<TTestTCPIP>, 6> links;
    TLotDatalogLinks datalogs;
    for (int n = 1; n <= 6; ++n) {
        tcptester::Options o;
        o.port = 0;
        sims[size_t(n - 1)] = std::make_unique<tcptester::TcpTester>(o);
        std::string error;
        ASSERT_TRUE(sims[size_t(n - 1)]->Start(&error)) << error;
        links[size_t(n - 1)] = std::make_unique<TTestTCPIP>(n, &db52_);
        TTestTCPIP& link = *links[size_t(n - 1)];
        link.IPPort = sims[size_t(n - 1)]->Port();
        // Links 1, 2 and 5 in use with their datalog; 3 in use without it; 4 and 6 not in use.
        if (n != 4 && n != 6) link.Enable();
        link.ActivateTestDatalogLogOption = n != 3;
        datalogs.testers[size_t(n - 1)] = &link;
    }
    // The QM host and SECS/GEM links in use with their datalogs; the combined datalog in use
    // without it; the vision PC link not in use.
    TQMTCPIP qm("QM", TQMLinks{}, std::make_unique<kvtest::FakeLinkTimer>(),
                std::make_unique<kvtest::FakeLinkTimer>());
    qm.Activate = true;
    qm.ActivateQMTcpIpLogOption = true;
    TQMCombineDatalogTCPIP combine("QMCombineDatalog", &settings_, TQMCombineLinks{},
                                   std::make_unique<kvtest::FakeLinkTimer>());
    combine.Activate = true;
    combine.ActivateCombineDatalogLogOption = false;
    TSecsGemTHDataClientTCPIP secsGem(&settings_, TSecsGemLinks{},
                                      std::make_unique<kvtest::FakeLinkTimer>());
    secsGem.Activate = true;
    secsGem.ActivateDatalog = true;
    TVisionTCPIP vision(TVisionLinks{}, nullptr, std::make_unique<kvtest::FakeLinkTimer>(),
                        std::make_unique<kvtest::FakeLinkTimer>());
    vision.Link.ActivateDatalog = true;
    datalogs.qm = &qm;
    datalogs.combine = &combine;
    datalogs.secsGem = &secsGem;
    datalogs.vision = &vision;
    form_.Links.StartLinkDatalogs = [&](const AnsiString& stamp, const AnsiString& lot) {
        StartLotLinkDatalogs(datalogs, stamp, lot);
    };
    form_.LotNo = "OK-1";
    form_.LotStaffID = "ST9";
    form_.LotTimeStamp = "12/28/2026";
    form_.StartLotMode = 2;
    form_.NewLotNewTestProgram(false);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 1u);
    EXPECT_TRUE(form_.btnOK->Enabled());
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(form_.TapeStationChanged[size_t(n)]) << n;
    form_.txtEditChipType->setText("CHIP-B");
    form_.btnOKClick(nullptr);

    EXPECT_EQ(settings_.StartLotNo, "OK-1");
    EXPECT_EQ(settings_.StaffID, "ST9");
    EXPECT_EQ(settings_.ChipType, "CHIP-B");
    EXPECT_EQ(settings_.MC1TestFile, "CHIP-B_ZU300No1TestFile") << "the chosen chip type's files";
    EXPECT_FALSE(form_.btnOK->Enabled());
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
    EXPECT_TRUE(form_.LotActive());
    const AnsiString stamp = Trim(settings_.TimeStampNewLot);
    for (int n = 1; n <= 6; ++n) {
        const std::string name =
            "Datalog\\TestDatalog\\" + stamp + "_OK-1_Tester" + std::to_string(n) + "_1.txt";
        const bool expected = n == 1 || n == 2 || n == 5;
        EXPECT_EQ(FileExists(rtl::FindFileNoCase(name)), expected) << name;
    }
    const AnsiString file = stamp + "_OK-1_1.txt";
    EXPECT_TRUE(FileExists(rtl::FindFileNoCase("Datalog\\QMTcpDatalog\\" + file)));
    EXPECT_TRUE(FileExists(rtl::FindFileNoCase("Datalog\\SecsGemDatalog\\" + file)));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Datalog\\QMCombineDatalog\\" + file)));
    EXPECT_FALSE(FileExists(rtl::FindFileNoCase("Datalog\\VisionDatalog\\" + file)));
    for (auto& l : links) l.reset();
    kvtest::ResetTesterLinkShared();
}

}  // namespace

namespace {

// The New Lot path that keeps the running test program: refused while continuing the reel is
// not allowed; else "LC", the lot under the dialog's number with the running lot's chip type and
// files, and its datalogs.
TEST_F(VariantHostLot, TheContinueTestProgramPathKeepsTheRunningProgram)
{
    settings_.MC1TestFile = "RUN.prg";
    form_.txtEditChipType->setText("SOMETHING-ELSE");
    form_.LotNo = "CT-1";
    form_.Links.UploadTestProgramsForContinue = [] { return true; };
    form_.NewLotContinueTestProgram();
    EXPECT_TRUE(
        BoxShown(dialogs_, "Continue Reel have been disabled! Use New Test Program to proceed !"));
    EXPECT_EQ(form_.paMessage->Caption(), "NEW Lot(CT): Fail. Use New Test Program to proceed");
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 0u);

    form_.Links.IsContinueReelAllowed = [] { return true; };
    form_.NewLotContinueTestProgram();
    EXPECT_EQ(LogCount("MAILBOX LC 0"), 1u);
    EXPECT_EQ(LogCount("MAILBOX LN 0"), 0u);
    EXPECT_EQ(settings_.StartLotNo, "CT-1");
    EXPECT_EQ(settings_.ChipType, "CHIP-A");
    EXPECT_EQ(settings_.MC1TestFile, "RUN.prg");
    EXPECT_EQ(form_.paMessage->Caption(), "NEW Lot(CT): Successful");
    EXPECT_EQ(steps_, (std::vector<std::string>{"datalogs CT-1 14", "lot active"}));
    EXPECT_EQ(Get("DB52.DBX151.3"), 1);
}

// A lot of the New Lot button that does not start gives its number back to the register, so the
// number can be used again, and leaves the open lot's operator, shift and quantity as they were,
// in the settings and in the registry.
TEST_F(VariantHostLot, ANewLotThatDoesNotStartGivesBackItsNumberAndTheRecord)
{
    {
        db::TTable lots;
        lots.setDatabaseName("Orvo");
        lots.setTableName("lotinfo.DB");
        lots.FieldDefs()->Add("LotNo", db::ftString, 30);
        lots.CreateTable();
    }
    TfrmCreateNewLot dialog(nullptr);
    dialog.Links.Settings = &settings_;
    kvtest::ScopedGlobal<TfrmCreateNewLot> made(frmCreateNewLot, &dialog);
    for (const kvtest::UnstartedNewLot& c :
         kvtest::UnstartedNewLots("NEW Lot(CT): Fail. Use New Test Program to proceed", nullptr,
                                  "NEW Lot: User cancel scanner load")) {
        SCOPED_TRACE(c.name);
        kvtest::PutOpenLotRecord(settings_);
        dialogs_.onModal("frmCreateNewLot", [&c](vcl::TForm& f) {
            auto& d = static_cast<TfrmCreateNewLot&>(f);
            d.txtEditLotStStaffID->setText("S7");
            d.txtEditLotStHeaderLotNo->setText("NEW-1");
            d.txtOperatorID->setText("OP1");
            d.txtShiftID->setText("SH1");
            d.txtLotInputQty->setText("100");
            d.rgTestProgram->setItemIndex(c.program);
            d.btnOKClick(nullptr);
        });
        form_.btnNewLotClick(nullptr);
        if (c.cancelAfter) form_.btnCancelClick(nullptr);
        if (c.status) EXPECT_EQ(form_.paMessage->Caption(), c.status);
        EXPECT_TRUE(CLotID().IsFree("NEW-1"));
        kvtest::ExpectOpenLotRecord(settings_);
        EXPECT_EQ(settings_.StartLotNo, "RUNNING");
        CLotID().Delete("NEW-1");
    }
}

// OK after a station change: the box, and the tape settings of the changed stations only.
TEST_F(VariantHostLot, OkAfterAStationChangeSendsTheChangedStationsSettings)
{
    std::vector<int> sent;
    form_.Links.SendTapeSettings = [&](int station, bool newLot, bool&) {
        EXPECT_FALSE(newLot) << "a reel change, not a new lot";
        sent.push_back(station);
        return true;
    };
    form_.StartLotMode = 1;
    form_.ClearTapeStation(2);
    form_.ClearTapeStation(5);
    form_.btnOKClick(nullptr);
    EXPECT_TRUE(BoxShown(dialogs_, "You have made changes to Tape Station"));
    EXPECT_EQ(sent, (std::vector<int>{2, 5}));
    for (bool changed : form_.TapeStationChanged) EXPECT_FALSE(changed);
    // Mode 3 (continue lot) only refreshes the buttons.
    form_.StartLotMode = 3;
    sent.clear();
    form_.btnOKClick(nullptr);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(settings_.StartLotNo, "RUNNING");
}

}  // namespace
