// The variant About box: the product's fixed texts with no machine-ID field, and OK ending the
// modal dialog with OK; closing it changes nothing.
#include "ui/setup/AboutBox.h"

#include "platform/vcl/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(VariantAboutBox, ShowsTheFixedTextsAndOkEndsTheDialog)
{
    vcl::ScriptedDialogs dialogs;
    TfrmAboutBox box(nullptr);
    EXPECT_EQ(box.Caption(), "About");
    EXPECT_EQ(box.lblAboutProductName->Caption(), "KAVRON");
    EXPECT_EQ(box.lblSoftwareVersion->Caption(), "Version 5.4.1.01 P15");
    EXPECT_EQ(box.lblDate->Caption(), "8, June 2005 (since 1, August 2000)");
    EXPECT_EQ(box.btnOK->Caption(), "OK");
    EXPECT_EQ(box.FindComponent("editMachineID"), nullptr);
    EXPECT_EQ(box.FindComponent("lblMachineID"), nullptr);
    box.btnOK->Click();
    EXPECT_EQ(box.ModalResult(), vcl::mrOk);
    EXPECT_TRUE(dialogs.boxes().empty());
}

}  // namespace
