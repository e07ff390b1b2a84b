#include "links/tester/UnitIDReplyFramer.h"

#include "platform/rtl/Strings.h"

CUnitIDReplyFramer::Result CUnitIDReplyFramer::Take(std::string_view piece, bool ended)
{
    Result r;
    if (FDiscarding) {
        if (ended) FDiscarding = false;
        return r;
    }
    FText.append(piece);
    if (FText.size() > MaxMessage) {
        r.Kind = rkOverlong;
        r.Text = Trim(std::string_view(FText).substr(0, QuotedHead));
        FText.clear();
        FDiscarding = !ended;
    } else if (ended) {
        r.Kind = rkMessage;
        r.Text = Trim(FText);
        FText.clear();
    }
    return r;
}

void CUnitIDReplyFramer::Clear()
{
    FText.clear();
    FDiscarding = false;
}
