#include "links/scan/LotHeader.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

TfrmLotHeader* frmLotHeader = nullptr;

namespace {

void Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

bool StartsWith(const AnsiString& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace

TfrmLotHeader::TfrmLotHeader(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmLotHeader;
    auto edit = [](int length, bool readOnly) {
        return [length, readOnly](TEdit& e) {
            e.setMaxLength(length);
            e.setReadOnly(readOnly);
        };
    };
    Build(*this,
          FormRow("frmLotHeader")
              .Caption("Lot Start Header Info ")
              .BorderStyle(bsDialog)
              .BorderIcons(0)
              .Position(poScreenCenter)
              .ClientSize(360, 170),
          {
              VCL_ROW_OF(TLabel, "lblStaffID").Caption("Staff ID :").Bounds(16, 20, 100, 18),
              VCL_ROW(txtEditLotStStaffID).Bounds(120, 16, 220, 24).Init(edit(9, true)),
              VCL_ROW_OF(TLabel, "lblTimeStamp").Caption("Date and Time :").Bounds(16, 50, 100, 18),
              VCL_ROW(txtEditLotStTimeStamp).Bounds(120, 46, 220, 24).Init(edit(20, true)),
              VCL_ROW_OF(TLabel, "lblLotNo").Caption("Lot No :").Bounds(16, 80, 100, 18),
              VCL_ROW(txtEditLotStHeaderLotNo)
                  .Bounds(120, 76, 220, 24)
                  .Init(edit(20, true))
                  .OnExit(&F::txtEditLotStHeaderLotNoExit),
              VCL_ROW(btnOK).Caption("OK").Bounds(160, 124, 84, 30).OnClick(&F::btnOKClick),
              VCL_ROW(btnCancel)
                  .Caption("Cancel")
                  .Bounds(256, 124, 84, 30)
                  .OnClick(&F::btnCancelClick),
          });
    txtEditLotStHeaderLotNo->OnKeyPress = [this](vcl::TObject* sender, char& key) {
        txtEditLotStHeaderLotNoKeyPress(sender, key);
    };
}

bool TfrmLotHeader::NewLot() const { return Links.Settings && Links.Settings->NewLotStarting; }

void TfrmLotHeader::FormActivate(vcl::TObject*)
{
    activated_ = Now();
    txtEditLotStTimeStamp->setText(FormatDateTime("mm/d/yyyy h:mm:ss ampm", activated_));
    if (NewLot()) {
        txtEditLotStHeaderLotNo->setReadOnly(false);
    } else {
        txtEditLotStHeaderLotNo->setReadOnly(true);
        txtEditLotStHeaderLotNo->setText(Links.Settings ? Links.Settings->StartLotNo : "");
    }
    txtEditLotStStaffID->setText(Links.Settings ? Links.Settings->StaffID : "");
}

AnsiString TfrmLotHeader::NormaliseLotNo(const AnsiString& text)
{
    AnsiString lot = UpperCase(Trim(text));
    if ((StartsWith(lot, "6P") || StartsWith(lot, "X")) && lot.size() > 9) lot.clear();
    if (StartsWith(lot, "1TH") && lot.size() > 11) lot = lot.substr(2, 10);
    return lot;
}

void TfrmLotHeader::txtEditLotStHeaderLotNoKeyPress(vcl::TObject*, char& Key)
{
    if (Key != '\r') return;
    txtEditLotStHeaderLotNo->setText(NormaliseLotNo(txtEditLotStHeaderLotNo->Text()));
    if (!txtEditLotStHeaderLotNo->Text().empty()) btnOKClick(this);
}

void TfrmLotHeader::txtEditLotStHeaderLotNoExit(vcl::TObject*)
{
    txtEditLotStHeaderLotNo->setText(UpperCase(Trim(txtEditLotStHeaderLotNo->Text())));
}

void TfrmLotHeader::btnOKClick(vcl::TObject*)
{
    const AnsiString staff = txtEditLotStStaffID->Text();
    AnsiString lot = txtEditLotStHeaderLotNo->Text();
    if (staff.empty() || lot.empty()) {
        Box("Please ensure Staff ID and Lot No. data are valid", "Lot Header - ID Validation");
        return;
    }
    const bool newLot = NewLot();
    if (newLot && !register_.IsFree(lot)) {
        static const CStringTable messages;
        if (vcl::Dialogs::MessageBox(messages.GetMsgRepeatLotNoRevise(), "Lot Header",
                                     vcl::MB_YESNO | vcl::MB_ICONWARNING | vcl::MB_DEFBUTTON2) !=
            vcl::IDYES) {
            txtEditLotStHeaderLotNo->setText("");
            return;
        }
        lot = register_.NextFreeId(lot);
        if (lot.empty()) {
            Box("Unable to revise Lot No !", "Lot Header No");
            return;
        }
        txtEditLotStHeaderLotNo->setText(lot);
    }
    db::TTable* table = Links.LotInfo;
    if (table && !table->Active()) {
        table->setReadOnly(true);
        try {
            table->Open();
        } catch (const std::exception&) {
            // told below
        }
    }
    if (!table || !table->Active()) {
        Box("Table not Active!", "Lot Header - Table");
        return;
    }
    // The lot number is a value of the search, never part of an expression.
    if (table->Locate("LotNo", db::Variant(lot))) {
        Box("Lot No is in the Database", "Lot Header - LotID");
        return;
    }
    table->Close();
    // Registered only now that the lot number is accepted: a refused one is left free.
    if (newLot) {
        try {
            if (!register_.Create(lot)) {
                Box("Unable to register Lot No !", "Lot Header No");
                return;
            }
        } catch (const CLotID::EInvalidLotID&) {
            Box("Invalid LotIDUnable to register Lot No !", "Lot Header - LotID");
        } catch (const CLotID::ELotIDNotAvailable&) {
            Box("LotID not availableUnable to register Lot No !", "Lot Header - LotID");
        } catch (const CLotID::ESystemResourcesError&) {
            Box("Resource Problem.Unable to register Lot No !", "Lot Header - Resource Error");
        }
    }
    if (Links.SetLotHeader) Links.SetLotHeader(staff, txtEditLotStTimeStamp->Text(), lot);
    setModalResult(vcl::mrOk);
}

void TfrmLotHeader::btnCancelClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }
