// The module setup window's "Software - Bin Slip" page: the bin-slip switches and their
// interlocks, the grouping folders, the printer, the bin slip's SQL Server login and the
// Bin Mapping, Test Print and Reprint buttons. Stored by the window's OK.
#include "core/SealedSecret.h"
#include "dblink/BinSlip.h"
#include "dblink/BinSlipBinMapping.h"
#include "dblink/ReprintBinSlipLabel.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/ModuleSetupPageFields.h"
#include "ui/setup/ModuleSetupPages.h"
#include "ui/setup/SetupLinks.h"
#include "station/Station.h"

#include <optional>
#include <string>

namespace modulesetup {

namespace {

constexpr const char* kMustActivate = "Must activate Bin Slip feature to use this feature !!";
constexpr const char* kSambaCaption = "Bin Slip Feature - Activate Bin Slip SAMBA Server";
constexpr const char* kSqlCaption = "Bin Slip Feature - Activate Bin Slip Sql Server";
constexpr const char* kMappingCaption = "Bin Slip - Bin Mapping";
// The utility helper's line shape: the section without parentheses, no blank after the label.
constexpr const char* kLine =
    "%s, %s, %s, Module Setup - Bin Slip Feature: \"%s\", Before: \"%s\", After: \"%s\"";

void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | vcl::MB_ICONWARNING);
}

struct Folder {
    const char* edit;
    const char* caption;
    const char* browse;
    const char* title;
    const char* clear;
};
constexpr Folder kFolders[] = {
    {"editBinSlipSAMBARejectedBinPath", "1. Reject Grouping Path", "btnBrowseRejectedBinPath",
     "Select Rejected Bin Path", "btnClearRejectedBinPath"},
    {"editBinSlipSAMBAOtherGroupingPath", "2. Other Grouping Path", "btnBrowseOtherGroupingPath",
     "Select Other Grouping Path", "btnClearOtherGroupingPath"},
    {"editBinSlipSAMBATestBinResultPath", "3. Test Grouping Path", "btnBrowseTestBinResultPath",
     "Select Test Bin Result Path", "btnClearTestBinResultPath"},
};

}  // namespace

TBinSlipPage::TBinSlipPage(vcl::TComponent* owner, vcl::TWinControl* page, TModulePageLinks links)
    : Links(std::move(links))
{
    using namespace vcl;
    cbActivatePrintBinSlip = MakeControl<TCheckBox>(
        owner, page, "cbActivatePrintBinSlip", "Activate Print Bin Slip Feature", 8, 8, 260, 22);
    cbActivateBinSlipSAMBAServer = MakeControl<TCheckBox>(
        owner, page, "cbActivateBinSlipSAMBAServer", "Activate SAMBA Server", 24, 34, 240, 22);
    cbActivateBinSlipSqlServer = MakeControl<TCheckBox>(
        owner, page, "cbActivateBinSlipSqlServer", "Activate Bin Slip Sql Server", 24, 60, 240, 22);
    cbActivateEndLotAutoPrintAll =
        MakeControl<TCheckBox>(owner, page, "cbActivateEndLotAutoPrintAll",
                               "Activate End Lot Auto Print All", 24, 86, 240, 22);
    cbActivateEndLotAutoPrintAll->setVisible(false);
    cbActivateEndLotAutoPrintAll->setEnabled(false);
    cbActivatePrintBinSlip->OnClick = [this](TObject* s) { cbActivatePrintBinSlipClick(s); };
    cbActivateBinSlipSAMBAServer->OnClick = [this](TObject* s) {
        cbActivateBinSlipSAMBAServerClick(s);
    };
    cbActivateBinSlipSqlServer->OnClick = [this](TObject* s) {
        cbActivateBinSlipSqlServerClick(s);
    };
    cbActivateEndLotAutoPrintAll->OnClick = [this](TObject* s) {
        cbActivateEndLotAutoPrintAllClick(s);
    };

    for (int i = 0; i < 3; ++i) {
        const Folder& f = kFolders[i];
        const int top = 116 + i * 30;
        MakeControl<TLabel>(owner, page, ("lblBinSlipFolder" + std::to_string(i + 1)).c_str(),
                            f.caption, 8, top + 4, 160, 18);
        editGroupingPath[size_t(i)] =
            MakeControl<TEdit>(owner, page, f.edit, "", 170, top, 340, 24);
        btnBrowse[size_t(i)] =
            MakeControl<TButton>(owner, page, f.browse, "Browse", 516, top, 70, 24);
        btnClear[size_t(i)] = MakeControl<TButton>(owner, page, f.clear, "Clear", 590, top, 60, 24);
        btnBrowse[size_t(i)]->OnClick = [this, i](TObject*) {
            AnsiString folder = editGroupingPath[size_t(i)]->Text();
            if (Links.Browse(kFolders[i].title, folder))
                editGroupingPath[size_t(i)]->setText(folder);
        };
        btnClear[size_t(i)]->OnClick = [this, i](TObject*) {
            editGroupingPath[size_t(i)]->Clear();
        };
    }
    MakeControl<TLabel>(owner, page, "lblBinSlipBarcodePrinterName", "Barcode Printer Name", 8, 210,
                        160, 18);
    editBinSlipBarcodePrinterName =
        MakeControl<TEdit>(owner, page, "editBinSlipBarcodePrinterName", "", 170, 206, 340, 24);

    struct Login {
        TLabel** label;
        TEdit** edit;
        const char* labelName;
        const char* editName;
        const char* caption;
    };
    const Login logins[] = {
        {&lblBinSlipSqlServerName, &editBinSlipSqlServerName, "lblBinSlipSqlServerName",
         "editBinSlipSqlServerName", "Server Name"},
        {&lblBinSlipSqlServerUsername, &editBinSlipSqlServerUsername, "lblBinSlipSqlServerUsername",
         "editBinSlipSqlServerUsername", "Server Username"},
        {&lblBinSlipSqlServerPassword, &editBinSlipSqlServerPassword, "lblBinSlipSqlServerPassword",
         "editBinSlipSqlServerPassword", "Server Password"},
        {&lblBinSlipSqlServerDatabaseName, &editBinSlipSqlServerDatabaseName,
         "lblBinSlipSqlServerDatabaseName", "editBinSlipSqlServerDatabaseName",
         "Server Database Name"},
        {&lblBinSlipSqlServerConnectionString, &editBinSlipSqlServerConnectionString,
         "lblBinSlipSqlServerConnectionString", "editBinSlipSqlServerConnectionString",
         "Server Conection String "},
    };
    for (int i = 0; i < 5; ++i) {
        const int top = 246 + i * 28;
        *logins[i].label = MakeControl<TLabel>(owner, page, logins[i].labelName, logins[i].caption,
                                               8, top + 4, 160, 18);
        *logins[i].edit =
            MakeControl<TEdit>(owner, page, logins[i].editName, "", 170, top, 340, 24);
    }
    editBinSlipSqlServerPassword->setPasswordChar('*');

    MakeControl<TLabel>(owner, page, "lblBinSlipUnitCount", "Unit Count", 530, 250, 80, 18);
    meditBinSlipUnitCount =
        MakeControl<TMaskEdit>(owner, page, "meditBinSlipUnitCount", "", 640, 246, 50, 24);
    meditBinSlipUnitCount->setEditMask("999;1;0");
    MakeControl<TLabel>(owner, page, "lblBinSlipWaitTime", "Wait Time", 530, 278, 80, 18);
    meditBinSlipWaitTime =
        MakeControl<TMaskEdit>(owner, page, "meditBinSlipWaitTime", "", 640, 274, 30, 24);
    meditBinSlipWaitTime->setEditMask("9;1;0");
    MakeControl<TLabel>(owner, page, "lblBinSlipWaitTimeUnit", "minutes", 676, 278, 60, 18);
    MakeControl<TLabel>(owner, page, "lblBinSlipRecordAutoPurge", "Records Auto Purge After ", 530,
                        306, 110, 18);
    meditBinSlipRecordAutoPurge =
        MakeControl<TMaskEdit>(owner, page, "meditBinSlipRecordAutoPurge", "", 640, 302, 40, 24);
    meditBinSlipRecordAutoPurge->setEditMask("99;1;0");
    MakeControl<TLabel>(owner, page, "lblBinSlipRecordAutoPurgeUnit", "Days", 686, 306, 40, 18);

    btnBinMapping =
        MakeControl<TButton>(owner, page, "btnBinMapping", "Bin Mapping", 8, 400, 110, 30);
    btnTestPrint =
        MakeControl<TButton>(owner, page, "btnTestPrint", "Test Print", 126, 400, 110, 30);
    btnReprint = MakeControl<TButton>(owner, page, "btnReprint", "Reprint", 244, 400, 110, 30);
    btnBinMapping->OnClick = [this](TObject* s) { btnBinMappingClick(s); };
    btnTestPrint->OnClick = [this](TObject* s) { btnTestPrintClick(s); };
    btnReprint->OnClick = [this](TObject* s) { btnReprintClick(s); };
}

void TBinSlipPage::Fill()
{
    const CBinSlip* b = Links.Slip();
    if (!b) return;
    filling_ = true;
    cbActivatePrintBinSlip->setChecked(b->ActivateBinSlip);
    cbActivateBinSlipSAMBAServer->setChecked(b->ActivateSAMBAServer);
    cbActivateBinSlipSqlServer->setChecked(b->ActivateBinSlipSqlServer);
    cbActivateEndLotAutoPrintAll->setChecked(b->ActivateEndLotAutoPrintAll);
    filling_ = false;
    editGroupingPath[0]->setText(b->RejectServerFilePath);
    editGroupingPath[1]->setText(b->OtherServerFilePath);
    editGroupingPath[2]->setText(b->TestServerFilePath);
    editBinSlipBarcodePrinterName->setText(b->BinSlipBarcodePrinterName);
    editBinSlipSqlServerName->setText(b->GetSqlServerName());
    editBinSlipSqlServerUsername->setText(b->GetSqlServerUserName());
    editBinSlipSqlServerPassword->setText(b->GetSqlServerPassword());
    editBinSlipSqlServerDatabaseName->setText(b->GetSqlServerDatabaseName());
    editBinSlipSqlServerConnectionString->setText(b->GetOdbcConnectionString());
    meditBinSlipUnitCount->setText(FormatFloat("000", b->UnitCount));
    meditBinSlipWaitTime->setText(FormatFloat("0", b->WaitTime));
    meditBinSlipRecordAutoPurge->setText(FormatFloat("00", b->RecordsPurgeDay));
}

AnsiString TBinSlipPage::Check() const
{
    // The numbers go in as 0 when they are not numbers; the mask edits only take digits. A new
    // password that cannot be sealed is refused before anything is written.
    const CBinSlip* b = Links.Slip();
    return b ? setup::SealProblem(editBinSlipSqlServerPassword->Text(), b->GetSqlServerPassword())
             : AnsiString();
}

std::vector<setupaudit::Item> TBinSlipPage::AuditItems() const
{
    using namespace setupaudit;
    std::vector<Item> items;
    const CBinSlip* b = Links.Slip();
    if (!b) return items;
    items.push_back(Switch(160, kLine, cbActivateBinSlipSqlServer->Caption(),
                           b->ActivateBinSlipSqlServer, cbActivateBinSlipSqlServer->Checked()));
    items.push_back(setupaudit::Text(161, kLine, lblBinSlipSqlServerName->Caption(),
                                     b->GetSqlServerName(), editBinSlipSqlServerName->Text()));
    items.push_back(setupaudit::Text(162, kLine, lblBinSlipSqlServerUsername->Caption(),
                                     b->GetSqlServerUserName(),
                                     editBinSlipSqlServerUsername->Text()));
    // Neither password is written: the line only says it changed.
    Item password = setupaudit::Text(163, kLine, lblBinSlipSqlServerPassword->Caption(),
                                     sealed::Mask, sealed::Mask);
    password.compare = Compare::Value;
    password.afterValue = b->GetSqlServerPassword() != editBinSlipSqlServerPassword->Text() ? 1 : 0;
    items.push_back(password);
    items.push_back(setupaudit::Text(164, kLine, lblBinSlipSqlServerDatabaseName->Caption(),
                                     b->GetSqlServerDatabaseName(),
                                     editBinSlipSqlServerDatabaseName->Text()));
    items.push_back(setupaudit::Text(165, kLine, lblBinSlipSqlServerConnectionString->Caption(),
                                     b->GetOdbcConnectionString(),
                                     editBinSlipSqlServerConnectionString->Text()));
    return items;
}

void TBinSlipPage::Apply(int customerId)
{
    CBinSlip* b = Links.Slip();
    if (!b) return;
    if (customerId != 1) {
        b->SetActivated(false);
        b->SetEndLotAutoPrintAll(false);
        b->SetSAMBAServerActivated(false);
        b->SetSqlServerActivated(false);
        return;
    }
    b->SetRejectServerFilePath(editGroupingPath[0]->Text());
    b->SetOtherServerFilePath(editGroupingPath[1]->Text());
    b->SetTestServerFilePath(editGroupingPath[2]->Text());
    b->SetSqlServerName(editBinSlipSqlServerName->Text());
    b->SetSqlServerUserName(editBinSlipSqlServerUsername->Text());
    b->SetSqlServerPassword(editBinSlipSqlServerPassword->Text());
    b->SetSqlServerDatabaseName(editBinSlipSqlServerDatabaseName->Text());
    b->SetOdbcConnectionString(editBinSlipSqlServerConnectionString->Text());
    b->SetBarcodePrinterName(editBinSlipBarcodePrinterName->Text());
    b->SetActivated(cbActivatePrintBinSlip->Checked());
    b->SetEndLotAutoPrintAll(cbActivateEndLotAutoPrintAll->Checked());
    b->SetSAMBAServerActivated(cbActivateBinSlipSAMBAServer->Checked());
    b->SetSqlServerActivated(cbActivateBinSlipSqlServer->Checked());
    b->SetUnitCount(fields::Number(meditBinSlipUnitCount->EditText()));
    b->SetWaitTime(fields::Number(meditBinSlipWaitTime->EditText()));
    b->SetRecordsPurgeDay(fields::Number(meditBinSlipRecordAutoPurge->EditText()));
}

void TBinSlipPage::cbActivatePrintBinSlipClick(vcl::TObject*)
{
    if (filling_) return;
    const bool on = cbActivatePrintBinSlip->Checked();
    if (!on) cbActivateEndLotAutoPrintAll->setChecked(false);
    cbActivateBinSlipSAMBAServer->setChecked(on);
    cbActivateBinSlipSqlServer->setChecked(on);
}

void TBinSlipPage::cbActivateEndLotAutoPrintAllClick(vcl::TObject*)
{
    if (filling_ || !cbActivateEndLotAutoPrintAll->Checked() || cbActivatePrintBinSlip->Checked())
        return;
    cbActivateEndLotAutoPrintAll->setChecked(false);
    Box(kMustActivate, "Bin Slip Feature - Activate End Lot Auto Print All");
}

void TBinSlipPage::ServerInterlock(vcl::TCheckBox* server, const char* caption,
                                   const char* required)
{
    if (filling_) return;
    const bool on = server->Checked();
    const bool feature = cbActivatePrintBinSlip->Checked();
    if (on == feature) return;
    // While bin slips are on, the server stays on; while they are off, it cannot come on.
    server->setChecked(feature);
    Box(on ? kMustActivate : required, caption);
}

void TBinSlipPage::cbActivateBinSlipSAMBAServerClick(vcl::TObject*)
{
    ServerInterlock(cbActivateBinSlipSAMBAServer, kSambaCaption,
                    "Bin slip SAMBA server is required when activate print bin slip feature !!");
}

void TBinSlipPage::cbActivateBinSlipSqlServerClick(vcl::TObject*)
{
    ServerInterlock(cbActivateBinSlipSqlServer, kSqlCaption,
                    "Bin slip sql server is required when activate print bin slip feature !!");
}

void TBinSlipPage::btnBinMappingClick(vcl::TObject*)
{
    if (!Links.UserLoggedIn() || Links.Level() < Links.BinMappingLevel()) {
        Links.Status("Master password is not valid ! ");
        return;
    }
    const CBinSlip* b = Links.Slip();
    if (!b || !b->ActivateBinSlip) {
        Box("Bin Slip feature is not activated !\nPlease activate this feature before proceeding "
            "with bin mapping !",
            kMappingCaption);
        return;
    }
    if (b->RejectServerFilePath.empty() || b->OtherServerFilePath.empty() ||
        b->TestServerFilePath.empty()) {
        Box("Please fill in and save the Reject, Other and Test Grouping Path\nbefore proceeding "
            "with bin mapping !",
            kMappingCaption);
        return;
    }
    Links.Status("Opening screen for Bin Slip - Bin Mapping.");
    Links.OpenBinMapping(btnBinMapping->ParentForm());
    Links.Status(" ");
}

void TBinSlipPage::btnTestPrintClick(vcl::TObject*)
{
    if (!cbActivatePrintBinSlip->Checked()) {
        Box(kMustActivate, "Bin Slip Feature - Test Print");
        return;
    }
    CBinSlip* b = Links.Slip();
    if (!b) return;
    if (b->BinSlipBarcodePrinterName.empty()) {
        Box("Must fill in the Printer Name to use this feature !!",
            "Bin Slip Feature - Test Print");
        return;
    }
    b->TestPrintBinSlip();
}

void TBinSlipPage::btnReprintClick(vcl::TObject*)
{
    // No level test here: the reprint window is the operators' own.
    if (!cbActivatePrintBinSlip->Checked()) {
        Box(kMustActivate, "Bin Slip Feature - Reprint Label");
        return;
    }
    Links.Status("Opening screen for Bin Slip - Reprint Label.");
    Links.OpenReprint(btnReprint->ParentForm());
    Links.Status(" ");
}

// ---- What the page reaches of the program, and its place on the window ----

CBinSlip* TModulePageLinks::Slip() const
{
    if (BinSlip) return BinSlip();
    return StationMain() ? StationMain()->BinSlipFeature.get() : nullptr;
}

namespace {
template <class Form>
void ShowNormal(Form* form, const vcl::TForm* within)
{
    if (!form) return;
    if (form->WindowState() != vcl::wsNormal) form->setWindowState(vcl::wsNormal);
    std::optional<setup::ModalOpening> held;
    if (within) held.emplace(form, *within);
    form->ShowModal();
}
}  // namespace

void TModulePageLinks::OpenBinMapping(const vcl::TForm* within) const
{
    if (ShowBinMapping)
        ShowBinMapping();
    else
        ShowNormal(frmBinSlipBinMapping, within);
}

void TModulePageLinks::OpenReprint(const vcl::TForm* within) const
{
    if (ShowReprint)
        ShowReprint();
    else
        ShowNormal(frmReprintBinSlipLabel, within);
}

int TModulePageLinks::BinMappingLevel() const
{
    if (BinMappingTag) return BinMappingTag();
    return frmBinSlipBinMapping ? frmBinSlipBinMapping->Tag() : 7;
}

TModuleSetupPages::TModuleSetupPages(vcl::TForm& form, TModulePageLinks links)
    : TModuleSetupCommonPages(form, links)
{
    BinSlipSheet = Sheet(form, PageControl, "ctlTabSoftwareBinSlip", "Software - Bin Slip", 8);
    BinSlip = std::make_unique<TBinSlipPage>(&form, BinSlipSheet, links);
}

void TModuleSetupPages::FormShow()
{
    TModuleSetupCommonPages::FormShow();
    BinSlip->Fill();
}

}  // namespace modulesetup
