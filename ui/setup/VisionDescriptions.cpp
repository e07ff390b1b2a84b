/*
 * Copies eight description edits to and from numbered registry values. Loading also writes the
 * values that are missing, so a later load finds all eight.
 */
#include "ui/setup/VisionDescriptions.h"

#include "platform/registry/Registry.h"

#include <exception>
#include <string>

namespace {

// Indexes count from 0 and value names from 1: Name(0) is "VisionDesc1", Name(7) "VisionDesc8".
AnsiString Name(size_t i) { return "VisionDesc" + std::to_string(i + 1); }

}  // namespace

bool modulesetup::LoadVisionDescriptions(const AnsiString& key,
                                         const std::array<vcl::TEdit*, 8>& edits)
{
    try {
        TRegistry reg;
        // The true creates a missing key, so a first load can store the edits' texts.
        if (!reg.OpenKey(key, true)) return false;
        for (size_t i = 0; i < edits.size(); ++i) {
            if (reg.ValueExists(Name(i)))
                edits[i]->setText(reg.ReadString(Name(i)));
            else
                reg.WriteString(Name(i), edits[i]->Text());
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool modulesetup::SaveVisionDescriptions(const AnsiString& key,
                                         const std::array<vcl::TEdit*, 8>& edits)
{
    try {
        TRegistry reg;
        if (!reg.OpenKey(key, true)) return false;
        for (size_t i = 0; i < edits.size(); ++i) reg.WriteString(Name(i), edits[i]->Text());
        return true;
    } catch (const std::exception&) {
        // Values written before the exception stay written.
        return false;
    }
}
