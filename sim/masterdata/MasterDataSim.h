#pragma once
// The host's side of the master data: Paradox tables written with pxlib and copied into the
// station's "DB\" folder, as the host and the server folders hand them over. The station imports
// a table the next time it opens it.
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace masterdatasim {

struct PxField {
    std::string name;
    char type;  // pxlib's field type (pxfAlpha, pxfShort, ...)
    int len;
};
// Null, text, integer-like (short, long, logical, date, time, autoinc) or double-like.
using PxValue = std::variant<std::monostate, std::string, long, double>;

// Writes one table: fields, the number of key fields (0: no primary index), rows. Makes the
// folder. Empty on success, else what failed.
std::string WriteTable(const std::filesystem::path& path, const std::vector<PxField>& fields,
                       int keyFields, const std::vector<std::vector<PxValue>>& rows);

// The production lot's product: its chip type, control codes (barcode scan of the reels), the
// site programs, and the one sub-type a reel label must match.
struct LotProduct {
    std::string ChipType = "DEMO-SOT23";
    std::string ControlFile = "#BS";
    std::string TestProgram = "SOT23A.PRG";
    std::string ProductNo = "P-100";
    std::string Grouping = "G1";
    long ReelQty = 3000;
    long Leader = 50, Trailer = 40;
    long TapeBin = 12;  // the program bin the reel takes (the sub-type's first result)
};

// The reel label of the product's sub-type, as the tape station's reader reads it.
std::string ReelLabel(const LotProduct& product, const std::string& lotId = "L42");

// The product's one sub-type as a sub-type table at `path`. Empty on success.
std::string WriteSubTypes(const std::filesystem::path& path, const LotProduct& product = {});

// One user of the station's user table, its password in clear as the host hands the table in.
struct User {
    std::string StaffID, Name;
    long Level = 0;
    std::string Password;
};

// The user table access.DB of these users into folder. Empty on success.
std::string WriteUsers(const std::filesystem::path& folder, const std::vector<User>& users);

// Chip_Type.DB, Sub_Type.DB and ReelInfo.DB of the product into folder. Empty on success.
std::string WriteLotMasterData(const std::filesystem::path& folder, const LotProduct& product = {});

}  // namespace masterdatasim
