#pragma once
// The high-yield page's assignment of test bins to the first sixteen containers, as both
// programs' bin displays have it: the soft PLC's pre-run and its proposed map (DB86), or a map
// typed in by hand, into DB88. The page's state is in its buttons: Start disabled while a PLC
// pre-run runs, Manual Assign disabled while a typed map is open. The templates work on the
// form's members of these names (btnHYBPreRunStart, btHYBManualAssign, btHYBSave, btHYBcancel,
// meAssignTestBin, meHYBPreRunSettingQty, cbPLCHYBMapReady, HYBPendingMap and
// ColourHYBAssignEdits). GUI thread only.
#include "core/StringTable.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCHYBDB.h"
#include "ui/bins/BinDisplaySteps.h"

#include <cstdint>
#include <functional>
#include <string>

class CPLCReadDB53;
class CPLCUserSettings;
namespace vcl {
class TCheckBox;
class TMaskEdit;
}  // namespace vcl

namespace bindisplay {

// What the page reaches; a missing block or link refuses what needs it.
struct THYBAssignPeers {
    CPLCHYBDB* HighYield = nullptr;
    const TPCPLC* Plc = nullptr;
    CPLCUserSettings* UserSettings = nullptr;
    CPLCReadDB53* ReadDB53 = nullptr;
    // Whether the one pressing may use the page (the bin display's level), its refusal shown
    // when not. The page stays up across a log-out or a lower login, so every press that writes
    // asks it, and the pre-run's start asks it again once its question is answered. Missing:
    // nobody may.
    std::function<bool()> Allowed;
};

inline bool HYBPressAllowed(const THYBAssignPeers& peers)
{
    return peers.Allowed && peers.Allowed();
}

inline constexpr int kHYBAssignCans = 16;
inline constexpr const char* kHYBStartCaption = "frmDisplay64BinsQty->btnHYBPreRunStart";
inline constexpr const char* kHYBManualCaption = "frmDisplay64BinsQty->btnHYBManualAssign";
inline constexpr const char* kHYBSaveCaption = "frmDisplay64BinsQty->btnHYBManualAssignSave";

// A whole number of the edit, or false: a mask admits digits only, but an empty field is none.
bool EditNumber(const vcl::TMaskEdit& edit, uint32_t& value);
// v in decimal, zero-padded to width.
AnsiString Padded(int64_t v, int width);
// DB52's pre-run bit set or cleared and DB52 written; the bit as it reads back.
void SetHYBPreRunBit(CPLCUserSettings* db52, bool value);
bool HYBPreRunBit(CPLCUserSettings* db52);
// DB53 read again; "PLC HYB map ready" into the check box; false without DB53.
bool RefreshHYBMapReady(CPLCReadDB53* db53, vcl::TCheckBox& box);

template <class F>
bool HYBPreRunRunning(const F& form)
{
    return !form.btnHYBPreRunStart->Enabled();
}
template <class F>
bool HYBManualAssignOpen(const F& form)
{
    return !form.btHYBManualAssign->Enabled();
}

template <class F>
void ShowHYBAssignEdits(F& form, CPLCHYBDB& hyb)
{
    for (int n = 1; n <= kHYBAssignCans; ++n)
        form.meAssignTestBin[size_t(n - 1)]->setText(Padded(hyb.GetDB88Word(n), 4));
}

template <class F>
void SetHYBAssignEditable(F& form, bool on)
{
    for (int n = 1; n <= kHYBAssignCans; ++n) form.meAssignTestBin[size_t(n - 1)]->setReadOnly(!on);
}

// False (and the box) when a container that holds units would change its test bin to next(n).
inline bool HYBCansClearFor(CPLCHYBDB& hyb, const std::function<int(int)>& next)
{
    for (int n = 1; n <= 32; ++n) {
        if (hyb.GetDB88Word(n) != next(n) && hyb.GetDB84Word(n) != 0) {
            OkBox(
                "Save test bin map assignment fail due to bins(in RED) not clear. Pls clear bins.",
                kHYBSaveCaption);
            return false;
        }
    }
    return true;
}

// Start: the soft PLC runs a pre-run of the quantity in the setting edit.
template <class F>
void StartHYBPreRun(F& form, const THYBAssignPeers& peers)
{
    CPLCHYBDB* hyb = peers.HighYield;
    if (!hyb || !HYBPressAllowed(peers)) return;
    if (HYBManualAssignOpen(form))
        return OkBox("Start pre run fail due to manual assignement not complete.",
                     kHYBStartCaption);
    if (!peers.Plc || !peers.Plc->MachineStopped)
        return OkBox("Start pre run fail due to machine still in Auto mode.", kHYBStartCaption);
    static const CStringTable messages;
    if (vcl::Dialogs::MessageBox(messages.GetMsgConfirmHYBPreRun(), "", vcl::MB_YESNO) !=
            vcl::IDYES ||
        !HYBPressAllowed(peers))
        return;
    uint32_t quantity = 0;
    if (!EditNumber(*form.meHYBPreRunSettingQty, quantity))
        return OkBox("Start pre run fail due to invalid integer value entry. Pls try again.",
                     kHYBStartCaption);
    hyb->SetDB88Word(0, int(quantity));
    hyb->WriteDB88();
    SetHYBPreRunBit(peers.UserSettings, true);
    hyb->PreRunSetting = hyb->GetDB88Word(0);
    hyb->PreRunActive = HYBPreRunBit(peers.UserSettings);
    hyb->SaveSettings();
    form.btnHYBPreRunStart->setEnabled(false);
    form.btHYBSave->setEnabled(true);
    form.btHYBcancel->setEnabled(true);
}

// Manual Assign: the sixteen edits open for a map typed in by hand.
template <class F>
void OpenHYBManualAssign(F& form, const THYBAssignPeers& peers)
{
    CPLCHYBDB* hyb = peers.HighYield;
    if (!hyb || !HYBPressAllowed(peers)) return;
    if (HYBPreRunRunning(form))
        return OkBox("Start manual assignment fail due to HYB prerun not complete.",
                     kHYBManualCaption);
    if (!peers.Plc || !peers.Plc->MachineStopped)
        return OkBox("Start pre run fail due to machine still in Auto mode.", kHYBManualCaption);
    SetHYBAssignEditable(form, true);
    form.btHYBManualAssign->setEnabled(false);
    form.btHYBSave->setEnabled(true);
    form.btHYBcancel->setEnabled(true);
    form.HYBPendingMap[0] = 0;
    for (int n = 1; n <= 32; ++n) form.HYBPendingMap[size_t(n)] = hyb->GetDB88Word(n);
}

// Leaving assignment edit n: its number into the pending map, or its own numbered box.
template <class F>
void TakeHYBAssignEdit(F& form, int n)
{
    uint32_t value = 0;
    if (!EditNumber(*form.meAssignTestBin[size_t(n - 1)], value)) {
        OkBox("Save manual assign test bin " + std::to_string(n) +
                  " fail due to invalid integer value entry. Pls try again.",
              kHYBSaveCaption);
        return;
    }
    form.HYBPendingMap[size_t(n)] = int(value);
}

// Save: the typed map, then a running pre-run's proposal once the soft PLC has it ready.
template <class F>
void SaveHYBMap(F& form, const THYBAssignPeers& peers)
{
    CPLCHYBDB* hyb = peers.HighYield;
    if (!hyb || !HYBPressAllowed(peers)) return;
    form.ColourHYBAssignEdits(false);
    if (HYBManualAssignOpen(form)) {
        if (!HYBCansClearFor(*hyb, [&form](int n) { return form.HYBPendingMap[size_t(n)]; }))
            return;
        for (int n = 1; n <= kHYBAssignCans; ++n) {
            uint32_t value = 0;
            // The words set before a bad one stay in the block's image, unwritten.
            if (!EditNumber(*form.meAssignTestBin[size_t(n - 1)], value))
                return OkBox(
                    "Save manual assign test bins fail due to invalid integer value entry. Pls "
                    "try again.",
                    kHYBSaveCaption);
            hyb->SetDB88Word(n, int(value));
        }
        hyb->WriteDB88();
        hyb->SaveSettings();
        SetHYBAssignEditable(form, false);
        form.btHYBManualAssign->setEnabled(true);
        form.btHYBSave->setEnabled(false);
        form.btHYBcancel->setEnabled(false);
    }
    if (!HYBPreRunRunning(form)) return;
    if (!HYBCansClearFor(*hyb, [hyb](int n) { return hyb->GetDB86Word(n); })) return;
    if (!RefreshHYBMapReady(peers.ReadDB53, *form.cbPLCHYBMapReady)) {
        OkBox("Save PreRun test bin map fail due to PLC not ready. Pls try again later.",
              kHYBSaveCaption);
        return;
    }
    SetHYBPreRunBit(peers.UserSettings, false);
    for (int n = 1; n <= 32; ++n) hyb->SetDB88Word(n, hyb->GetDB86Word(n));
    hyb->WriteDB88();
    hyb->PreRunActive = HYBPreRunBit(peers.UserSettings);
    hyb->SaveSettings();
    ShowHYBAssignEdits(form, *hyb);
    form.btnHYBPreRunStart->setEnabled(true);
    form.btHYBSave->setEnabled(false);
    form.btHYBcancel->setEnabled(false);
}

// Cancel: a running pre-run ended, hand edits thrown away (the pending map keeps its words).
template <class F>
void CancelHYBMap(F& form, const THYBAssignPeers& peers)
{
    CPLCHYBDB* hyb = peers.HighYield;
    if (!hyb || !HYBPressAllowed(peers)) return;
    if (HYBPreRunRunning(form)) {
        RefreshHYBMapReady(peers.ReadDB53, *form.cbPLCHYBMapReady);
        SetHYBPreRunBit(peers.UserSettings, false);
        hyb->PreRunActive = HYBPreRunBit(peers.UserSettings);
        hyb->SaveSettings();
    }
    ShowHYBAssignEdits(form, *hyb);
    SetHYBAssignEditable(form, false);
    form.ColourHYBAssignEdits(true);
    form.btnHYBPreRunStart->setEnabled(true);
    form.btHYBManualAssign->setEnabled(true);
    form.btHYBSave->setEnabled(false);
    form.btHYBcancel->setEnabled(false);
}

}  // namespace bindisplay
