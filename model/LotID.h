#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <utility>

// The register of lot IDs used on this machine: one file "LotID.DB\<ID>.dat" per used ID below the
// working folder, holding the moment of registration as the 12 characters "yyyymmddhhnn". The
// folder, not the object, is the register, so every CLotID sees the same IDs. IDs are trimmed of
// blanks and control characters and match without regard to case.
//
// An ID names a file, and IDs come from operators, scanners and hosts: one that cannot be a
// single file name in the folder (a path separator, "..", a drive colon, a control character or a
// character Windows refuses in a name) is refused by every operation, so no ID can reach a file
// outside the register. GUI thread only.
class CLotID {
public:
    // The ID is empty after trimming, or cannot be one file name; Reason() says why.
    class EInvalidLotID {
    public:
        EInvalidLotID() = default;
        explicit EInvalidLotID(AnsiString reason) : reason_(std::move(reason)) {}
        const AnsiString& Reason() const { return reason_; }

    private:
        AnsiString reason_;
    };
    // The ID is already registered.
    class ELotIDNotAvailable {};
    // The register file could not be made (folder missing, read-only or not a folder); nothing
    // is left behind.
    class ESystemResourcesError {};

    static constexpr const char* Folder = "LotID.DB\\";

    // The lot-ID check of the operator's dialogs, also applied to the IDs hosts send: after
    // upper-casing, only digits, the letters A to Z, "." and "-" (an empty text passes; the
    // register refuses it). The first refused character goes to *invalid when given.
    static bool HasOnlyValidChars(const AnsiString& text, char* invalid = nullptr)
    {
        for (char c : text) {
            const char u = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
            if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '.' || u == '-') continue;
            if (invalid) *invalid = u;
            return false;
        }
        return true;
    }

    // Creates the folder when it is missing; a failure shows later, as ESystemResourcesError.
    CLotID();

    // False for an ID that is refused; else whether no register file names it.
    bool IsFree(AnsiString id) const;
    // Registers the ID with the present date and time; throws EInvalidLotID,
    // ELotIDNotAvailable (also when something lies under the ID's file name by the time the
    // file is made) or ESystemResourcesError. False when the file could be made but its time
    // not written (disk full): the ID stays free. The file appears whole or not at all.
    bool Create(AnsiString id);
    // Removes the ID's register file; false for an ID that is refused or not registered.
    bool Delete(AnsiString id);
    // For a used ID the first free of ID_A to ID_Z; "" when the ID is refused, still free, or
    // all 26 are used. Registers nothing.
    AnsiString NextFreeId(AnsiString id) const;

    // A lot (the host's or the operator's) registers its ID before the lot is the station's (its
    // steps wait on peers and the operator meanwhile). The ID is marked as starting
    // ("LotID.DB\Starting.mrk", not an ID's file) from its registration until the lot is the
    // station's or its number is given back, when the mark goes (false when it could not be made
    // or removed). A start killed in between leaves the mark: the next lot's start gives its ID
    // back, unless held(id) says a lot side took it after all.
    bool MarkStarting(AnsiString id);
    // Create for a lot's start: the mark is on disk before the ID's file is made, and only
    // once the ID was found free, so a kill at any point leaves no mark or one naming an ID this
    // start registered itself. A registration that fails takes its mark away again.
    bool CreateStarting(AnsiString id);
    bool StartFinished();
    // Whether the starting mark names id (a start of that lot not finished).
    bool StartingMarkNames(AnsiString id) const;
    void ReleaseUnfinishedStart(const std::function<bool(const AnsiString& id)>& held);

private:
    // The register file of a trimmed ID, in the system's path form; throws EInvalidLotID.
    static AnsiString FileOf(const AnsiString& trimmedId);
    // The register file as it lies on disk, whatever the letter case of its name.
    static std::string OnDisk(const AnsiString& file);
};
