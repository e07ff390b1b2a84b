#pragma once
// The bin display's peers for the tests over the soft PLC: the link, the blocks, the cans and
// the handler bins the test owns, and the mapping log, error window and history as lists.
#include "ui/bins/BinDisplayPeers.h"

#include <utility>
#include <vector>

class BinDisplayTestPeers : public IBinDisplayPeers {
public:
    TPCPLC* PCPLC() const override { return link; }
    TGlobalVariable* GlobalVar() const override { return settings; }
    int MachineType() const override { return 0; }
    CBinSorter* BinSorter() const override { return sorter; }
    CHandlerBinSorter* HandlerBinSorter() const override { return handler; }
    CPLCHYBDB* PLCHYBDB() const override { return hyb; }
    CPLCReadDB53* PLCReadDB53() const override { return db53; }
    const TCycleDisplay* CycleDisplay() const override { return display; }
    CHighYieldBinSorter* HighYieldBinSorter() const override { return cans; }
    CPLCUserSettings* PLCUserSettings() const override { return db52; }
    uint16_t GoodBinRangeFrom() const override { return goodBinRangeFrom; }
    void WriteHYBMappingLog(const AnsiString& text) override { log.push_back(text); }
    void PostProgramError(const AnsiString& text) override { posted.push_back(text); }
    void AddHistoryLine(const AnsiString& line) override { history.push_back(line); }
    void PostErrorByNumber(short errorNo, bool stop) override
    {
        errors.emplace_back(errorNo, stop);
    }

    TPCPLC* link = nullptr;
    TGlobalVariable* settings = nullptr;
    CBinSorter* sorter = nullptr;
    CPLCHYBDB* hyb = nullptr;
    CPLCReadDB53* db53 = nullptr;
    CHighYieldBinSorter* cans = nullptr;
    CPLCUserSettings* db52 = nullptr;
    CHandlerBinSorter* handler = nullptr;
    const TCycleDisplay* display = nullptr;
    uint16_t goodBinRangeFrom = 5;
    std::vector<AnsiString> log, posted, history;
    std::vector<std::pair<short, bool>> errors;
};
