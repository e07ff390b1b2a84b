// The program's start, judged from outside: the real halbreck in a fresh home, its boxes and its
// start-up steps written down by its test hooks, against the soft-PLC simulator.
#include "app/bindings/UnboundHooks.h"
#include "platform/db/Pxlib.h"
#include "platform/plc32/Plc32.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/ReadOnlyPath.h"
#include "tests/support/StartCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::Box;
using apptest::ProgramProcess;
using namespace std::chrono_literals;

const std::string kAlreadyRunning =
    "Another KAVRON is detected running!!\nOnly single KAVRON is allowed !";
const std::string kSoftPlcMissing =
    "SoftSPS PLC is not running !\r\nPlease start PLC software first before run KAVRON !";
const std::string kTitle = "KAVRON for TS Version 5";
const std::string kCaption = "VELMARKE" + std::string(94, ' ') + "KAVRON  Ver 5.4.1.01N10.25 ZN";

// The creations of the start, in their order.
const std::vector<std::string> kOrder = {
    "TfrmMainForm",
    "TfrmFlash",
    "TfrmSelectMultipleDB",
    "TfrmDualLotSelection",
    "TfrmTester",
    "TTfrmOrvonetOnline",
    "TfrmOrvonet",
    "TclsDMErrorMsg",
    "TclsDMChip",
    "TfrmLotCtrl",
    "TfrmAboutBox",
    "TfrmBarcode",
    "TfrmBinDef",
    "TfrmConfirmSelection",
    "TfrmEditErrorMsg",
    "TfrmEditPassword",
    "TfrmPassword",
    "TfrmLotHeader",
    "TfrmPasswordDlgChange",
    "TfrmProductDirectory",
    "TfrmReelSetup",
    "TfrmShift",
    "TfrmStartLot",
    "TfrmSystemSetupForm",
    "TfrmMachineDataSetup",
    "TfrmErrorMsg",
    "TfrmManualMode",
    "TfrmErrHistory",
    "TfrmScanner",
    "TTfrmVarianceCount",
    "TfrmViewBinSetting",
    "TfrmQAResultForm",
    "TfrmDisplayBinsQty",
    "TfrmCreateNewLot",
    "TfrmLimitSetting",
    "TTfrmPrintBin",
    "TfrmModuleSetupForm",
    "TfrmPLCIOCtrl",
    "TTfrmEditCategory",
    "TTfrmAddErrorMsg",
    "TfrmErrorReview",
    "TfrmAliasMapping",
    "TfrmVision",
    "TfrmOrvonetDebugger",
    "TfrmPLCDBList",
    "TfrmLotCombine",
    "TfrmPLCUserSettings",
    "TfrmFlexiBin",
    "TfrmReassignBin",
    "TfrmQMAlert",
    "TfrmMachineStats",
    "TfrmReportGenerate",
    "TfrmCodeTable",
    "TfrmReassignBinR61AB",
    "TfrmSystemLog",
    "TfrmModuleTimer",
    "TfrmDetape",
    "TfrmMessageBox",
    "TfrmOtherRejectBinMapQM",
    "TfrmVisionRejectBinMap",
    "TfrmMachineModeSelection",
    "TfrmStatusIndication",
    "TfrmTestBinSummaryLog",
    "TfrmApplicationAccessLevel",
    "TfrmVisionBinSummaryLog",
    "TfrmLifespanCounter",
    "TfrmEditLifespanLabel",
    "TfrmResetLifespanRemark",
    "TfrmMultiBinModuleSetup",
    "TfrmBinSlipBinMapping",
    "TfrmReprintBinSlipLabel",
};

// The class name of each "created <n> <class> <name>" line, checking n runs 1, 2, 3, ...
std::vector<std::string> Created(const std::vector<std::string>& trace)
{
    std::vector<std::string> classes;
    for (const std::string& line : trace) {
        if (line.rfind("created ", 0) != 0) continue;
        const size_t a = line.find(' ', 8);
        const size_t b = line.find(' ', a + 1);
        EXPECT_EQ(line.substr(8, a - 8), std::to_string(classes.size() + 1)) << line;
        classes.push_back(line.substr(a + 1, b - a - 1));
    }
    return classes;
}

bool Has(const std::vector<std::string>& lines, const std::string& head)
{
    for (const std::string& l : lines)
        if (l.rfind(head, 0) == 0) return true;
    return false;
}

// One start of the program: its own dialog and trace files in the test's home.
struct Start {
    std::unique_ptr<ProgramProcess> process;
    fs::path dialogs, trace;

    std::vector<Box> Boxes() const { return apptest::ReadBoxes(dialogs); }
    std::vector<std::string> Trace() const { return apptest::ReadLines(trace); }
    bool WaitForTrace(const std::string& head, std::chrono::milliseconds timeout = 60s) const
    {
        return kvtest::WaitFor([&] { return Has(Trace(), head); }, timeout);
    }
};

// The machine cycle has asked the soft PLC for the bin numbers: the program's message loop runs.
bool CycleRuns(softplc::ControlClient& control)
{
    for (const std::string& line : control.Command("LOG").lines)
        if (line == "MAILBOX UB 0") return true;
    return false;
}

class StartTest : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }

    // Starts halbreck in the test's home; runSeconds < 0 lets it run until it is stopped.
    Start Run(const std::string& name, int runSeconds, apptest::Environment extra = {},
              const char* program = KAVRON_HALBRECK_EXE)
    {
        Start s;
        s.dialogs = home_ / (name + "-dialogs.txt");
        s.trace = home_ / (name + "-trace.txt");
        apptest::Environment env = {
            {"KAVRON_REGISTRY", (home_ / "registry.db").string()},
            {"KAVRON_LOCK_DIR", (home_ / "locks").string()},
            {"KAVRON_DRIVE_ROOT", (home_ / "drives").string()},
            {"KAVRON_TEST_DIALOGS", s.dialogs.string()},
            {"KAVRON_TEST_TRACE", s.trace.string()},
            {"QT_QPA_PLATFORM", "offscreen"},
        };
        if (!std::getenv("LSAN_OPTIONS"))
            env["LSAN_OPTIONS"] =
                "suppressions=" + kvtest::SourceDir() + "/tests/support/lsan.supp";
        if (runSeconds >= 0) env["KAVRON_RUN_SECONDS"] = std::to_string(runSeconds);
        for (auto& [k, v] : extra) env[k] = v;
        s.process = std::make_unique<ProgramProcess>(program, std::vector<std::string>{}, home_,
                                                     env, name + ".log");
        return s;
    }

    // A copy of sleep under the given file name, as a stand-in process of that name.
    std::unique_ptr<ProgramProcess> ProcessNamed(const std::string& fileName)
    {
        const fs::path dir = home_ / ("bin-" + std::to_string(++named_));
        fs::create_directories(dir);
        fs::copy_file("/bin/sleep", dir / fileName);
        return std::make_unique<ProgramProcess>((dir / fileName).string(),
                                                std::vector<std::string>{"120"}, dir,
                                                apptest::Environment{}, "sleep.log");
    }

    fs::path home_;
    int named_ = 0;
};

TEST_F(StartTest, WithTheSoftPlcEveryFormIsCreatedInOrderAndTheMainWindowRuns)
{
    kvtest::SoftPlcProcess plc;
    const Start s = Run("first", 3);
    ASSERT_EQ(s.process->Wait(), 0);

    const std::vector<std::string> trace = s.Trace();
    EXPECT_EQ(Created(trace), kOrder);
    EXPECT_TRUE(Has(trace, "created 1 TfrmMainForm frmMainForm"));
    EXPECT_TRUE(Has(trace, "created 8 TclsDMErrorMsg clsDMErrorMsg"));
    EXPECT_TRUE(Has(trace, "created 30 TTfrmVarianceCount TfrmVarianceCount"));
    EXPECT_TRUE(Has(trace, "created 61 TfrmMachineModeSelection frmMachineModeSelection"));
    // Every one lands in the global pointer named after its form object, the class name without
    // its leading T ("TTfrmPrintBin" in TfrmPrintBin), and the form carries that name.
    for (const std::string& line : trace) {
        if (line.rfind("created ", 0) != 0) continue;
        const size_t a = line.find(' ', 8);
        const size_t b = line.find(' ', a + 1);
        EXPECT_EQ(line.substr(b + 1), line.substr(a + 2, b - a - 2)) << line;
    }
    // The loop runs, the master timer's first tick finds the start done and the main window up
    // with its title and caption, the splash screen gone.
    const std::vector<std::string> tail(trace.end() - std::min<size_t>(trace.size(), 3),
                                        trace.end());
    const std::vector<std::string> expected = {
        "run",
        "tick StartUpDone=1 main=1 flash=0 title=" + kTitle + " caption=" + kCaption,
        "end",
    };
    EXPECT_EQ(tail, expected);
    // A fresh home shows no box.
    EXPECT_EQ(s.Boxes(), std::vector<Box>{});

    // The first start laid out the settings.
    const fs::path exported = home_ / "orvo.reg";
    EXPECT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                                {"export", "HKEY_CURRENT_USER\\Software\\Orvo", exported.string()},
                                home_, {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}}),
              0);
    EXPECT_GT(fs::file_size(exported), 1000u);
    // So did the parameter blocks, each its own group.
    const fs::path blocks = home_ / "plc.reg";
    EXPECT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                                {"export", "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC",
                                 blocks.string()},
                                home_, {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}}),
              0);
    std::string text;
    for (const std::string& line : apptest::ReadLines(blocks))
        for (char c : line)
            if (c != '\0') text += c;
    for (const char* key : {"PLC\\UserSettings]", "PLC\\ReadDB53]", "PLC\\Timers]", "PLC\\HYBDB]"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
}

// Once the start has bound every links struct and the tester form's hand-over peers, each hook
// still unbound is one the list of hooks still to come names, with the feature that will bind it;
// a hook that list names but the start binds is off the list too, so the list is what is unbound.
TEST_F(StartTest, EveryHookTheStartBindsIsBoundOrListedWithTheFeatureStillToCome)
{
    kvtest::SoftPlcProcess plc;
    const Start s = Run("hooks", 0);
    ASSERT_EQ(s.process->Wait(), 0);

    std::set<std::string> unbound;
    for (const std::string& line : s.Trace())
        if (line.rfind("unbound ", 0) == 0) unbound.insert(line.substr(8));
    ASSERT_TRUE(Has(s.Trace(), "run")) << "the start did not reach its loop";
    // The census walks the hooks the links structs declare from their lists, the hand-over
    // peers' questions from the list the interface is declared from, and the forms' peer
    // objects, so each of these kinds must have been seen.
    for (const char* hook : {"TEndLotLinks::ShowLotCombine", "TMainThreadHost::MachineType",
                             "TfrmStartLot::ScannerLoadLotStart", "IHandOverPeers::ReportLine",
                             "IHandOverPeers::WriteFullBinMap", "IVarianceCountPeers",
                             "IBinDisplayPeers", "ITapeStationScanners"})
        EXPECT_TRUE(Has(s.Trace(), std::string("census ") + hook)) << hook;
    EXPECT_EQ(UnboundHookFaults(unbound), std::vector<std::string>{});
}

// The start-up test's judgement: a hook the start leaves unbound that the list does not name
// fails it, and so does a listed hook the start binds.
TEST(StartHookList, AnUnboundHookTheListDoesNotNameFailsTheStart)
{
    // The faults of a start that left nothing unbound: every listed hook "is bound".
    std::set<std::string> listed;
    for (const std::string& fault : UnboundHookFaults({})) {
        const std::string tail = " is bound: take it off the list";
        ASSERT_GT(fault.size(), tail.size()) << fault;
        ASSERT_EQ(fault.substr(fault.size() - tail.size()), tail) << fault;
        listed.insert(fault.substr(0, fault.size() - tail.size()));
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(UnboundHookFaults(listed), std::vector<std::string>{});

    std::set<std::string> unbound = listed;
    unbound.insert("TEndLotLinks::ShowLotCombine");
    EXPECT_EQ(
        UnboundHookFaults(unbound),
        std::vector<std::string>{"TEndLotLinks::ShowLotCombine is left unbound by the start"});

    unbound = listed;
    const std::string first = *unbound.begin();
    unbound.erase(unbound.begin());
    EXPECT_EQ(UnboundHookFaults(unbound),
              std::vector<std::string>{first + " is bound: take it off the list"});
}

// Under the forms hook the start writes every form it creates as its design table, in the order
// of creation; the data modules, which hold no window, are not written.
TEST_F(StartTest, TheFormsHookWritesEachCreatedFormAsItsTable)
{
    kvtest::SoftPlcProcess plc;
    const fs::path forms = home_ / "forms.txt";
    const Start s = Run("forms", 0, {{"KAVRON_TEST_FORMS", forms.string()}});
    ASSERT_EQ(s.process->Wait(), 0);

    std::vector<std::vector<std::string>> tables(1);
    for (const std::string& line : apptest::ReadLines(forms)) {
        if (line.empty()) {
            tables.emplace_back();
        } else {
            tables.back().push_back(line);
        }
    }
    if (tables.back().empty()) tables.pop_back();
    std::vector<std::string> classes;
    for (const auto& t : tables) {
        ASSERT_FALSE(t.empty());
        classes.push_back(t[0].substr(0, t[0].find(' ')));
    }
    std::vector<std::string> formsInOrder;
    for (const std::string& c : kOrder)
        if (c.rfind("Tcls", 0) != 0) formsInOrder.push_back(c);
    EXPECT_EQ(classes, formsInOrder);

    const auto table = [&](const std::string& cls) {
        for (const auto& t : tables)
            if (t[0].rfind(cls + " ", 0) == 0) return t;
        return std::vector<std::string>{};
    };
    const std::vector<std::string> mode = table("TfrmMachineModeSelection");
    ASSERT_EQ(mode.size(), 4u);
    EXPECT_EQ(mode[0],
              "TfrmMachineModeSelection frmMachineModeSelection \"Machine Mode Selection\" "
              "477,208 462x280 border=bsSizeable icons=biSystemMenu font=\"MS Sans Serif\",-11 "
              "hidden");
    EXPECT_EQ(mode[2],
              "TButton btnSort in frmMachineModeSelection 48,96 153x121 \"Sort\" "
              "font=\"MS Sans Serif\",-33 tab=0");
    const std::vector<std::string> main = table("TfrmMainForm");
    EXPECT_TRUE(Has(main, "TPanel pnlTape6 in Panel1 481,1 95x115 \"\" hidden"));
    EXPECT_TRUE(Has(main, "TTimer sysMasterTimer"));
    const std::vector<std::string> printBin = table("TTfrmPrintBin");
    ASSERT_FALSE(printBin.empty());
    EXPECT_TRUE(Has(printBin, "TTfrmPrintBin TfrmPrintBin \"Bin Required Scanning\" "));
    EXPECT_NE(printBin[0].find(" border=bsSingle icons=none "), std::string::npos) << printBin[0];
}

TEST_F(StartTest, AParameterBlockThatCannotBeReadShowsItsBoxAndTheStartGoesOn)
{
    kvtest::SoftPlcProcess plc({"--db", "52=0"});
    const Start s = Run("without-db52", 2);
    ASSERT_EQ(s.process->Wait(), 0);
    bool db52Box = false;
    for (const Box& b : s.Boxes()) {
        EXPECT_EQ(b.kind, "MessageBox") << b.caption;
        db52Box = db52Box || b.text.find("DB52") != std::string::npos;
    }
    EXPECT_TRUE(db52Box);
    EXPECT_EQ(Created(s.Trace()), kOrder);
    EXPECT_TRUE(Has(s.Trace(), "tick StartUpDone=1 main=1"));
}

TEST_F(StartTest, ASecondStartShowsItsBoxAndEndsWhileTheFirstRunsOn)
{
    kvtest::SoftPlcProcess plc;
    const Start first = Run("first", -1);
    ASSERT_TRUE(first.WaitForTrace("tick ")) << "the first start did not come up";

    const Start second = Run("second", 5);
    EXPECT_EQ(second.process->Wait(), 0);
    const std::vector<Box> expected = {
        {"ShowMessage", "halbreck", kAlreadyRunning, "OK", "none", 1}};
    EXPECT_EQ(second.Boxes(), expected);
    EXPECT_EQ(second.Trace(), std::vector<std::string>{}) << "the second start created forms";

    // The first is undisturbed: still running, no box, and it ends normally when told to.
    EXPECT_TRUE(first.process->Running());
    EXPECT_EQ(first.Boxes(), std::vector<Box>{});
    first.process->Signal(SIGTERM);
    EXPECT_EQ(first.process->Wait(), 0);
    EXPECT_EQ(first.Trace().back(), "end");
    EXPECT_EQ(Created(first.Trace()).size(), kOrder.size());
}

TEST_F(StartTest, AStartAfterAKilledOneSucceeds)
{
    kvtest::SoftPlcProcess plc;
    const Start killed = Run("killed", -1);
    ASSERT_TRUE(killed.WaitForTrace("tick "));
    killed.process->Signal(SIGKILL);
    ASSERT_EQ(killed.process->Wait(), 128 + SIGKILL);

    const Start next = Run("next", 1);
    EXPECT_EQ(next.process->Wait(), 0);
    EXPECT_EQ(next.Boxes(), std::vector<Box>{});
    EXPECT_EQ(Created(next.Trace()), kOrder);
    EXPECT_TRUE(Has(next.Trace(), "tick StartUpDone=1 main=1"));
}

TEST_F(StartTest, WithoutTheSoftPlcTheBoxIsShownAndNoFormIsCreated)
{
    const Start s = Run("alone", 5);
    EXPECT_EQ(s.process->Wait(), 0);
    const std::vector<Box> expected = {{"MessageBox", "KAVRON", kSoftPlcMissing, "OK", "error", 1}};
    EXPECT_EQ(s.Boxes(), expected);
    EXPECT_EQ(s.Trace(), std::vector<std::string>{});
}

TEST_F(StartTest, TheSoftPlcIsFoundByItsWholeNameInAnyCase)
{
    const struct {
        const char* fileName;
        bool counts;
    } cases[] = {{"PLC416.EXE", true}, {"plc416", false}, {"xplc416.exe", false}};
    for (const auto& c : cases) {
        const auto stand_in = ProcessNamed(c.fileName);
        const Start s = Run(std::string("as-") + c.fileName, 0);
        EXPECT_EQ(s.process->Wait(), 0) << c.fileName;
        bool softPlcBox = false;
        for (const Box& b : s.Boxes()) softPlcBox = softPlcBox || b.text == kSoftPlcMissing;
        EXPECT_EQ(softPlcBox, !c.counts) << c.fileName;
        EXPECT_EQ(Created(s.Trace()).size(), c.counts ? kOrder.size() : 0u) << c.fileName;
    }
}

TEST_F(StartTest, AnExceptionWhileCreatingForm20EndsTheStartWithItsBoxes)
{
    kvtest::SoftPlcProcess plc;
    const Start s = Run("failing", 5, {{"KAVRON_TEST_FAIL_CREATION", "20"}});
    EXPECT_EQ(s.process->Wait(), 0);
    const std::vector<std::string> created = Created(s.Trace());
    EXPECT_EQ(created, std::vector<std::string>(kOrder.begin(), kOrder.begin() + 19));
    EXPECT_FALSE(Has(s.Trace(), "run")) << "the message loop was entered";
    const std::vector<Box> expected = {
        {"MessageBox", "KAVRON", "excePTION", "OK", "none", 1},
        {"MessageBox", kTitle, "Test hook: creating TfrmProductDirectory failed.", "OK", "error",
         1},
    };
    EXPECT_EQ(s.Boxes(), expected);
}

TEST_F(StartTest, AStoreThatCannotBeWrittenGivesItsSettingsAndShowsItsBox)
{
    kvtest::SoftPlcProcess plc;
    // The first user word of the PLC user settings, switched on, is put in DB52 at every start.
    const fs::path reg = home_ / "user-word.reg";
    std::ofstream(reg, std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\UserSettings]\r\n"
           "\"Activated\"=dword:00000001\r\n\"DBW[ref+0]\"=dword:000004d2\r\n";
    const fs::path store = home_ / "registry.db";
    ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_,
                                {{"KAVRON_REGISTRY", store.string()}}),
              0);
    ASSERT_TRUE(kvtest::WaitFor([] {
        uint16_t word = 1;
        return ReadVals('D', 0, 52, 1, &word) != 0 && word == 0;
    })) << "DB52 does not start cleared";

    kvtest::ScopedReadOnly readOnly(store.string());
    if (!readOnly.Ok()) GTEST_SKIP() << "cannot make the store read-only here";
    const Start s = Run("readonly", 0);
    ASSERT_EQ(s.process->Wait(), 0);
    uint16_t word = 0;
    ASSERT_NE(ReadVals('D', 0, 52, 1, &word), 0);
    EXPECT_EQ(word, 1234) << "the stored user word did not reach the PLC";
    const std::vector<Box> boxes = s.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().caption, "Settings");
    EXPECT_EQ(boxes.front().text, "Settings cannot be saved: " + store.string() +
                                      " cannot be written (" +
                                      strerror(geteuid() ? EACCES : EPERM) +
                                      ").\r\nChanges made now are lost when KAVRON ends !");
    EXPECT_EQ(boxes.front().icon, "warning");
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text;
    EXPECT_EQ(Created(s.Trace()), kOrder);
}

// A damaged store is moved aside and the start goes on with an empty one: the first box says so
// and names the copy, which holds the damaged bytes.
TEST_F(StartTest, ADamagedStoreShowsTheSettingsBoxWithItsKeptCopy)
{
    kvtest::SoftPlcProcess plc;
    const fs::path store = home_ / "registry.db";
    fs::remove(store.string() + "-wal");
    fs::remove(store.string() + "-shm");
    const std::string garbage(8192, 'x');
    std::ofstream(store, std::ios::binary | std::ios::trunc) << garbage;
    const Start s = Run("damaged", 0);
    ASSERT_EQ(s.process->Wait(), 0);
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(home_))
        if (e.path().filename().string().rfind("registry.db.corrupt-", 0) == 0)
            kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    std::ifstream in(kept[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    const std::vector<Box> boxes = s.Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().caption, "Settings");
    EXPECT_EQ(boxes.front().text, "The settings file " + store.string() +
                                      " was damaged and is kept as " + kept[0].string() +
                                      ".\r\nKAVRON starts on its default settings: restore the "
                                      "file or enter the settings again !");
    EXPECT_EQ(boxes.front().icon, "error");
}

TEST_F(StartTest, ALockThatCannotBeTakenCountsAsAnotherInstanceAndSaysWhy)
{
    kvtest::SoftPlcProcess plc;
    std::ofstream(home_ / "not-a-folder") << "x";
    const fs::path folder = home_ / "not-a-folder" / "locks";
    const Start s = Run("no-lock", 5, {{"KAVRON_LOCK_DIR", folder.string()}});
    EXPECT_EQ(s.process->Wait(), 0);
    const std::vector<Box> expected = {
        {"ShowMessage", "halbreck",
         kAlreadyRunning +
             "\nThe single-instance lock cannot be taken: cannot create lock folder " +
             folder.string() + ": Not a directory !",
         "OK", "none", 1}};
    EXPECT_EQ(s.Boxes(), expected);
    EXPECT_EQ(s.Trace(), std::vector<std::string>{}) << "the start created forms";
}

}  // namespace

// A release program with the test variables of the run time and the lock folder set, as a
// station could have them: it ends only when told and keeps one instance on the soft PLC.
TEST_F(StartTest, TheReleaseProgramKeepsOneInstanceAndEndsOnlyWhenTold)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const apptest::ReleaseProgramTurn turn;
    apptest::CheckReleaseKeepsOneInstanceAndEndsWhenTold(KAVRON_RELEASE_EXE, home_,
                                                         apptest::ProgramEnvironment(home_),
                                                         [&] { return CycleRuns(control); });
}

// The machine cycle runs in the program: while the machine stands it asks the soft PLC for the bin
// numbers ("UB") every cycle, and a unit counted into a bin reaches the bin model's settings.
TEST_F(StartTest, TheMachineCycleRunsBesideTheSoftPlc)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const Start s = Run("cycle", -1);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            const softplc::ControlClient::Reply log = control.Command("LOG");
            for (const std::string& line : log.lines)
                if (line == "MAILBOX UB 0") return true;
            return false;
        },
        60s));
    ASSERT_TRUE(control.Command("BIN 3 4").ok);
    const fs::path exported = home_ / "bin3.reg";
    const bool counted = kvtest::WaitFor(
        [&] {
            if (apptest::RunToEnd(
                    KAVRON_REGEDIT_EXE,
                    {"export", "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSorter\\Bin3",
                     exported.string()},
                    home_, {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}}) != 0)
                return false;
            std::string text;
            for (const std::string& line : apptest::ReadLines(exported))
                for (char c : line)
                    if (c != '\0') text += c;
            return text.find("\"CounterCurrent\"=dword:00000004") != std::string::npos;
        },
        30s);
    // It ends normally with the thread running, and nothing raised a box.
    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->Wait(), 0);
    EXPECT_TRUE(counted);
    EXPECT_EQ(s.Boxes(), std::vector<Box>{});
}

// Manual mode's "PC<->PLC Global Object" group shows the soft PLC as the cycle finds it: alive,
// its life counter runs and the link box is ticked; frozen, the counter stands at the PLC's last
// value and the box clears, while the program goes on cycling; thawed, both come back.
TEST_F(StartTest, TheManualModeGroupFollowsTheSoftPlcsLifeCounterThroughAFreeze)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control, op;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const std::string socket = (home_ / "operator.ctl").string();
    // Manual mode is for a logged-in level 5 and up: an operator logs in, then opens it.
    ASSERT_EQ(masterdatasim::WriteUsers(home_ / "DB", {{"OP5", "Bo Tan", 5, "5151"}}), "");
    const Start s = Run("manual", -1,
                        {{"KAVRON_TEST_OPERATOR", socket},
                         {"KAVRON_TEST_MODAL",
                          "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n"}});
    ASSERT_TRUE(op.ConnectWithin(socket, 120s)) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return op.Command("PING").ok; }, 60s));
    ASSERT_TRUE(op.Command("CLICK frmMainForm btnPassword").ok);
    ASSERT_TRUE(op.Command("CLICK frmMainForm btnManualMode").ok);
    const auto shown = [&](const std::string& control) {
        return op.Command("STATE frmManualMode " + control).text;
    };
    const auto counter = [&] { return op.Command("TEXT frmManualMode lblStaticActivity").text; };

    // Alive: every box the running link ticks, and the counter moves on.
    for (const char* box : {"chkSoftPLC", "chkPLCActivity", "chkMachineStop"})
        EXPECT_TRUE(kvtest::WaitFor([&] { return shown(box) == "1"; }, 20s)) << box;
    const std::string first = counter();
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const std::string now = counter();
            return now != first && now != "0";
        },
        20s))
        << "the life counter stays at \"" << first << "\"";

    // Frozen: the link box clears and the counter stands at the soft PLC's last value, and stays
    // there while the soft PLC scans on (a hundred scans, some of the window's paints).
    ASSERT_TRUE(control.Command("FREEZE ON").ok);
    const softplc::ControlClient::Reply last = control.Command("GET DB1.DBW8");
    ASSERT_TRUE(last.ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return shown("chkPLCActivity") == "0"; }, 20s));
    EXPECT_TRUE(kvtest::WaitFor([&] { return counter() == last.text; }, 20s)) << counter();
    ASSERT_TRUE(control.Command("SYNC 100").ok);
    EXPECT_EQ(counter(), last.text);
    EXPECT_EQ(shown("chkPLCActivity"), "0");
    EXPECT_EQ(shown("chkSoftPLC"), "1") << "the link itself still answers";

    // Thawed: the counter runs on and the box is ticked again.
    ASSERT_TRUE(control.Command("FREEZE OFF").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return shown("chkPLCActivity") == "1"; }, 20s));
    EXPECT_TRUE(kvtest::WaitFor([&] { return counter() != last.text; }, 20s));

    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->Wait(), 0);
    // The login dialog is the only window shown modally; no box.
    std::vector<Box> boxes = s.Boxes();
    boxes.erase(std::remove_if(
                    boxes.begin(), boxes.end(),
                    [](const Box& b) { return b.kind == "ModalForm" && b.text == "frmPassword"; }),
                boxes.end());
    EXPECT_EQ(boxes, std::vector<Box>{});
}

// The windows made to live inside the main window are its MDI children, so the frame places them
// and the master timer's gate reaches them: Scanner Diagnostic (level 5), shown for a supervisor,
// is minimised by the tick after the log-out. The supervisor comes from a handed-in Paradox user
// table with a clear password; it is taken once: the login works with it, and afterwards no file
// of the database folder holds the password in the clear, so a later touch of the file cannot
// bring it back.
TEST_F(StartTest, TheWindowsInsideTheMainWindowAreItsChildrenAndTheGateReachesThem)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control, op;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const fs::path db = home_ / "DB";
    fs::create_directories(db);
    const std::string clear = "Qz7x81";
    ASSERT_EQ(masterdatasim::WriteTable(db / "access.DB",
                                        {{"Staff ID", pxfAlpha, 9},
                                         {"Name", pxfAlpha, 35},
                                         {"Access Level", pxfShort, 2},
                                         {"Password", pxfAlpha, 9}},
                                        1, {{"SUP8", "Ann Lee", 8, clear}}),
              "");
    const std::string socket = (home_ / "operator.ctl").string();
    const Start s =
        Run("children", -1,
            {{"KAVRON_TEST_OPERATOR", socket},
             {"KAVRON_TEST_MODAL",
              "frmPassword|txtEditStaffID=SUP8|txtEditPassword=" + clear + "|btnPasswordOK\n"}});
    ASSERT_TRUE(op.ConnectWithin(socket, 120s)) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return op.Command("PING").ok; }, 60s));
    const auto ask = [&](const std::string& line) {
        const softplc::ControlClient::Reply r = op.Command(line);
        return r.ok ? r.text : "ERR " + r.text;
    };

    std::vector<std::string> want = {
        "frmDisplayBinsQty",    "frmErrHistory",     "frmLifespanCounter", "frmMachineDataSetup",
        "frmMachineStats",      "frmManualMode",     "frmModuleTimer",     "frmOrvonet",
        "frmPLCIOCtrl",         "frmReportGenerate", "frmScanner",         "frmSystemLog",
        "frmTestBinSummaryLog", "frmTester",         "frmVision",          "frmVisionBinSummaryLog",
        "TfrmOrvonetOnline",    "TfrmVarianceCount"};
    std::sort(want.begin(), want.end());
    std::string children;
    for (const std::string& name : want) children += " " + name;
    ASSERT_TRUE(s.WaitForTrace("tick ")) << "the start did not end";
    EXPECT_EQ(ask("CHILDREN frmMainForm"), children.substr(1));

    EXPECT_EQ(ask("MENU frmMainForm mnuLogout"), "");  // nobody logged in: the login dialog
    EXPECT_EQ(ask("MENU frmMainForm mnuScannerOnline"), "");
    EXPECT_NE(ask("STATE frmScanner"), "minimized")
        << "shown for the supervisor: " << ask("TEXT frmMainForm barMainStatusBar");
    EXPECT_EQ(ask("MENU frmMainForm mnuLogout"), "");  // logged in: logs out
    EXPECT_TRUE(kvtest::WaitFor([&] { return ask("STATE frmScanner") == "minimized"; }, 30s))
        << ask("STATE frmScanner");

    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->Wait(), 0);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(db)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(clear), std::string::npos) << e.path() << " holds the clear password";
    }
}

// The machine statistics run on the statistics window's clock: units the soft PLC counts reach the
// machine data's stored totals and day accumulation.
TEST_F(StartTest, TheStatisticsCountTheSoftPlcsUnits)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const Start s = Run("stats", -1);
    ASSERT_TRUE(s.WaitForTrace("tick "));
    ASSERT_TRUE(control.Command("BIN 5 6").ok);
    const fs::path exported = home_ / "machinedata.reg";
    std::string text;
    const bool counted = kvtest::WaitFor(
        [&] {
            if (apptest::RunToEnd(
                    KAVRON_REGEDIT_EXE,
                    {"export",
                     "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\DownTimeTimers\\"
                     "MachineData",
                     exported.string()},
                    home_, {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}}) != 0)
                return false;
            text.clear();
            for (const std::string& line : apptest::ReadLines(exported))
                for (char c : line)
                    if (c != '\0') text += c;
            return text.find("\"TotalInput\"=dword:00000006") != std::string::npos;
        },
        30s);
    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->Wait(), 0);
    EXPECT_TRUE(counted);
    EXPECT_NE(text.find("\"AccumulatedTotalHourlyInput\"=dword:00000006"), std::string::npos);
    EXPECT_EQ(s.Boxes(), std::vector<Box>{});
}

// Every word of each block the program writes counters back into at its start, as the soft PLC
// holds them: the unit-ID counters (DB201, DB211, DB221), the handler bins (DB94), the
// statistics (DB59) and the lifespan counters (DB18).
std::map<int, std::vector<long>> RestoredBlocks(softplc::ControlClient& control)
{
    std::map<int, std::vector<long>> blocks;
    for (const auto& [db, words] : std::vector<std::pair<int, int>>{
             {18, 726}, {59, 16}, {94, 82}, {201, 96}, {211, 96}, {221, 96}})
        for (int w = 0; w < words; ++w) {
            const auto r =
                control.Command("GET DB" + std::to_string(db) + ".DBW" + std::to_string(2 * w));
            blocks[db].push_back(r.ok ? std::stol(r.text) : -1);
        }
    return blocks;
}

// The soft PLC runs on while the program is down: a program killed mid-lot, the soft PLC handing
// out unit IDs and counting a handler bin on meanwhile, and the restart's write-back of the
// stored counters (older than the blocks) lowers no word of any block it writes. A close then
// saves the unit-ID counters handed out since the last stop.
TEST_F(StartTest, ARestartLowersNoCounterTheSoftPlcCountedOnAndTheCloseSavesTheUnitIds)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const std::string kavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
    const fs::path reg = home_ / "counters.reg";
    std::ofstream(reg, std::ios::binary)
        << "REGEDIT4\r\n\r\n[" << kavron << "\\PLC\\DataBlocks]\r\n"
        << "\"DB 11\"=dword:00001fa0\r\n\"DB 59\"=dword:00001fa0\r\n"
        << "\"DB 94\"=dword:00001fa0\r\n\r\n[" << kavron
        << "\\PLCUnitIDCounter]\r\n\"Activated\"=dword:00000001\r\n"
        << "\"UnitIDSideACounterDB201\"=dword:00000007\r\n"
        << "\"UnitIDSideBCounterDB211\"=dword:00000005\r\n\r\n[" << kavron
        << "\\HandlerBin\\HandlerBin33]\r\n\"CounterCurrent\"=dword:00000007\r\n";
    const apptest::Environment regEnv = {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}};
    ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_, regEnv), 0);
    const auto get = [&](const std::string& address) {
        const auto r = control.Command("GET " + address);
        return r.ok ? std::stol(r.text) : -1;
    };
    {
        const Start killed = Run("killed", -1);
        ASSERT_TRUE(killed.WaitForTrace("tick "));
        EXPECT_EQ(get("DB201.DBD164"), 7) << "a saved counter goes into an emptied block";
        EXPECT_EQ(get("DB94.DBW64"), 7);
        // Unit IDs handed out and a handler bin counted since: the registry still holds 7.
        ASSERT_TRUE(control.Command("SET DB201.DBD164 127").ok);
        ASSERT_TRUE(control.Command("SET DB94.DBW64 10").ok);
        killed.process->Signal(SIGKILL);
        ASSERT_EQ(killed.process->Wait(), 128 + SIGKILL);
    }
    ASSERT_TRUE(control.Command("SET DB211.DBD168 2").ok);  // lower than its saved 5: restored
    const std::map<int, std::vector<long>> blocks = RestoredBlocks(control);

    const Start next = Run("next", -1);
    ASSERT_TRUE(next.WaitForTrace("tick "));
    const std::map<int, std::vector<long>> restored = RestoredBlocks(control);
    for (const auto& [db, words] : blocks)
        for (size_t w = 0; w < words.size(); ++w) {
            const long expected = db == 211 && w == 85 ? 5 : words[w];  // DBD168's low word
            EXPECT_EQ(restored.at(db)[w], expected) << "DB" << db << ".DBW" << 2 * w;
        }
    ASSERT_TRUE(control.Command("SET DB221.DBD164 100").ok);
    next.process->Signal(SIGTERM);
    EXPECT_EQ(next.process->Wait(), 0);
    EXPECT_EQ(next.Boxes(), std::vector<Box>{});

    const fs::path exported = home_ / "unitid.reg";
    ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                                {"export", kavron + "\\PLCUnitIDCounter", exported.string()}, home_,
                                regEnv),
              0);
    std::string text;
    for (const std::string& line : apptest::ReadLines(exported))
        for (char c : line)
            if (c != '\0') text += c;
    EXPECT_NE(text.find("\"UnitIDSideACounterDB201\"=dword:0000007f"), std::string::npos) << text;
    EXPECT_NE(text.find("\"UnitIDSideACounterDB221\"=dword:00000064"), std::string::npos) << text;
}

// The audit trail is on disk as soon as its lines are added: a killed program loses none, and
// the next start shows them newest first above the earlier ones.
TEST_F(StartTest, TheAuditTrailSurvivesAKill)
{
    fs::create_directories(home_ / "SystemLog");
    std::ofstream(home_ / "SystemLog" / "SystemLog.txt") << "earlier change\r\n";
    kvtest::SoftPlcProcess plc;
    const Start killed = Run("killed", -1, {{"KAVRON_TEST_AUDIT", "first change|second change"}});
    ASSERT_TRUE(killed.WaitForTrace("tick "));
    killed.process->Signal(SIGKILL);
    ASSERT_EQ(killed.process->Wait(), 128 + SIGKILL);
    std::vector<std::string> lines = apptest::ReadLines(home_ / "SystemLog" / "SystemLog.txt");
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    EXPECT_EQ(lines, (std::vector<std::string>{"second change", "first change", "earlier change"}));
}

namespace {

// A stop request (SIGTERM from a service manager) ends the program as closing it does, whatever
// box is open: here a fresh home's error history asks in boxes nobody answers (no dialog hook),
// and every box after the request answers at once instead of waiting.
TEST_F(StartTest, SigtermEndsTheProgramWhileItsBoxesWaitForAnOperator)
{
    kvtest::SoftPlcProcess plc;
    fs::remove(home_ / "TEMP.RTF");
    const Start s = Run("sigterm", -1, {{"KAVRON_TEST_DIALOGS", ""}});
    ASSERT_TRUE(s.WaitForTrace("created 27 "));  // the error history, whose boxes ask, is next
    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->Wait(std::chrono::seconds(60)), 0);
    EXPECT_TRUE(Has(s.Trace(), "end") || !Has(s.Trace(), "run"));
}

// A machine key deleted after passwords were sealed under it is reported at the next start, and
// not made anew by it.
TEST_F(StartTest, AMissingMachineKeyWithSealedPasswordsIsReportedAtTheStart)
{
    kvtest::SoftPlcProcess plc;
    const fs::path key = home_ / "drives" / "C" / "ProgramData" / "Kavron" / "MachineKey.bin";
    {
        const Start first = Run("sealing", 0);
        ASSERT_EQ(first.process->Wait(), 0);
        EXPECT_EQ(first.Boxes(), std::vector<Box>{});
    }
    ASSERT_TRUE(fs::exists(key));
    fs::remove(key);
    const Start s = Run("keyless", 0);
    ASSERT_EQ(s.process->Wait(), 0);
    const std::vector<Box> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Settings");
    EXPECT_NE(boxes[0].text.find("recipe management link cannot be read"), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("is missing"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("bin slip link cannot be read"), std::string::npos)
        << boxes[1].text;
    EXPECT_FALSE(fs::exists(key));
}

// The release program carries no test hook: none of their variables is even named in it, and a
// start with every one of them set writes no trace, records no box, adds no audit line, listens
// on no socket and fails no creation.
TEST_F(StartTest, TheReleaseProgramIgnoresEveryTestHookVariable)
{
    // Read in one piece: the sanitized image is half a gigabyte, which a character iterator
    // takes minutes over.
    std::string image(fs::file_size(KAVRON_RELEASE_EXE), '\0');
    std::ifstream in(KAVRON_RELEASE_EXE, std::ios::binary);
    in.read(image.data(), std::streamsize(image.size()));
    ASSERT_EQ(in.gcount(), std::streamsize(image.size()));
    ASSERT_GT(image.size(), 100000u);
    for (const char* name :
         {"KAVRON_TEST_DIALOGS", "KAVRON_TEST_MODAL", "KAVRON_TEST_TRACE", "KAVRON_TEST_AUDIT",
          "KAVRON_TEST_OPERATOR", "KAVRON_TEST_FORMS", "KAVRON_TEST_FAIL_CREATION",
          "KAVRON_TEST_PROCESS_TAG", "KAVRON_TEST_CLOCK", "KAVRON_LOCK_DIR", "KAVRON_RUN_SECONDS",
          "KAVRON_SERIAL_MAP"})
        EXPECT_EQ(image.find(name), std::string::npos) << name;

    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const apptest::ReleaseProgramTurn turn;
    const fs::path forms = home_ / "forms.txt", socket = home_ / "operator.ctl";
    const Start s = Run("release", -1,
                        {{"KAVRON_TEST_AUDIT", "forged line"},
                         {"KAVRON_TEST_OPERATOR", socket.string()},
                         {"KAVRON_TEST_FORMS", forms.string()},
                         {"KAVRON_TEST_FAIL_CREATION", "1"},
                         {"KAVRON_TEST_MODAL", "frmPassword|btnPasswordOK"}},
                        KAVRON_RELEASE_EXE);
    // It ends only when told: once its machine cycle runs.
    ASSERT_TRUE(kvtest::WaitFor([&] { return CycleRuns(control); }, 60s));
    s.process->Signal(SIGTERM);
    ASSERT_EQ(s.process->Wait(), 0);
    EXPECT_FALSE(fs::exists(s.trace));
    EXPECT_FALSE(fs::exists(s.dialogs));
    EXPECT_FALSE(fs::exists(forms));
    EXPECT_FALSE(fs::exists(socket));
    for (const std::string& line : apptest::ReadLines(home_ / "SystemLog" / "SystemLog.txt"))
        EXPECT_EQ(line.find("forged line"), std::string::npos) << line;
    // It ran its whole start: the settings it lays out are there.
    EXPECT_TRUE(fs::exists(home_ / "registry.db"));
}

}  // namespace

// A start beside a soft PLC whose link is down tells the operator once that there is no link and
// shows no box of any block; every start-up transfer waits for the link and is made once it
// answers: the handler bins' words (bin 33's stored count into DB94, every bin's result, DB11
// DBW212 to DBW374, and bin 78's last merged result, DBW1398, all 1000 on a fresh home), the
// user timers' twenty words (10 in the 10 ms base, 16 in S5TIME), the tube limit (200,
// DB11.DBW144), the collet and clamper flags (0 for every enabled position, over a 1 the soft PLC
// held), and the reads of the flexible bins' seven blocks, the unit-ID counters, the
// high-yield blocks, the detape blocks and the tape settings block.
TEST_F(StartTest, AStartBesideALinkThatIsDownTellsItOnceAndMakesEveryStartUpTransferOnceItIsUp)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const fs::path reg = home_ / "handler.reg";
    std::ofstream(reg, std::ios::binary)
        << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\HandlerBin\\"
           "HandlerBin33]\r\n\"CounterCurrent\"=dword:00000007\r\n";
    ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home_,
                                {{"KAVRON_REGISTRY", (home_ / "registry.db").string()}}),
              0);
    const auto get = [&](const std::string& address) { return control.Number("GET " + address); };
    const auto calls = [&](const std::string& block) { return control.Number("CALLS " + block); };
    for (const char* position : {"DB107.DBW324", "DB117.DBW362", "DB127.DBW402"})
        ASSERT_TRUE(control.Command(std::string("SET ") + position + " 1").ok) << position;
    ASSERT_TRUE(control.Command("LINK DOWN").ok);
    const Start s = Run("linkdown", -1);
    const auto shown = [&] {
        std::string all;
        for (const Box& b : s.Boxes()) all += b.caption + " | " + b.text + "\n";
        return all;
    };
    const auto toldOnce = [&] {
        const std::vector<Box> boxes = s.Boxes();
        return boxes.size() == 1 && boxes[0].caption == "PC<>PLC Link Error" &&
               boxes[0].text == "There is no link between PC and PLC";
    };
    // A loaded machine makes a start under the sanitizers slow; nothing here waits on a timing.
    ASSERT_TRUE(s.WaitForTrace("run", 300s)) << shown();
    ASSERT_TRUE(kvtest::WaitFor([&] { return !s.Boxes().empty(); }, 120s)) << shown();
    EXPECT_TRUE(toldOnce()) << shown();

    ASSERT_TRUE(control.Command("CALLS CLEAR").ok);
    ASSERT_TRUE(control.Command("LINK UP").ok);
    const auto given = [&] {
        if (get("DB94.DBW64") != 7 || get("DB11.DBW1398") != 1000) return false;
        if (get("DB11.DBW144") != 200) return false;
        for (int n = 1; n <= 20; ++n)
            if (get("DB50.DBW" + std::to_string(2 * (n - 1))) != 16) return false;
        for (const char* position : {"DB107.DBW324", "DB117.DBW362", "DB127.DBW402"})
            if (get(position) != 0) return false;
        return true;
    };
    EXPECT_TRUE(kvtest::WaitFor(given, 60s))
        << get("DB94.DBW64") << " " << get("DB11.DBW1398") << " " << get("DB11.DBW144") << " "
        << get("DB50.DBW38") << " " << get("DB117.DBW362");
    for (int n : {1, 32, 33, 82}) EXPECT_EQ(get("DB11.DBW" + std::to_string(2 * n + 210)), 1000);
    EXPECT_EQ(get("DB11.DBW500"), 1000);
    for (const char* block :
         {"DB61", "DB108", "DB118", "DB128", "DB182", "DB183", "DB184", "DB201", "DB211", "DB221",
          "DB84", "DB86", "DB87", "DB88", "DB38", "DB39", "DB51", "DB52"})
        EXPECT_GT(calls(block), 0) << block;
    EXPECT_TRUE(toldOnce()) << shown();
    s.process->Signal(SIGTERM);
    EXPECT_EQ(s.process->Wait(120s), 0);
    EXPECT_TRUE(toldOnce()) << shown();
}

// A slow link answers each call in its own time, so the start's calls on the handler bins'
// blocks are bounded by the blocks' layout, not by the bins: DB94 is registered (a read), read
// once and written once per run of neighbouring counts to raise (the 82 counts are one run);
// DB11 is registered, read and written once for the bins (their results DBW212-374 and merged
// results DBW500-1398), and each of its other parameter groups the start may set (six tape
// stations, the tube bins, the tube limit, the QA sample quantity) is read and written once.
TEST_F(StartTest, TheStartsCallsOnTheHandlerBinsBlocksAreBoundedByTheBlocksNotTheBins)
{
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    const Start s = Run("calls", 0);
    ASSERT_EQ(s.process->Wait(300s), 0);
    const auto calls = [&](const std::string& block) {
        const auto r = control.Command("CALLS " + block);
        return r.ok ? std::stol(r.text) : -1;
    };
    constexpr long kDb94Runs = 1;
    constexpr long kDb11Groups = 6 + 3;
    EXPECT_LE(calls("DB94"), 1 + 1 + kDb94Runs);
    EXPECT_GT(calls("DB94"), 0);
    EXPECT_LE(calls("DB11"), 1 + 2 + 2 * kDb11Groups);
    // The whole start: every other block it touches costs its registration's read and a read
    // and a write, three calls a block or fewer on the whole (DB11's groups within them).
    const kvtest::StartCalls own =
        kvtest::CallsOfTheStartsOwnBlocks(control, {"DB1", "DB12", "DB52", "DB53", "DB59"});
    EXPECT_GT(own.blocks, 20) << own.perBlock;
    EXPECT_LE(own.calls, 3 * own.blocks) << own.perBlock;
    EXPECT_EQ(s.Boxes(), std::vector<Box>{});
}
