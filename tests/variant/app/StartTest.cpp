// The variant program's start, judged from outside: halbreck-variant in a fresh home beside the
// soft-PLC simulator, its start-up written down by its test hooks.
#include "app/bindings/UnboundHooks.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/StartCalls.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::Box;
using apptest::ProgramProcess;
using namespace std::chrono_literals;

// The 68 creations of the variant's start, in their order.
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
    "TfrmHourlyStats",
    "TfrmMachineStats",
    "TfrmReportGenerate",
    "TfrmCodeTable",
    "TfrmReassignBinR61AB",
    "TfrmSystemLog",
    "TfrmModuleTimer",
    "TfrmDetape",
    "TfrmSECSGEM",
    "TfrmTrolleyExchange",
    "TfrmTemperatureLog",
    "TfrmModuleSignalTimeMeasurement",
    "TfrmMessageBox",
    "TfrmSecsGEMCreateNewLot",
    "TfrmVisionBinMapSecsGemQM",
    "TfrmOtherRejectBinMapQM",
    "TfrmMachineDatalog",
    "TfrmHiwinTapeMotorConfiguration",
};

// The primary program's classes the variant does not have at all.
const std::vector<std::string> kPrimaryOnly = {
    "TfrmVisionRejectBinMap",  "TfrmMachineModeSelection",   "TfrmStatusIndication",
    "TfrmTestBinSummaryLog",   "TfrmApplicationAccessLevel", "TfrmVisionBinSummaryLog",
    "TfrmLifespanCounter",     "TfrmEditLifespanLabel",      "TfrmResetLifespanRemark",
    "TfrmMultiBinModuleSetup", "TfrmBinSlipBinMapping",      "TfrmReprintBinSlipLabel",
};

// The class of each "created <n> <class> <pointer>" line, checking n runs 1, 2, 3, ...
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

class VariantStartTest : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }

    std::unique_ptr<ProgramProcess> Run(const std::string& name, int runSeconds,
                                        apptest::Environment extra = {})
    {
        apptest::Environment env = apptest::ProgramEnvironment(home_);
        env["KAVRON_TEST_DIALOGS"] = (home_ / (name + "-dialogs.txt")).string();
        env["KAVRON_TEST_TRACE"] = (home_ / (name + "-trace.txt")).string();
        env["KAVRON_RUN_SECONDS"] = std::to_string(runSeconds);
        for (auto& [k, v] : extra) env[k] = v;
        return std::make_unique<ProgramProcess>(KAVRON_VARIANT_EXE, std::vector<std::string>{},
                                                home_, env, name + ".log");
    }
    std::vector<std::string> Trace(const std::string& name) const
    {
        return apptest::ReadLines(home_ / (name + "-trace.txt"));
    }
    std::vector<Box> Boxes(const std::string& name) const
    {
        return apptest::ReadBoxes(home_ / (name + "-dialogs.txt"));
    }

    fs::path home_;
};

// A first start beside the soft PLC: the 68 in order, every form written to the forms file, no
// box, the title, and the master timer's first tick after the ready flag.
TEST_F(VariantStartTest, BesideTheSoftPlcItMakesItsSixtyEightFormsInOrder)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    const fs::path forms = home_ / "forms.txt";
    auto program = Run("first", 2, {{"KAVRON_TEST_FORMS", forms.string()}});
    ASSERT_EQ(program->Wait(), 0);

    const std::vector<std::string> trace = Trace("first");
    EXPECT_EQ(Created(trace), kOrder);
    EXPECT_TRUE(Has(trace, "created 1 TfrmMainForm frmMainForm"));
    EXPECT_TRUE(Has(trace, "created 8 TclsDMErrorMsg clsDMErrorMsg"));
    EXPECT_TRUE(Has(trace,
                    "created 68 TfrmHiwinTapeMotorConfiguration "
                    "frmHiwinTapeMotorConfiguration"));
    EXPECT_TRUE(Has(trace, "run"));
    // The first tick comes after the ready flag and shows the units per hour.
    EXPECT_TRUE(std::any_of(trace.begin(), trace.end(),
                            [](const std::string& l) {
                                return l.rfind("tick ready=1 uph=U: ", 0) == 0 &&
                                       l.find(" title=KAVRON for TS Version 5") !=
                                           std::string::npos;
                            }))
        << [&] {
               std::string all;
               for (const auto& l : trace) all += l + "\n";
               return all;
           }();
    EXPECT_EQ(Boxes("first"), std::vector<Box>{});

    // The vision bin map loaded its map as it was made: its key holds the four bins of each of
    // the 26 defect codes, row n holding n.
    const std::string map = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\VisionBinMap";
    const std::map<std::string, long> bins = varianttest::ExportIntegers(home_, map);
    EXPECT_EQ(bins.size(), 104u);
    for (const char* value : {"\\SECSGEMBinNo0", "\\QMBinNo25", "\\PLCBinNo14"})
        EXPECT_TRUE(bins.count(map + value)) << value;
    EXPECT_EQ(bins.count(map + "\\THBinNo7") ? bins.at(map + "\\THBinNo7") : -1, 7);

    // The forms file: one table per form (the two data modules have none), in the same order.
    std::vector<std::string> heads;
    bool next = true;
    for (const std::string& line : apptest::ReadLines(forms)) {
        if (next && !line.empty()) heads.push_back(line.substr(0, line.find(' ')));
        next = line.empty();
    }
    std::vector<std::string> expected;
    for (const std::string& c : kOrder)
        if (c.rfind("TclsDM", 0) != 0) expected.push_back(c);
    EXPECT_EQ(heads, expected);

    // The vision window and the error history are the variant's own windows.
    const std::vector<std::string> lines = apptest::ReadLines(forms);
    const auto has = [&](const std::string& row) {
        for (const std::string& line : lines)
            if (line.find(row) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("TfrmVision frmVision \"Vision Diagnostic\""));
    EXPECT_TRUE(has("TCheckBox cbVisionTcpIpResultDiagnostic in pnlTop"));
    EXPECT_TRUE(has("TfrmErrHistory frmErrHistory \"Err Message History\""));
    EXPECT_TRUE(has("TButton btnShowErrorImage in pnlTop"));
    // So are the lot dialogs, with their captions.
    for (const char* head : {"TfrmCreateNewLot frmCreateNewLot \"Create New Lot Options\"",
                             "TfrmLotCombine frmLotCombine \"QM Lot Handling\"",
                             "TfrmQAResultForm frmQAResultForm \"QA Tape Sample Result\"",
                             "TTfrmPrintBin TfrmPrintBin \"Bin Required Scanning\"",
                             "TfrmMessageBox frmMessageBox \"Message Box\""})
        EXPECT_TRUE(has(head)) << head;
    // The primary's dialogs the variant makes as they are, and the two whose captions are the
    // variant's own (the QM alert and the NG bin map).
    for (const char* head : {"TfrmConfirmSelection frmConfirmSelection \"Confirm Selection\"",
                             "TfrmEditPassword frmEditPassword \"Edit System Password\"",
                             "TfrmLotHeader frmLotHeader \"Lot Start Header Info \"",
                             "TfrmErrorReview frmErrorReview \"Review Error Messages\"",
                             "TfrmAliasMapping frmAliasMapping \"Alias Mapping\"",
                             "TfrmQMAlert frmQMAlert \"Quelm Master Alert\"",
                             "TfrmCodeTable frmCodeTable \"Code Table\"",
                             "TfrmOtherRejectBinMapQM frmOtherRejectBinMapQM \"Test Handler NG Bin "
                             "Configuration For QM\""})
        EXPECT_TRUE(has(head)) << head;
    // The primary's setup windows of the Edit menu, the error catalogue's dialogs and the module
    // timer window, as they are.
    for (const char* head : {"TfrmLotCtrl frmLotCtrl \"Lot Information Control \"",
                             "TfrmBinDef frmBinDef \"Test Results Bin Defination\"",
                             "TfrmEditErrorMsg frmEditErrorMsg \"Edit Machine Error Messages\"",
                             "TfrmReelSetup frmReelSetup \"Reel Infomation Setup\"",
                             "TfrmShift frmShift \"Shift Setup\"",
                             "TTfrmEditCategory TfrmEditCategory \"Edit Category\"",
                             "TTfrmAddErrorMsg TfrmAddErrorMsg \"Add Error Message\"",
                             "TfrmModuleTimer frmModuleTimer \"Module Timer\""})
        EXPECT_TRUE(has(head)) << head;
    // The scanner window is the variant's own, without a reel changer: its tape-station log
    // folder is made and the six stations' label values are written empty at the first start.
    EXPECT_TRUE(has("TfrmScanner frmScanner \"Scanner Diagnostic\""));
    EXPECT_FALSE(has("CommARC1"));
    EXPECT_TRUE(fs::is_directory(home_ / "TapeStationLog"));
    const fs::path exported = home_ / "tapestation.reg";
    ASSERT_EQ(
        apptest::RunToEnd(KAVRON_REGEDIT_EXE,
                          {"export", "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TapeStation",
                           exported.string()},
                          home_, apptest::ProgramEnvironment(home_)),
        0);
    std::string labels;
    for (const std::string& line : apptest::ReadLines(exported))
        for (char c : line)
            if (c != '\0' && c != '\r') labels += c;
    for (int n = 1; n <= 6; ++n)
        EXPECT_NE(labels.find("\"Tape" + std::to_string(n) + "BPLData\"=\"\""), std::string::npos)
            << n << ": " << labels;
}

// A first start on a fresh home beside the soft PLC, as an installation leaves it: no settings, no
// PLC data-block list, no working file of the error history. The start lists DB3 and DB12 with
// the PLC manager, so the yield counter and the bins', tape stations' and lot's counters go back
// into them without a box; the error history says in its two boxes that it makes its missing
// working file, and the start runs.
TEST_F(VariantStartTest, AFirstStartOnAFreshHomeTellsOnlyOfTheErrorHistorysNewFile)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    fs::remove(home_ / "TEMP.RTF");
    auto program = Run("fresh", 1);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_TRUE(Has(Trace("fresh"), "run"));
    const std::vector<Box> boxes = Boxes("fresh");
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].caption, "Error History - Open File");
    EXPECT_EQ(boxes[0].text, "Unable to open TEMP.RTF");
    EXPECT_EQ(boxes[1].caption, "Error History - Create File");
    EXPECT_EQ(boxes[1].text, "Create a TEMP.RTF");
    EXPECT_TRUE(fs::is_regular_file(home_ / "TEMP.RTF"));
    const std::string list = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks";
    const std::map<std::string, long> blocks = varianttest::ExportIntegers(home_, list);
    EXPECT_EQ(blocks,
              (std::map<std::string, long>{{list + "\\DB 12", 8096}, {list + "\\DB 3", 8096}}));
}

// A damaged store: the variant's start, like the primary's, shows the box naming the kept copy
// before anything that follows from the missing settings.
TEST_F(VariantStartTest, ADamagedStoreShowsTheSettingsBoxFirst)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    const fs::path store = home_ / "registry.db";
    for (const char* extra : {"-wal", "-shm"}) fs::remove(store.string() + extra);
    std::ofstream(store, std::ios::binary | std::ios::trunc) << std::string(4096, '\x7f');
    auto program = Run("damaged", 0);
    ASSERT_EQ(program->Wait(), 0);
    std::string kept;
    for (const auto& e : fs::directory_iterator(home_))
        if (e.path().filename().string().rfind("registry.db.corrupt-", 0) == 0)
            kept = e.path().string();
    ASSERT_FALSE(kept.empty());
    const std::vector<Box> boxes = Boxes("damaged");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front().caption, "Settings");
    EXPECT_EQ(boxes.front().text.rfind("The settings file " + store.string() +
                                           " was damaged and is kept as " + kept + ".\r\n",
                                       0),
              0u)
        << boxes.front().text;
}

// A machine whose PLC data-block list lacks DB3: the yield counter cannot be put back into the
// soft PLC, the start says so in its box and goes on.
TEST_F(VariantStartTest, WithoutDB3InThePlcBlockListItShowsTheYieldBoxAndRuns)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(varianttest::RegisterBlocks(home_, {"DB 12"}));
    auto program = Run("nodb3", 2);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_TRUE(Has(Trace("nodb3"), "run"));
    const std::vector<Box> boxes = Boxes("nodb3");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Machine Yield Counter");
    EXPECT_EQ(boxes[0].text, "Unable to read DB3. Size must > 552 DWORD !");
}

// Without DB12 in the list the tester form's counters cannot be put back into the soft PLC: one
// box for the twelve tape stations, one for the 128 sorter bins, one for the 400 other-reject
// bins, one for the lot's input counters, in the order the form makes them; the program runs.
TEST_F(VariantStartTest, WithoutDB12InThePlcBlockListItSaysSoOncePerKindAndRuns)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(varianttest::RegisterBlocks(home_, {"DB 3"}));
    auto program = Run("nodb12", 2);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_TRUE(Has(Trace("nodb12"), "run"));
    const std::vector<Box> boxes = Boxes("nodb12");
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Tape Counter");
    EXPECT_EQ(boxes[1].caption, "Sorter Bin Counter");
    EXPECT_EQ(boxes[2].caption, "Other Reject Bin Counter");
    EXPECT_EQ(boxes[3].caption, "Input Counter");
    for (const Box& b : boxes) EXPECT_EQ(b.text, "Unable to read DB12. Size must > 900 Word !");
}

TEST_F(VariantStartTest, WithoutTheSoftPlcItShowsTheBoxAndMakesNoForm)
{
    auto program = Run("no-plc", 1);
    ASSERT_EQ(program->Wait(), 0);
    const std::vector<Box> boxes = Boxes("no-plc");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "KAVRON");
    EXPECT_EQ(boxes[0].text,
              "SoftSPS PLC is not running !\r\nPlease start PLC software first before run "
              "KAVRON !");
    EXPECT_TRUE(Created(Trace("no-plc")).empty());
}

// Once the start has made every form and bound the worker thread's host and the windows' links,
// each hook still unbound is one the variant's list of hooks still to come names, with the
// feature that binds it; a listed hook the start binds fails too, so the list is what is unbound.
TEST_F(VariantStartTest, EveryHookTheStartBindsIsBoundOrListedWithTheFeatureStillToCome)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    auto program = Run("hooks", 0);
    ASSERT_EQ(program->Wait(), 0);

    const std::vector<std::string> trace = Trace("hooks");
    ASSERT_TRUE(Has(trace, "run")) << "the start did not reach its loop";
    std::set<std::string> unbound, walked;
    for (const std::string& line : trace) {
        if (line.rfind("unbound ", 0) == 0) unbound.insert(line.substr(8));
        if (line.rfind("unbound ", 0) == 0) walked.insert(line.substr(8));
        if (line.rfind("census ", 0) == 0) walked.insert(line.substr(7));
    }
    // The census walks the worker thread's host from its row lists (the shared rows and the
    // variant's own), the SECS/GEM, vision and QM host links' hooks and the windows' wiring; the
    // binding files bind these already.
    for (const char* hook :
         {"TMainThreadHost::MachineType", "TMainThreadHost::RefreshYieldPages",
          "TSecsGemLinks::AddLogLine", "TSecsGemLinks::CycleTexts", "TSecsGemWiring::Globals",
          "TTemperatureLogWiring::Globals", "TMachineDatalogWiring::LoggedIn",
          "THiwinTapeMotorWiring::Mpi", "TVisionLinks::SetAlarm",
          "TModuleSignalTimeWiring::LoggedIn", "TQMLinks::SetAlarm", "TQMCombineLinks::GetQMBinNo",
          "TExchangeLinks::StopRequest", "TExchangeLinks::UnitID"})
        EXPECT_TRUE(Has(trace, std::string("census ") + hook)) << hook;
    for (const char* hook : {"TMainThreadHost::SecsGemActivated", "TMainThreadHost::LotActive",
                             "TMainThreadHost::PostProgramError", "TSecsGemLinks::StopRequest",
                             "TSecsGemLinks::AutoPurgeAfterDays", "TExchangeLinks::Line"})
        EXPECT_TRUE(walked.count(hook)) << hook << " is not walked";
    // Every fault on a line of its own: a new links struct's engineer reads the whole list.
    std::string faults;
    for (const std::string& fault : UnboundHookFaults(unbound)) faults += fault + "\n";
    EXPECT_EQ(faults, "");
}

// The start's calls are bounded by the blocks it touches, not by what they hold: each block
// costs its registration's read and a read and a write, three calls a block or fewer on the
// whole. The worker's and the hand-over's own blocks grow with the start's time and are left out.
TEST_F(VariantStartTest, TheStartsCallsAreBoundedByTheBlocksItTouches)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    ASSERT_TRUE(control.Command("CALLS CLEAR").ok);
    auto program = Run("calls", 0);
    ASSERT_EQ(program->Wait(300s), 0);
    ASSERT_TRUE(Has(Trace("calls"), "run")) << "the start did not reach its loop";
    const kvtest::StartCalls own =
        kvtest::CallsOfTheStartsOwnBlocks(control, {"DB1", "DB12", "DB52", "DB53", "DB59"});
    EXPECT_GT(own.blocks, 25) << own.perBlock;
    EXPECT_LE(own.calls, 3 * own.blocks) << own.perBlock;
}

// A soft PLC answering each call in 20 ms, the program standing in its loop: the worker's
// exchange of DB1 (the machine's Stop goes with it) keeps its turn among the hand-over's passes
// and the windows' reads. Counted in calls, not time: DB1's second call comes within the first
// hundred calls (about one in nine of them are DB1's); the hourly statistics' table once read
// DB59 for each figure and DB1 had no call in five hundred.
TEST_F(VariantStartTest, OnASlowSoftPlcTheWorkersExchangeKeepsItsTurn)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    auto program = Run("slow", 300);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Has(Trace("slow"), "run"); }, 300s))
        << "the start did not reach its loop";
    ASSERT_TRUE(control.Command("SLOW 20000").ok);
    ASSERT_TRUE(control.Command("CALLS CLEAR").ok);
    long all = 0;
    const bool exchanged = kvtest::WaitFor(
        [&] {
            const long db1 = control.Number("CALLS DB1");
            all = control.Number("CALLS");
            return db1 >= 2 || all > 100;
        },
        120s);
    EXPECT_TRUE(exchanged) << all << " calls";
    EXPECT_LE(all, 100) << "DB1: " << control.Number("CALLS DB1")
                        << ", DB59: " << control.Number("CALLS DB59")
                        << ", DB52: " << control.Number("CALLS DB52");
    ASSERT_TRUE(control.Command("SLOW 0").ok);
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(120s), 0);
}

// The release program with the test variables of the run time and the lock folder set, as a
// station could have them: it ends only when told and keeps one instance on the soft PLC. Its
// PLC link's exchanges, which the message loop runs, set DB1.DBX2.2.
TEST_F(VariantStartTest, TheReleaseProgramKeepsOneInstanceAndEndsOnlyWhenTold)
{
    kvtest::SoftPlcProcess plc({"--variant"});
    softplc::ControlClient control;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
    ASSERT_TRUE(control.Command("SET DB1.DBB2 0").ok);
    const apptest::ReleaseProgramTurn turn;
    apptest::CheckReleaseKeepsOneInstanceAndEndsWhenTold(
        KAVRON_VARIANT_RELEASE_EXE, home_, apptest::ProgramEnvironment(home_), [&] {
            const softplc::ControlClient::Reply bit = control.Command("GET DB1.DBX2.2");
            return bit.ok && bit.text == "1";
        });
}

// The binaries hold none of the primary program's own classes, and every variant-only one.
TEST(VariantProgram, HoldsNoClassOfThePrimaryProgramOnly)
{
    for (const char* program : {KAVRON_VARIANT_RELEASE_EXE, KAVRON_VARIANT_EXE}) {
        const std::string command = std::string("nm -C ") + program;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string symbols;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            symbols.append(buffer.data(), n);
        ASSERT_EQ(pclose(pipe), 0);
        ASSERT_NE(symbols.find("TfrmMainForm::"), std::string::npos) << program;
        for (const std::string& cls : kPrimaryOnly) {
            EXPECT_EQ(symbols.find(cls + "::"), std::string::npos) << cls << " in " << program;
            EXPECT_EQ(symbols.find("for " + cls), std::string::npos) << cls << " in " << program;
        }
        for (const char* cls : {"TfrmHourlyStats", "TfrmSECSGEM", "TfrmHiwinTapeMotorConfiguration",
                                "TfrmVision", "TfrmErrHistory", "TfrmScanner"})
            EXPECT_NE(symbols.find(std::string("for ") + cls), std::string::npos) << cls;
    }
}

}  // namespace
