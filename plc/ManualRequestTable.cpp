/*
 * Expands the request list into a constant array, proves at compile time that its codes and bit
 * order follow the header's rule, and serves lookups from it by id, name or bit. Nothing changes
 * after the build, so the lookups need no lock.
 */
#include "plc/ManualRequestTable.h"

namespace {

constexpr TManualRequest kRows[] = {
#define KV_MANUAL_REQUEST(name, byte, bit, code, caption) {#name, byte, bit, code, caption},
#include "plc/ManualRequests.def"
#undef KV_MANUAL_REQUEST
};

static_assert(std::size(kRows) == TManualRequestTable::Size);

// The table is checked where it is compiled: a mistyped bit or code stops the build.
constexpr bool EveryCodeFollowsTheRule()
{
    for (const TManualRequest& r : kRows) {
        const auto code = TManualRequestTable::DerivedCode(r.Byte, r.Bit);
        // For example, byte 2 bit 7 is position 23 of group M, so its row must say "MO".
        if (code[0] == '\0' || r.Code[0] != code[0] || r.Code[1] != code[1] || r.Code[2] != '\0')
            return false;
    }
    return true;
}
static_assert(EveryCodeFollowsTheRule(), "a failure code does not follow its bit");

constexpr bool InBitOrderOnePerBit()
{
    for (size_t i = 1; i < std::size(kRows); ++i) {
        // Strictly rising, so equal positions fail too: 2.7 gives 23, 3.0 gives 24.
        if (kRows[i - 1].Byte * 8 + kRows[i - 1].Bit >= kRows[i].Byte * 8 + kRows[i].Bit)
            return false;
    }
    return true;
}
static_assert(InBitOrderOnePerBit(), "rows out of bit order, or two operations share a bit");

}  // namespace

std::span<const TManualRequest> TManualRequestTable::Rows() { return kRows; }

// The id is the index, as enum and array expand the same list; Count is no row.
const TManualRequest& TManualRequestTable::Row(TManualRequestId id) { return kRows[size_t(id)]; }

const TManualRequest* TManualRequestTable::Find(std::string_view name)
{
    for (const TManualRequest& r : kRows) {
        if (name == r.Name) return &r;
    }
    return nullptr;
}

const TManualRequest* TManualRequestTable::FindBit(int db9Byte, int bit)
{
    for (const TManualRequest& r : kRows) {
        if (r.Byte == db9Byte && r.Bit == bit) return &r;
    }
    return nullptr;
}

AnsiString TManualRequestTable::CodeOf(int db9Byte, int bit)
{
    const auto code = DerivedCode(db9Byte, bit);
    // Without this test the text would hold two NUL characters instead of being empty.
    if (code[0] == '\0') return {};
    return AnsiString(code.data(), code.size());
}
