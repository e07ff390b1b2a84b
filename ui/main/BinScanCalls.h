#pragma once
// What the bin-container scans and the bin-slip scans share: a link called only when bound
// (an unbound one answers its type's default) and a box with an OK button.
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"

#include <utility>

class COtherRejectBinSorter;
class CVisionRejectBinSorter;

namespace binscans {

template <class F, class... A>
auto Call(const F& f, A&&... args) -> decltype(f(std::forward<A>(args)...))
{
    using R = decltype(f(std::forward<A>(args)...));
    if (!f) return R();
    return f(std::forward<A>(args)...);
}

inline int Box(const AnsiString& text, const AnsiString& caption, int icon = 0)
{
    return vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | icon);
}

// The handheld scanner, the reject sorter and its bin scan switched on; the first that is not
// told in its box (caption "Other Reject Bin Scan" or "Vision Reject Bin Scan"), false.
bool RejectBinScanAllowed(bool scanner, bool vision, const COtherRejectBinSorter* other,
                          const CVisionRejectBinSorter* visionSorter);

}  // namespace binscans
