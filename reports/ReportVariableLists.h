#pragma once
#include "reports/ReportParser.h"

#include <cstdint>
#include <functional>

class CPLCManager;
class CPLCDataBlock;

// The report variables of the lot on the main window, the settings, the soft PLC's blocks and
// the clock, as the end-of-lot summary templates print them. Blocks are read through the PLC
// manager (so only blocks the operator registered answer), in hold mode while one template is
// filled: consecutive variables of one block share one read.
class CReportVariableLists : public CReportVarInterface {
public:
    // What the main window gives; an unbound source answers the empty text.
    struct Sources {
        std::function<AnsiString()> LotNo, TimeStamp, Product, ShiftID, OperatorID, LotInputQty,
            UPHPanel;
        std::function<std::int32_t()> TotalOutput;  // the PLC link's yield-table total
    };

    CReportVariableLists() = default;
    explicit CReportVariableLists(Sources sources) : Links(std::move(sources)) {}

    AnsiString GetVariableValue(const AnsiString& name) override;
    AnsiString FormatValue(const AnsiString& format, const AnsiString& value) override;
    // Hold mode ends with each template, also one a failure cut short: left on, the next read of
    // the same block anywhere in the program would get this template's stale image.
    void EndParse() override;

    Sources Links;
    CPLCManager* PLCManager = nullptr;

private:
    AnsiString LotVariable(const AnsiString& rest);
};

// Shared by the providers that read the soft PLC. Every read is bounded by the block as read, so
// an offset beyond a short block answers the empty text instead of raising.
namespace reportvars {
// The value at "DB<n>.DB{B,W,D}<i>" or "DB<n>.DBX<i>.<bit>"; empty when it does not parse, the
// block is not to be had or the index lies outside it.
AnsiString ReadAddress(CPLCManager* manager, const AnsiString& address);
// The unsigned word or double word at `byte`, or the empty text outside the block.
AnsiString WordText(const CPLCDataBlock* block, int byte);
AnsiString DwordText(const CPLCDataBlock* block, int byte);
// The byte of counter number `n`, base + 4n; false for a number no block could hold, so a
// template's outside number never overflows the offset.
bool CounterByte(int base, int n, int& byte);
bool HasDword(const CPLCDataBlock* block, int byte);
// The rest after a prefix, trimmed, as a strictly read integer.
bool Number(const AnsiString& rest, int& n);
bool StartsWith(const AnsiString& s, const char* prefix);
// "ACCU_BIN", "ACCU_TUBE", "ACCU_TAPE", "ACCU_MT1PURGEBIN" .. "ACCU_MT3PURGEBIN" and
// "ACCU_BINSTAT" followed by a number: the accumulated counters of DB161 to DB163, the bin
// statistic as a share of `counted`. True when the name is one of them (out then holds the
// answer, empty when the number or the block is not to be had).
bool AccumulatedCounter(CPLCManager* manager, const AnsiString& name, std::uint32_t counted,
                        AnsiString& out);
}  // namespace reportvars
