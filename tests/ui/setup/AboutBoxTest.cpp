// The About box's machine ID, changed only by a user of the box's level, and the selection
// confirmation's answers.
#include "platform/registry/Registry.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "ui/setup/AboutBox.h"
#include "ui/setup/ConfirmSelection.h"

#include <gtest/gtest.h>

namespace {

class About : public kvtest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        main_ = Create();
        frmMainForm = main_.get();
        main_->GlobalVar->MachineID = "Velmarke001";
        box_ = std::make_unique<TfrmAboutBox>(nullptr);
        frmAboutBox = box_.get();
    }
    void TearDown() override
    {
        frmAboutBox = nullptr;
        box_.reset();
        frmMainForm = nullptr;
        main_.reset();
        MainWindowTest::TearDown();
    }
    static AnsiString StoredMachineID()
    {
        TRegistry reg;
        if (!reg.OpenKey("Software\\Orvo\\MachineID", false) || !reg.ValueExists("MachineID"))
            return "<none>";
        return reg.ReadString("MachineID");
    }
    void Show(std::function<void(TfrmAboutBox&)> script)
    {
        dialogs.onModal("frmAboutBox",
                        [script](vcl::TForm& f) { script(static_cast<TfrmAboutBox&>(f)); });
        main_->mnuAboutClick(nullptr);
    }

    std::unique_ptr<TfrmMainForm> main_;
    std::unique_ptr<TfrmAboutBox> box_;
};

TEST_F(About, ShowsTheVersionAndTheMachineIDLocked)
{
    EXPECT_EQ(box_->lblSoftwareVersion->Caption(), main_->VersionText);
    EXPECT_EQ(box_->editMachineID->Text(), "Velmarke001");
    EXPECT_FALSE(box_->editMachineID->Enabled());
    EXPECT_EQ(box_->editMachineID->Tag(), 10);
}

TEST_F(About, OnlyALoggedInTopLevelUserUnlocksTheMachineID)
{
    struct {
        bool loggedIn;
        int level;
        bool unlocks;
    } const cases[] = {{false, 10, false}, {true, 9, false}, {true, 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        main_->SetLoginState(c.loggedIn, static_cast<std::int16_t>(c.level), "x", "X");
        Show([&](TfrmAboutBox& f) {
            f.imgProgramIconDblClick(f.imgProgramIcon);
            EXPECT_EQ(f.editMachineID->Enabled(), c.unlocks);
            f.btnOK->Click();
        });
    }
}

TEST_F(About, ASecondDoubleClickStoresAndLocks)
{
    main_->SetLoginState(true, 10, "top", "Top");
    Show([](TfrmAboutBox& f) {
        f.imgProgramIconDblClick(f.imgProgramIcon);
        f.editMachineID->setText("KV-LINE-7");
        f.imgProgramIconDblClick(f.imgProgramIcon);
        EXPECT_FALSE(f.editMachineID->Enabled());
        f.btnOK->Click();
    });
    EXPECT_EQ(main_->GlobalVar->MachineID, "KV-LINE-7");
    EXPECT_EQ(StoredMachineID(), "KV-LINE-7");
}

TEST_F(About, ClosingLocksTheBoxSoALaterLowUserStoresNothing)
{
    main_->SetLoginState(true, 10, "top", "Top");
    Show([](TfrmAboutBox& f) {
        f.imgProgramIconDblClick(f.imgProgramIcon);
        f.editMachineID->setText("TYPED-BY-TOP");
        // closed by the title bar: no button pressed
    });
    EXPECT_FALSE(box_->editMachineID->Enabled());
    main_->SetLoginState(true, 0, "op", "Op");
    Show([](TfrmAboutBox& f) {
        f.imgProgramIconDblClick(f.imgProgramIcon);
        f.btnOK->Click();
    });
    EXPECT_EQ(main_->GlobalVar->MachineID, "Velmarke001");
    EXPECT_EQ(StoredMachineID(), "Velmarke001");
}

TEST_F(About, AStoreChecksTheLevelAgain)
{
    main_->SetLoginState(true, 10, "top", "Top");
    Show([this](TfrmAboutBox& f) {
        f.imgProgramIconDblClick(f.imgProgramIcon);
        f.editMachineID->setText("LATE");
        main_->SetLoginState(false, 0, "", "");  // the automatic log-off meanwhile
        f.btnOK->Click();
    });
    EXPECT_EQ(main_->GlobalVar->MachineID, "Velmarke001");
}

TEST(ConfirmSelection, OnlyOKConfirms)
{
    vcl::ScriptedDialogs dialogs;
    TfrmConfirmSelection form(nullptr);
    form.lblConfirmSelection->setCaption("Continue?");
    struct {
        const char* button;
        vcl::TModalResult result;
    } const cases[] = {{"btnOK", vcl::mrOk}, {"btnCancel", vcl::mrCancel}, {"", vcl::mrCancel}};
    for (const auto& c : cases) {
        dialogs.onModal("frmConfirmSelection", [&](vcl::TForm& f) {
            if (*c.button) f.find<vcl::TButton>(c.button)->Click();
        });
        EXPECT_EQ(form.ShowModal(), c.result) << c.button;
        EXPECT_EQ(form.lblConfirmSelection->Caption(), "Continue?");
    }
}

}  // namespace

namespace {

TEST(ConfirmSelection, ConfirmShowsTheTextInTheProgramsDialog)
{
    vcl::ScriptedDialogs dialogs;
    TfrmConfirmSelection form(nullptr);
    frmConfirmSelection = &form;
    AnsiString shown;
    dialogs.onModal("frmConfirmSelection", [&](vcl::TForm& f) {
        shown = static_cast<TfrmConfirmSelection&>(f).lblConfirmSelection->Caption();
        f.find<vcl::TButton>("btnOK")->Click();
    });
    EXPECT_TRUE(TfrmConfirmSelection::Confirm("Go on?"));
    EXPECT_EQ(shown, "Go on?");
    dialogs.onModal("frmConfirmSelection", [](vcl::TForm&) {});  // the title bar
    EXPECT_FALSE(TfrmConfirmSelection::Confirm("Go on?"));
    frmConfirmSelection = nullptr;
}

}  // namespace
