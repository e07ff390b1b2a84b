#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

// The data blocks the PLC manager keeps: registered and removed here, listed as "DB n" in text
// order. Shown modally from the module setup's "Register DB".
class TfrmPLCDBList : public vcl::TForm {
public:
    explicit TfrmPLCDBList(vcl::TComponent* owner);

    vcl::TEdit* txtDBNumber;
    vcl::TListBox* lstDB;
    vcl::TButton *btnRegister, *btnUnregister, *btnClose;

    void FormActivate(vcl::TObject* Sender);
    void btnRegisterClick(vcl::TObject* Sender);
    void btnUnregisterClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

private:
    // Puts a line where the list's text order wants it.
    void AddSorted(const AnsiString& line);
};

extern TfrmPLCDBList* frmPLCDBList;
