#include "model/FlexiBin.h"

#include "core/BuildTraits.h"

#include "model/FlexiBinForm.h"

#include "model/BinSorter.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Format.h"
#include "plc/BlockMessage.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCUserSettings.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kReportBinCountWord = 6;

constexpr int kTestPlateCapWords = 80;
constexpr int kPBtoLBCapWords = 2000;

constexpr const char* kFlexiBinCaption = "FlexiBin";

AnsiString Four(int n) { return Format("%0.4d", n); }

// The words a block must have for an operation that uses words 0 to last.
bool Holds(const CPLCDataBlock& block, int lastWord) { return block.LengthWords > lastWord; }

}  // namespace

CFlexiBin::CFlexiBin(int maximumBinCount, CFlexiBinLinks links)
    : MaximumBinCount(maximumBinCount), links_(std::move(links))
{
    LoadSettings();
    // The caps follow the count the map covers; a stored count outside 1 to 256 still leaves a
    // usable block.
    const int mapWords = 2 * std::clamp(MaximumBinCount, 1, MapEntries);
    struct Block {
        std::unique_ptr<CPLCDataBlock>& image;
        int number;
        int capWords;
        const char* message;
    };
    const Block blocks[] = {
        {DB61, 61, mapWords, "Unable to read DB61. Size must > 128 words!"},
        {DB108, 108, kTestPlateCapWords, "Unable to read DB108. Size must > 40 words!"},
        {DB118, 118, kTestPlateCapWords, "Unable to read DB118. Size must > 40 words!"},
        {DB128, 128, kTestPlateCapWords, "Unable to read DB128. Size must > 40 words!"},
        {DB182, 182, mapWords, "Unable to read DB182. Size must > 128 words!"},
        {DB183, 183, kPBtoLBCapWords, "Unable to read DB183. Size must > 1000 words!"},
        {DB184, 184, kPBtoLBCapWords, "Unable to read DB184. Size must > 1000 words!"},
    };
    for (const Block& b : blocks) {
        b.image = std::make_unique<CPLCDataBlock>(b.number, b.capWords, 0u);
        readMessages_.push_back({b.image.get(), b.message});
    }
    SendStartUp();

    for (auto& entry : locationMap_) entry = 0;
}

bool CFlexiBin::SendStartUp()
{
    SendBit(db52::FlexiBinActivated, Activated);
    SendBit(db52::RS232TestResultActivated, RS232TestResultActivated);
    SendBit(db52::ResultStrobe, false);
    SendBit(db52::FullBinMapRequest, false);
    SendBit(db52::SorterActivated, SorterActivated);
    SendBit(db52::SmartBinActivated, SmartBinActivated);
    bool taken = !links_.UserSettings || links_.UserSettings->WriteUserSettings();
    for (const auto& [image, message] : readMessages_) {
        bool read;
        {
            std::lock_guard lock(mapBlocksLock_);
            read = image->Read();
        }
        if (!read) plcmsg::ShowFailure(message, "CFlexiBin - Read");
        taken = taken && read;
    }
    return taken;
}

CFlexiBin::~CFlexiBin() { SaveSettings(); }

// ---- settings ----

CRegistryRecord CFlexiBin::Record(bool forSave)
{
    CRegistryRecord r(RegistryKey);
    r.Bool("Activated", Activated)
        .Integer("MaximumBinCount", MaximumBinCount)
        .Bool("RS232TestResultActivated", RS232TestResultActivated)
        .Bool("ActivateTester1ForTestResultOnly", ActivateTester1ForTestResultOnly)
        .Bool("ActivateTester3ForTestResultOnly", ActivateTester3ForTestResultOnly)
        .Bool("ActivateTester5ForTestResultOnly", ActivateTester5ForTestResultOnly)
        .Bool("ActivateTester6ForTestResultOnly", ActivateTester6ForTestResultOnly)
        .Integer("CheckSumErrorBin", CheckSumErrorBin)
        .Integer("FCBinNo", FCBinNo)
        .Bool("SorterActivated", SorterActivated);
    if (!forSave) r.Bool("PrintLocBin", PrintLocBin);  // only SetPrintLocBin writes it
    r.Bool("SmartBinActivated", SmartBinActivated)
        .Integer("BinFullReachThreshold", BinFullReachThreshold);
    for (int n = 1; n <= FullReachFlags; ++n)
        r.Bool("SendBinFullReachCommand[" + std::to_string(n) + "]", SendBinFullReachCommand[n]);
    return r;
}

bool CFlexiBin::LoadSettings() { return Record(false).Load(); }

bool CFlexiBin::SaveSettings() { return Record(true).Save(); }

template <class T>
void CFlexiBin::ChangeSetting(T& field, T value)
{
    if (field == value) return;
    field = value;
    SaveSettings();
}

void CFlexiBin::SendBit(HandshakeBit bit, bool value)
{
    if (links_.UserSettings) links_.UserSettings->SetHandshakeBit(bit, value);
}

void CFlexiBin::SetActivated(bool on)
{
    ChangeSetting(Activated, on);
    SendBit(db52::FlexiBinActivated, Activated);
    if (links_.UserSettings) links_.UserSettings->WriteUserSettings();
}

void CFlexiBin::SetRS232TestResultActivated(bool on)
{
    ChangeSetting(RS232TestResultActivated, on);
    SendBit(db52::RS232TestResultActivated, RS232TestResultActivated);
    if (links_.UserSettings) links_.UserSettings->WriteUserSettings();
}

void CFlexiBin::SetSorterActivated(bool on) { ChangeSetting(SorterActivated, on); }
void CFlexiBin::SetSmartBinActivated(bool on) { ChangeSetting(SmartBinActivated, on); }
void CFlexiBin::SetActivateTester1ForTestResultOnly(bool on)
{
    ChangeSetting(ActivateTester1ForTestResultOnly, on);
}
void CFlexiBin::SetActivateTester3ForTestResultOnly(bool on)
{
    ChangeSetting(ActivateTester3ForTestResultOnly, on);
}
void CFlexiBin::SetActivateTester5ForTestResultOnly(bool on)
{
    ChangeSetting(ActivateTester5ForTestResultOnly, on);
}
void CFlexiBin::SetActivateTester6ForTestResultOnly(bool on)
{
    ChangeSetting(ActivateTester6ForTestResultOnly, on);
}
void CFlexiBin::SetFCBinNo(std::int16_t bin) { ChangeSetting(FCBinNo, bin); }
void CFlexiBin::SetBinFullReachThreshold(int threshold)
{
    ChangeSetting(BinFullReachThreshold, threshold);
}

void CFlexiBin::SetPrintLocBin(bool on)
{
    if (PrintLocBin == on) return;
    PrintLocBin = on;
    bool written = false;
    try {
        TRegistry reg(KEY_ALL_ACCESS);
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.OpenKey(RegistryKey, true)) {
            reg.WriteBool("PrintLocBin", PrintLocBin);
            written = true;
        }
    } catch (const ERegistryException&) {
    }
    if (!written)
        plcmsg::ShowFailure("Unable to write PrintLocBin to registry!",
                            "CFlexiBin - Write PrintLocBin");
}

AnsiString CFlexiBin::FeatureTags() const
{
    AnsiString tags;
    if (Activated) tags += "+FlexiTape";
    if (RS232TestResultActivated) tags += "+RS";
    if (SorterActivated) tags += "+FlexiSort";
    if (SmartBinActivated) tags += "+SmartBin";
    return tags;
}

// ---- result lookups ----

bool CFlexiBin::LotPrerun() const { return links_.LotPrerunActive && links_.LotPrerunActive(); }

void CFlexiBin::ShowLookup(int pgmBin, int derived)
{
    LatestPgmBin = Four(pgmBin);
    ExtractedLocBin = Four(derived);
    // The viewer's two fields follow every lookup, shown or not.
    if (frmFlexiBin) frmFlexiBin->ShowLatestLookup(LatestPgmBin, ExtractedLocBin);
}

int CFlexiBin::ProgramBinLocation(int pgmBin) const
{
    const CPgmBin* pgm =
        links_.Sorter && pgmBin > 0 ? links_.Sorter->GetPgmBin(unsigned(pgmBin)) : nullptr;
    return !pgm ? 0 : pgm->AssignedLocationBin != 0 ? pgm->AssignedLocationBin : 1;
}

int CFlexiBin::GetLocationBin(int pgmBin, bool checksumValid)
{
    int r = pgmBin;
    if (SorterActivated) r = ProgramBinLocation(pgmBin);
    if (LotPrerun()) r = 0;
    ShowLookup(pgmBin, r);
    return checksumValid ? r : CheckSumErrorBin;
}

int CFlexiBin::GetSorterBin(int bin, int& kind)
{
    int r = 0;
    if (build::kSorterBinFollowsFlexiSort && SorterActivated) {
        r = ProgramBinLocation(bin);
    } else {
        const CBin* sortBin =
            links_.Sorter && bin > 0 ? links_.Sorter->GetBin(unsigned(bin)) : nullptr;
        r = sortBin ? bin : 0;
        kind = sortBin ? sortBin->BinType : 0;
        constexpr int kUndefined = 0, kReject = 2;
        if (sortBin && kind == kUndefined && links_.DunmirFormat && links_.DunmirFormat())
            kind = kReject;
    }
    if (LotPrerun()) r = 0;
    ShowLookup(bin, r);
    return r;
}

int CFlexiBin::GetLocationBinSmartBin(int pgmBin)
{
    const int r = LotPrerun() ? 0 : pgmBin;
    const CPgmBin* pgm =
        links_.Sorter && pgmBin > 0 ? links_.Sorter->GetPgmBin(unsigned(pgmBin)) : nullptr;
    ShowLookup(pgmBin, pgm ? pgm->AssignedLocationBin : 0);
    return r;
}

// ---- location map ----

int CFlexiBin::MapBins() const { return std::clamp(MaximumBinCount, 0, MapEntries); }

void CFlexiBin::SetLocationBinPgmBin(int locBin, int pgmBin)
{
    if (locBin < 1 || locBin > MapBins() || pgmBin < 0 || pgmBin > MaxPgmBin) return;
    locationMap_[locBin] = pgmBin;
    CPgmBin* pgm =
        links_.Sorter && pgmBin > 0 ? links_.Sorter->GetPgmBin(unsigned(pgmBin)) : nullptr;
    if (!pgm) return;
    pgm->AssignedLocationBin = locBin;
    if (CBin* bin = links_.Sorter->GetBin(unsigned(locBin)))
        bin->SetKind(pgm->BinType, pgm->BinName);
}

void CFlexiBin::SetLocationBinPgmBinDrawerB(int locBin, int pgmBin)
{
    const int entry = locBin + DrawerBOffset;
    if (entry < 1 || entry > MapBins() || pgmBin < 0 || pgmBin > MaxPgmBin) return;
    locationMap_[entry] = pgmBin;
    CPgmBin* pgm =
        links_.Sorter && pgmBin > 0 ? links_.Sorter->GetPgmBin(unsigned(pgmBin)) : nullptr;
    if (!pgm) return;
    if (CBin* bin = links_.Sorter->GetBin(unsigned(entry)))
        bin->SetKind(pgm->BinType, pgm->BinName);
}

int CFlexiBin::GetLocationBinPgmBin(int locBin) const
{
    return locBin >= 1 && locBin <= MapBins() ? locationMap_[locBin].load() : 0;
}

int CFlexiBin::GetLocationBinPgmBinDrawerB(int locBin) const
{
    return GetLocationBinPgmBin(locBin + DrawerBOffset);
}

int CFlexiBin::ClearLocationMap()
{
    for (int b = 1; b <= MapBins(); ++b) locationMap_[b] = 0;
    return links_.Sorter ? links_.Sorter->ClearPgmBins() : 0;
}

bool CFlexiBin::HasLocationMap() const
{
    for (int b = 1; b <= MapBins(); ++b)
        if (locationMap_[b] != 0) return true;
    return false;
}

bool CFlexiBin::HasFreeLocationBinDualDrawer() const
{
    const int type = links_.MachineType ? links_.MachineType() : 0;
    if (type != 1 && type != 2) return false;
    for (int b = 1; b <= DrawerBOffset; ++b)
        if (GetLocationBinPgmBin(b) == 0) return true;
    return false;
}

// ---- soft PLC blocks ----

bool CFlexiBin::ReplaceTestPlateBin(int oldBin, int newBin)
{
    struct Plate {
        CPLCDataBlock& block;
        const char* readMessage;
        const char* writeMessage;
    };
    const Plate plates[] = {
        {*DB108, "Unable to retrieve test plate data (DB108)!",
         "Unable to write to test plate data (DB108)!"},
        {*DB118, "Unable to retrieve turret data (DB118)!",
         "Unable to write to turret data (DB118)!"},
        {*DB128, "Unable to retrieve test plate data (DB128)!",
         "Unable to write to test plate data (DB128)!"},
    };
    for (const Plate& p : plates) {
        // A block too short for the plate's 40 words fails as its read would: nothing of it is
        // changed in the soft PLC.
        if (!p.block.Read() || !Holds(p.block, TestPlateWords - 1)) {
            plcmsg::ShowFailure(p.readMessage, kFlexiBinCaption);
            return false;
        }
        for (int w = 0; w < TestPlateWords; ++w)
            if (int(p.block.GetDataWord(2 * w)) == oldBin)
                p.block.SetDataWord(2 * w, std::uint16_t(newBin));
        if (!p.block.Write()) {
            plcmsg::ShowFailure(p.writeMessage, kFlexiBinCaption);
            return false;
        }
    }
    return true;
}

bool CFlexiBin::WriteLocationMapDB182()
{
    const int bins = MapBins();
    bool ok = false;
    {
        std::lock_guard lock(mapBlocksLock_);
        if (Holds(*DB182, bins)) {
            DB182->SetDataWord(0, 0);
            for (int b = 1; b <= bins; ++b)
                DB182->SetDataWord(2 * b, std::uint16_t(locationMap_[b].load()));
            ok = DB182->Write();
        }
    }
    if (!ok)
        plcmsg::ShowFailure("Unable to update flexibin assignment!!", "FlexiBin Critical Error");
    return ok;
}

bool CFlexiBin::SetLocationMapWordDB182(int locBin, int pgmBin)
{
    bool ok = false;
    {
        std::lock_guard lock(mapBlocksLock_);
        if (locBin >= 0 && Holds(*DB182, locBin)) {
            DB182->SetDataWord(2 * locBin, std::uint16_t(pgmBin));
            ok = DB182->Write();
        }
    }
    if (!ok)
        plcmsg::ShowFailure("Unable to update flexibin assignment!!", "FlexiBin Critical Error");
    return ok;
}

bool CFlexiBin::ClearPBtoLBMap(CPLCDataBlock& block, const char* caption)
{
    bool ok = false;
    {
        std::lock_guard lock(mapBlocksLock_);
        if (Holds(block, ReadBackEntries - 1)) {
            for (int w = 0; w < ReadBackEntries; ++w) block.SetDataWord(2 * w, 0);
            ok = block.Write();
        }
    }
    if (!ok) plcmsg::ShowFailure("Unable to write PBtoLBMap assignment!!", caption);
    return ok;
}

bool CFlexiBin::ClearPBtoLBMapDB183()
{
    return ClearPBtoLBMap(*DB183, "PBtoLBMap Write Assignment Error - DB183");
}

bool CFlexiBin::ClearPBtoLBMapDB184()
{
    return ClearPBtoLBMap(*DB184, "PBtoLBMap Write Assignment Error - DB184");
}

bool CFlexiBin::ReadPBtoLBMap(CPLCDataBlock& block, const char* caption)
{
    bool ok = false;
    {
        std::lock_guard lock(mapBlocksLock_);
        if (block.Read() && Holds(block, ReadBackEntries - 1)) {
            for (int n = 1; n < ReadBackEntries; ++n) readBack_[n] = block.GetDataWord(2 * n);
            ok = true;
        }
    }
    if (!ok) plcmsg::ShowFailure("Unable to read PBtoLBMap assignment!!", caption);
    return ok;
}

bool CFlexiBin::ReadPBtoLBMapDB183()
{
    return ReadPBtoLBMap(*DB183, "PBtoLBMap Read Assignment Error - DB183");
}

bool CFlexiBin::ReadPBtoLBMapDB184()
{
    return ReadPBtoLBMap(*DB184, "PBtoLBMap Read Assignment Error - DB184");
}

int CFlexiBin::GetPBtoLBMapEntry(int pgmBin) const
{
    if (pgmBin < 1 || pgmBin >= ReadBackEntries) return 0;
    std::lock_guard lock(mapBlocksLock_);
    return readBack_[pgmBin];
}

// ---- bin-full-reach flags ----

void CFlexiBin::ClearSendBinFullReachCommands()
{
    for (int n = 1; n <= FullReachFlags; ++n) SendBinFullReachCommand[n] = false;
    SaveSettings();
}

void CFlexiBin::SetSendBinFullReachCommand(int bin, bool on)
{
    if (bin < 1 || bin > FullReachFlags || !on || SendBinFullReachCommand[bin]) return;
    SendBinFullReachCommand[bin] = true;
    SaveSettings();
}

bool CFlexiBin::GetSendBinFullReachCommand(int bin) const
{
    return bin >= 1 && bin <= FullReachFlags && SendBinFullReachCommand[bin];
}

bool WriteReportBinCountToPLC(CPLCUserSettings* userSettings, int reportBinCount)
{
    if (!userSettings) return false;
    userSettings->SetHandshakeWord(kReportBinCountWord, reportBinCount);
    return userSettings->WriteUserSettings();
}
