// The host file link window's "Diagnostics Mode" box: the tester window's diagnostic lines follow
// it at once, both ways.
#include "hostlink/Orvonet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Orvonet, TheDiagnosticsBoxSwitchesTheTesterWindowsDiagnostics)
{
    TfrmOrvonet form(nullptr);
    EXPECT_EQ(form.chkDiagnosticMode->Caption(), "Diagnostics Mode");
    EXPECT_FALSE(form.chkDiagnosticMode->Checked());  // starts clear, nothing stored
    std::vector<bool> told;
    form.Links.SetDiagnosticsMode = [&](bool on) { told.push_back(on); };
    form.chkDiagnosticMode->setChecked(true);
    form.chkDiagnosticMode->setChecked(false);
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

}  // namespace
