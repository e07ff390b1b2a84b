#include "platform/db/Query.h"
#include "ui/lot/StartLot.h"

#include <exception>

// A chip type's record of the product directory; the chip type is a bound value, so no text a host
// or operator sends changes the query.
std::optional<TChipTypeRecord> ReadChipTypeRecord(const AnsiString& chipType)
{
    db::TQuery q;
    try {
        q.setDatabaseName("Orvo");
        q.SQL()->Add("SELECT * FROM 'Chip_Type.DB' WHERE ChipType = :ChipType");
        q.ParamByName("ChipType")->setAsString(chipType);
        q.Open();
    } catch (const std::exception&) {
        q.Close();
        return std::nullopt;
    }
    if (q.Eof()) {
        q.Close();
        return std::nullopt;
    }
    auto field = [&q](const char* name) -> std::optional<AnsiString> {
        try {
            return q.FieldByName(name)->AsString();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    TChipTypeRecord r;
    r.controlFile = field("ControlFile");
    const char* const files[] = {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile",
                                 "ZU300No2CalFile"};
    for (size_t i = 0; i < 4; ++i) r.testerFiles[i] = field(files[i]);
    q.Close();
    return r;
}
