#pragma once
// What the module setup page files share: field conversion before anything is written and the
// stored values the audits compare with.
#include "platform/registry/Registry.h"
#include "platform/rtl/Types.h"

#include <memory>

namespace modulesetup::fields {

// A whole number from lo to hi in an edit's text (blanks around it allowed). Otherwise, when
// refusal is still empty, it becomes the box text naming the field; false.
bool Whole(const AnsiString& text, int lo, int hi, const AnsiString& field, AnsiString& refusal);
// The number of a text Whole accepted; 0 for any other.
int Number(const AnsiString& text);

// Line breaks blanked: a text from an edit never splits an audit line.
AnsiString OneLine(const AnsiString& text);

// A registry group read for an audit: a value that is missing or of another type reads as the
// fallback given (the owning object's value), so the audit never stops on it.
class StoredGroup {
public:
    StoredGroup(HKEY root, const char* key);
    bool Bool(const AnsiString& name, bool fallback) const;
    int Int(const AnsiString& name, int fallback) const;
    AnsiString Str(const AnsiString& name, const AnsiString& fallback) const;

private:
    std::unique_ptr<TRegistry> reg_;
    bool open_ = false;
};

}  // namespace modulesetup::fields
