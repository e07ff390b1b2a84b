#pragma once
#include "core/BuildTraits.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace vcl {
class TMemo;
}

// One bin waiting for its barcode scan after the lot ended.
struct stBinBarcode {
    AnsiString BinName;  // the scan list's key: the bin as its barcode names it
    std::int32_t Qty = 0;
    AnsiString BinInfo;
    std::uint8_t Flag = 0;
    std::int16_t Category = 0;  // 0 and 1 are good bins
    AnsiString BinInfoN;        // the variant's trolley-file "N:" text
};
using vecBinBarcode = std::vector<stBinBarcode>;

// The state behind the handheld bin scanner and the bin-bag labels: the scanner and label
// switches (HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\BinBarcode"), a manual-scan flag per
// sorter bin (0 to 256; 0 to 128 in the variant build), the end-of-lot scan list with the pending
// texts the print-bin window shows, and the five EPL2 label jobs. One instance, owned by the
// system setup window. GUI thread only.
//
// The variant build adds trolley exchange: at the end of a lot the bins of sides A and B stay on
// two trolleys; the lot's trolley IDs and the bins with their quantities are kept as the
// previous lot's record in "TrolleyInfo\<lot number>.txt", from which the main window's bin
// scans remove each bin as it is scanned, and a new lot needs a new pair of trolleys.
//
// Every text put into a label (header, type, binning, group, lot number) comes from a tester, a
// host or an operator; it is escaped by EPL2's rules (quote and backslash backslashed, control
// bytes dropped) so it prints as text and cannot end its field or start a command.
class CBinBarcode {
public:
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\BinBarcode";

    CBinBarcode(const AnsiString& printerName, const AnsiString& printerName2);

    bool LoadSettings();
    bool SaveSettings();
    void SetActivateScanner(bool on) { ActivateScanner = on; }
    void SetPrintAccumulatedQty(bool on) { PrintAccumulatedQty = on; }
    void SetLastScannedInfoVisible(bool on) { LastScannedInfoVisible = on; }
    void SetPrintHeaderWithQty(bool on) { PrintHeaderWithQty = on; }
    void SetEnableBinScanWhenMCRunning(bool on) { EnableBinScanWhenMCRunning = on; }

    void SetEndLotState();
    void ResetForNewLot();

    // Bins 0 to 256; a larger number is ignored (and reads false).
    void SetManualScanBin(unsigned bin, bool on);
    bool IsManualScanBin(unsigned bin) const;

    // A sorter bin's container scan is taken once until the program has seen its clear: the
    // "full" a scan is judged by is the program's copy of the count, which lags the soft PLC's
    // clear, so a second scan meanwhile would label the same units again and clear units sorted
    // since. The clear is sent with the bin's counters as the program held them; it is seen once
    // the current count falls below them or the accumulated count moves (the bin took the reset).
    void NoteSortBinClearSent(unsigned bin, uint32_t current, int accumulated);
    bool SortBinClearPending(unsigned bin, uint32_t current, int accumulated);

    void AddPendingBin(bool entryGiven, const stBinBarcode& record);
    // The variant's: always with the "BIN " prefix.
    void AddPendingBin(const stBinBarcode& record) { AddPendingBin(false, record); }
    void AddPendingEntry(const stBinBarcode& record) { AddPendingBin(true, record); }
    const TStringList& GetPendingBinList() const { return PendingBinList; }
    void RemoveScannedBin(const AnsiString& bin, vcl::TMemo* memo, bool entryGiven);
    void RemoveScannedEntry(const AnsiString& entry, vcl::TMemo* memo)
    {
        RemoveScannedBin(entry, memo, true);
    }
    void RemoveScannedGroupBin(const AnsiString& bin, vcl::TMemo* memo, bool reject);
    bool IsScanListEmpty() const { return ScanList.empty(); }
    int AreGroupBinsScanned(vcl::TMemo* memo) const;

    // Each sends one job to its printer and is true when the whole job went out; phyBin 0 is
    // plain binning, any other value prints binning + " --> " + phyBin.
    bool PrintBinBagLabel(bool usePrinter2, const AnsiString& header, const AnsiString& type,
                          const AnsiString& binning, int quantity,
                          const AnsiString& brightnessGroup, const AnsiString& lotNo, int phyBin);
    bool PrintBinLabel(bool usePrinter2, const AnsiString& header, const AnsiString& type,
                       const AnsiString& binning, int quantity, const AnsiString& brightnessGroup,
                       const AnsiString& lotNo, int phyBin);
    bool PrintBinBagLabelTwoLine(bool usePrinter2, const AnsiString& header,
                                 const AnsiString& type1, const AnsiString& type2,
                                 const AnsiString& binning, int quantity,
                                 const AnsiString& brightness1, const AnsiString& brightness2,
                                 const AnsiString& lotNo, int phyBin);
    bool PrintBinLabelTwoLine(bool usePrinter2, const AnsiString& header, const AnsiString& type1,
                              const AnsiString& type2, const AnsiString& binning, int quantity,
                              const AnsiString& brightness1, const AnsiString& brightness2,
                              const AnsiString& lotNo, int phyBin);
    bool PrintContainerBagLabel(const AnsiString& binning, const AnsiString& quantity,
                                const AnsiString& brightnessGroup, const AnsiString& lotNo,
                                int phyBin);
    // A scanned bin's label in the layout its texts need: the bag label for a full bin during
    // the lot, the plain one at the end of a lot; the two-line layout (type and brightness group
    // split after character 15) when either text is longer than 15 characters.
    bool PrintScannedBinLabel(bool usePrinter2, bool bag, const AnsiString& header,
                              const AnsiString& type, const AnsiString& binning, int quantity,
                              const AnsiString& brightnessGroup, const AnsiString& lotNo,
                              int phyBin);

    // The jobs' bytes, as the print operations send them.
    enum class Layout { BinBag, Bin, BinBagTwoLine, BinTwoLine, ContainerBag };
    struct LabelFields {
        AnsiString header, type1, type2, binning, quantity, brightness1, brightness2, lotNo;
        int phyBin = 0;
    };
    AnsiString BuildLabel(Layout layout, const LabelFields& f) const;
    // The 2D code's payload joins its fields with "@", so a field holding one would shift the
    // fields the reader finds: such a label is refused (the print operations show this box text
    // and send nothing). "" when every field is clean.
    static AnsiString PayloadProblem(Layout layout, const LabelFields& f);
    // Whether the last print operation was refused for its fields rather than by its printer.
    bool LabelRefused() const { return labelRefused_; }
    // A value as an EPL2 quoted field holds it.
    static AnsiString EscapeField(const AnsiString& text);

    // ---- Variant build only: trolley exchange ----
    static constexpr const char* TrolleyFolder = "TrolleyInfo\\";
    // Stores and saves all settings when the value changes.
    void SetActivateTrolleyExchange(bool on);
    void SetSuccessfulRegisterTrolleyID(bool on);
    void SetDisplayBinCategoryInfoAtEndLotBinScan(bool on);
    // Side 0 is A, 1 is B; the setter stores without saving.
    AnsiString GetTrolleyID(int side) const;
    void SetTrolleyID(int side, const AnsiString& id);
    AnsiString GetPrevLotTrolleyID(int side) const;
    // As AddPendingBin, the pending list getting the bin's trolley-file line
    // "Bin <entry>\tN:<n>\tQ:<qty>\tG:<g>".
    void AddPendingBinWithDetails(const stBinBarcode& record);
    // As AddPendingBin, the pending line "[R] BIN <entry>" for a reject bin, else "[G] BIN <entry>"
    // (the lines RemoveScannedGroupBin strikes off).
    void AddPendingBinWithCategory(const stBinBarcode& record, bool reject);
    // Ends the lot's trolley record: the current trolleys become the previous lot's, the lot
    // number and chip type are kept, the settings saved, the pending lines written to the lot's
    // trolley file and read back. A lot number that cannot name a file changes nothing: false,
    // after its box.
    bool EndLotTrolleyExchange(const AnsiString& lotNo, const AnsiString& chipType);
    // The previous lot's trolley file (made empty when missing) into the trolley list and the
    // two tables of the previous lot's bins.
    void LoadTrolleyScanList();
    bool IsTrolleyScanListEmpty() const { return TrolleyScanList.Count() == 0; }
    const TStringList& GetTrolleyScanList() const { return TrolleyScanList; }
    // A scanned bin of the previous lot ("Bin " + side letter + number): its line leaves the
    // trolley list, the trolley file and the memo. Only that bin's line: bin A1 leaves A10 in.
    void RemoveBinEntry(const AnsiString& key, vcl::TMemo* memo);

    // The previous lot's bins as the trolley file names them: sorter bins n (sides A, C) and
    // 64 + n (B, D), reject bins n and 200 + n.
    struct stPrevBinBarcode {
        AnsiString BinLabel, Qty, G, N;
    };
    struct stPrevRejectBinBarcode {
        AnsiString BinLabel, Qty;
    };
    std::array<stPrevBinBarcode, 129> PrevBins{};
    std::array<stPrevRejectBinBarcode, 301> PrevRejectBins{};
    bool ActivateTrolleyExchange = false;
    bool SuccessfulRegisterTrolleyID = false;
    AnsiString TrolleyA, TrolleyB;
    AnsiString PrevLotTrolleyA = "C", PrevLotTrolleyB = "D";
    AnsiString PrevLotNo, PrevChipType;
    TStringList TrolleyScanList;

    bool AllowMachineToRun = false;
    bool EndLotScan = false;
    std::array<bool, build::kManualScanBins> ManualScanBin{};
    struct SentClear {
        uint32_t current;
        int accumulated;
    };
    std::map<unsigned, SentClear> sentClears_;
    bool ActivateScanner = false;
    bool PrintAccumulatedQty = false;
    bool LastScannedInfoVisible = false;
    bool PrintHeaderWithQty = true;
    bool EnableBinScanWhenMCRunning = false;
    bool DisplayBinCategoryInfoAtEndLotBinScan = false;
    AnsiString PrinterName;
    AnsiString PrinterName2;
    TStringList PendingBinList;
    vecBinBarcode ScanList;

private:
    bool labelRefused_ = false;
    // The record joins the scan list with its pending line, unless its bin is listed already.
    void AddPendingLine(const stBinBarcode& record, const AnsiString& line);
    bool SendLabel(bool usePrinter2, Layout layout, const LabelFields& f);
    bool Send(bool usePrinter2, const AnsiString& job) const;
    void RemoveEntry(const AnsiString& bin, const AnsiString& entry, vcl::TMemo* memo);
    // The trolley file of a lot, or "" when the lot number cannot name one.
    static AnsiString TrolleyFile(const AnsiString& lotNo);
};
