#pragma once
#include "platform/rtl/Types.h"

#include <cstdint>

// The lines of the lifespan counter change audit, as they go to the lifespan daily log (which
// puts the date and time in front). Each starts with the logged-in staff ID and operator name;
// then the item and its value before and after the change, each in double quotes. Texts are
// escaped (EscapeLogText), so a label or remark holding a quote or a line break cannot close a
// field or start a line of its own; numbers are written as 32-bit signed integers.
namespace lifespan_audit {

// Who made the change: the main window's staff-ID box and operator label as they read now.
struct TWho {
    AnsiString staffId;
    AnsiString name;
};

// "Life Span Counter Label (Life Span Counter Limit)": a limit-page label.
AnsiString LimitLabelLine(const TWho& who, const AnsiString& item, const AnsiString& before,
                          const AnsiString& after);
// "Life Span Counter Value (Life Span Counter Limit)": a limit.
AnsiString LimitValueLine(const TWho& who, const AnsiString& item, std::int32_t before,
                          std::int32_t after);
// "Life Span Counter (Life Span Counter Limit)": the activation switch (0 or 1) or a level.
AnsiString LimitSettingLine(const TWho& who, const AnsiString& item, std::int32_t before,
                            std::int32_t after);
// "Life Span Counter Label (Life Span Counter)": a counter label.
AnsiString CounterLabelLine(const TWho& who, const AnsiString& item, const AnsiString& before,
                            const AnsiString& after);
// "Life Span Counter Value (Reset Life Span Counter)": a counter's value before and after a reset.
AnsiString CounterResetLine(const TWho& who, const AnsiString& item, std::int32_t before,
                            std::int32_t after);
// "Life Span Counter (Life Span Display)": a main-screen display selection, 0 or 1.
AnsiString DisplaySelectionLine(const TWho& who, const AnsiString& item, std::int32_t before,
                                std::int32_t after);
// "Life Span Counter (Reset Life Span Remark)": the remark dialog's five fields.
AnsiString ResetRemarkLine(const TWho& who, const AnsiString& staffId, const AnsiString& staffName,
                           const AnsiString& date, const AnsiString& counter,
                           const AnsiString& remark);

}  // namespace lifespan_audit
