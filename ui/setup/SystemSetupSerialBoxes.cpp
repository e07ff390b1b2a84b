// The items of the serial boxes every device page of the system setup window shows.
#include "ui/setup/SystemSetupPages.h"

#include "ui/setup/SystemSetupForm.h"

#include <string>

namespace {

constexpr const char* kBauds[] = {"110",   "300",   "600",    "1200",   "2400",
                                  "4800",  "9600",  "14400",  "19200",  "38400",
                                  "56000", "57600", "115200", "128000", "256000"};
// The position is the stored parity code, 0 to 4, and also the index ParityLetter expects, so the
// order must not change.
constexpr const char* kParities[] = {"No Parity", "Odd Parity", "Even Parity", "Mark Parity",
                                     "Space Parity"};

}  // namespace

std::function<void(vcl::TComboBox&)> systemsetup::FillSerialBox(int box, SerialItems items)
{
    // The captures are copies because the function runs later, when the row is initialised and the
    // parameters are gone.
    return [box, items](vcl::TComboBox& c) {
        vcl::TStrings& list = *c.Items();
        switch (box) {
            case kPortBox:
                // Items are appended without clearing the list, so a second run on the same box
                // would double them. Port p lands at index p - 1.
                for (int p = 1; p <= items.ports; ++p)
                    list.Add(items.portPrefix + std::to_string(p));
                if (items.emptyPort) list.Add("");
                break;
            case kBaudBox:
                // A smaller `bauds` cuts the list at its end, so the remaining items keep their
                // index: 13 stops at "115200", index 12. The second limit protects the table from
                // a larger count.
                for (int b = 0; b < items.bauds && b < int(std::size(kBauds)); ++b)
                    list.Add(kBauds[b]);
                break;
            case kDataBitsBox:
                list.Add("7");
                list.Add("8");
                break;
            case kParityBox:
                for (const char* p : kParities) list.Add(p);
                break;
            // Takes kStopBitsBox and also any number outside the enum.
            default:
                list.Add("1");
                list.Add("2");
                break;
        }
    };
}

void systemsetup::FillSerialBoxes(const ComPortSetting& stored, vcl::TComboBox* const (&boxes)[5],
                                  AnsiString (&shown)[5])
{
    using F = TfrmSystemSetupForm;
    F::SelectDataBitsItem(boxes[kDataBitsBox], stored.DataBits);
    F::SelectParityItem(boxes[kParityBox], stored.Parity);
    F::SelectStopBitsItem(boxes[kStopBitsBox], stored.StopBits);
    F::SelectBaudRateItem(boxes[kBaudBox], stored.BaudRate);
    // A stored name that is no item shows item 0, yet the name in force stays the stored one.
    F::SelectItemByText(boxes[kPortBox], stored.Port);
    // Read only after all five selections, so these are the texts the user saw before making a
    // choice.
    for (int k = 0; k < 5; ++k) shown[k] = boxes[k]->Text();
}

bool systemsetup::ClickSerialBox(const void* sender, vcl::TComboBox* const (&boxes)[5],
                                 const ComPortSetting& stored, ComPortSetting& w, int defaultPort)
{
    using F = TfrmSystemSetupForm;
    if (sender == boxes[kPortBox]) {
        const int index = boxes[kPortBox]->ItemIndex();
        // The port is stored by its text, not as a code. `defaultPort` is not checked here, so it
        // must be an index within the list.
        w.Port = boxes[kPortBox]->Items()->Strings(index < 0 ? defaultPort : index);
    } else if (sender == boxes[kBaudBox]) {
        // The fallback is the stored rate, not the working one: with 9600 stored and 19200 picked
        // earlier, no selection returns to 9600.
        w.BaudRate = F::BaudRateFromIndex(boxes[kBaudBox]->ItemIndex(), stored.BaudRate);
    } else if (sender == boxes[kDataBitsBox]) {
        w.DataBits = F::DataBitsFromIndex(boxes[kDataBitsBox]->ItemIndex(), stored.DataBits);
    } else if (sender == boxes[kParityBox]) {
        w.Parity = F::ParityFromIndex(boxes[kParityBox]->ItemIndex(), stored.Parity);
    } else if (sender == boxes[kStopBitsBox]) {
        w.StopBits = F::StopBitsFromIndex(boxes[kStopBitsBox]->ItemIndex(), stored.StopBits);
    } else {
        // The working record is untouched here, so a caller can offer the same sender to another
        // device.
        return false;
    }
    return true;
}

setupaudit::Item systemsetup::SerialBoxItem(const char* pattern, const AnsiString& item,
                                            const AnsiString& shown, const AnsiString& now,
                                            bool differs, int order)
{
    // The fixed 0 against the flag makes `differs` alone decide whether the values are unequal;
    // the two texts are only for the written line.
    return setupaudit::Shown(order, pattern, item, shown, now, 0, differs ? 1 : 0);
}
