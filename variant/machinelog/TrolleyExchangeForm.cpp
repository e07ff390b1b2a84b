/*
 * Keeps the trolley values in the registry and runs the dialog that registers one new trolley per
 * side. A label enters at TrolleyBarcodeReceived, which drops it unless a scan is wanted, and goes
 * through RegisterTrolleyScan to ScanSide for each side. The IDs live in the trolley object, while
 * registered_ remembers which sides are done between scans. When both are, the result is saved,
 * the dialog closes and registered_ starts over.
 */
#include "machinelog/TrolleyExchangeForm.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

TfrmTrolleyExchange* frmTrolleyExchange = nullptr;

namespace {

// Load and save share this one table, so a value added here is both read and written. The rows
// point into t, which must outlive them.
registry::Rows<> TrolleyRows(CBinBarcodeTrolleys& t)
{
    using registry::Missing;
    return {{"TrolleyA", &t.Trolley[0], Missing::WriteMember},
            {"TrolleyB", &t.Trolley[1], Missing::WriteMember},
            {"PrevLotTrolleyA", &t.PrevLotTrolley[0], Missing::WriteMember},
            {"PrevLotTrolleyB", &t.PrevLotTrolley[1], Missing::WriteMember},
            {"SuccessfulRegisterTrolleyID", &t.SuccessfulRegisterTrolleyID, Missing::WriteMember},
            {"ActivateTrolleyExchange", &t.ActivateTrolleyExchange, Missing::WriteMember},
            {"ActivateScanner", &t.ActivateScanner, Missing::WriteMember}};
}

}  // namespace

CBinBarcodeTrolleys::CBinBarcodeTrolleys()
{
    registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey,
                      [this](TRegistry& reg) { registry::LoadRows(reg, TrolleyRows(*this)); });
}

bool CBinBarcodeTrolleys::SaveSettings()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        registry::SaveRows(reg, TrolleyRows(*this));
    });
}

// Any side other than 0 counts as B, here and in the other accessors, so the index stays inside
// the array.
AnsiString CBinBarcodeTrolleys::GetTrolleyID(int side) const { return Trolley[side == 0 ? 0 : 1]; }

void CBinBarcodeTrolleys::SetTrolleyID(int side, const AnsiString& id)
{
    Trolley[side == 0 ? 0 : 1] = id;
}

AnsiString CBinBarcodeTrolleys::GetPrevLotTrolleyID(int side) const
{
    return PrevLotTrolley[side == 0 ? 0 : 1];
}

void CBinBarcodeTrolleys::SetSuccessfulRegisterTrolleyID(bool on)
{
    if (SuccessfulRegisterTrolleyID == on) return;
    SuccessfulRegisterTrolleyID = on;
    SaveSettings();
}

bool CBinBarcodeTrolleys::TrolleyScanWanted() const
{
    return ActivateTrolleyExchange && !SuccessfulRegisterTrolleyID && ActivateScanner;
}

TTrolleyExchangeWiring& TfrmTrolleyExchange::Wiring()
{
    static TTrolleyExchangeWiring wiring;
    return wiring;
}

TfrmTrolleyExchange::TfrmTrolleyExchange(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    const auto readOnly = [](TEdit& e) { e.setReadOnly(true); };
    Build(*this,
          FormRow("frmTrolleyExchange")
              .Caption("Trolley ID Verification")
              .BorderStyle(bsDialog)
              .BorderIcons(0)
              .Visible(false)
              .Bounds(0, 0, 300, 140),
          {
              VCL_ROW(lblPrevious).Caption("Previous Trolley ID").Bounds(40, 10, 110, 17),
              VCL_ROW(lblCurrent).Caption("Current Trolley ID").Bounds(160, 10, 110, 17),
              VCL_ROW(lblA).Caption("A").Bounds(10, 40, 20, 17),
              VCL_ROW(lblB).Caption("B").Bounds(10, 75, 20, 17),
              VCL_ROW(txtEditPrevTrolleyA).Bounds(40, 36, 110, 21).Init(readOnly),
              VCL_ROW(txtEditTrolleyA).Bounds(160, 36, 110, 21).Init(readOnly),
              VCL_ROW(txtEditPrevTrolleyB).Bounds(40, 71, 110, 21).Init(readOnly),
              VCL_ROW(txtEditTrolleyB).Bounds(160, 71, 110, 21).Init(readOnly),
          });
}

TfrmTrolleyExchange::~TfrmTrolleyExchange() = default;

CBinBarcodeTrolleys* TfrmTrolleyExchange::Trolleys()
{
    // A wired function decides alone: if it returns null, the dialog's own object is not used
    // instead, so callers check for null. Without one, the own object is created, and loaded from
    // the registry, at the first need.
    if (Wiring().Trolleys) return Wiring().Trolleys();
    if (!own_) own_ = std::make_unique<CBinBarcodeTrolleys>();
    return own_.get();
}

void TfrmTrolleyExchange::FormShow(vcl::TObject*)
{
    CBinBarcodeTrolleys* t = Trolleys();
    if (!t) return;
    txtEditPrevTrolleyA->setText(t->GetPrevLotTrolleyID(0));
    txtEditPrevTrolleyB->setText(t->GetPrevLotTrolleyID(1));
    txtEditTrolleyA->setText(t->GetTrolleyID(0));
    txtEditTrolleyB->setText(t->GetTrolleyID(1));
}

// One side's scan: false when the side's previous-lot trolley was scanned (refused).
bool TfrmTrolleyExchange::ScanSide(int side, const AnsiString& code)
{
    const std::string s = code;
    const bool mine = side == 0 ? (s == "A1" || s == "C1") : (s == "B1" || s == "D1");
    // True here means "not refused", not "registered": a code of the other side, an unknown code
    // and a second scan of a finished side all pass without effect. After "A1" is accepted, "C1"
    // no longer changes side A.
    if (!mine || registered_[std::size_t(side)]) return true;
    CBinBarcodeTrolleys* t = Trolleys();
    vcl::TEdit* box = side == 0 ? txtEditTrolleyA : txtEditTrolleyB;
    t->SetTrolleyID(side, s.substr(0, 1));
    box->setText(t->GetTrolleyID(side));
    // With "A" as the previous trolley, "A1" is stored as "A" and refused, while "C1" gives "C"
    // and registers. A refusal takes the letter out of memory and box and leaves the side open for
    // another scan.
    if (t->GetTrolleyID(side) == t->GetPrevLotTrolleyID(side)) {
        vcl::Dialogs::MessageBox(
            "New TrolleyID same as previous lot TrolleyID.\nPlease re-scan new TrolleyID",
            side == 0 ? "Trolley ID A1" : "Trolley ID B1", vcl::MB_OK | vcl::MB_ICONERROR);
        t->SetTrolleyID(side, "");
        box->setText("");
        return false;
    }
    registered_[std::size_t(side)] = true;
    return true;
}

void TfrmTrolleyExchange::RegisterTrolleyScan(const AnsiString& code)
{
    const int type = Wiring().MachineType ? Wiring().MachineType() : 0;
    if (type != 1 && type != 2) return;
    if (!Trolleys()) return;
    // A code fits one side at most, so each scan completes at most one. After "A1" the next test
    // returns; a following "D1" gets past it.
    if (!ScanSide(0, code) || !ScanSide(1, code)) return;
    if (!registered_[0] || !registered_[1]) return;
    CBinBarcodeTrolleys* t = Trolleys();
    t->SetSuccessfulRegisterTrolleyID(true);
    // SetTrolleyID works in memory only and the setter above saves only when the flag changes, so
    // this save stores the new IDs even if the flag was already set.
    t->SaveSettings();
    vcl::Dialogs::MessageBox("Successful register new Trolley ID !", "TrolleyID AB Registration",
                             vcl::MB_OK);
    Close();
    // Without this reset the next lot's scans would be ignored as already registered.
    registered_ = {false, false};
}

void TfrmTrolleyExchange::TrolleyBarcodeReceived(const AnsiString& code)
{
    CBinBarcodeTrolleys* t = Trolleys();
    if (!t || !t->TrolleyScanWanted()) return;
    // Showing first lets FormShow fill the boxes with the stored IDs before the scan overwrites
    // its own side.
    if (!Visible()) Show();
    RegisterTrolleyScan(code);
}
