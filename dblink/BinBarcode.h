#pragma once
#include "core/BuildTraits.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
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

    // One bag, one label. A bag is named by its kind and number ("S12" sorter bin 12, "R99"
    // other-reject bin 99, "V3", "H5"); its scan prints the label, then clears the count. What
    // the scan has done to the bag is kept with the counts the program held for it, and the
    // labelling is made durable before the label goes out, so that neither a repeated scan, a
    // clear the soft PLC refused, nor a restart after a kill prints the bag a second label:
    //   Cleared   the clear went out: the scan is not taken again until the program's copy of
    //             the counts shows it (the current count below the held one, or the accumulated
    //             count moved), as the copy lags the soft PLC's clear;
    //   Labelled  the label printed, the clear did not reach the PLC: the next scan only clears;
    //   Begun     the scan was recorded and the program ended before its label was with the
    //             printer: the label never came out, so the rescan prints it;
    //   Printing  the label was with the printer as the program ended (or the printer never
    //             ended its job): whether it came out is not known, so the operator says whether
    //             it is printed again (a kill in the moment between the printer taking the whole
    //             job and this step's flush leaves the bag Begun, and a second label);
    //   InHand    another scan of the bag is under way (its print still going out): not taken.
    // A bag whose counts no longer match is a new bag. A new lot forgets them all.
    enum class BagStep { New, Cleared, Labelled, Begun, Printing, InHand };
    BagStep BagScan(const AnsiString& bag, uint32_t current, int accumulated);
    // Before the label goes out (the bag is in hand until one of the next two); false when the
    // settings store could not write it or make it durable: the label must not go out then, as a
    // kill during its print would leave no record of it.
    // The bag is Begun until its label's whole job is with the printer (PrintBinBagLabel and the
    // other label prints tell it), then Printing. deliveryTold false: the job goes out another
    // way, which does not tell its delivery, so the bag is Printing from the start.
    bool NoteBagPrinting(const AnsiString& bag, uint32_t current, int accumulated,
                         bool deliveryTold = true);
    // The job of the bag going out is with its printer: Begun becomes Printing. A print sent
    // elsewhere (the bin slips' own) tells it so.
    void NoteBagDelivered();
    // Each step below is made durable; false when the settings store could not (the step stays
    // for this run and is written by the store's next flush that succeeds).
    bool NoteBagPrinted(const AnsiString& bag);
    // The label did not print: the bag is as it was.
    void ForgetBag(const AnsiString& bag);
    // The label's job failed: a job that never reached its printer leaves the bag as it was
    // (ForgetBag); one that did (the printer took it but never ended it) may have come out, so
    // the bag stays Printing and its rescan asks the operator.
    void NoteBagNotPrinted(const AnsiString& bag);
    // The same for a job sent elsewhere (the bin slips), told whether it reached its printer.
    void NoteBagNotPrinted(const AnsiString& bag, bool reachedPrinter);
    // The clear went out (with the counts the scan judged, for a bag that had no label).
    bool NoteBagCleared(const AnsiString& bag, uint32_t current, int accumulated);
    static AnsiString SortBag(unsigned bin) { return "S" + std::to_string(bin); }
    // The clear "U<letter>" `value` a bag's name ("S12", "R20", "V1", "H7", "M102") owes once its
    // label is out; false for a name that names none.
    static bool BagClear(const AnsiString& bag, char& letter, int& value);
    // Told as a bag's label is recorded printed, before its record is stored: the bag's clear
    // and the count its label took. The program that keeps a copy of the soft PLC's counts for
    // the process after a power cut marks the bag in it, so a fresh soft PLC is not given the
    // labelled units back when the cut came before the clear.
    static inline std::function<void(char letter, int value, std::uint32_t labelled)> OnBagLabelled;
    // The last scan of the bag cleared it (and nothing came after).
    bool BagCleared(const AnsiString& bag);
    // A scan holds its bag from its first look at it until it ends: what it waits on meanwhile
    // (a box, the print, the clear) serves the GUI thread's events, and another scan of the
    // same bag arriving then is not taken. false: another scan holds it.
    bool HoldBag(const AnsiString& bag) { return heldBags_.insert(bag).second; }
    void ReleaseBag(const AnsiString& bag) { heldBags_.erase(bag); }
    bool AnyBagHeld() const { return !heldBags_.empty(); }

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
    struct Bag {
        BagStep step = BagStep::New;
        uint32_t current = 0;
        int accumulated = 0;
        bool inHand = false;
    };
    std::map<AnsiString, Bag> bags_;
    bool bagsLoaded_ = false;
    mutable bool lastJobReachedPrinter_ = false;
    // The bag whose label is going out (NoteBagPrinting until its outcome is noted): the label's
    // job, once with its printer, makes it Printing.
    AnsiString printingBag_;
    std::set<AnsiString> heldBags_;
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
    bool Send(bool usePrinter2, const AnsiString& job);
    void RemoveEntry(const AnsiString& bin, const AnsiString& entry, vcl::TMemo* memo);
    void LoadBags();
    bool StoreBag(const AnsiString& bag, bool durable);
    void ForgetAllBags();
    // The trolley file of a lot, or "" when the lot number cannot name one.
    static AnsiString TrolleyFile(const AnsiString& lotNo);
};
