/*
 * Keeps one heap copy of each distinct text in a static list, so pointers already handed out stay
 * valid when the list grows; page patterns go through it too.
 */
#include "ui/setup/ModuleSetupPatterns.h"

#include <memory>
#include <vector>

const char* modulesetup::KeptPattern(const AnsiString& text)
{
    static std::vector<std::unique_ptr<AnsiString>> kept;
    for (const auto& k : kept)
        if (*k == text) return k->c_str();
    kept.push_back(std::make_unique<AnsiString>(text));
    return kept.back()->c_str();
}

const char* modulesetup::PagePattern(const AnsiString& page, bool blank)
{
    return KeptPattern("%s, %s, %s, Module Setup (" + page + "): \"%s" + (blank ? " " : "") +
                       "\", Before: \"%s\", After: \"%s\"");
}
