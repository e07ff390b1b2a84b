#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <functional>
#include <vector>

class CModuleTimer;
class TGlobalVariable;
struct TCycleDisplay;

// The module timer window: the 120 module times of DB98 beside their labels with the longest on
// top, label editing for level 10, and the cycle-time and UPH calculator for a normal and a
// parallel machine. Created once at start-up, minimised; closing it minimises it.
class TfrmModuleTimer : public vcl::TForm {
public:
    explicit TfrmModuleTimer(vcl::TComponent* owner);
    ~TfrmModuleTimer() override;

    // The main window's one module-timer object and settings; the repaint of the current times
    // from the worker cycle's display (its own timer calls it). Bound by the program.
    CModuleTimer* Timers = nullptr;
    TGlobalVariable* Global = nullptr;
    std::function<void(TfrmModuleTimer&)> Repaint;
    std::function<AnsiString()> TestModeMark;  // the main window's "+#PA" while testing parallel
    // The worker cycle's current times and their colours into the boxes, each box written only
    // when its text changed, so a repaint does not move an operator's selection.
    void ShowCycleFigures(const TCycleDisplay& d);

    vcl::TPanel* pnlTop;
    vcl::TEdit *txtOverallModuleTimer, *txtMachineSpecInformation;
    vcl::TCheckBox* chkAllowChangeModuleTimerLabels;
    vcl::TButton *btnChangeLabelAndTimer, *btnClose, *btnCalculateNormalMC, *btnCalculatePaMC;
    vcl::TPageControl* ctlPageCtlModuleTimer;
    vcl::TTabSheet* ctlTabMachineTimingCalc;
    vcl::TGroupBox *grpMachineTimingInfo, *grpPAMachineTimingInfo;
    std::array<vcl::TEdit*, 120> edtLabel, txtCurrentTimer;
    vcl::TTimer* tmrRepaint;

    // One box of the calculator: its design name, caption, registry value, form text and seed.
    struct TCalcBox {
        const char* Name;
        const char* Caption;
        const char* Value;
        int FormText;
        int Seed;
    };
    static const std::vector<TCalcBox>& NormalBoxes();    // a to l
    static const std::vector<TCalcBox>& ParallelBoxes();  // a to m
    vcl::TEdit* Box(const char* name) const;

    const AnsiString RegistryKey = "Software\\Velmarke\\Kavron\\ModuleTimingCalculation";
    bool LoadTimingCalculation();
    bool SaveTimingCalculation();

    void FormShow(vcl::TObject* Sender) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void btnCloseClick(vcl::TObject* Sender);
    void ctlTabMachineTimingCalcShow(vcl::TObject* Sender);
    void chkAllowChangeModuleTimerLabelsKeyUp(vcl::TObject* Sender, unsigned short& Key,
                                              vcl::TShiftState Shift);
    void btnChangeLabelAndTimerClick(vcl::TObject* Sender);
    // Each step reads its boxes and writes its result before the next; a box that holds no
    // integer (or a zero cycle time) stops the calculation there with a box, later boxes as
    // they were.
    void btnCalculateNormalMCClick(vcl::TObject* Sender);
    void btnCalculatePaMCClick(vcl::TObject* Sender);

    // Apply's level: the administrator's.
    static constexpr int kApplyLevel = 10;

private:
    void BuildDesign();
    void SetEditable(bool editable);
    // Whether the one logged in now may Apply; a refusal shows its box and gates the window again.
    bool MayApply();
};

extern TfrmModuleTimer* frmModuleTimer;
