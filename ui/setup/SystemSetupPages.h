#pragma once
// What the system setup window's page files share.
#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SetupAudit.h"

#include <functional>
#include <initializer_list>

namespace systemsetup {

// "00:00" to "23:00".
AnsiString Hour(int h);

// The five serial boxes of a device, in their rows' order.
enum SerialBox { kPortBox, kBaudBox, kDataBitsBox, kParityBox, kStopBitsBox };

// What makes a box's items: ports `portPrefix` + "1" to `ports` (an empty last item when
// `emptyPort`), the first `bauds` of "110" to "256000", data bits "7" and "8", the five
// parities, stop bits "1" and "2".
struct SerialItems {
    const char* portPrefix = "COM";
    int ports = 20;
    int bauds = 15;
    bool emptyPort = false;
};
std::function<void(vcl::TComboBox&)> FillSerialBox(int box, SerialItems items = {});

// A device's five boxes (in SerialBox order) set from its stored record by the form's Select
// functions, data bits first and the port last; `shown` takes the texts they then show.
void FillSerialBoxes(const ComPortSetting& stored, vcl::TComboBox* const (&boxes)[5],
                     AnsiString (&shown)[5]);

// A choice in one of the boxes into the working record: no item chosen gives the stored value,
// or, for the port, the item at `defaultPort`. False when `sender` is none of the boxes.
bool ClickSerialBox(const void* sender, vcl::TComboBox* const (&boxes)[5],
                    const ComPortSetting& stored, ComPortSetting& working, int defaultPort);

// The audit item of one serial box: compared through the device's working record (`differs`:
// its value is not the stored one), written with the text the box showed after the fill and
// the text it shows now.
setupaudit::Item SerialBoxItem(const char* pattern, const AnsiString& item, const AnsiString& shown,
                               const AnsiString& now, bool differs, int order = 0);

// The CFT page's rows on the form's "ctlTabCFT": the switch (bound to the form's cbCFTClick),
// the report switch and the hidden report-bin-count group with `counts` as its items, the
// fourth ("128") selected.
template <class F>
void AddCFTRows(std::vector<vcl::design::Row<F>>& rows, std::initializer_list<const char*> counts)
{
    using namespace vcl;
    using design::MakeMemberRow;
    rows.push_back(MakeMemberRow<TCheckBox>(&F::cbCFT, "cbCFT")
                       .In("ctlTabCFT")
                       .Caption("Activate CFT Variance Count")
                       .Bounds(16, 16, 240, 22)
                       .OnClick(&F::cbCFTClick));
    rows.push_back(MakeMemberRow<TCheckBox>(&F::cbPrintReport, "cbPrintReport")
                       .In("ctlTabCFT")
                       .Caption("Print Report at End Lot")
                       .Bounds(32, 44, 240, 22));
    const std::vector<const char*> items(counts);
    rows.push_back(MakeMemberRow<TRadioGroup>(&F::grpNoOfBinForR61, "grpNoOfBinForR61")
                       .In("ctlTabCFT")
                       .Caption("R61 - No of Bins in Report ")
                       .Bounds(16, 76, 240, 140)
                       .Visible(false)
                       .Init([items](TRadioGroup& g) {
                           for (const char* n : items) g.Items()->Add(n);
                           g.setItemIndex(3);
                       }));
}

}  // namespace systemsetup
