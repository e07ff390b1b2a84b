// The new-lot dialog as the program binds it: the module setup's machine capability picks the
// customer lot flow's device name, a recipe database copied from the server is what the lot start
// lists next, and the module setup's "MC Result" presets a new sub-type's results.
#include "app/bindings/CreateNewLotBindings.h"
#include "core/GlobalVariable.h"
#include "model/CreateNewLot.h"
#include "model/LotManagement.h"
#include "platform/db/Pxlib.h"
#include "platform/rtl/Files.h"
#include "tests/support/LoginDropAtBox.h"
#include "tests/support/ParadoxWriter.h"
#include "tests/support/PressCensus.h"
#include "tests/ui/lot/MasterDataSupport.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/setup/ModuleSetupForm.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

class CreateNewLotProgram : public kvtest::MasterDataFixture {
protected:
    CreateNewLotProgram()
    {
        frmModuleSetupForm = module_.get();
        lots_.SetActivateLotManagement(true);
        BindCreateNewLotLinks(*dlg_);
        // No main window here: its settings object and customer selection are the test's.
        dlg_->Links.Settings = &settings_;
        dlg_->Links.LotManagement = &lots_;
        dlg_->Links.CustomerID = [] { return 1; };
    }
    ~CreateNewLotProgram() override { frmModuleSetupForm = nullptr; }

    // A recipe database of chip type "CHIP-" + tag in the folder.
    static void WriteRecipes(const fs::path& folder, const std::string& tag)
    {
        const std::vector<kvtest::PxField> chip = {
            {"ChipType", pxfAlpha, 30},         {"ControlFile", pxfAlpha, 20},
            {"ZU300No1TestFile", pxfAlpha, 40}, {"ZU300No2TestFile", pxfAlpha, 40},
            {"ZU300No1CalFile", pxfAlpha, 40},  {"ZU300No2CalFile", pxfAlpha, 40}};
        const std::vector<kvtest::PxField> sub = {
            {"ChipType", pxfAlpha, 30}, {"SubType", pxfAlpha, 30}, {"ReelType", pxfAlpha, 15}};
        const std::vector<kvtest::PxField> reel = {{"ReelType", pxfAlpha, 15},
                                                   {"ReelQty", pxfShort, 2},
                                                   {"Leader", pxfShort, 2},
                                                   {"Trailer", pxfShort, 2},
                                                   {"SizeType", pxfAlpha, 1}};
        using kvtest::PxValue;
        kvtest::WriteParadox(folder / "CHIP_TYPE.DB", chip, 1,
                             {{PxValue("CHIP-" + tag), PxValue("#AL"), PxValue("P1-" + tag),
                               PxValue("P2"), PxValue("C1"), PxValue("C2")}});
        kvtest::WriteParadox(folder / "SUB_TYPE.DB", sub, 2,
                             {{PxValue("CHIP-" + tag), PxValue("S1"), PxValue("R-" + tag)}});
        kvtest::WriteParadox(
            folder / "REELINFO.DB", reel, 1,
            {{PxValue("R-" + tag), PxValue(3000L), PxValue(10L), PxValue(10L), PxValue("L")}});
        for (const char* table : {"CHIP_TYPE", "SUB_TYPE", "REELINFO"})
            for (const char* ext : {".PX", ".VAL"}) {
                std::FILE* f = std::fopen((folder / (std::string(table) + ext)).c_str(), "wb");
                ASSERT_NE(f, nullptr);
                std::fputs((tag + table).c_str(), f);
                std::fclose(f);
            }
    }
    // The server's recipe database, downloaded by the dialog's OK.
    void ServeRecipes(const std::string& tag)
    {
        WriteRecipes(rtl::NativePath("\\\\server\\recipes\\"), tag);
        lots_.SetActivateTHServerRecipeManagement(true);
        lots_.SetProductDirectoryDownloadPath("\\\\server\\recipes\\");
    }

    vcl::ScriptedDialogs dialogs_;
    TGlobalVariable settings_;
    std::unique_ptr<TfrmModuleSetupForm> module_ = std::make_unique<TfrmModuleSetupForm>(nullptr);
    std::unique_ptr<TfrmCreateNewLot> dlg_ = std::make_unique<TfrmCreateNewLot>(nullptr);
    std::array<CTapeStation*, 12> tapes_{};
    CLotManagement lots_{0, tapes_.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

// A taper (FC) tapes the lot: its device name is the taping recipe's; a sorter's is the sorting
// one's.
TEST_F(CreateNewLotProgram, TheModuleSetupsCapabilityNamesTheDevice)
{
    for (const auto& [capability, device] :
         {std::pair{1, "T_P100_GRP7"}, std::pair{0, "S_P100_"}}) {
        SCOPED_TRACE(device);
        module_->grpMachineMode->setItemIndex(capability);
        dlg_->FormShow(nullptr);
        dlg_->rgRecipeMode->setItemIndex(0);
        dlg_->GrpLotTraveller->setVisible(true);
        dlg_->txtEditProgramName->setText("P100");
        dlg_->txtedtLotTravellerGrouping->setText("G.GRP7");
        EXPECT_EQ(dlg_->ComposeDeviceName(), device);
    }
}

// The server's recipe database replaces the local one; the product directory the lot start keeps
// open shows the server's chip types once the download is told complete.
TEST_F(CreateNewLotProgram, AServerRecipeDownloadIsWhatTheLotStartListsNext)
{
    WriteRecipes("DB", "OLD");
    // The old set from an hour ago: the copy is a file of another time.
    for (const auto& e : fs::directory_iterator("DB"))
        fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
    dm_->dboTableTestCfg->Open();
    ASSERT_TRUE(dm_->dboTableTestCfg->Locate("ChipType", "CHIP-OLD"));
    ServeRecipes("NEWER");

    dlg_->FormShow(nullptr);
    dlg_->rgRecipeMode->setItemIndex(1);
    dlg_->txtEditLotStHeaderLotNo->setText("L1");
    dlg_->txtEditProgramName->setText("D");
    dialogs_.clear();
    dlg_->btnOKClick(nullptr);
    bool told = false;
    for (const auto& b : dialogs_.boxes())
        told = told || b.text == "Latest DB file download complete ! Proceed to New Lot !";
    ASSERT_TRUE(told);
    db::TTable& t = *dm_->dboTableTestCfg;
    ASSERT_TRUE(t.Active());
    t.setFiltered(false);  // the dialog's device-name filter, as the lot start lifts it
    EXPECT_FALSE(t.Locate("ChipType", "CHIP-OLD"));
    ASSERT_TRUE(t.Locate("ChipType", "CHIP-NEWER"));
    EXPECT_EQ(t.FieldByName("ZU300No1TestFile")->AsString(), "P1-NEWER");
}

// The press sweep inside the dialog's OK while its download box waits, after the lot number is
// registered and before the lot is handed over: each press the dialog offers, OK again and Cancel
// among them, every box accepted. Each is refused or does nothing: the dialog ends once with OK,
// the download is made and told once, and the lot keeps the number registered for it.
TEST_F(CreateNewLotProgram, EachPressInsideItsOksDownloadBoxIsRefusedOrDoesNothing)
{
    const unsigned seed = kvtest::RecordPressSweepSeed();
    SCOPED_TRACE(kvtest::PressSweepRepeat(seed));
    WriteRecipes("DB", "OLD");
    ServeRecipes("NEWER");
    dlg_->Links.NewLotPending = [] { return true; };  // as the lot start's New Lot shows it
    const char* told = "Latest DB file download complete ! Proceed to New Lot !";
    struct Effects {
        vcl::TModalResult result;
        size_t downloads;
        bool registered;
        AnsiString lot, record;
    };
    const auto ok = [&](const std::vector<kvtest::Press>& presses) {
        dialogs_.clear();
        dialogs_.onModal("frmCreateNewLot", [&](vcl::TForm&) {
            dlg_->rgRecipeMode->setItemIndex(1);
            dlg_->txtEditLotStHeaderLotNo->setText("L1");
            dlg_->txtEditProgramName->setText("D");
            kvtest::LoginDropAtBox pressing(told, [&] { kvtest::PressEach(presses); });
            dlg_->btnOKClick(nullptr);
            EXPECT_TRUE(pressing.Dropped()) << "no download box";
        });
        Effects e{dlg_->ShowModal(), 0, !CLotID().IsFree("L1"), dlg_->NewLotNo, dlg_->NewLotRecord};
        for (const auto& b : dialogs_.boxes()) e.downloads += b.text == told;
        CLotID().Delete("L1");
        return e;
    };
    const Effects alone = ok({});
    ASSERT_EQ(alone.result, vcl::mrOk);
    ASSERT_EQ(alone.downloads, 1u);
    ASSERT_TRUE(alone.registered);
    dlg_->FormShow(nullptr);
    dlg_->rgRecipeMode->setItemIndex(1);
    std::vector<kvtest::Press> presses =
        kvtest::PressSample(kvtest::PressCensus({dlg_.get()}), seed, 8);
    presses.push_back({"OK again", [this] { dlg_->btnOKClick(nullptr); }});
    presses.push_back({"Cancel", [this] { dlg_->btnCancelClick(nullptr); }});
    presses.push_back({"close", [this] { dlg_->Close(); }});
    const Effects swept = ok(presses);
    EXPECT_EQ(swept.result, alone.result);
    EXPECT_EQ(swept.downloads, alone.downloads);
    EXPECT_EQ(swept.registered, alone.registered) << "the made lot's number was given back";
    EXPECT_EQ(swept.lot, alone.lot);
    EXPECT_EQ(swept.record, alone.record);
}

// The module setup's second "MC Result" item makes a new sub-type's empty results 9999.
TEST_F(CreateNewLotProgram, TheModuleSetupsMCResultPresetsANewSubType)
{
    AddChip("CHIP-A");
    AddReel("R7");
    dm_->dboTableTestCfg->Open();
    TfrmViewBinSetting editor(nullptr);
    frmViewBinSetting = &editor;
    BindMCResultChoice();
    frmViewBinSetting = nullptr;
    editor.FormShow(nullptr);
    editor.FormActivate(nullptr);
    for (const auto& [item, preset] : {std::pair{1, 9999}, std::pair{0, 99}}) {
        module_->rgMCResult->setItemIndex(item);
        dialogs_.answer(vcl::IDYES);
        editor.btnAddClick(nullptr);
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(
                dm_->dboTableSubType->FieldByName("MCResult" + std::to_string(n))->AsInteger(),
                preset);
        editor.btnCancelClick(nullptr);
    }
}

}  // namespace
