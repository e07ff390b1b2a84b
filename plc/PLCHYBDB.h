#pragma once
#include "plc/PLCDataBlock.h"

#include <array>
#include <cstdint>
#include <memory>

// The PC's side of the high-yield bins: up to 32 containers, each mapped to one sorter bin.
// Word n (DBW 2n) of DB84 is container n's quantity, of DB86 the bin the last pre-run proposes
// for it, of DB87 its pre-run quantity (word 0 the pre-run counter); DB88, written, holds the
// pre-run quantity setting in word 0 and the bin mapped to container n in word n. The settings
// and the pre-run bookkeeping live in HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\PLC\HYBDB"
// and are saved on every change (the variant build keeps only the switch, the map and the two
// pre-run values there: build::kHighYieldFullGroup). GUI thread only.
class TPCPLC;

class CPLCHYBDB {
public:
    // Reads DB84, DB86 and DB87, loads the group and sends the stored map as DB88, whether the
    // feature is on or not. With the program's link DB84 is read through it, which gives the
    // containers' counts back to a soft PLC restarted under them (a fresh image starts them at
    // 0 with the units still in the containers) and forgets a container its reset emptied.
    explicit CPLCHYBDB(TPCPLC* link = nullptr);
    ~CPLCHYBDB();
    CPLCHYBDB(const CPLCHYBDB&) = delete;
    CPLCHYBDB& operator=(const CPLCHYBDB&) = delete;

    // DB84, DB86, DB87 in turn, stopping at the first failure.
    bool ReadHYBBlocks();
    // The start-up transfers again (a start beside a link that was down owes them): the
    // constructor's read and write of the block. True when taken.
    bool SendStartUp();
    bool WriteDB88();
    bool SaveSettings();

    // Word n (0 to 32) as last cached; while Activated the cache first takes the block image's
    // word (an index beyond the block's length raises the block's exception). Another n answers 0.
    int GetDB84Word(int n);
    int GetDB86Word(int n);
    int GetDB87Word(int n);
    int GetDB88Word(int n);
    // Map entry n; while Activated the DB88 image too. Nothing is sent or saved.
    void SetDB88Word(int n, int bin);
    // Container n's quantity (the variant build only; its main window resets a container's count
    // to 0 once the container's label is printed): DB84, DB86 and DB87 are read first, the cache
    // takes the value, and while Activated DB84 word n takes it too and DB84 is written.
    // false when the soft PLC did not take it (a box has said so); the copy then keeps its count.
    bool SetDB84Word(int n, int value);
    // Container n's bag of `counted` units emptied (the variant build only): the soft PLC's word
    // is lowered by them, so what it counted since the label stays; the cache takes what is left.
    // Where the link has not read the word, SetDB84Word(n, 0).
    bool TakeDB84Count(int n, int counted);
    // The lowest quantity container n (1 to 32) was read at since the program started, or since
    // WatchContainer(n, from) with its quantity then; -1 when none was read. A container read
    // lower than the bag recorded for it was emptied since (its reset reached the soft PLC, then
    // the program was killed before it stored that), however much it holds again now.
    int LowestDB84Word(int n) const;
    void WatchContainer(int n, int from);

    // Switches the feature on and brings the soft PLC's DB88 into line with the registry; the
    // result of the DB88 write.
    bool Activate();

    // Each stores its argument and saves the group when it differs from the member.
    void SetLastIndexForTestResultAssignment(uint16_t value);
    void SetActivateHYBMapByGoodYieldCalc(bool value);
    void SetHYBPreRunRejectYieldPercentage(uint16_t value);
    void SetForceAbortLot(bool value);
    void SetActivateHYBSpecialMapping(bool value);

    static constexpr int Words = 33;  // words 0 to 32 of each block
    static constexpr int Bins = 257;  // YieldArray by bin number 0 to 256
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\HYBDB";

    bool Activated = false;
    bool ActivateHYBManualAssignTestBinNo = false;
    bool ActivateOneTestResultToOneHYBModule = false;
    bool ForceAbortLot = false;
    bool ActivateHYBMapByGoodYieldCalc = false;
    bool ActivateHYBSpecialMapping = false;
    uint16_t TotalHYBModule = 5;
    uint16_t TotalBinInOneHYBModule = 2;
    uint16_t LastIndexForTestResultAssignment = 1;
    uint16_t HYBPreRunRejectYieldPercentage = 0;
    std::array<int32_t, Words> DB84Words{};
    std::array<int32_t, Words> DB86Words{};
    std::array<int32_t, Words> DB87Words{};
    std::array<int32_t, Words> DB88Words{};
    int32_t PreRunSetting = 0;
    int32_t HYBPreRunCounter = 0;
    uint16_t HYBMappingLoopCounterSetting = 3;
    uint16_t HYBMappingLoopCounter = 3;
    int32_t HYBPreRunInterval = 100;
    int32_t HYBPreRunThresholdPercentage = 0;
    int32_t MinimumThreshold = 0;
    std::array<int32_t, Bins> YieldArray{};
    bool PreRunCompletedWtUnassignedHYB = false;
    bool PreRunActive = false;
    bool PreRunByCalculateThreshold = false;
    bool TestYieldArraySaved = false;

private:
    bool LoadSettings();
    bool ReadBlock(CPLCDataBlock& block);
    // DB84 as the soft PLC holds it, through the link when there is one.
    bool ReadContainerCounts();
    // Reads DB88 for a change of the map: false (with its box) when the read fails or the block
    // holds fewer than 33 words.
    bool ReadDB88();
    // The map into the DB88 image and out to the soft PLC, after a good read only.
    bool SendMap();
    // Word n of the block into the cache while the feature is on. A word the block does not
    // hold (never read, or shorter than the map) answers the cached value instead of raising.
    int Refresh(CPLCDataBlock& block, std::array<int32_t, Words>& cache, int n);
    // The block's read box, once: not again until the block has held the whole map.
    void TellUnreadable(const CPLCDataBlock& block);
    bool& Told(const CPLCDataBlock& block);

    TPCPLC* link_ = nullptr;
    std::unique_ptr<CPLCDataBlock> DB84;
    std::unique_ptr<CPLCDataBlock> DB86;
    std::unique_ptr<CPLCDataBlock> DB87;
    std::unique_ptr<CPLCDataBlock> DB88;
    std::array<int32_t, Words> lowestDB84_ = [] {
        std::array<int32_t, Words> none{};
        none.fill(-1);
        return none;
    }();
    std::array<bool, 4> told_{};  // DB84, DB86, DB87, DB88: the read box is up or was shown
};
