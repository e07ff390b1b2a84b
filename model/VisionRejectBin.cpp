#include "model/VisionRejectBin.h"

#include "model/BinKind.h"

using When = CRegistryRecord::When;

namespace {
constexpr int kRow = 20;
}

AnsiString CVisionRejectBin::GetDefaultName(int n)
{
    if (n >= 1 && n <= kRow) return "Vision Reject Bin A" + std::to_string(n);
    if (n > kRow && n <= 2 * kRow) return "Vision Reject Bin B" + std::to_string(n - kRow);
    return "";
}

CVisionRejectBin::CVisionRejectBin(int number)
    : CCountedBin(number, GetDefaultName(number), GetDefaultName(number)), BinType(BinKind::Reject)
{
    Load();
}

CRegistryRecord CVisionRejectBin::Record(bool forLoad)
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Bin R" + std::to_string(Number));
    if (forLoad) {
        r.NameOrDefault("BinName", BinName, GetDefaultName(Number), When::WithName)
            .Integer("BinType", BinType, When::WithName);
    } else {
        r.Integer("BinType", BinType, When::WithName).String("BinName", BinName, When::WithName);
    }
    r.Integer("CounterAccumulated", CounterAccumulated)
        .Integer("CounterCurrent", CounterCurrent)
        .Integer("RetestAccumulatedCounter", RetestAccumulatedCounter)
        .Series("BinGrouping", groupings_.Texts())
        .Integer("BagNo", BagNo)
        .String("BinCaption", BinCaption);
    return r;
}

bool CVisionRejectBin::Clear()
{
    BinType = BinKind::Reject;
    ClearCountsAndGroupings();
    RetestAccumulatedCounter = 0;
    return Save(true);
}
