#pragma once
#include "platform/vcl/Forms.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace vcl {
class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TTimer;
}  // namespace vcl
class CMachineData;

// The "Machine Statistics" window: the lot and daily figures, the day's hour-by-hour figures and
// the partial reel's available quantity. Its 1000 ms timer is the clock of the machine
// statistics: the machine data's day and hour cycles, the error log's down-time start after an
// alarm stop, the refresh from the soft PLC, the shift SPC reminder and the SPC indicator.
// Created once at start-up, minimised, and kept for the whole run; GUI thread only.
class TfrmMachineStats : public vcl::TForm {
public:
    explicit TfrmMachineStats(vcl::TComponent* owner);
    ~TfrmMachineStats() override;

    static constexpr int kValueRows = 21;  // rows of the lot and daily pages
    static constexpr int kHourPages = 8;   // Input, Output, ... DownTime Idle
    static constexpr int kReelBoxes = 7;   // [A] to [G]

    vcl::TLabel* lblReadTime;
    vcl::TButton* btnRefresh;
    vcl::TButton* btnClose;
    vcl::TPageControl* PageControl1;
    vcl::TGroupBox* grpPartialReelRemoval;
    // Row r of the value table; the lot page has no box for "Non-Prod Idle Total" (null).
    std::array<vcl::TEdit*, kValueRows> LotBox{};
    std::array<vcl::TEdit*, kValueRows> DailyBox{};
    std::array<vcl::TEdit*, kReelBoxes> ReelBox{};
    // Page p (tab order), row n (1 to 24) at [p * 24 + n - 1].
    std::array<vcl::TLabel*, kHourPages * 24> HourLabel{};
    std::array<vcl::TEdit*, kHourPages * 24> HourTotal{};
    std::array<vcl::TEdit*, kHourPages * 24> HourHourly{};
    // Disabled until the main window's first showing starts it.
    vcl::TTimer* StatsTimer;

    void FormCreate(vcl::TObject* Sender) override;
    void FormActivate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnRefreshClick(vcl::TObject* Sender);
    void StatsTimerTimer(vcl::TObject* Sender);

    void StartStatsTimer();
    void RefreshStatistics();
    void ShowHourlyStatistics();
    void BuildHourSlotTexts(std::uint16_t startHour);
    // Partial-reel check of tape station 1 to 6 (the result hand-over reaches it synchronised).
    void CheckPartialReelQuantity(std::uint16_t station);
    // The report files the machine data writes ("*.txt" in its four report folders) that are
    // `RecordPurge` days old or more. Called at every end of lot.
    void PurgeOldReports();

    // "12am - 1am" ... "11pm - 12am" for hour of day 0 to 23.
    static AnsiString HourSlotCaption(unsigned hour);
    // The shift SPC log line; line breaks in the staff ID and operator name are blanked so that
    // one reminder is one line of the log.
    static AnsiString SpcReminderLine(const AnsiString& staffId, const AnsiString& name, int shift);

    CMachineData* MachineData = nullptr;
    bool PlcReadErrorShown = false;
    bool SpcIndicatorShown = false;
    std::array<AnsiString, 24> HourSlotText;
    std::uint16_t StartHour = 0;

    // What the window reads of and tells the rest of the program (bound by the main window).
    struct Links {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "reports/MachineStatsLinks.def"
#undef KV_HOOK
#undef KV_FIELD
    } StatsLinks;

private:
    void BuildDesign();
    // True when the cycle may go on (no day change ran or runs); a new day is closed here.
    bool DayOrHourStep(bool hourCycle);
    void FillValuePages();
    void FillPartialReel();
    // Set while a cycle or a click runs: a modal box inside it lets the timer tick again, and
    // those ticks are skipped rather than run a cycle inside the cycle.
    bool busy_ = false;
    // The current failure streak of the statistics read has had its box.
    bool readFailureTold_ = false;
};

extern TfrmMachineStats* frmMachineStats;
