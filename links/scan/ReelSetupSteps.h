#pragma once
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

namespace db {
class TQuery;
}
class CBarcodeGUI;
class ILabelInfo;

// The reel data a reel check leaves with the start-lot window: the ten result bins (slot 0
// unused), leader, trailer and reel quantity of the matching sub-type row.
struct TReelData {
    std::array<std::int16_t, 11> MCResult{};
    std::int32_t Leader = 0, Trailer = 0, ReelQty = 0;
};

// The steps both programs' reel setup dialogs take alike. GUI thread only.
namespace reelsetup {

// The dialog "Tape Reel Setup" laid out on form F (its members rgTapeSelection, the three edits
// and the three buttons, its handlers), with the captions of the product-number and grouping
// labels, which differ between the programs.
template <class F>
void BuildDialog(F& form, const char* productCaption, const char* groupCaption)
{
    using namespace vcl;
    using vcl::design::MakeMemberRow;
    auto shown = [](int length) {
        return [length](TEdit& e) {
            e.setMaxLength(length);
            e.setReadOnly(true);
        };
    };
    Build(
        form,
        FormRow("frmBarcode")
            .Caption("Tape Reel Setup")
            .BorderStyle(bsDialog)
            .Position(poScreenCenter)
            .ClientSize(470, 210),
        {
            MakeMemberRow<TRadioGroup>(&F::rgTapeSelection, "rgTapeSelection")
                .Caption("Tape Selection")
                .Bounds(8, 8, 454, 50)
                .Enabled(false)
                .Init([](TRadioGroup& g) {
                    g.setColumns(6);
                    for (const char* item : {"Tape6", "Tape5", "Tape4", "Tape3", "Tape2", "Tape1"})
                        g.Items()->Add(item);
                })
                .OnClick(&F::rgTapeSelectionClick),
            vcl::design::MakeRow<TLabel, F>("lblBAUNo")
                .Caption(productCaption)
                .Bounds(16, 72, 90, 18),
            MakeMemberRow<TEdit>(&F::txtEditBauNo, "txtEditBauNo")
                .Bounds(110, 68, 150, 24)
                .Init(shown(10)),
            vcl::design::MakeRow<TLabel, F>("lblGroup")
                .Caption(groupCaption)
                .Bounds(16, 102, 90, 18),
            MakeMemberRow<TEdit>(&F::txtEditGroup, "txtEditGroup")
                .Bounds(110, 98, 150, 24)
                .Init(shown(5)),
            vcl::design::MakeRow<TLabel, F>("lblQty").Caption("Reel Type").Bounds(16, 132, 90, 18),
            MakeMemberRow<TEdit>(&F::txtEditQty, "txtEditQty")
                .Bounds(110, 128, 150, 24)
                .Init(shown(5)),
            MakeMemberRow<TButton>(&F::btnCancel, "btnCancel")
                .Caption("Cancel")
                .Bounds(380, 170, 80, 30)
                .OnClick(&F::btnCancelClick),
            MakeMemberRow<TButton>(&F::btnOK, "btnOK")
                .Caption("OK")
                .Bounds(290, 170, 80, 30)
                .OnClick(&F::btnOKClick),
            MakeMemberRow<TButton>(&F::btnAbortReel, "btnAbortReel")
                .Caption("Abort Reel")
                .Bounds(16, 170, 100, 30)
                .OnClick(&F::btnAbortReelClick),
        });
}

// The station choice of the radio group: false (with "Tape<n> Not Activated !") when station
// is off or belongs to the other dual-lot side ("A": stations 1 and 2 only, "B": 3 and 4 only,
// any side: never 5 or 6).
bool AcceptStation(int station, bool activated, const AnsiString& side);

// The dialog's showing: the preselected reel's three texts, shown only, and no station chosen.
template <class F>
void ShowPreselection(F& form, const AnsiString& product, const AnsiString& group,
                      const AnsiString& quantity)
{
    for (auto [edit, text] :
         {std::pair{form.txtEditBauNo, product}, std::pair{form.txtEditGroup, group},
          std::pair{form.txtEditQty, quantity}}) {
        edit->setReadOnly(true);
        edit->setText(text);
    }
    form.rgTapeSelection->setItemIndex(-1);
    form.rgTapeSelection->setEnabled(true);
}

// A click on the radio group: the station stays chosen only when it may take the reel (settings
// of either program's kind, with ActivatedTS1..6). The group is held while the refusal shows.
template <class F, class Settings>
void TakeStationClick(F& form, const Settings* settings, const AnsiString& side)
{
    const bool Settings::*const activated[] = {&Settings::ActivatedTS1, &Settings::ActivatedTS2,
                                               &Settings::ActivatedTS3, &Settings::ActivatedTS4,
                                               &Settings::ActivatedTS5, &Settings::ActivatedTS6};
    form.rgTapeSelection->setEnabled(false);
    const int index = form.rgTapeSelection->ItemIndex();
    if (index >= 0 && index <= 5) {
        const int station = 6 - index;
        if (!AcceptStation(station, settings && settings->*activated[station - 1], side))
            form.rgTapeSelection->setItemIndex(-1);
    } else {
        form.rgTapeSelection->setItemIndex(-1);
    }
    form.rgTapeSelection->setEnabled(true);
}

// "Scanner port is not opened or not activated" captioned with the station's reader.
void TellReaderNotOpen(int station, bool honeywell);

// One reel-label scan on the station's processor, enabled for it and disabled after: repaint,
// first scanning set, an automatic scan, up to waitMs for its result. A Microscan reader asks
// to rescan after a time-out or an invalid label; a HoneyWell reader says so once. The valid
// label's fields, or none.
const ILabelInfo* ScanLabel(CBarcodeGUI& processor, bool honeywell, int waitMs,
                            const std::function<void()>& repaint);

// The start-lot query given the statement of the label's sub-type with its chip type and reel
// information (the three values bound as parameters), opened.
void OpenLotDataQuery(db::TQuery& q, const AnsiString& bauNo, const AnsiString& grouping,
                      int reelQty);
// The first row's chip type, four test programs and control file (each to setField), then its
// taping data (fcBin with the first result bin between the result bins and the reel quantity);
// false at the first column that is missing or unreadable, with its box.
bool ReadLotData(db::TQuery& q, const std::function<void(const char*, const AnsiString&)>& setField,
                 TReelData& reel, const std::function<void(std::int16_t)>& fcBin);

}  // namespace reelsetup
