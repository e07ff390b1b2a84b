#include "core/MachineModeSelection.h"

#include "platform/vcl/FormTable.h"
#include "platform/vcl/ScriptedDialogs.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(MachineModeSelection, LaidOutAsDesigned)
{
    TfrmMachineModeSelection form(nullptr);
    EXPECT_EQ(form.Name(), "frmMachineModeSelection");
    EXPECT_EQ(form.Caption(), "Machine Mode Selection");
    EXPECT_EQ(form.Window()->windowTitle().toStdString(), "Machine Mode Selection");
    EXPECT_EQ(form.Width(), 462);
    EXPECT_EQ(form.Height(), 280);
    EXPECT_EQ(form.Left(), 477);
    EXPECT_EQ(form.Top(), 208);
    EXPECT_TRUE(form.Window()->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.Window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.Window()->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(form.find<vcl::TLabel>("Label1")->Caption(), "Machine Running Mode");
    EXPECT_EQ(form.Label1->Font()->Style(), vcl::fsBold);
    const struct {
        vcl::TButton* button;
        const char* caption;
        vcl::TModalResult result;
        int left;
    } buttons[] = {{form.btnSort, "Sort", vcl::mrYes, 48}, {form.btnTape, "Tape", vcl::mrNo, 248}};
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->ModalResult(), b.result) << b.caption;
        EXPECT_EQ(b.button->Left(), b.left) << b.caption;
        EXPECT_EQ(b.button->Top(), 96) << b.caption;
        EXPECT_EQ(b.button->Width(), 153) << b.caption;
        EXPECT_EQ(b.button->Height(), 121) << b.caption;
    }
}

// The dialog's design table, control by control.
TEST(MachineModeSelection, ItsTableIsTheDesignTable)
{
    TfrmMachineModeSelection form(nullptr);
    const std::vector<AnsiString> design = {
        "TfrmMachineModeSelection frmMachineModeSelection \"Machine Mode Selection\" 477,208 "
        "462x280 border=bsSizeable icons=biSystemMenu font=\"MS Sans Serif\",-11 hidden",
        "TLabel Label1 in frmMachineModeSelection 56,24 357x37 \"Machine Running Mode\" "
        "font=\"MS Sans Serif\",-33,bold",
        "TButton btnSort in frmMachineModeSelection 48,96 153x121 \"Sort\" "
        "font=\"MS Sans Serif\",-33 tab=0",
        "TButton btnTape in frmMachineModeSelection 248,96 153x121 \"Tape\" "
        "font=\"MS Sans Serif\",-33 tab=1",
    };
    EXPECT_EQ(vcl::FormTable(form), design);
    EXPECT_EQ(form.Font()->Size(), 8);
    EXPECT_EQ(form.btnSort->Font()->Size(), 25);
}

// What the operator does in the dialog, and the answer the lot start reads afterwards.
TEST(MachineModeSelection, AnswersSortTapeOrCancel)
{
    const struct {
        const char* action;
        std::function<void(vcl::TForm&)> script;
        vcl::TModalResult result;
    } cases[] = {
        {"Sort", [](vcl::TForm& f) { f.find<vcl::TButton>("btnSort")->Click(); }, vcl::mrYes},
        {"Tape", [](vcl::TForm& f) { f.find<vcl::TButton>("btnTape")->Click(); }, vcl::mrNo},
        {"close box", [](vcl::TForm& f) { f.Window()->close(); }, vcl::mrCancel},
    };
    for (const auto& c : cases) {
        vcl::ScriptedDialogs dialogs;
        TfrmMachineModeSelection form(nullptr);
        dialogs.onModal("frmMachineModeSelection", c.script);
        EXPECT_EQ(form.ShowModal(), c.result) << c.action;
        // The answer stays on the form until it is shown again.
        EXPECT_EQ(form.ModalResult(), c.result) << c.action;
        EXPECT_FALSE(form.Visible()) << c.action;
    }
}

TEST(MachineModeSelection, EachShowingGivesItsOwnAnswer)
{
    vcl::ScriptedDialogs dialogs;
    TfrmMachineModeSelection form(nullptr);
    dialogs.onModal("frmMachineModeSelection",
                    [](vcl::TForm& f) { f.find<vcl::TButton>("btnTape")->Click(); });
    ASSERT_EQ(form.ShowModal(), vcl::mrNo);
    dialogs.onModal("frmMachineModeSelection",
                    [](vcl::TForm& f) { f.find<vcl::TButton>("btnSort")->Click(); });
    EXPECT_EQ(form.ShowModal(), vcl::mrYes);
    EXPECT_EQ(form.ModalResult(), vcl::mrYes);
}

}  // namespace
