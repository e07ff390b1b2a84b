#include "hostlink/SelectMultipleDB.h"

#include "platform/vcl/Design.h"

TfrmSelectMultipleDB* frmSelectMultipleDB = nullptr;

TfrmSelectMultipleDB::TfrmSelectMultipleDB(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmSelectMultipleDB;
    Build(*this,
          FormRow("frmSelectMultipleDB")
              .Caption("Multiple DB Selection")
              .Bounds(400, 200, 320, 360)
              .BorderStyle(bsSingle)
              .BorderIcons(0),
          {
              VCL_ROW(lblDBSource).Caption("Source: ").Bounds(12, 8, 280, 16),
              VCL_ROW(lblPreviousSelection).Caption("Prev. Selection: ").Bounds(12, 28, 280, 16),
              VCL_ROW(radioMultipleDB)
                  .Caption("  Multiple DB Selection  ")
                  .Bounds(12, 52, 290, 240)
                  .OnClick(&F::radioMultipleDBClick),
              VCL_ROW(btnSelectDB)
                  .Caption("Select DB")
                  .Bounds(110, 300, 100, 28)
                  .Enabled(false)
                  .Init([](TButton& b) { b.setModalResult(mrOk); })
                  .OnClick(&F::btnSelectDBClick),
          });
}

void TfrmSelectMultipleDB::Offer(const std::vector<AnsiString>& folders)
{
    radioMultipleDB->Items()->Clear();
    for (const AnsiString& f : folders) radioMultipleDB->Items()->Add(f);
    radioMultipleDB->setItemIndex(-1);
    btnSelectDB->setEnabled(false);
    selectedDB.clear();
}

void TfrmSelectMultipleDB::radioMultipleDBClick(vcl::TObject*)
{
    btnSelectDB->setEnabled(radioMultipleDB->ItemIndex() >= 0);
}

void TfrmSelectMultipleDB::btnSelectDBClick(vcl::TObject*)
{
    const int i = radioMultipleDB->ItemIndex();
    if (i >= 0) selectedDB = radioMultipleDB->Items()->Strings(i);
}
