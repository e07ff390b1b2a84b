#pragma once
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"
#include "ui/lot/MasterEditorForm.h"

// The product directory editor over "Chip_Type.DB": one row per chip type with its control codes
// and the programs the lot start uploads. Changes collect in the cache and reach the file on OK;
// Bin Set opens the sub-chip types of the current chip type. Shown modally by the main window's
// menu; created once at start-up.
class TfrmProductDirectory : public TMasterEditorForm {
public:
    explicit TfrmProductDirectory(vcl::TComponent* owner);

    vcl::TDBEdit* txtDBEditChipType;
    vcl::TDBEdit* txtDBEditControlFile;
    vcl::TDBEdit* txtDBEditLotSetupTesterNo1TestFile;
    vcl::TDBEdit* txtDBEditLotSetupTesterNo2TestFile;
    vcl::TDBEdit* txtDBEditLotSetupTesterNo1CalFile;
    vcl::TDBEdit* txtDBEditLotSetupTesterNo2CalFile;
    vcl::TButton *btnTesterNo1TestProg, *btnTesterNo2TestProg, *btnTesterNo1CalProg,
        *btnTesterNo2CalProg;
    vcl::TDBGrid* grdDBGridProductDirectory;
    vcl::TEdit* editChiptypeFilter;
    vcl::TButton* btnBinSet;
    vcl::TOpenDialog* ctlOpenDlg;

    // The program boxes and Bin Set follow each step of the editing cycle.
    void FormShow(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormCloseQuery(vcl::TObject* Sender, bool& CanClose) override;
    void btnEditClick(vcl::TObject* Sender) override;
    void btnAddClick(vcl::TObject* Sender) override;
    void btnDeleteClick(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender) override;
    void btnCancelClick(vcl::TObject* Sender) override;
    void btnBinSetClick(vcl::TObject* Sender);
    void btnTesterNo1TestProgClick(vcl::TObject* Sender);
    void btnTesterNo2TestProgClick(vcl::TObject* Sender);
    void btnTesterNo1CalProgClick(vcl::TObject* Sender);
    void btnTesterNo2CalProgClick(vcl::TObject* Sender);
    void editChiptypeFilterExit(vcl::TObject* Sender);

private:
    void SetProgramBoxes(bool writable);
    // "Open File" of program box n (0 to 3): the file chosen in its tester's folder goes into
    // the box's field.
    void OpenProgramFile(int n);
    void PickProgram(vcl::TDBEdit& box, const AnsiString& folder);
    void FilterOff();
};

extern TfrmProductDirectory* frmProductDirectory;
