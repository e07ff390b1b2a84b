#include "sim/masterdata/MasterDataSim.h"

#include "platform/db/Pxlib.h"

#include <algorithm>
#include <system_error>

namespace masterdatasim {

std::string WriteTable(const std::filesystem::path& path, const std::vector<PxField>& fields,
                       int keyFields, const std::vector<std::vector<PxValue>>& rows)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return "cannot make " + path.parent_path().string() + ": " + ec.message();
    pxdoc_t* doc = PX_new();
    if (!doc) return "pxlib: no document";
    auto* defs =
        static_cast<pxfield_t*>(doc->malloc(doc, fields.size() * sizeof(pxfield_t), "fields"));
    for (size_t i = 0; i < fields.size(); ++i) {
        defs[i].px_fname = PX_strdup(doc, fields[i].name.c_str());
        defs[i].px_ftype = fields[i].type;
        defs[i].px_flen = fields[i].len;
        defs[i].px_fdc = 0;
    }
    if (PX_create_file(doc, defs, int(fields.size()), path.c_str(),
                       keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) != 0) {
        PX_delete(doc);
        return "pxlib cannot create " + path.string();
    }
    if (keyFields > 0) PX_set_value(doc, "numprimkeys", float(keyFields));
    std::string error;
    std::vector<char> rec(size_t(PX_get_recordsize(doc)));
    for (const auto& row : rows) {
        std::fill(rec.begin(), rec.end(), 0);  // all-zero bytes: a blank field
        char* p = rec.data();
        for (size_t i = 0; i < fields.size() && i < row.size(); ++i) {
            const PxField& f = fields[i];
            const PxValue& v = row[i];
            if (std::holds_alternative<std::string>(v)) {
                std::string s = std::get<std::string>(v);
                PX_put_data_alpha(doc, p, f.len, s.data());
            } else if (std::holds_alternative<long>(v)) {
                const long n = std::get<long>(v);
                if (f.type == pxfShort) {
                    PX_put_data_short(doc, p, f.len, short(n));
                } else if (f.type == pxfLogical) {
                    PX_put_data_byte(doc, p, f.len, char(n));
                } else {
                    PX_put_data_long(doc, p, f.len, int(n));
                }
            } else if (std::holds_alternative<double>(v)) {
                PX_put_data_double(doc, p, f.len, std::get<double>(v));
            }
            p += f.len;
        }
        if (PX_put_record(doc, rec.data()) < 0 && error.empty())
            error = "pxlib cannot add a record to " + path.string();
    }
    PX_close(doc);
    PX_delete(doc);
    return error;
}

std::string ReelLabel(const LotProduct& product, const std::string& lotId)
{
    // The QX layout: product after "X", quantity after "Q", group after "G", then the serial
    // and the lot and batch fields.
    return "X" + product.ProductNo + "Q" + std::to_string(product.ReelQty) + "G" +
           product.Grouping + "S001," + lotId + ",B7";
}

std::string WriteSubTypes(const std::filesystem::path& path, const LotProduct& p)
{
    std::vector<PxField> subFields = {{"ChipType", pxfAlpha, 100},
                                      {"SubType", pxfAlpha, 50},
                                      {"BauNo", pxfAlpha, 10},
                                      {"Grouping", pxfAlpha, 55}};
    std::vector<PxValue> subRow = {p.ChipType, std::string("S1"), p.ProductNo, p.Grouping};
    for (int n = 1; n <= 10; ++n) {
        subFields.push_back({"MCResult" + std::to_string(n), pxfShort, 2});
        subRow.push_back(n == 1 ? p.TapeBin : 99L);
    }
    subFields.push_back({"Priority", pxfShort, 2});
    subFields.push_back({"ReelType", pxfAlpha, 15});
    subRow.push_back(1L);
    subRow.push_back(std::string("R7"));
    return WriteTable(path, subFields, 3, {subRow});
}

std::string WriteUsers(const std::filesystem::path& folder, const std::vector<User>& users)
{
    std::vector<std::vector<PxValue>> rows;
    for (const User& u : users) rows.push_back({u.StaffID, u.Name, u.Level, u.Password});
    return WriteTable(folder / "access.DB",
                      {{"Staff ID", pxfAlpha, 9},
                       {"Name", pxfAlpha, 35},
                       {"Access Level", pxfShort, 2},
                       {"Password", pxfAlpha, 9}},
                      1, rows);
}

std::string WriteLotMasterData(const std::filesystem::path& folder, const LotProduct& p)
{
    const std::string chip =
        WriteTable(folder / "Chip_Type.DB",
                   {{"ChipType", pxfAlpha, 100},
                    {"ControlFile", pxfAlpha, 50},
                    {"ZU300No1TestFile", pxfAlpha, 100},
                    {"ZU300No2TestFile", pxfAlpha, 100},
                    {"ZU300No1CalFile", pxfAlpha, 100},
                    {"ZU300No2CalFile", pxfAlpha, 100}},
                   1,
                   {{p.ChipType, p.ControlFile, p.TestProgram, std::string("SOT23B.PRG"),
                     std::string("SOT23C.PRG"), std::string("SOT23.CAL")}});
    if (!chip.empty()) return chip;
    const std::string sub = WriteSubTypes(folder / "Sub_Type.DB", p);
    if (!sub.empty()) return sub;
    return WriteTable(folder / "ReelInfo.DB",
                      {{"ReelType", pxfAlpha, 15},
                       {"ReelQty", pxfShort, 2},
                       {"Leader", pxfShort, 2},
                       {"Trailer", pxfShort, 2},
                       {"SizeType", pxfAlpha, 1}},
                      1, {{std::string("R7"), p.ReelQty, p.Leader, p.Trailer, std::string("S")}});
}

}  // namespace masterdatasim
