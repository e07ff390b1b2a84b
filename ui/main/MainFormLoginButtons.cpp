// The two tool buttons of the login: log in or out (the Logout command), and the user-table
// editor (the System Password command). Both act as their menu items do, checks included.
#include "platform/vcl/Design.h"
#include "ui/main/MainForm.h"

void TfrmMainForm::BuildLoginButtons()
{
    using namespace vcl;
    Build(*this, FormRow("frmMainForm"),
          {
              VCL_ROW(btnPassword)
                  .In("pnlProdInfo")
                  .Caption("Login")
                  .Hint("Login or Logout")
                  .ShowHint(true)
                  .Bounds(278, 2, 90, 36)
                  .OnClick(&TfrmMainForm::mnuLogoutClick),
              VCL_ROW(btnSysPwdSetup)
                  .In("pnlProdInfo")
                  .Caption("Users")
                  .Hint("System Password Setup")
                  .ShowHint(true)
                  .Bounds(370, 2, 90, 36)
                  .OnClick(&TfrmMainForm::mnuSystemPasswordClick),
          });
}
