#include "plc/PLCTimersDB.h"

#include "plc/RegistryValues.h"

CPLCTimersDB::CPLCTimersDB() : DB10(std::make_unique<CPLCDataBlock>(10, 1024, 0))
{
    // A block that could not be read has no length yet: the sealing time then keeps its
    // initial value rather than a zero that the first start would store.
    if (DB10->Read() && SealingTimeAddress <= DB10->MaxWordIndex)
        SealingTime = IPLCDataExchange::S5TimeToMilliseconds(DB10->GetDataWord(SealingTimeAddress));
    LoadSettings();
    WriteSealingTime();
}

CPLCTimersDB::~CPLCTimersDB() { SaveSettings(); }

bool CPLCTimersDB::SetSealingTime(uint32_t milliseconds)
{
    SealingTime = milliseconds;
    WriteSealingTime();
    return SaveSettings();
}

bool CPLCTimersDB::WriteSealingTime()
{
    if (!DB10->Read() || SealingTimeAddress > DB10->MaxWordIndex) return false;
    DB10->SetDataWord(SealingTimeAddress, IPLCDataExchange::MakeS5Time(SealingTime / 10, 0));
    return DB10->Write();
}

bool CPLCTimersDB::LoadSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        int value = int(SealingTime);
        plcreg::ReadOrCreate(reg, "SealingTime", value);
        SealingTime = uint32_t(value);
    });
}

bool CPLCTimersDB::SaveSettings()
{
    return plcreg::WithKey(HKEY_LOCAL_MACHINE, RegistryKey, [this](TRegistry& reg) {
        reg.WriteInteger("SealingTime", int(SealingTime));
    });
}
