#pragma once
#include "platform/rtl/Types.h"

#include <QString>

// The only place where the program's Windows-1252 strings meet Qt's UTF-16 strings.
namespace vcl {

QString ToQ(const AnsiString& text);
AnsiString FromQ(const QString& text);

}  // namespace vcl
