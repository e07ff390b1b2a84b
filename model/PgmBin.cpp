#include "model/PgmBin.h"

#include "model/BinKind.h"

CPgmBin::CPgmBin(int number) : Number(number) {}

bool CPgmBin::SetKind(std::uint8_t kind, const AnsiString& name)
{
    BinType = kind;
    BinName = name;
    return true;
}

bool CPgmBin::Clear()
{
    BinType = BinKind::Undefined;
    BinName.clear();
    AssignedLocationBin = 0;
    return true;
}
