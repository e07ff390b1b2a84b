// The device links' "please wait" window: every way it closes leaves it clean for the next use,
// and the caller learns the outcome from its modal result.
#include "links/tester/StatusIndication.h"

#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(StatusIndication, EveryCloseLeavesItCleanAndTellsTheOutcome)
{
    struct Row {
        const char* name;
        std::function<void(TfrmStatusIndication&)> close;
        vcl::TModalResult result;
    };
    const std::vector<Row> rows = {
        {"OK button",
         [](TfrmStatusIndication& f) {
             f.btnOK->setVisible(true);
             f.btnOK->Click();
         },
         vcl::mrOk},
        {"Cancel button",
         [](TfrmStatusIndication& f) {
             f.btnCancel->setVisible(true);
             f.btnCancel->Click();
         },
         vcl::mrCancel},
        {"the answer came", [](TfrmStatusIndication& f) { f.CloseWithOk(); }, vcl::mrOk},
        // The title bar's close button: no result set, which the caller takes as a failure.
        {"title bar", [](TfrmStatusIndication& f) { f.Close(); }, vcl::mrCancel},
    };
    TfrmStatusIndication form(nullptr);
    EXPECT_EQ(form.Caption(), "Status");
    EXPECT_EQ(form.BorderIcons(), vcl::biSystemMenu);
    EXPECT_FALSE(form.btnOK->Visible());
    EXPECT_FALSE(form.btnCancel->Visible());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        vcl::ScriptedDialogs dialogs;
        dialogs.onModal("frmStatusIndication", [&](vcl::TForm& f) {
            auto& status = static_cast<TfrmStatusIndication&>(f);
            EXPECT_EQ(status.lblMessage->Caption(),
                      "Vision A is loading recipe file, please wait.");
            row.close(status);
        });
        form.setCaption("Vision A");
        form.lblMessage->setCaption("Vision A is loading recipe file, please wait.");
        EXPECT_EQ(form.ShowModal(), row.result);
        EXPECT_EQ(form.lblMessage->Caption(), "");
        EXPECT_FALSE(form.btnOK->Visible());
        EXPECT_FALSE(form.btnCancel->Visible());
        ASSERT_EQ(dialogs.count(), 1u);
        EXPECT_EQ(dialogs.last().caption, "Vision A");
    }
}

}  // namespace
