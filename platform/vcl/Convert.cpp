#include "platform/vcl/Convert.h"

#include "platform/rtl/Encoding.h"

namespace vcl {

QString ToQ(const AnsiString& text)
{
    const std::u16string wide = rtl::Cp1252ToUtf16(text);
    return QString(reinterpret_cast<const QChar*>(wide.data()), qsizetype(wide.size()));
}

AnsiString FromQ(const QString& text)
{
    return rtl::Utf16ToCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

}  // namespace vcl
