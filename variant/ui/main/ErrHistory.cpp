/*
 * One table of hooks serves the whole process; the errhistory functions look it up at each call
 * and test the hook first, because calling an empty std::function throws.
 */
#include "ui/main/ErrHistory.h"

#include "platform/rtl/Strings.h"
#include "ui/main/ErrHistoryFiles.h"

// What the error history reaches in this program: everything through its wiring, set by the
// program before the forms are made. The window itself is the shared ui/main/ErrHistoryForm.cpp.
TErrHistoryWiring& TfrmErrHistory::Wiring()
{
    // Built at the first call, so hooks can be bound before any form exists.
    static TErrHistoryWiring wiring;
    return wiring;
}

bool TfrmErrHistory::ReadReviewLine(const AnsiString& line, int& number, AnsiString& message)
{
    static const AnsiString marker = "@# :";
    const std::size_t at = line.find(marker);
    if (at == AnsiString::npos) return false;
    const AnsiString text = Trim(line.substr(at + marker.size()));
    // Only the first colon splits: "@# :12 : Jam : left" gives 12 and "Jam : left".
    const std::size_t colon = text.find(':');
    if (colon == AnsiString::npos) return false;
    // The message is written only past this test; a failed parse leaves the caller's text alone.
    if (!TryStrToInt(Trim(text.substr(0, colon)), number)) return false;
    message = Trim(text.substr(colon + 1));
    return true;
}

namespace errhistory {

const TGlobalVariable* Settings()
{
    const auto& w = TfrmErrHistory::Wiring();
    // Null also means an unbound hook, so callers must test for it.
    return w.Settings ? w.Settings() : nullptr;
}

const CStringTable* Messages()
{
    const auto& w = TfrmErrHistory::Wiring();
    return w.Messages ? w.Messages() : nullptr;
}

void SetCommandStatus(const AnsiString& text)
{
    if (TfrmErrHistory::Wiring().CommandStatus) TfrmErrHistory::Wiring().CommandStatus(text);
}

void ShowReview(bool show)
{
    if (TfrmErrHistory::Wiring().ShowReview) TfrmErrHistory::Wiring().ShowReview(show);
}

void ReviewError(int number, const AnsiString& label)
{
    if (TfrmErrHistory::Wiring().ReviewError) TfrmErrHistory::Wiring().ReviewError(number, label);
}

bool ReadReviewLine(const AnsiString& line, int& number, AnsiString& description)
{
    // Parsing uses no hook, so it works before the wiring is set.
    return TfrmErrHistory::ReadReviewLine(line, number, description);
}

}  // namespace errhistory
