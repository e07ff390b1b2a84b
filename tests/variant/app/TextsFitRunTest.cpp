// Every window of the variant program, dialogs and setups among them, shows its captions whole
// in the font the station really has, on a screen of the station's size.
#include "tests/app/ChildWindows.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace {

// Every form of the variant program, by the name the program gives it.
const std::vector<std::string> kForms = {
    "TfrmAddErrorMsg",
    "TfrmEditCategory",
    "TfrmOrvonetOnline",
    "TfrmPrintBin",
    "TfrmVarianceCount",
    "frmAboutBox",
    "frmAliasMapping",
    "frmBarcode",
    "frmBinDef",
    "frmCodeTable",
    "frmConfirmSelection",
    "frmCreateNewLot",
    "frmDetape",
    "frmDisplayBinsQty",
    "frmDualLotSelection",
    "frmEditErrorMsg",
    "frmEditPassword",
    "frmErrHistory",
    "frmErrorMsg",
    "frmErrorReview",
    "frmFlash",
    "frmFlexiBin",
    "frmHiwinTapeMotorConfiguration",
    "frmHourlyStats",
    "frmLimitSetting",
    "frmLotCombine",
    "frmLotCtrl",
    "frmLotHeader",
    "frmMachineDataSetup",
    "frmMachineDatalog",
    "frmMachineStats",
    "frmMainForm",
    "frmManualMode",
    "frmMessageBox",
    "frmModuleSetupForm",
    "frmModuleSignalTimeMeasurement",
    "frmModuleTimer",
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
    "frmSECSGEM",
    "frmScanner",
    "frmSecsGEMCreateNewLot",
    "frmSelectMultipleDB",
    "frmShift",
    "frmStartLot",
    "frmSystemLog",
    "frmSystemSetupForm",
    "frmTemperatureLog",
    "frmTester",
    "frmTrolleyExchange",
    "frmViewBinSetting",
    "frmVision",
    "frmVisionBinMapSecsGemQM",
};

// The forms whose captions the wider font still cuts, their layouts not mended yet (each form's
// cut texts: `CUT <form>` of the operator hook): none.
const std::vector<std::string> kLeftToMend = {};

class TextsFitRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void TearDown() override
    {
        if (!program_) return;
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

TEST_F(TextsFitRunTest, EveryFormShowsItsCaptionsWhole)
{
    ASSERT_TRUE(StartSimulator());
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(HandOverReleased()) << "the start did not end";
    apptest::ExpectEveryFormShowsItsTextsWhole(
        [&](const std::string& line) {
            const softplc::ControlClient::Reply r = op_.Command(line);
            return r.ok ? r.text : "ERR " + r.text;
        },
        kForms, kLeftToMend);
}

}  // namespace
