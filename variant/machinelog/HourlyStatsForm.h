#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>
#include <memory>

class IHourlyOutput;

// What the program gives the hourly statistics before the forms are made: the machine data's
// hourly table (none: every refresh says the PLC cannot be read) and the main window's
// status-bar panel 1.
struct THourlyStatsWiring {
    std::function<IHourlyOutput*()> MachineData;
    std::function<void(const AnsiString&)> SetStatusPanel1;
};

// The window "Hourly Statistics": for each hour of the day the total output counter as last
// sampled in that hour and the output made in it. Auto refresh (once a second, each refresh also
// sampling the current hour) is on from its creation; "Auto" on the button means it is off,
// "Stop" that it is on, and closing the window switches it on again. Close minimises it.
class TfrmHourlyStats : public vcl::TForm {
public:
    explicit TfrmHourlyStats(vcl::TComponent* owner);
    ~TfrmHourlyStats() override;

    static THourlyStatsWiring& Wiring();
    // "12am", "1am" ... "11am", "12pm", "1pm" ... "11pm": the hour at the start of a row.
    static AnsiString HourName(unsigned hour);

    std::array<vcl::TLabel*, 28> Labels{};       // Label1 to Label28
    std::array<vcl::TEdit*, 24> TotalOutput{};   // txtTO12am ... txtTO11pm, by hour
    std::array<vcl::TEdit*, 24> HourlyOutput{};  // txtHO12am ... txtHO11pm, by hour
    vcl::TPanel* pnlButtons;
    vcl::TButton *btnRefresh, *btnAuto, *btnClose;
    vcl::TTimer* HourlyStatsTimer;

    bool RefreshHourlyStats();

    void FormCreate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnRefreshClick(vcl::TObject* Sender);
    void btnAutoClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);
    void HourlyStatsTimerTimer(vcl::TObject* Sender);

private:
    void Status(const AnsiString& text);
    bool readErrorShown_ = false;  // the status bar tells of a failed read
};

extern TfrmHourlyStats* frmHourlyStats;
