#pragma once
#include "platform/rtl/Types.h"

#include <functional>

namespace startlot {

// The outcome of sending tester n's FC bin number, as both lot start forms tell it: a result of 0
// goes in the tester log as "<stamp> # Start Lot: Tester n - Send FCBinNo(<bin>)OK!"; any other
// is shown in a box captioned "ZU300 No<n>-FlexiBin" and logged after the stamp. True when sent.
bool TellFCBinSent(int tester, int bin, int result, const AnsiString& stamp,
                   const std::function<void(const AnsiString&)>& log);

}  // namespace startlot
