// The module setup window's pages "Maintenance 2 (Optional)" to "Maintenance 4 (Optional)": the
// 40 collet or clamper positions of the main turners MT1, MT2 and MT3, stored by the window's OK.
#include "plc/ColletOrClamperActivation.h"
#include "platform/vcl/Dialogs.h"
#include "ui/setup/ModuleSetupPages.h"

#include <cstdio>
#include <string>

namespace modulesetup {

namespace {

// Keeps one page of 40 checkboxes for each of three main turners in step with the flags held by
// the object that Links.Collets() returns. The constructor builds the boxes and has to run first,
// Fill loads them, and saving compares them with the stored flags, logs the differences, hands
// over the full set and then asks the PLC to act with a "QV" command. The stored flags are the
// only record of the old state, so the audit lines are made before Apply. RequestPending carries a
// failed hand-over or command to the next save, which then tries again even if no box differs.
constexpr const char* kPattern[] = {
    "%s, %s, %s, Machine Data Setup (Clamp Or Collet MT1): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, Machine Data Setup (Clamp Or Collet MT2): \"%s \", Before: \"%d\", After: \"%d\"",
    "%s, %s, %s, Machine Data Setup (Clamp Or Collet MT3): \"%s \", Before: \"%d\", After: \"%d\""};
// Indexed by turner from 0, while the numbers printed into the name start at 1: turner index 1
// with position 7 gives "lblColletMT2No7".
constexpr const char* kLabelName[] = {"lblClampMT%dNo%d", "lblColletMT%dNo%d", "lblClampMT%dNo%d"};
constexpr const char* kSecondNote[] = {
    "Note : Not applicable for machine with Transfer In and Transfer Out",
    "Note : Not applicable for machine with Transfer In and Transfer Out",
    "Note : Not applicable for machine with Transfer In and Transfer Out."};

// The turner counts from 0 and the position from 1. Any turner other than 0 or 1 reads MT3, so
// callers have to keep the index in range themselves.
bool Stored(const CColletOrClamperActivation& c, int turner, int p)
{
    switch (turner) {
        case 0:
            return c.GetMT1Deactivation(p);
        case 1:
            return c.GetMT2Deactivation(p);
        default:
            return c.GetMT3Deactivation(p);
    }
}

}  // namespace

TColletOrClamperPages::TColletOrClamperPages(vcl::TComponent* owner,
                                             const std::array<vcl::TWinControl*, 3>& pages,
                                             TModulePageLinks links)
    : Links(std::move(links))
{
    using namespace vcl;
    // The index t also selects from kSecondNote and kLabelName, which hold three entries like the
    // pages array, so Turners cannot grow without extending them.
    for (int t = 0; t < Turners; ++t) {
        const std::string mt = "MT" + std::to_string(t + 1);
        TWinControl* page = pages[size_t(t)];
        TLabel* note1 = MakeControl<TLabel>(
            owner, page, ("lblColletOrClamperNote1" + mt).c_str(),
            "Note : These feature is optional ,and must bundle with special dedicated PLC software "
            "to use this function .",
            8, 8, 760, 18);
        TLabel* note2 = MakeControl<TLabel>(owner, page, ("lblColletOrClamperNote2" + mt).c_str(),
                                            kSecondNote[t], 8, 28, 760, 18);
        for (TLabel* note : {note1, note2}) {
            note->Font()->setColor(clRed);
            note->Font()->setStyle(fsBold);
        }
        TPanel* panel = MakeControl<TPanel>(owner, page, ("pnlColletOrClamper" + mt).c_str(), "", 8,
                                            52, 780, 250);
        pnlColletOrClamper[size_t(t)] = panel;
        MakeControl<TLabel>(owner, panel, ("lblColletOrClamperTitle" + mt).c_str(),
                            "Maintenance (Collet Or Clamper) : To disable collet or clamper at "
                            "Main Turner " +
                                std::to_string(t + 1) + " (" + mt + ") .",
                            8, 8, 760, 18);
        MakeControl<TLabel>(owner, panel, ("lblColletOrClamperRestart" + mt).c_str(),
                            "Note : The changes will only take effect after restart "
                            "KAVRON->New Lot/Continue Lot->Reference the servo motor.",
                            8, 28, 760, 18);
        for (int col = 0; col < 8; ++col) {
            const int left = 8 + col * 96;
            const std::string c = std::to_string(col + 1);
            MakeControl<TLabel>(owner, panel, ("lblPos" + c + mt).c_str(), "Pos. ", left, 56, 50,
                                18);
            MakeControl<TLabel>(owner, panel, ("lblDisable" + c + mt).c_str(), "Disable", left + 50,
                                56, 44, 18);
            for (int r = 0; r < 5; ++r) {
                // Positions run down a column before moving right: column 2, row 3 gives 2 * 5 + 3
                // + 1 = 14, and the last box, column 7, row 4, gives 40.
                const int p = col * 5 + r + 1;
                const int top = 80 + r * 30;
                char name[32], caption[16];
                std::snprintf(name, sizeof name, kLabelName[t], t + 1, p);
                // One-digit numbers get two extra spaces so that the captions line up roughly with
                // the two-digit ones.
                if (p < 10)
                    std::snprintf(caption, sizeof caption, "No.  %d :", p);
                else
                    std::snprintf(caption, sizeof caption, "No.%d :", p);
                MakeControl<TLabel>(owner, panel, name, caption, left, top + 3, 50, 18);
                const std::string box =
                    "ChkBoxColletOrClamper" + std::to_string(p) + mt + "Inactive";
                // Stored under the position number itself, so index 0 of a turner's row is never
                // set here and loops over the boxes must start at 1.
                ChkBox[size_t(t)][size_t(p)] =
                    MakeControl<TCheckBox>(owner, panel, box.c_str(), "", left + 56, top, 24, 22);
            }
        }
    }
}

// Overwrites whatever is ticked with the stored flags. Without a collet object the boxes stay as
// they are.
void TColletOrClamperPages::Fill()
{
    const CColletOrClamperActivation* c = Links.Collets();
    if (!c) return;
    for (int t = 0; t < Turners; ++t)
        for (int p = 1; p <= Positions; ++p)
            ChkBox[size_t(t)][size_t(p)]->setChecked(Stored(*c, t, p));
}

// False can also mean that there is no collet object or that the turner is out of range, not only
// that the boxes match.
bool TColletOrClamperPages::IsChanged(int turner) const
{
    const CColletOrClamperActivation* c = Links.Collets();
    if (!c || turner < 0 || turner >= Turners) return false;
    for (int p = 1; p <= Positions; ++p)
        if (ChkBox[size_t(turner)][size_t(p)]->Checked() != Stored(*c, turner, p)) return true;
    return false;
}

// Gives one line for each position whose box differs from its stored flag, and an empty list when
// nothing can be compared. It must run while the stored flags still hold the old state.
std::vector<AnsiString> TColletOrClamperPages::AuditLines(int turner, const AnsiString& stamp) const
{
    std::vector<AnsiString> lines;
    const CColletOrClamperActivation* c = Links.Collets();
    if (!c || turner < 0 || turner >= Turners) return lines;
    const AnsiString staff = Links.Staff(), op = Links.Operator();
    for (int p = 1; p <= Positions; ++p) {
        const bool before = Stored(*c, turner, p);
        const bool after = ChkBox[size_t(turner)][size_t(p)]->Checked();
        if (before == after) continue;
        const AnsiString item =
            "Clamp Or Collet MT" + std::to_string(turner + 1) + " No: " + std::to_string(p);
        // The values follow the order of the pattern's placeholders. Newly ticking position 12 of
        // MT2 gives the item "Clamp Or Collet MT2 No: 12" with 0 before and 1 after.
        lines.push_back(setupaudit::Fill(
            kPattern[turner], {stamp, staff, op, item, before ? "1" : "0", after ? "1" : "0"}));
    }
    return lines;
}

bool TColletOrClamperPages::Apply()
{
    CColletOrClamperActivation* c = Links.Collets();
    if (!c) return false;
    // The empty braces clear the whole set first, because the loop below starts at position 1 and
    // leaves index 0 alone.
    CColletOrClamperActivation::TFlags flags{};
    for (int t = 0; t < Turners; ++t)
        for (int p = 1; p <= Positions; ++p)
            flags[size_t(t)][size_t(p)] = ChkBox[size_t(t)][size_t(p)]->Checked();
    const bool sent = c->SetAllDeactivations(flags);
    // Runs whether or not the flags were taken; the return value reports only the hand-over.
    c->SaveSettings();
    return sent;
}

bool TColletOrClamperPages::SaveColletOrClamperPages()
{
    const bool changed = IsChanged(0) || IsChanged(1) || IsChanged(2);
    // With nothing changed and no earlier failure the PLC is left alone. A missing collet object
    // also counts as unchanged here.
    if (!changed && !RequestPending) return true;
    if (changed)
        for (int t = 0; t < Turners; ++t)
            for (const AnsiString& line : AuditLines(t, setupaudit::Stamp())) Links.Log(line);
    // A soft PLC that took no flag has been told in one box; the flags and the request wait for
    // the next OK rather than adding boxes of their own.
    if (!Apply()) {
        RequestPending = true;
        return false;
    }
    // The command goes out only after the flags were accepted, and only its success clears the
    // pending request.
    if (Links.SendQV()) {
        RequestPending = false;
        return true;
    }
    RequestPending = true;
    vcl::Dialogs::MessageBox(
        "Fail to send \"QV\" manual mode command to PLC for Collet Or "
        "Clamper Deactivation !\nPlease contact for vendor support !",
        "Module Setup - Collet Or Clamper Deactivation", vcl::MB_OK | vcl::MB_ICONERROR);
    return false;
}

}  // namespace modulesetup
