#pragma once
#include <array>
#include <cstdint>

// The input/output count engine: per lot side (0 A, 1 B) the soft PLC's counts of units that
// entered the machine and of where they ended (sort bins, tape stations, reject places, retests,
// vision-reject and handler bins), as the worker cycle hands them over. Held by the count screen;
// used on the GUI thread only. Every setter ignores a side, index or kind out of range.
class CCFTVarianceCount {
public:
    static constexpr unsigned Sides = 2;
    static constexpr unsigned TapeStations = 6;

    // The bin count is fixed at construction: 256 bins for machine type 4, otherwise 128.
    explicit CCFTVarianceCount(int machineType = 0);

    // The worker cycle reads and hands over the variance counters only while this is set.
    bool ActivateCFT = false;

    // The number of bins the dual-drawer count report lists (20, 32, 64, 128 or 256), which the
    // soft PLC also gets in DB52 at start. Read from HKEY_LOCAL_MACHINE
    // "\Software\Velmarke\Kavron\CFT" "NoOfBinInR61Report" at construction; missing or
    // unreadable keeps 64.
    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\CFT";
    int ReportBinCount = 64;
    void SetReportBinCount(int count) { ReportBinCount = count; }

    // Stores and returns the bin's output count, the total less its retest quantity; 0 and
    // nothing stored for a side or index out of range.
    int UpdateSortBinVariance(unsigned side, unsigned index, int total);
    int GetSortBinOutput(unsigned side, unsigned index) const;
    void SetSortBinRetestQty(unsigned side, unsigned index, int qty);

    void SetTapeStationQty(unsigned side, unsigned station, int count);
    // The station's count plus what was carried from before; 0 out of range.
    int GetTapeStationTotal(unsigned side, unsigned station) const;
    void SetTapeStationCarried(unsigned side, unsigned station, int carried);

    void SetEmptyPocketQty(unsigned side, unsigned station, int count);
    void SetInsertionQty(unsigned side, int count);
    void SetClearBinTurretQty(unsigned side, int count);
    void SetClearBinClamperQty(unsigned side, int count);
    void SetOSRejectQty(unsigned side, int count);
    void SetQABinQty(unsigned side, int count);
    // kind 0 top, 1 lead (3D/5S), 2 bottom.
    void SetVisionRejectQty(unsigned side, uint8_t kind, int count);
    // kind 0 turret, 1 turntable.
    void SetTurretRetestQty(unsigned side, uint8_t kind, int count);
    // Bin 1 to 20 of the side.
    void SetVisionRejectBinQty(unsigned side, unsigned bin, int count);
    // Handler bin 1 to 82.
    void SetHandlerBinQty(unsigned side, unsigned bin, int count);

    int GetEmptyPocketQty(unsigned side, unsigned station) const;
    int GetInsertionQty(unsigned side) const;
    int GetClearBinTurretQty(unsigned side) const;
    int GetClearBinClamperQty(unsigned side) const;
    int GetOSRejectQty(unsigned side) const;
    int GetQABinQty(unsigned side) const;
    int GetVisionRejectQty(unsigned side, uint8_t kind) const;
    int GetTurretRetestQty(unsigned side, uint8_t kind) const;
    int GetVisionRejectBinQty(unsigned side, unsigned bin) const;
    int GetHandlerBinQty(unsigned side, unsigned bin) const;

    unsigned BinCount() const { return binCount_; }

private:
    struct Side {
        std::array<int, 256> binOutput{};
        std::array<int, 256> binRetest{};
        std::array<int, TapeStations> tape{};
        std::array<int, TapeStations> tapeCarried{};
        std::array<int, TapeStations> emptyPocket{};
        int insertion = 0;
        int clearBinTurret = 0;
        int clearBinClamper = 0;
        int osReject = 0;
        int qaBin = 0;
        std::array<int, 3> visionReject{};
        std::array<int, 2> turretRetest{};
        std::array<int, 20> visionRejectBin{};
        std::array<int, 82> handlerBin{};
    };
    static void Store(int& slot, int value) { slot = value; }

    unsigned binCount_;
    std::array<Side, Sides> sides_{};
};
