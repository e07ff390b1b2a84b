#pragma once
// What the module setup page files share: field conversion before anything is written and the
// stored values the audits compare with.
#include "platform/registry/Registry.h"
#include "platform/rtl/Types.h"

#include "platform/vcl/Dialogs.h"

#include <exception>
#include <functional>
#include <memory>
#include <vector>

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

// The "Change" both parameter-block pages share: the question (No ends it), the level asked again
// of whoever answered it (a login may change while the box waits; allowed shows its own refusal),
// every field checked (a refusal shows its box and writes nothing), the audit lines through log,
// then apply.
void ChangeSequence(const AnsiString& question, const AnsiString& caption,
                    const std::function<bool()>& allowed, const std::function<AnsiString()>& check,
                    const std::function<std::vector<AnsiString>()>& lines,
                    const std::function<void(const AnsiString&)>& log,
                    const std::function<void()>& apply);

// Stores a page in its block; an error on the way shows the page's box, and the block's settings
// are saved all the same.
template <class Block, class Page>
bool ApplyGuarded(Block& block, const Page& page, const char* failure, const char* caption)
{
    try {
        return block.ApplyPage(page);
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox(failure, caption, vcl::MB_OK | vcl::MB_ICONERROR);
        block.SaveSettings();
        return false;
    }
}

}  // namespace modulesetup::fields
