#pragma once
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vcl {
class TRichEdit;
}
namespace registry {
class TRegistry;
}

// What the test-bin and the vision-bin data loggers share: the registry-backed lot state, the
// datalog file of the lot with its header, unit lines within the sample and "*END*", the purge at
// lot start, the upload at end lot with its history line, and the summary window's lines.
//
// Threads: LogUnit may come from any thread (the result hand-over): it only stamps the unit and
// posts it to a bounded queue (a full queue refuses and counts it), which the logger's own thread
// drains; that thread counts, saves the counter and writes the line. StartLot, EndLot and
// CloseFile (GUI thread) first wait for the units posted before them, then act under the state
// lock, so a line and "*END*" never interleave. Lines for the window are handed to the GUI thread
// in batches. Units that come when no lot is open (before the first lot start, or after "*END*")
// open no file and are counted in UnitsWithoutLot.
class CBinDataLogger {
public:
    static constexpr std::size_t MaxQueuedUnits = 4096;
    static constexpr int SummaryLines = 50;  // older lines kept below the newest

    struct Texts {
        AnsiString baseFolder;      // "Datalog\TestDatalog\"
        AnsiString stationFolder;   // "Test3"
        AnsiString registryKey;     // with the station's sub-key
        AnsiString activatedName;   // "ActivateTestBinDataLogger"
        AnsiString uploadPathName;  // "TestDatalogServerUploadPath"
        AnsiString bitsName;        // "TestBitsResultDisplay"
        AnsiString folderCaption;   // "Test Datalog"
        AnsiString folderFailure;   // "Fail to create Test Datalog directory !!"
        AnsiString uploadCaption;   // "Test Bin Summary Logger"
        AnsiString uploadFailure;   // the box of a failed upload
        AnsiString historyWhat;     // ") Test Bin Summary Report to Server Path !"
        int defaultSampleSize = 1000;
    };

    CBinDataLogger(Texts texts, vcl::TRichEdit* summary);
    virtual ~CBinDataLogger();
    CBinDataLogger(const CBinDataLogger&) = delete;
    CBinDataLogger& operator=(const CBinDataLogger&) = delete;

    bool EndLot();
    void CloseFile();
    bool WriteText(const AnsiString& text);
    bool LoadSettings();
    bool SaveSettings();
    bool EnsureFolders();
    void PurgeOldFiles();
    bool IsBeyondSample() const;
    bool UploadDatalog();
    void AddUploadHistory(bool success);
    // Waits until every unit posted so far is written (or counted).
    void Flush();

    void SetActivated(bool on);
    bool Activated() const { return FActivated.load(); }

    // State, read under the lock.
    AnsiString LotID() const;
    AnsiString DatalogFileName() const;
    AnsiString DatalogPath() const;
    long SamplingCounter() const;
    bool LotOpen() const;
    unsigned long UnitsWithoutLot() const { return FUnitsWithoutLot.load(); }
    unsigned long UnitsRefused() const { return FUnitsRefused.load(); }

    AnsiString ServerUploadPath;
    short RecordPurge = 90;
    unsigned short SampleSize = 0;
    short BitsResultDisplay = 0;

protected:
    // Begins a lot: folders, purge, counter 0, the new file named after the lot and the time, the
    // header. False (nothing changed) for folders that cannot be made or a lot number that cannot
    // name a file.
    bool BeginLot(const AnsiString& lotNumber, TDateTime startTime, const AnsiString& header);
    // Posts one unit; the line is made on the logger's thread with the stamp taken here.
    bool PostUnit(int a, int b, const AnsiString& extra);
    // The unit line (without CR LF) from the stamp, the counter after it was raised and the unit.
    virtual AnsiString UnitLine(TDateTime stamp, long counter, int a, int b,
                                const AnsiString& extra) const = 0;
    // The window's line for a unit line.
    virtual AnsiString SummaryLine(TDateTime stamp, const AnsiString& unitLine) const = 0;
    // Extra registry values of the kind (read and written after the shared ones).
    virtual void ExtraSettings(bool write, registry::TRegistry& reg) { (void)write, (void)reg; }
    // Called by the derived constructor once its members are set.
    void Start();
    // Writes what is queued and ends the logger's thread; the derived destructor calls it first,
    // since the thread makes lines from the derived members.
    void Stop();
    // Stores a setting under the lock and saves the settings when it changed.
    template <class T>
    void StoreAndSave(T& member, const T& value)
    {
        bool changed;
        {
            std::lock_guard<std::mutex> lock(FLock);
            changed = !(member == value);
            member = value;
        }
        if (changed) SaveSettings();
    }

    mutable std::mutex FLock;  // the lot state, the file and the registry values below
    Texts FTexts;

private:
    struct Unit {
        TDateTime stamp;
        int a, b;
        AnsiString extra;
    };
    void Loop();
    void Write(const Unit& unit);
    bool OpenLocked();
    bool AppendLocked(const AnsiString& text);
    void CloseLocked();
    bool SaveLocked();
    AnsiString StationPath() const;
    void PostSummary(AnsiString line);
    void DrainSummary();

    std::atomic<bool> FActivated{false};
    AnsiString FLotID, FDatalogFileName;
    long FSamplingCounter = 0;
    bool FLotOpen = false;
    std::FILE* FFile = nullptr;
    vcl::TRichEdit* FSummary;

    friend struct rtl::RealTimeLockAudit;
    rtl::PiMutex FQueueLock;
    rtl::PiCondition FQueueChanged;  // the hand-over tells it a unit came: no lock of its own
    std::deque<Unit> FQueue;
    std::uint64_t FPosted = 0, FDone = 0;
    bool FStop = false;
    std::atomic<unsigned long> FUnitsWithoutLot{0}, FUnitsRefused{0};

    std::mutex FSummaryLock;
    std::vector<AnsiString> FSummaryPending;
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
    std::thread FThread;
};

// The datalog of one test station's tester results (1 to 6).
class CTestBinDataLogger : public CBinDataLogger {
public:
    CTestBinDataLogger(short testerNo, vcl::TRichEdit* summary);
    ~CTestBinDataLogger() override;

    bool StartLot(const AnsiString& machineId, const AnsiString& lotNumber, TDateTime startTime,
                  const AnsiString& basePart, const AnsiString& programName);
    bool LogUnit(std::int32_t unitId, std::int16_t binResult, const AnsiString& extra = "");
    void SetSampleSize(unsigned short size);
    void SetBitsResultDisplay(short display);
    static AnsiString FormatSignalBits(unsigned value, bool sixteen);

    const short TesterNo;

protected:
    AnsiString UnitLine(TDateTime stamp, long counter, int a, int b,
                        const AnsiString& extra) const override;
    AnsiString SummaryLine(TDateTime stamp, const AnsiString& unitLine) const override;
};

// The datalog of the vision station's final results (vision 1).
class CVisionBinDataLogger : public CBinDataLogger {
public:
    CVisionBinDataLogger(short visionNo, vcl::TRichEdit* summary);
    ~CVisionBinDataLogger() override;

    bool StartLot(const AnsiString& machineId, const AnsiString& lotNumber,
                  const AnsiString& basePart, const AnsiString& programName);
    bool LogUnit(std::int16_t finalResult, std::int16_t criteria1Result,
                 const AnsiString& extra = "");
    void SetVisionStation(const AnsiString& name);

    const short VisionNo;
    AnsiString VisionStation;
    AnsiString Criteria1VariableName, Criteria2VariableName, Criteria3VariableName;

protected:
    AnsiString UnitLine(TDateTime stamp, long counter, int a, int b,
                        const AnsiString& extra) const override;
    AnsiString SummaryLine(TDateTime stamp, const AnsiString& unitLine) const override;
    void ExtraSettings(bool write, registry::TRegistry& reg) override;
};
