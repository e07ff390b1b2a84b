#pragma once
#include "platform/rtl/Types.h"

#include <exception>

// The standard display of an exception that reaches the top of an event or of the start: its
// message, ending in a full stop, in an error box with an OK button captioned with the
// application's title.
void ShowException(const AnsiString& message);

// The message of the exception being handled: the class library's Exception and any
// std::exception give what(), EException its Message(); anything else a fixed text.
AnsiString CurrentExceptionMessage();
