#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <memory>

class CLogStrings;
class TStringList;
class CPLCReadDB53;
class CPLCUserSettings;
class CStringTable;
class TGlobalVariable;
class TPCPLC;
class TThreadMain;
struct TCycleDisplay;

// The variant program's main window, as far as its start needs it: FormCreate builds the message
// table and the settings object and runs the settings' start-up loaders; the master timer is
// defined running (1000 ms) but its tick does nothing until the program's start sets the ready
// flag, once every form exists. FormShow starts the machine cycle's worker thread over the PLC
// link; the window's close stops it and waits for it. The menus, panels and lot handling come with
// the variant main window's own issue.
class TfrmMainForm : public vcl::TForm {
public:
    explicit TfrmMainForm(vcl::TComponent* owner);
    ~TfrmMainForm() override;

    // The ready flag: clear when the window is made, set once by the program's start just before
    // the message loop, never cleared.
    bool MasterTimerArmed = false;

    std::unique_ptr<CStringTable> StringTable;
    std::unique_ptr<TGlobalVariable> GlobalVariable;
    std::unique_ptr<TPCPLC> PCPLC;
    // DB52 and DB53 as the tester form and its hand-over thread use them, activated.
    std::unique_ptr<CPLCUserSettings> PLCUserSettings;
    std::unique_ptr<CPLCReadDB53> PLCReadDB53;
    std::unique_ptr<TCycleDisplay> CycleDisplay;
    std::unique_ptr<TThreadMain> ThreadMain;
    // The machine data's "MACHINEREPORT" log sink and its lines.
    std::unique_ptr<TStringList> ReportLogLines;
    std::unique_ptr<CLogStrings> ReportLogSink;

    vcl::TTimer* sysMasterTimer;
    // Time, program message, units per hour, cycle time, test time, mode: each tick shows the
    // PLC link's latest cycle figures ("U: ", "C: ", "T: ").
    vcl::TStatusBar* barMainStatusBar;

    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void sysMasterTimerTimer(vcl::TObject* Sender);

    // Once: the worker thread, created running. Stopping waits for it to leave its cycle.
    void StartMainThread();
    void StopMainThread();
};

extern TfrmMainForm* frmMainForm;

// The program's settings object, which the main window owns: what the windows' wiring hands
// them; none before the main window has made it.
TGlobalVariable* ProgramSettings();
