/*
 * Declares a class and a global pointer for each FORM and DATA_MODULE row of FormList.def, and
 * gathers the headers of many finished windows, so that an includer sees both kinds. The list is
 * read through six row macros: the header turns rows into classes and extern declarations, and
 * FormShells.cpp reads the same list again to define the pointers. A shell's constructor takes
 * just an owner and hands its pointer's name to the base class, which sets it as the component
 * name.
 */
#pragma once
#include "hostlink/DualLotSelection.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetDebugger.h"
#include "hostlink/OrvonetOnline.h"
#include "hostlink/SelectMultipleDB.h"
#include "links/tester/Tester.h"
#include "links/tester/QMAlert.h"
#include "model/FlexiBinForm.h"
#include "links/vision/Vision.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "links/scan/DetapeForm.h"
#include "links/scan/LotHeader.h"
#include "links/scan/QAResultForm.h"
#include "links/scan/Scanner.h"
#include "model/CreateNewLot.h"
#include "model/CodeTable.h"
#include "model/DMChip.h"
#include "model/LotCombine.h"
#include "model/LotCtrl.h"
#include "model/MessageBox.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "ui/main/PrintBin.h"
#include "secsgem/SecsGemCreateNewLot.h"
#include "secsgem/SecsGemForm.h"
#include "machinelog/HourlyStatsForm.h"
#include "machinelog/MachineDatalogForm.h"
#include "machinelog/TrolleyExchangeForm.h"
#include "reports/MachineStats.h"
#include "reports/ReportGenerate.h"
#include "reports/VarianceCount.h"
#include "tapemotor/HiwinTapeMotorForm.h"
#include "temperature/TemperatureLogForm.h"
#include "ui/lot/Barcode.h"
#include "ui/lot/AliasMapping.h"
#include "ui/lot/BinDef.h"
#include "ui/lot/LimitSetting.h"
#include "ui/lot/ProductDirectory.h"
#include "ui/lot/ReelSetup.h"
#include "ui/lot/Shift.h"
#include "ui/lot/ViewBinSetting.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/StartLot.h"
#include "ui/main/AddErrorMsg.h"
#include "ui/main/EditCategory.h"
#include "ui/main/EditErrorMsg.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorReview.h"
#include "ui/main/DMErrorMsg.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/SystemLog.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimerForm.h"
#include "ui/manual/PLCDBList.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/AboutBox.h"
#include "ui/setup/EditPassword.h"
#include "ui/setup/ConfirmSelection.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/OtherRejectBinMapQM.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/Password.h"
#include "ui/setup/PasswordDlgChange.h"
#include "ui/setup/SystemSetupForm.h"
#include "visiontcp/ModuleSignalTimeForm.h"
#include "visiontcp/VisionBinMapSecsGemQM.h"

// The variant program's windows and data modules that have no window of their own (FORM and
// DATA_MODULE in FormList.def): each is a class of its own name, made at the start in its place and
// named after its global pointer, with nothing on it. Building the window replaces its shell.
class TShellForm : public vcl::TForm {
public:
    // The name is passed in because the base cannot know which row its derived class came from.
    TShellForm(vcl::TComponent* owner, const char* name);
};

// Derives from the plain component class, so a data module shell is no form.
class TShellDataModule : public vcl::TComponent {
public:
    TShellDataModule(vcl::TComponent* owner, const char* name);
};

// The splash screen: its progress bar (0 to 100) is advanced once the forms exist.
class TfrmFlash : public TShellForm {
public:
    explicit TfrmFlash(vcl::TComponent* owner);
    // Made in the constructor with this form as both owner and parent.
    vcl::TProgressBar* ProgressBar1;
};
extern TfrmFlash* frmFlash;

// All six row macros must be defined before the include, even the empty ones, or a row of that
// kind would not compile. They are undefined afterwards so that the next reader of the list can
// give them another meaning.
#define MAIN(T, pointer)
#define SPLASH(T, pointer)
// The # turns the pointer's name into text: a row FORM(TfrmX, frmX) gives class TfrmX, whose
// objects are named "frmX", and declares the pointer frmX. Renaming the pointer in the list
// therefore renames the component too.
#define FORM(T, pointer)                                                    \
    class T : public TShellForm {                                           \
    public:                                                                 \
        explicit T(vcl::TComponent* owner) : TShellForm(owner, #pointer) {} \
    };                                                                      \
    extern T* pointer;
// Empty because a built window brings its own class; a shell of the same name would define that
// class twice. A row moved from FORM to BUILT loses its class and pointer here, so the window's
// own sources must supply both.
#define BUILT(T, pointer)
#define BUILT_MODULE(T, pointer)
// Works like FORM but on the component base.
#define DATA_MODULE(T, pointer)                                                   \
    class T : public TShellDataModule {                                           \
    public:                                                                       \
        explicit T(vcl::TComponent* owner) : TShellDataModule(owner, #pointer) {} \
    };                                                                            \
    extern T* pointer;
#include "app/FormList.def"
#undef MAIN
#undef SPLASH
#undef FORM
#undef BUILT
#undef DATA_MODULE
#undef BUILT_MODULE
