#include "ui/setup/SystemSetupForm.h"

#include "dblink/BinBarcode.h"
#include "model/RegistryRecord.h"
#include "platform/vcl/Design.h"
#include "ui/setup/RegistryBackup.h"

#include <utility>
#include <vector>

TfrmSystemSetupForm* frmSystemSetupForm = nullptr;

namespace {

// The pages in their design order: design name and caption.
const std::pair<const char*, const char*> kPages[] = {
    {"ctlTabSystemDir", "System Dir"},
    {"ctlTabPCTester", "PC-Tester (RS)"},
    {"ctlTabPCTester2", "PC-Tester2 (RS)"},
    {"ctlTabTCPClient", "PC-Tester (TCP Client)"},
    {"ctlTabTCPServer", "PC-Tester (TCP Server)"},
    {"ctlTabUnitIDInfo", "PC-Tester (UnitID Info)"},
    {"ctlTabPCScanner", "PC-Scanner (TapeReel)"},
    {"ctlTabARC", "PC-Automated Reel Changer"},
    {"ctlTabDetape", "PC-Scanner (Detape)"},
    {"ctlTabPCVision", "PC-Vision"},
    {"ctlTabMES", "MES"},
    {"ctlTabIPCOMM", "IPCOMM"},
    {"ctlTabQDrive", "Q Drive"},
    {"ctlTabSoftwareControl", "Software Control"},
    {"ctlTabMachineStatistics", "Software - Machine Statistics"},
    {"ctlTabTapeLengthControl", "Tape Length Control"},
    {"ctlTabIXE", "IXE"},
    {"ctlTabHandheldScanner", "Handheld Scanner"},
    {"ctlTabCFT", "CFT"},
};

}  // namespace

TfrmSystemSetupForm::TfrmSystemSetupForm(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    std::vector<design::Row<TfrmSystemSetupForm>> rows;
    rows.push_back(VCL_ROW(ctlTabSystemSetup).Bounds(8, 8, 760, 520));
    for (const auto& [name, caption] : kPages)
        rows.push_back(VCL_ROW_OF(TTabSheet, name).In("ctlTabSystemSetup").Caption(caption));
    rows.push_back(VCL_ROW(ctlTabKAVRONBackup).In("ctlTabSystemSetup").Caption("Backup"));
    const Style info = Style().AutoSize(false).WordWrap(true);
    rows.push_back(VCL_ROW(lblBackupRestoreInformation)
                       .In("ctlTabKAVRONBackup")
                       .Like(info)
                       .Caption(AnsiString("Attention: This will backup KAVRON Registry to \"") +
                                CRegistryBackup::kFolder + "\".")
                       .Bounds(24, 24, 700, 20));
    rows.push_back(VCL_ROW(lblBackupRestoreInformation2)
                       .In("ctlTabKAVRONBackup")
                       .Like(info)
                       .Caption("Ensure Drive D exist and make sure you have correct settings in "
                                "KAVRON before proceed !!")
                       .Bounds(24, 52, 700, 20));
    rows.push_back(VCL_ROW(lblBackupRestoreInformation3)
                       .In("ctlTabKAVRONBackup")
                       .Like(info)
                       .Caption("Feature support: Win XP / 7 32bit.")
                       .Bounds(24, 80, 700, 20));
    rows.push_back(VCL_ROW(btnBackup)
                       .In("ctlTabKAVRONBackup")
                       .Caption("Backup")
                       .Bounds(24, 116, 120, 33)
                       .OnClick(&TfrmSystemSetupForm::btnBackupClick));
    Build(*this,
          FormRow("frmSystemSetupForm")
              .Caption("System Setup")
              .Position(poScreenCenter)
              .ClientSize(776, 536)
              .Font("MS Sans Serif", -11),
          rows);
    AnsiString printer, printer2;
    CRegistryRecord(CBinBarcode::RegistryKey)
        .String("PrinterName", printer)
        .String("PrinterName2", printer2)
        .Load();
    BinBarcode = std::make_unique<CBinBarcode>(printer, printer2);
}

void TfrmSystemSetupForm::btnBackupClick(vcl::TObject*) { CRegistryBackup::Run(); }

TfrmSystemSetupForm::~TfrmSystemSetupForm() = default;
