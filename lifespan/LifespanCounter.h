#pragma once
#include "lifespan/LifespanCatalogue.h"
#include "lifespan/LifespanDailyLog.h"
#include "lifespan/LimitReachList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>

class CCounterLifeSpan;
class TGlobalVariable;

// The lifespan counter window: the 62 counters on three counter pages (one row each, built from
// the catalogue), the limits, levels and activation on two limit pages, the counter reset with a
// remark, the counter labels, the choice of up to three counters for the main window's lifespan
// slots, and the change audit of all of it in the lifespan daily log. Created once at start-up and
// kept for the whole run, minimised when closed. It keeps for the whole program the limit-reach
// list (loaded as the window is made, so a limit reached before a restart refuses automatic run
// from the start). The counter store, the settings and the main window's user panel and slots
// are reached through the station's main services. GUI thread only.
class TfrmLifespanCounter : public vcl::TForm {
public:
    explicit TfrmLifespanCounter(vcl::TComponent* owner);
    ~TfrmLifespanCounter() override;

    const AnsiString LabelsKey = "\\Software\\Velmarke\\Kavron\\LifeSpanLabels";
    const std::int32_t TestProbeCount = 8;
    const std::int32_t SorterChuteCount = 4;
    const std::int32_t OtherCounterCount = 50;

    CLimitReachList LimitReach;
    CLifespanDailyLog DailyLog;  // its folder: the main window's LifespanLogFolder

    // ---- Design ----
    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TPageControl* ctlPageCtlLifespanCounter;
    vcl::TTabSheet *ctlTabLifeSpanCounter, *ctlTabLifeSpanCounter2, *ctlTabLifeSpanCounter3;
    vcl::TTabSheet *ctlTabLifeSpanCounterLimit, *ctlTabLifeSpanCounterLimit2;
    vcl::TButton *btnRefreshReadCounter, *btnRefreshReadCounter2, *btnRefreshReadCounter3;
    vcl::TCheckBox *chkLifeSpanActivationStatus, *chkActivateLifeSpanCounter;
    vcl::TLabel *Label25, *Label26, *Label7;
    vcl::TMaskEdit *meditSetLimitPasswordLevel, *meditResetErrorPasswordLevel,
        *meditResetCounterPasswordLevel;
    vcl::TButton *btnChangeCounterLimit, *btnChangeCounterLimit2;
    // Per counter, in catalogue order (index = position - 1): the limit pages' label and edit,
    // and the counter row: outer panel, label panel (caption = the counter label) with the
    // selection check box, the current and the accumulated counter.
    std::array<vcl::TLabel*, LifespanCounterCount> LimitLabel;
    std::array<vcl::TMaskEdit*, LifespanCounterCount> LimitEdit;
    std::array<vcl::TPanel*, LifespanCounterCount> CounterPanel, InnerPanel;
    std::array<vcl::TCheckBox*, LifespanCounterCount> SelectionBox;
    std::array<vcl::TEdit*, LifespanCounterCount> CounterEdit, ActualCounterEdit;

    // ---- Lookups by control name and name kind (1 check box, 2 current, 3 accumulated) ----
    std::uint16_t FindCounterPage(const AnsiString& name, std::int16_t kind) const;  // 65535: none
    AnsiString GetCounterPanelName(const AnsiString& name, std::int16_t kind) const;
    AnsiString GetCounterInnerPanelName(const AnsiString& name, std::int16_t kind) const;
    AnsiString GetCounterCheckBoxName(const AnsiString& name, std::int16_t kind) const;
    AnsiString GetCounterLabel(const AnsiString& name, std::int16_t kind) const;
    void SetCounterLabel(const AnsiString& checkBoxName, const AnsiString& text);
    bool IsCounterSelected(const AnsiString& name, std::int16_t kind) const;
    void SetCounterSelected(const AnsiString& checkBoxName, bool checked);
    void SetCounterValue(const AnsiString& editName, std::uint32_t value, std::int16_t kind);
    // The edit's text as the unsigned number the display wrote, taken as 32-bit signed (so a
    // count from 2147483648 up reads negative, as the audit lines print it); -1 when the edit is
    // not found or its text is no such number (empty before the first refresh).
    std::int32_t GetCounterValue(const AnsiString& editName, std::int16_t kind) const;
    void SetCounterColour(const AnsiString& editName, const AnsiString& colour, std::int16_t kind);
    void EnableCounterLabels(bool enabled);
    void SetAllCounterSelections(bool checked);

    // ---- Display refresh and the main window's slots ----
    // Reads DB18, shows the 62 current and 62 accumulated counters, and saves the store's group
    // while it is activated and the block was read: the Refresh buttons (asked: every failed read
    // shows its box), and the master timer in advanced mode (one box per streak of failures).
    void RefreshCounterDisplay(bool asked = false);
    void btnRefreshReadCounterClick(vcl::TObject* Sender);
    void btnRefreshReadCounter2Click(vcl::TObject* Sender);
    void btnRefreshReadCounter3Click(vcl::TObject* Sender);
    void ctlTabLifeSpanCounterEnter(vcl::TObject* Sender);
    void RefreshLifespanSlots();
    void ClearLifespanSlot(std::int16_t slot);
    void ShowCounterInSlot(std::int16_t slot, const AnsiString& label);
    void ColourLifespanSlots();

    // ---- Lifecycle and access gate ----
    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormHide(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;
    void ShowLimitPage(bool on);
    void ShowLimitPage2(bool on);
    void SetLimitLabelCaption(std::int32_t tag, const AnsiString& text);

    // ---- Operator actions ----
    void CurrentCounterDblClick(vcl::TObject* Sender);
    void LabelPanelDblClick(vcl::TObject* Sender);
    void SelectionCheckBoxClick(vcl::TObject* Sender);
    void btnChangeCounterLimitClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);

    // ---- Persistence (registry; false on a registry failure, nothing shown) ----
    bool LoadLabels();
    bool SaveLabels();
    bool LoadDisplaySelection();
    bool SaveDisplaySelection();

    // ---- The change audit (lines to the daily log) ----
    // The limit pages as typed, every field converted; what "Change" audits and applies.
    struct TLimitPage {
        bool Activated = false;
        std::int32_t SetLevel = 0, ResetErrorLevel = 0, ResetCounterLevel = 0;
        std::array<std::uint32_t, LifespanCounterCount> Limits{};
    };
    // False, with a box naming the field, when a field does not convert.
    bool ReadLimitPage(TLimitPage& page);
    void AuditLimitChanges(const TLimitPage& page);
    // False when a stored label could not be read (the audit ends there).
    bool AuditLabelChanges();
    void AuditCounterReset(const AnsiString& label, const AnsiString& before,
                           const AnsiString& after);
    void AuditDisplaySelection();
    void LogResetRemark(const AnsiString& staffId, const AnsiString& staffName,
                        const AnsiString& date, const AnsiString& counter,
                        const AnsiString& remark);

private:
    void BuildDesign();
    // The catalogue entry of a name of that kind, and the row's controls; null when none.
    const structLifeSpanDetail* Entry(const AnsiString& name, std::int16_t kind) const;
    vcl::TEdit* FindEdit(const AnsiString& name, std::int16_t kind) const;
    // The settings and the store as the main services hold them; null before the main window.
    TGlobalVariable* Global() const;
    CCounterLifeSpan* Store() const;
    bool LoggedInWith(int level) const;
    // The same asked once a box or dialog returns: a refusal shows its box.
    bool StillLoggedInWith(int level) const;
    void Line(const AnsiString& line);
    bool resizing_ = false;
};

// A state colour as the registry keeps it ("clGreen", "clYellow", "clRed", ...); clWindow for a
// name it does not know.
vcl::TColor LifespanColour(const AnsiString& name);

extern TfrmLifespanCounter* frmLifespanCounter;
