#include "plc/PLCHYBDB.h"

#include "plc/BlockMessage.h"
#include "plc/RegistryValues.h"

#include <variant>

namespace {

using H = CPLCHYBDB;
using Member = std::variant<bool H::*, uint16_t H::*, int32_t H::*>;

struct Value {
    const char* Name;
    Member Of;
};

// The values after the map and the yields, in the order they are loaded ...
const Value LoadOrder[] = {
    {"PreRunSetting", &H::PreRunSetting},
    {"HYBMappingLoopCounterSetting", &H::HYBMappingLoopCounterSetting},
    {"HYBMappingLoopCounter", &H::HYBMappingLoopCounter},
    {"HYBPreRunCounter", &H::HYBPreRunCounter},
    {"HYBPreRunInterval", &H::HYBPreRunInterval},
    {"HYBPreRunThresholdPercentage", &H::HYBPreRunThresholdPercentage},
    {"MinimumThreshold", &H::MinimumThreshold},
    {"PreRunActive", &H::PreRunActive},
    {"PreRunByCalculateThreshold", &H::PreRunByCalculateThreshold},
    {"PreRunCompletedWtUnassignedHYB", &H::PreRunCompletedWtUnassignedHYB},
    {"TestYieldArraySaved", &H::TestYieldArraySaved},
    {"ActivateHYBManualAssignTestBinNo", &H::ActivateHYBManualAssignTestBinNo},
    {"ActivateOneTestResultToOneHYBModule", &H::ActivateOneTestResultToOneHYBModule},
    {"TotalHYBModule", &H::TotalHYBModule},
    {"TotalBinInOneHYBModule", &H::TotalBinInOneHYBModule},
    {"LastIndexForTestResultAssignment", &H::LastIndexForTestResultAssignment},
    {"ActivateHYBMapByGoodYieldCalc", &H::ActivateHYBMapByGoodYieldCalc},
    {"HYBPreRunRejectYieldPercentage", &H::HYBPreRunRejectYieldPercentage},
    {"ForceAbortLot", &H::ForceAbortLot},
    {"ActivateHYBSpecialMapping", &H::ActivateHYBSpecialMapping},
};

// ... and saved.
const Value SaveOrder[] = {
    {"PreRunSetting", &H::PreRunSetting},
    {"HYBMappingLoopCounterSetting", &H::HYBMappingLoopCounterSetting},
    {"HYBMappingLoopCounter", &H::HYBMappingLoopCounter},
    {"HYBPreRunCounter", &H::HYBPreRunCounter},
    {"HYBPreRunInterval", &H::HYBPreRunInterval},
    {"HYBPreRunThresholdPercentage", &H::HYBPreRunThresholdPercentage},
    {"MinimumThreshold", &H::MinimumThreshold},
    {"TotalHYBModule", &H::TotalHYBModule},
    {"TotalBinInOneHYBModule", &H::TotalBinInOneHYBModule},
    {"LastIndexForTestResultAssignment", &H::LastIndexForTestResultAssignment},
    {"HYBPreRunRejectYieldPercentage", &H::HYBPreRunRejectYieldPercentage},
    {"PreRunActive", &H::PreRunActive},
    {"PreRunByCalculateThreshold", &H::PreRunByCalculateThreshold},
    {"PreRunCompletedWtUnassignedHYB", &H::PreRunCompletedWtUnassignedHYB},
    {"TestYieldArraySaved", &H::TestYieldArraySaved},
    {"ActivateHYBManualAssignTestBinNo", &H::ActivateHYBManualAssignTestBinNo},
    {"ActivateOneTestResultToOneHYBModule", &H::ActivateOneTestResultToOneHYBModule},
    {"ActivateHYBMapByGoodYieldCalc", &H::ActivateHYBMapByGoodYieldCalc},
    {"ForceAbortLot", &H::ForceAbortLot},
    {"ActivateHYBSpecialMapping", &H::ActivateHYBSpecialMapping},
};

AnsiString MapName(int n) { return "DB88DBW[ref+" + std::to_string(n) + "]"; }
AnsiString YieldName(int n) { return "YieldArray" + std::to_string(n); }

AnsiString ReadMessage(int db)
{
    return "Unable to read HYB  DB" + std::to_string(db) + ". Size must > 32 words!";
}

}  // namespace

CPLCHYBDB::CPLCHYBDB()
    : DB84(std::make_unique<CPLCDataBlock>(84, 42, 0)),
      DB86(std::make_unique<CPLCDataBlock>(86, 42, 0)),
      DB87(std::make_unique<CPLCDataBlock>(87, 42, 0)),
      DB88(std::make_unique<CPLCDataBlock>(88, 42, 0))
{
    ReadHYBBlocks();
    LoadSettings();
    if (ReadDB88()) SendMap();
}

CPLCHYBDB::~CPLCHYBDB() = default;

bool CPLCHYBDB::ReadBlock(CPLCDataBlock& block)
{
    const bool ok = block.Read();
    if (!ok) {
        plcmsg::ShowFailure(ReadMessage(block.DBNumber), "CPLCHYBDB - ReadCounter");
        Told(block) = true;
    }
    return ok;
}

bool CPLCHYBDB::ReadHYBBlocks() { return ReadBlock(*DB84) && ReadBlock(*DB86) && ReadBlock(*DB87); }

bool CPLCHYBDB::ReadDB88()
{
    // A block that could not be read, or is too short for the map, is never written over.
    const bool ok = DB88->Read() && 2 * (Words - 1) <= DB88->MaxWordIndex;
    if (!ok) plcmsg::ShowFailure(ReadMessage(88), "CPLCHYBDB - ReadCounter");
    return ok;
}

bool CPLCHYBDB::SendMap()
{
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
    if (2 * n > block.MaxWordIndex) {
        TellUnreadable(block);
        return cache[n];
    }
    if (2 * (Words - 1) <= block.MaxWordIndex) Told(block) = false;
    cache[n] = block.GetDataWord(2 * n);
    return cache[n];
}

// A refresh asks for every word of the map in a row; the operator hears of the block once.
void CPLCHYBDB::TellUnreadable(const CPLCDataBlock& block)
{
    bool& told = Told(block);
    if (told) return;
    told = true;
    plcmsg::ShowFailure(ReadMessage(block.DBNumber), "CPLCHYBDB - ReadCounter");
}

bool& CPLCHYBDB::Told(const CPLCDataBlock& block)
{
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
    if (Activated) DB88->SetDataWord(2 * n, uint16_t(bin));
}

bool CPLCHYBDB::Activate()
{
    Activated = true;
    ReadHYBBlocks();
    const bool read = ReadDB88();
    LoadSettings();
    return read && SendMap();
}

namespace {
template <class T>
void ChangeAndSave(CPLCHYBDB& hyb, T& member, T value)
{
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
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        plcreg::ReadOrCreate(reg, "Activated", Activated);
        for (int n = 0; n < Words; ++n) plcreg::ReadOrWrite(reg, MapName(n), DB88Words[n], 0);
        for (int n = 0; n < Bins; ++n) plcreg::ReadOrWrite(reg, YieldName(n), YieldArray[n], 0);
        for (const Value& v : LoadOrder)
            std::visit([&](auto m) { plcreg::ReadOrCreate(reg, v.Name, this->*m); }, v.Of);
    });
}

bool CPLCHYBDB::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteBool("Activated", Activated);
        for (int n = 0; n < Words; ++n) reg.WriteInteger(MapName(n), DB88Words[n]);
        for (int n = 0; n < Bins; ++n) reg.WriteInteger(YieldName(n), YieldArray[n]);
        for (const Value& v : SaveOrder)
            std::visit(
                [&](auto m) {
                    if constexpr (std::is_same_v<decltype(m), bool H::*>)
                        reg.WriteBool(v.Name, this->*m);
                    else
                        reg.WriteInteger(v.Name, int(this->*m));
                },
                v.Of);
    });
}
