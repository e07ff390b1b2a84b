/*
 * Keeps the tape-abort settings and carries them between the registry, an image of DB51 and the
 * PLC. The leader, trailer and pre-leader quantities pass through FillImage into the image and
 * from there to the block, while single flags go through PutBit, which changes one bit in the PLC
 * directly. Each path that changes DB51 after construction reads the block first, so that its
 * length and its other contents are current. The switches and trigger options are kept in the
 * registry, apart from the cutter option, which is also a bit in DB51.
 */
#include "plc/PLCTape.h"

#include "plc/BlockMessage.h"
#include "plc/RegistryValues.h"
#include "platform/plc32/Plc32.h"

namespace {

// The quantity arrays have three elements so that the profile number is the index; element 0 is
// not used.
bool ValidProfile(int profile) { return profile == 1 || profile == 2; }

// The group's values after the switches and options, in their order.
struct Quantity {
    const char* Name;
    // Points at the whole array for both profiles; Profile then picks the element.
    std::array<uint16_t, 3> CPLCTape::*Member;
    int Profile;
};
// Loading and saving both walk this table, so a new quantity needs one row here. The names are the
// registry value names, and a renamed one no longer finds what was stored.
constexpr Quantity Quantities[] = {
    {"TapeAbortLeaderQty1", &CPLCTape::TapeAbortLeaderQty, 1},
    {"TapeAbortLeaderQty2", &CPLCTape::TapeAbortLeaderQty, 2},
    {"TapeAbortTrailerQty1", &CPLCTape::TapeAbortTrailerQty, 1},
    {"TapeAbortTrailerQty2", &CPLCTape::TapeAbortTrailerQty, 2},
    {"TapeAbortPreLeaderQty1", &CPLCTape::TapeAbortPreLeaderQty, 1},
    {"TapeAbortPreLeaderQty2", &CPLCTape::TapeAbortPreLeaderQty, 2},
};

struct Option {
    const char* Name;
    int CPLCTape::*Member;
};
constexpr Option Options[] = {
    {"SetLimitPasswordLevel", &CPLCTape::SetLimitPasswordLevel},
    {"TapeAbortManual", &CPLCTape::TapeAbortManual},
    {"TapeAbortQASample", &CPLCTape::TapeAbortQASample},
    {"TapeAbortSaveNSend", &CPLCTape::TapeAbortSaveNSend},
    {"TapeAbortNewLot", &CPLCTape::TapeAbortNewLot},
    {"TapeAbortChangeReel", &CPLCTape::TapeAbortChangeReel},
    {"TapeAbortScanFail", &CPLCTape::TapeAbortScanFail},
};

}  // namespace

// The read comes first because FillImage, called by LoadSettings, needs the block's length and
// changes only the quantities in the image. The write then sends them together with the other
// bytes as read.
CPLCTape::CPLCTape() : DB51(std::make_unique<CPLCDataBlock>(51, 128, 0))
{
    ReadDB51();
    LoadSettings();
    if (Activated) WriteDB51();
}

CPLCTape::~CPLCTape() = default;

// Reading again before FillImage keeps the block's other bytes as the PLC holds them now. With the
// switch off nothing is written, and a successful read is enough for true.
bool CPLCTape::SendStartUp()
{
    if (!ReadDB51()) return false;
    FillImage();
    return !Activated || WriteDB51();
}

bool CPLCTape::ReadDB51()
{
    const bool ok = DB51->Read();
    if (!ok) plcmsg::ShowFailure("Unable to read user timers DB51!!", "CPLCTape - ReadCounter");
    return ok;
}

bool CPLCTape::WriteDB51()
{
    const bool ok = DB51->Write();
    if (!ok) plcmsg::ShowFailure("Unable to write user timers DB51!!", "CPLCTape - WriteCounter");
    return ok;
}

// A block too short for lastByte is reported as a write failure, because the caller is about to
// write there.
bool CPLCTape::ReadHolding(int lastByte)
{
    if (!ReadDB51()) return false;
    if (lastByte > DB51->MaxByteIndex) {
        plcmsg::ShowFailure("Unable to write user timers DB51!!", "CPLCTape - WriteCounter");
        return false;
    }
    return true;
}

uint16_t CPLCTape::GetAbortLeaderQty(int profile) const
{
    return ValidProfile(profile) ? TapeAbortLeaderQty[profile] : 0;
}

uint16_t CPLCTape::GetAbortTrailerQty(int profile) const
{
    return ValidProfile(profile) ? TapeAbortTrailerQty[profile] : 0;
}

uint16_t CPLCTape::GetAbortPreLeaderQty(int profile) const
{
    return ValidProfile(profile) ? TapeAbortPreLeaderQty[profile] : 0;
}

// Shows no message itself, so that ChangeBit can name the kind of failure and ApplyPage can show a
// single box for all its steps.
CPLCTape::BitResult CPLCTape::PutBit(int byte, uint8_t mask, bool value)
{
    if (!DB51->Read()) return BitResult::Unreadable;
    if (byte < 0 || byte > DB51->MaxByteIndex) return BitResult::Short;
    // One word crosses; S7 byte n of it lies at buffer index n XOR 1 (plc32's word order).
    uint8_t bits[2] = {};
    // Byte 5 with mask 0x04 gives word 2 and index 0, so bits is {0x04, 0}; byte 4 would use index
    // 1 of the same word.
    bits[(byte & 1) ^ 1] = mask;
    const int word = byte / 2;
    const bool ok = value ? SetBits('D', word, DB51->DBNumber, 1, bits) != 0
                          : ClearBits('D', word, DB51->DBNumber, 1, bits) != 0;
    if (!ok) return BitResult::Unwritable;
    // The image follows only after the PLC has taken the change, so a refused one leaves it as
    // read.
    DB51->SetDataBit(byte, EnumPLCBit(mask), value);
    return BitResult::Done;
}

bool CPLCTape::ChangeBit(int byte, uint8_t mask, bool value)
{
    switch (PutBit(byte, mask, value)) {
        case BitResult::Done:
            return true;
        case BitResult::Unreadable:
            plcmsg::ShowFailure("Unable to read user timers DB51!!", "CPLCTape - ReadCounter");
            return false;
        case BitResult::Short:
        case BitResult::Unwritable:
            plcmsg::ShowFailure("Unable to write user timers DB51!!", "CPLCTape - WriteCounter");
            return false;
    }
    return false;
}

// ApplyPage copies the page's Triggers into these by position, so the order here must match the
// order in which the page fills them.
std::array<int*, 6> CPLCTape::TriggerOptions()
{
    return {&TapeAbortManual, &TapeAbortQASample,   &TapeAbortSaveNSend,
            &TapeAbortNewLot, &TapeAbortChangeReel, &TapeAbortScanFail};
}

bool CPLCTape::ApplyPage(const TPage& page)
{
    // Must run before the assignments below, or the stored values would replace those of the page.
    if (!Activated && page.Activated) LoadSettings();
    Activated = page.Activated;
    SetLimitPasswordLevel = page.SetLimitPasswordLevel;
    const auto options = TriggerOptions();
    for (size_t i = 0; i < options.size(); ++i) *options[i] = page.Triggers[i];
    TapeAbortQASampleAutoCut = page.TapeAbortQASampleAutoCut;
    CutterActivateOption = page.CutterActivateOption;
    for (int p = 1; p <= 2; ++p) {
        TapeAbortLeaderQty[p] = page.LeaderQty[p];
        TapeAbortTrailerQty[p] = page.TrailerQty[p];
        TapeAbortPreLeaderQty[p] = page.PreLeaderQty[p];
    }
    // The cutter bit is sent even when the switch is off. PutBit also reads the block, so the
    // image used below is fresh.
    bool ok = PutBit(CutterByte, CutterMask, CutterActivateOption) == BitResult::Done;
    if (ok && Activated) {
        // The profiles' six words only: DBB12 on holds bits the QA requests share.
        FillImage();
        // The third quantity of profile 2 ends the range: its word starts at byte 10, so 12 bytes
        // are written, 0 to 11. The length check is needed because FillImage silently does nothing
        // on a shorter block.
        ok = PreLeaderAddress(2) <= DB51->MaxWordIndex &&
             DB51->WriteRange(0, PreLeaderAddress(2) + 2);
    }
    if (!ok) plcmsg::ShowFailure("Unable to write user timers DB51!!", "CPLCTape - WriteCounter");
    // The settings are saved even when the PLC refused them, and the result tells of the PLC
    // alone.
    SaveSettings();
    return ok;
}

bool CPLCTape::SetTapeFlag(int byte, uint8_t mask) { return ChangeBit(byte, mask, true); }

bool CPLCTape::ClearTapeFlag(int byte, uint8_t mask) { return ChangeBit(byte, mask, false); }

bool CPLCTape::SetQASampleQty(uint16_t quantity)
{
    // A word takes two bytes, so the block must reach the byte after its address. The read just
    // before matters because WriteDB51 sends the whole image, not only this word.
    if (!ReadHolding(QASampleQtyAddress + 1)) return false;
    DB51->SetDataWord(QASampleQtyAddress, quantity);
    return WriteDB51();
}

bool CPLCTape::SetCutterActivateOption(bool on)
{
    // The choice is stored before the PLC is asked, so it stays even when the bit cannot be
    // changed; the result tells only of the bit.
    CutterActivateOption = on;
    SaveSettings();
    return ChangeBit(CutterByte, CutterMask, on);
}

void CPLCTape::FillImage()
{
    // One check covers all six words, since this is the highest address. A shorter block is left
    // untouched rather than filled in part.
    if (PreLeaderAddress(2) > DB51->MaxWordIndex) return;
    for (int profile = 1; profile <= 2; ++profile) {
        DB51->SetDataWord(LeaderAddress(profile), TapeAbortLeaderQty[profile]);
        DB51->SetDataWord(TrailerAddress(profile), TapeAbortTrailerQty[profile]);
        DB51->SetDataWord(PreLeaderAddress(profile), TapeAbortPreLeaderQty[profile]);
    }
}

// These settings belong to the Windows user, not to the machine. Loading changes only the fields
// and the image; sending them to the PLC is left to the caller.
bool CPLCTape::LoadSettings()
{
    const bool ok = plcreg::WithKey(HKEY_CURRENT_USER, RegistryKey, [this](TRegistry& reg) {
        plcreg::ReadOrCreate(reg, "Activated", Activated);
        for (const Option& o : Options) plcreg::ReadOrCreate(reg, o.Name, this->*o.Member);
        plcreg::ReadOrCreate(reg, "TapeAbortQASampleAutoCut", TapeAbortQASampleAutoCut);
        plcreg::ReadOrCreate(reg, "CutterActivateOption", CutterActivateOption);
        for (const Quantity& q : Quantities)
            plcreg::ReadOrCreate(reg, q.Name, (this->*q.Member)[q.Profile]);
    });
    if (ok) FillImage();
    return ok;
}

bool CPLCTape::SaveSettings()
{
    return plcreg::WithKey(HKEY_CURRENT_USER, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activated", Activated);
        for (const Option& o : Options) reg.WriteInteger(o.Name, this->*o.Member);
        reg.WriteBool("TapeAbortQASampleAutoCut", TapeAbortQASampleAutoCut);
        reg.WriteBool("CutterActivateOption", CutterActivateOption);
        for (const Quantity& q : Quantities) reg.WriteInteger(q.Name, (this->*q.Member)[q.Profile]);
    });
}
