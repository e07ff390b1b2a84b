#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <vector>

// The host file link's choice of a master-data folder "Multiple DB Selection", shown once while
// the module window is built when the master data come from several sub-folders. Left only
// through "Select DB", which is enabled once a folder is chosen. Made once at start-up.
class TfrmSelectMultipleDB : public vcl::TForm {
public:
    explicit TfrmSelectMultipleDB(vcl::TComponent* owner);

    vcl::TLabel *lblDBSource, *lblPreviousSelection;
    vcl::TRadioGroup* radioMultipleDB;
    vcl::TButton* btnSelectDB;
    // The chosen item's text, empty until one is chosen.
    AnsiString selectedDB;

    // The folders offered, none chosen.
    void Offer(const std::vector<AnsiString>& folders);

    void radioMultipleDBClick(vcl::TObject* Sender);
    void btnSelectDBClick(vcl::TObject* Sender);
};

extern TfrmSelectMultipleDB* frmSelectMultipleDB;
