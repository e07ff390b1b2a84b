#include "core/LogStrings.h"

#include "platform/rtl/StringList.h"

CLogStrings::CLogStrings(TStringList* target) : target_(target) {}

void CLogStrings::Write(AnsiString line)
{
    if (target_) target_->Insert(0, line);
}
