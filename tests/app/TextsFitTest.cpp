// Every window of the program, dialogs and setups among them, shows its captions whole in the
// font the station really has, on a screen of the station's size.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ChildWindows.h"
#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every form of the program, by the name the program gives it.
const std::vector<std::string> kForms = {
    "TfrmAddErrorMsg",
    "TfrmEditCategory",
    "TfrmOrvonetOnline",
    "TfrmPrintBin",
    "TfrmVarianceCount",
    "frmAboutBox",
    "frmAliasMapping",
    "frmApplicationAccessLevel",
    "frmBarcode",
    "frmBinDef",
    "frmBinSlipBinMapping",
    "frmCodeTable",
    "frmConfirmSelection",
    "frmCreateNewLot",
    "frmDetape",
    "frmDisplayBinsQty",
    "frmDualLotSelection",
    "frmEditErrorMsg",
    "frmEditLifespanLabel",
    "frmEditPassword",
    "frmErrHistory",
    "frmErrorMsg",
    "frmErrorReview",
    "frmFlash",
    "frmFlexiBin",
    "frmLifespanCounter",
    "frmLimitSetting",
    "frmLotCombine",
    "frmLotCtrl",
    "frmLotHeader",
    "frmMachineDataSetup",
    "frmMachineModeSelection",
    "frmMachineStats",
    "frmMainForm",
    "frmManualMode",
    "frmMessageBox",
    "frmModuleSetupForm",
    "frmModuleTimer",
    "frmMultiBinModuleSetup",
    "frmOrvonet",
    "frmOrvonetDebugger",
    "frmOtherRejectBinMapQM",
    "frmPLCDBList",
    "frmPLCIOCtrl",
    "frmPLCUserSettings",
    "frmPassword",
    "frmPasswordDlgChange",
    "frmProductDirectory",
    "frmQAResultForm",
    "frmQMAlert",
    "frmReassignBin",
    "frmReassignBinR61AB",
    "frmReelSetup",
    "frmReportGenerate",
    "frmReprintBinSlipLabel",
    "frmResetLifespanRemark",
    "frmScanner",
    "frmSelectMultipleDB",
    "frmShift",
    "frmStartLot",
    "frmStatusIndication",
    "frmSystemLog",
    "frmSystemSetupForm",
    "frmTestBinSummaryLog",
    "frmTester",
    "frmViewBinSetting",
    "frmVision",
    "frmVisionBinSummaryLog",
    "frmVisionRejectBinMap",
};

// The forms whose captions the wider font still cuts, their layouts not mended yet (each form's
// cut texts: `CUT <form>` of the operator hook): none.
const std::vector<std::string> kLeftToMend = {};

TEST(TextsFit, EveryFormShowsItsCaptionsWhole)
{
    const fs::path home = apptest::FreshProgramHome();
    kvtest::SoftPlcProcess plc;
    softplc::ControlClient control, op;
    ASSERT_TRUE(control.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    apptest::Environment env = apptest::ProgramEnvironment(home);
    ASSERT_EQ(apptest::FirstStart(KAVRON_HALBRECK_EXE, home, env), 0);
    const std::string socket = (home / "operator.ctl").string();
    env["KAVRON_TEST_OPERATOR"] = socket;
    env["KAVRON_TEST_DIALOGS"] = (home / "dialogs.txt").string();
    apptest::ProgramProcess program(KAVRON_HALBRECK_EXE, {}, home, env, "halbreck.log");
    ASSERT_TRUE(op.ConnectWithin(socket, 120s)) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return op.Command("PING").ok; }, 60s));
    apptest::ExpectEveryFormShowsItsTextsWhole(
        [&](const std::string& line) {
            const softplc::ControlClient::Reply r = op.Command(line);
            return r.ok ? r.text : "ERR " + r.text;
        },
        kForms, kLeftToMend);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
