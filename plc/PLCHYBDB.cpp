/*
 * Keeps the container-to-bin map and the pre-run settings in step between the registry group, the
 * members and the images of DB84, DB86, DB87 and DB88. One table of rows drives both loading and
 * saving; the map then goes from DB88Words into the DB88 image and out to the soft PLC, which
 * needs a good read of DB88 first. The word getters fetch nothing from the soft PLC: they copy
 * from the image of the last read into a cache, and only while Activated is set. Failed transfers
 * show a message, and a flag per block holds back repeats during a refresh.
 */
#include "plc/PLCHYBDB.h"

#include "core/BuildTraits.h"
#include "plc/BlockMessage.h"
#include "plc/PCPLC.h"
#include "platform/registry/RegistryRecord.h"

#include <algorithm>
#include <string>

namespace {

using H = CPLCHYBDB;
using registry::Missing;
using Rows = registry::Rows<H>;

// The group in the order it is loaded: the switch, the map and the yields (missing ones written
// as 0), then the settings, each read when stored and otherwise created from the member.
const Rows& LoadOrder()
{
    // Built at the first call and shared afterwards. A row for an array element holds a function
    // that captures its index by value, so "DB88DBW[ref+5]" loads and saves DB88Words[5].
    static const Rows rows = [] {
        Rows r = {{"Activated", &H::Activated, Missing::WriteMember}};
        for (int n = 0; n < H::Words; ++n)
            r.push_back({"DB88DBW[ref+" + std::to_string(n) + "]",
                         [n](H& h) -> registry::Target { return &h.DB88Words[size_t(n)]; },
                         Missing::WriteDefault, 0});
        if (!build::kHighYieldFullGroup) {
            r.push_back({"PreRunSetting", &H::PreRunSetting, Missing::WriteMember});
            r.push_back({"PreRunActive", &H::PreRunActive, Missing::WriteMember});
            return r;
        }
        for (int n = 0; n < H::Bins; ++n)
            r.push_back({"YieldArray" + std::to_string(n),
                         [n](H& h) -> registry::Target { return &h.YieldArray[size_t(n)]; },
                         Missing::WriteDefault, 0});
        const Rows settings = {
            {"PreRunSetting", &H::PreRunSetting, Missing::WriteMember},
            {"HYBMappingLoopCounterSetting", &H::HYBMappingLoopCounterSetting,
             Missing::WriteMember},
            {"HYBMappingLoopCounter", &H::HYBMappingLoopCounter, Missing::WriteMember},
            {"HYBPreRunCounter", &H::HYBPreRunCounter, Missing::WriteMember},
            {"HYBPreRunInterval", &H::HYBPreRunInterval, Missing::WriteMember},
            {"HYBPreRunThresholdPercentage", &H::HYBPreRunThresholdPercentage,
             Missing::WriteMember},
            {"MinimumThreshold", &H::MinimumThreshold, Missing::WriteMember},
            {"PreRunActive", &H::PreRunActive, Missing::WriteMember},
            {"PreRunByCalculateThreshold", &H::PreRunByCalculateThreshold, Missing::WriteMember},
            {"PreRunCompletedWtUnassignedHYB", &H::PreRunCompletedWtUnassignedHYB,
             Missing::WriteMember},
            {"TestYieldArraySaved", &H::TestYieldArraySaved, Missing::WriteMember},
            {"ActivateHYBManualAssignTestBinNo", &H::ActivateHYBManualAssignTestBinNo,
             Missing::WriteMember},
            {"ActivateOneTestResultToOneHYBModule", &H::ActivateOneTestResultToOneHYBModule,
             Missing::WriteMember},
            {"TotalHYBModule", &H::TotalHYBModule, Missing::WriteMember},
            {"TotalBinInOneHYBModule", &H::TotalBinInOneHYBModule, Missing::WriteMember},
            {"LastIndexForTestResultAssignment", &H::LastIndexForTestResultAssignment,
             Missing::WriteMember},
            {"ActivateHYBMapByGoodYieldCalc", &H::ActivateHYBMapByGoodYieldCalc,
             Missing::WriteMember},
            {"HYBPreRunRejectYieldPercentage", &H::HYBPreRunRejectYieldPercentage,
             Missing::WriteMember},
            {"ForceAbortLot", &H::ForceAbortLot, Missing::WriteMember},
            {"ActivateHYBSpecialMapping", &H::ActivateHYBSpecialMapping, Missing::WriteMember},
        };
        r.insert(r.end(), settings.begin(), settings.end());
        return r;
    }();
    return rows;
}

// A save writes the same rows with the settings' numbers before their switches.
const Rows& SaveOrder()
{
    static const Rows rows = [] {
        Rows r = LoadOrder();
        if (!build::kHighYieldFullGroup) return r;
        // Skips the 1 + 33 + 257 = 291 rows of the switch, the map and the yields, so a row added
        // ahead of the settings in LoadOrder must be counted here too. The partition is stable:
        // numbers and switches each keep their load order.
        const auto settings = r.begin() + 1 + H::Words + H::Bins;
        std::stable_partition(settings, r.end(), [](const registry::Row<H>& row) {
            return row.Kind != registry::Type::Switch;
        });
        return r;
    }();
    return rows;
}

AnsiString ReadMessage(int db)
{
    return "Unable to read HYB  DB" + std::to_string(db) + ". Size must > 32 words!";
}

}  // namespace

CPLCHYBDB::CPLCHYBDB(TPCPLC* link)
    : link_(link),
      DB84(std::make_unique<CPLCDataBlock>(84, build::kHighYieldBlockWords, 0)),
      DB86(std::make_unique<CPLCDataBlock>(86, build::kHighYieldBlockWords, 0)),
      DB87(std::make_unique<CPLCDataBlock>(87, build::kHighYieldBlockWords, 0)),
      DB88(std::make_unique<CPLCDataBlock>(88, build::kHighYieldBlockWords, 0))
{
    // The stored map must be in DB88Words before SendMap copies it out, so the settings are loaded
    // first. A failed read of the first three blocks does not hold the map back.
    ReadHYBBlocks();
    LoadSettings();
    if (ReadDB88()) SendMap();
}

CPLCHYBDB::~CPLCHYBDB() = default;

// Sends the map now in memory without loading the registry again. Unlike in the constructor, a
// failed read of DB84, DB86 or DB87 ends it before DB88 is touched.
bool CPLCHYBDB::SendStartUp() { return ReadHYBBlocks() && ReadDB88() && SendMap(); }

bool CPLCHYBDB::ReadContainerCounts()
{
    if (!link_) return DB84->Read();
    // The block's own first read learns its length; the link then reads as many words.
    if (DB84->LengthWords == 0 && (!DB84->Read() || DB84->LengthWords == 0)) return false;
    return link_->ReadHighYieldCounts(DB84->Buffer.data(), DB84->LengthWords);
}

bool CPLCHYBDB::ReadBlock(CPLCDataBlock& block)
{
    const bool ok = &block == DB84.get() ? ReadContainerCounts() : block.Read();
    if (!ok) {
        plcmsg::ShowFailure(ReadMessage(block.DBNumber), "CPLCHYBDB - ReadCounter");
        // Marks the block as reported, so a later refresh that finds a word missing does not show
        // the box a second time.
        Told(block) = true;
    } else if (&block == DB84.get()) {
        // Keeps each container's low mark. Word 0 is left out because it belongs to no container,
        // and a short block ends the loop early. The first quantity read replaces -1; reads of 50,
        // 12 and 30 leave 12.
        for (int n = 1; n < Words && 2 * n <= block.MaxWordIndex; ++n) {
            const int32_t q = block.GetDataWord(2 * n);
            if (lowestDB84_[size_t(n)] < 0 || q < lowestDB84_[size_t(n)])
                lowestDB84_[size_t(n)] = q;
        }
    }
    return ok;
}

int CPLCHYBDB::LowestDB84Word(int n) const
{
    return n >= 1 && n < Words ? lowestDB84_[size_t(n)] : -1;
}

void CPLCHYBDB::WatchContainer(int n, int from)
{
    // Replaces the mark even with a higher value, so the search for a low starts afresh: with a
    // mark of 12, from = 40 followed by a read of 35 gives 35.
    if (n >= 1 && n < Words) lowestDB84_[size_t(n)] = from;
}

bool CPLCHYBDB::ReadHYBBlocks() { return ReadBlock(*DB84) && ReadBlock(*DB86) && ReadBlock(*DB87); }

// Read comes first because the block learns its length there; the map then needs word address 2 *
// 32 = 64 to lie inside it.
bool CPLCHYBDB::ReadDB88()
{
    // A block that could not be read, or is too short for the map, is never written over.
    const bool ok = DB88->Read() && 2 * (Words - 1) <= DB88->MaxWordIndex;
    if (!ok) plcmsg::ShowFailure(ReadMessage(88), "CPLCHYBDB - ReadCounter");
    return ok;
}

bool CPLCHYBDB::SendMap()
{
    // Needs an image that ReadDB88 has accepted, since SetDataWord raises code 103 for an address
    // outside it. Entry n goes to S7 byte 2n, cut to its low 16 bits.
    for (int n = 0; n < Words; ++n) DB88->SetDataWord(2 * n, uint16_t(DB88Words[n]));
    return WriteDB88();
}

bool CPLCHYBDB::WriteDB88()
{
    const bool ok = DB88->Write();
    if (!ok)
        plcmsg::ShowFailure("Unable to write HYB DB88. Size must > 32 words!",
                            "CPLCHYBDB - WriteCounter");
    return ok;
}

int CPLCHYBDB::Refresh(CPLCDataBlock& block, std::array<int32_t, Words>& cache, int n)
{
    if (n < 0 || n >= Words) return 0;
    if (!Activated) return cache[n];
    // Tested before GetDataWord, which would raise instead. A block never read is caught as well,
    // even for word 0, because its MaxWordIndex is still -2.
    if (2 * n > block.MaxWordIndex) {
        TellUnreadable(block);
        return cache[n];
    }
    // One readable word is not enough to clear the flag. With a highest word address of 38, words
    // 0 to 19 are read normally but words 20 to 32 are missing; clearing on word 19 would bring
    // the box back at every refresh.
    if (2 * (Words - 1) <= block.MaxWordIndex) Told(block) = false;
    cache[n] = block.GetDataWord(2 * n);
    return cache[n];
}

// A refresh asks for every word of the map in a row; the operator hears of the block once.
void CPLCHYBDB::TellUnreadable(const CPLCDataBlock& block)
{
    bool& told = Told(block);
    if (told) return;
    // Set before the box is shown, so a refresh that arrives while it is up returns above.
    told = true;
    plcmsg::ShowFailure(ReadMessage(block.DBNumber), "CPLCHYBDB - ReadCounter");
}

bool& CPLCHYBDB::Told(const CPLCDataBlock& block)
{
    // The order must match that of told_, as the position found here selects the flag.
    const CPLCDataBlock* blocks[] = {DB84.get(), DB86.get(), DB87.get(), DB88.get()};
    for (size_t i = 0; i < told_.size(); ++i)
        if (blocks[i] == &block) return told_[i];
    return told_[3];
}

int CPLCHYBDB::GetDB84Word(int n) { return Refresh(*DB84, DB84Words, n); }
int CPLCHYBDB::GetDB86Word(int n) { return Refresh(*DB86, DB86Words, n); }
int CPLCHYBDB::GetDB87Word(int n) { return Refresh(*DB87, DB87Words, n); }
int CPLCHYBDB::GetDB88Word(int n) { return Refresh(*DB88, DB88Words, n); }

void CPLCHYBDB::SetDB88Word(int n, int bin)
{
    if (n < 0 || n >= Words) return;
    DB88Words[n] = bin;
    // While the feature is off only the cache changes; the next SendMap carries the entry into the
    // image with the rest of the map.
    if (Activated) DB88->SetDataWord(2 * n, uint16_t(bin));
}

bool CPLCHYBDB::Activate()
{
    Activated = true;
    ReadHYBBlocks();
    // The result is held back because the settings are loaded even when DB88 could not be read.
    // Loading before SendMap lets the registry's map replace the cached one before it goes out.
    const bool read = ReadDB88();
    LoadSettings();
    return read && SendMap();
}

namespace {
template <class T>
void ChangeAndSave(CPLCHYBDB& hyb, T& member, T value)
{
    // An equal value costs no registry write. Otherwise the member is set first, because
    // SaveSettings takes its values from the members.
    if (member == value) return;
    member = value;
    hyb.SaveSettings();
}
}  // namespace

void CPLCHYBDB::SetLastIndexForTestResultAssignment(uint16_t value)
{
    ChangeAndSave(*this, LastIndexForTestResultAssignment, value);
}

void CPLCHYBDB::SetActivateHYBMapByGoodYieldCalc(bool value)
{
    ChangeAndSave(*this, ActivateHYBMapByGoodYieldCalc, value);
}

void CPLCHYBDB::SetHYBPreRunRejectYieldPercentage(uint16_t value)
{
    ChangeAndSave(*this, HYBPreRunRejectYieldPercentage, value);
}

void CPLCHYBDB::SetForceAbortLot(bool value) { ChangeAndSave(*this, ForceAbortLot, value); }

void CPLCHYBDB::SetActivateHYBSpecialMapping(bool value)
{
    ChangeAndSave(*this, ActivateHYBSpecialMapping, value);
}

bool CPLCHYBDB::LoadSettings()
{
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        registry::LoadRows(reg, *this, LoadOrder());
    });
}

bool CPLCHYBDB::SaveSettings()
{
    // Writes the whole group, not just the setting that changed, so map entries set earlier
    // through SetDB88Word are stored along with it.
    return registry::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        registry::SaveRows(reg, *this, SaveOrder());
    });
}
