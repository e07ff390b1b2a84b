/*
 * Turns the result code of one FC bin send into a log line, a box on failure and the caller's true
 * or false; an empty log function is skipped.
 */
#include "ui/lot/FCBinSend.h"

#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <string>

namespace startlot {

bool TellFCBinSent(int tester, int bin, int result, const AnsiString& stamp,
                   const std::function<void(const AnsiString&)>& log)
{
    const AnsiString n = std::to_string(tester);
    if (result != 0) {
        const AnsiString text = "# Start Lot : Tester " + n + " - Send FCBinNo for fail! (" +
                                std::to_string(result) + ") !";
        // The box is modal, so the failure is logged only after it is closed.
        vcl::Dialogs::MessageBox(text, "ZU300 No" + n + "-FlexiBin", vcl::MB_OK);
        if (log) log(stamp + text);
        return false;
    }
    if (log)
        log(stamp + " # Start Lot: Tester " + n + " - Send FCBinNo(" + std::to_string(bin) +
            ")OK!");
    return true;
}

}  // namespace startlot
