/*
 * Turns the variable names of a report template into text taken from the main window, the clock or
 * the PLC's data blocks. GetVariableValue upper-cases the name and picks a source by its prefix.
 * It switches the manager to hold mode, which lasts until EndParse, so the two calls belong
 * together. The reportvars helpers check block and offset before a read, and AccumulatedCounter
 * builds on them to look up counters by table.
 */
#include "reports/ReportVariableLists.h"

#include "plc/PLCDataBlock.h"
#include "plc/PLCManager.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <cstring>

namespace reportvars {

// Case-sensitive, so names must already be upper case. A string shorter than the prefix does not
// match.
bool StartsWith(const AnsiString& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool Number(const AnsiString& rest, int& n) { return TryStrToInt(Trim(rest), n); }

bool CounterByte(int base, int n, int& byte)
{
    // At most 65536 bytes, or 16384 double words, are assumed per block; refusing larger numbers
    // first keeps 4 * n from overflowing. With base -4, number 1 gives byte 0 and number 3 gives
    // byte 8.
    constexpr int kLargestBlockDwords = 65536 / 4;
    if (n < 1 || n > kLargestBlockDwords) return false;
    byte = base + 4 * n;
    return true;
}

bool HasDword(const CPLCDataBlock* block, int byte)
{
    return block && byte >= 0 && byte <= block->MaxDwordIndex;
}

AnsiString WordText(const CPLCDataBlock* block, int byte)
{
    if (!block || byte < 0 || byte > block->MaxWordIndex) return {};
    return std::to_string(block->GetDataWord(byte));
}

AnsiString DwordText(const CPLCDataBlock* block, int byte)
{
    if (!HasDword(block, byte)) return {};
    return std::to_string(block->GetDataDword(byte));
}

AnsiString ReadAddress(CPLCManager* manager, const AnsiString& address)
{
    char type = 0;
    int db = 0;
    std::uint8_t mask = 0;
    int at = 0;
    if (!manager || !CPLCDataBlock::ParseAddress(address, type, db, mask, at)) return {};
    const CPLCDataBlock* block = manager->GetDataBlock(db);
    // The byte and bit cases below check only the upper bound, so a negative offset has to stop
    // here.
    if (!block || at < 0) return {};
    switch (type) {
        case 'B':
            if (at > block->MaxByteIndex) return {};
            return std::to_string(block->GetDataByte(at));
        case 'W':
            return WordText(block, at);
        case 'D':
            return DwordText(block, at);
        case 'X':
            if (at > block->MaxByteIndex) return {};
            return block->GetDataBit(at, EnumPLCBit(mask)) ? "1" : "0";
        default:
            return {};
    }
}

}  // namespace reportvars

using namespace reportvars;

namespace {

// Calling an empty std::function would throw, so it is tested first.
AnsiString Call(const std::function<AnsiString()>& f) { return f ? f() : AnsiString(); }

// S7 byte of sort-bin counter n (1 to 128) in DB12.
int SortBinByte(int n)
{
    // The counters lie in three separate runs: 1 to 20 at bytes 0 to 38, 21 to 64 at 96 to 182, 65
    // to 128 at 200 to 326. Bin 21, for example, is 2 * 21 + 54 = 96.
    if (n <= 20) return 2 * n - 2;
    if (n <= 64) return 2 * n + 54;
    return 2 * n + 70;
}

constexpr int kInputCountByte = 348;

}  // namespace

AnsiString CReportVariableLists::GetVariableValue(const AnsiString& rawName)
{
    if (!PLCManager) PLCManager = CPLCManager::GetInstance();
    PLCManager->HoldMode = true;
    const AnsiString name = UpperCase(Trim(rawName));

    if (StartsWith(name, "SYS")) {
        if (name.substr(3) != "TIME") return {};
        return FormatDateTime("dd/mm/yyyy hh:nn:ss AM/PM", Now());
    }
    if (StartsWith(name, "TS_")) return LotVariable(name.substr(3));
    if (StartsWith(name, "DB")) return ReadAddress(PLCManager, name);
    if (StartsWith(name, "BIN")) {
        int n = 0;
        if (!Number(name.substr(3), n) || n < 1 || n > 128) return {};
        return WordText(PLCManager->GetDataBlock(12), SortBinByte(n));
    }
    if (StartsWith(name, "TUBE") || StartsWith(name, "TAPE")) return {};
    struct Accu {
        const char* prefix;
        int db;
        int base;  // byte of number 1
        int last;  // 0: bounded by the block only
    };
    // Two lists share DB163, hence the bound of 20: tape 20 fills bytes 76 to 79, and tape 21
    // would read byte 80, which is ACCU_OTHERBIN number 1.
    static const Accu accus[] = {{"ACCU_BIN", 161, 0, 0},
                                 {"ACCU_TUBE", 162, 0, 0},
                                 {"ACCU_TAPE", 163, 0, 20},
                                 {"ACCU_OTHERBIN", 163, 80, 100}};
    for (const Accu& a : accus) {
        if (!StartsWith(name, a.prefix)) continue;
        int n = 0;
        int byte = 0;
        // The table's base is the byte of number 1, while CounterByte adds 4 * n, so 4 is taken
        // off: ACCU_OTHERBIN2 gives 76 + 8 = 84.
        if (!Number(name.substr(std::strlen(a.prefix)), n) || !CounterByte(a.base - 4, n, byte))
            return {};
        if (a.last && n > a.last) return {};
        return DwordText(PLCManager->GetDataBlock(a.db), byte);
    }
    return {};
}

AnsiString CReportVariableLists::LotVariable(const AnsiString& rest)
{
    if (rest == "LOT_ID") return Trim(Call(Links.LotNo));
    if (rest == "LOT_BEGINTIME") return Trim(Call(Links.TimeStamp));
    if (rest == "PRODUCT_ID") return Trim(Call(Links.Product));
    if (rest == "SHIFT_ID") return Call(Links.ShiftID);
    if (rest == "OPERATOR_ID") return Call(Links.OperatorID);
    if (rest == "LOT_INPUT_QTY") return Call(Links.LotInputQty);
    if (rest == "UPH") return Call(Links.UPHPanel);
    if (rest == "TOTAL_OUTPUT")
        return Links.TotalOutput ? std::to_string(Links.TotalOutput()) : AnsiString();
    if (rest == "YIELD") {
        const CPLCDataBlock* db12 = PLCManager->GetDataBlock(12);
        if (!HasDword(db12, kInputCountByte)) return {};
        const std::uint32_t input = db12->GetDataDword(kInputCountByte);
        // Avoids the division while nothing was counted; otherwise 950 out of 1000 gives 95.00.
        if (input == 0) return "0";
        const std::uint32_t total =
            Links.TotalOutput ? std::uint32_t(Links.TotalOutput()) : std::uint32_t(0);
        return TwoDecimals(double(total) * 100.0 / double(input));
    }
    return {};
}

AnsiString CReportVariableLists::FormatValue(const AnsiString& format, const AnsiString& value)
{
    return ApplyReportFormat(format, value);
}

void CReportVariableLists::EndParse()
{
    if (PLCManager) {
        PLCManager->HoldMode = false;
        PLCManager->Held = false;
    }
}

bool reportvars::AccumulatedCounter(CPLCManager* manager, const AnsiString& name,
                                    std::uint32_t counted, AnsiString& out)
{
    // ACCU_BINSTAT must stand before ACCU_BIN, which is a prefix of it: matched there,
    // ACCU_BINSTAT5 would leave STAT5, which is no number, and the answer would be empty.
    static const struct {
        const char* prefix;
        int db;
        int base;  // byte of number n: base + 4n
        bool share;
    } accus[] = {{"ACCU_BINSTAT", 161, -4, true},      {"ACCU_BIN", 161, -4, false},
                 {"ACCU_TUBE", 162, -4, false},        {"ACCU_TAPE", 163, -4, false},
                 {"ACCU_MT1PURGEBIN", 163, 76, false}, {"ACCU_MT2PURGEBIN", 163, 276, false},
                 {"ACCU_MT3PURGEBIN", 163, 476, false}};
    for (const auto& a : accus) {
        if (!StartsWith(name, a.prefix)) continue;
        // From here on the name is claimed: true is returned even if out stays empty.
        out.clear();
        int n = 0;
        int byte = 0;
        if (!reportvars::Number(name.substr(std::strlen(a.prefix)), n) ||
            !reportvars::CounterByte(a.base, n, byte))
            return true;
        const CPLCDataBlock* block = manager->GetDataBlock(a.db);
        if (!reportvars::HasDword(block, byte)) return true;
        const std::uint32_t v = block->GetDataDword(byte);
        if (!a.share) {
            out = std::to_string(v);
            return true;
        }
        // 25 out of 200 gives 12.50, and a count of zero gives 0.00 instead of a division by zero.
        out = TwoDecimals(counted == 0 ? 0.0 : double(v) / double(counted) * 100);
        return true;
    }
    return false;
}
