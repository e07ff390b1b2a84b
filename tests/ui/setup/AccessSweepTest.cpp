// Who may press a control that writes: each control of the table, in its window opened for the
// level that control asks, pressed after the level dropped with the window open, and again with
// it dropped while the press's question waits. The level drops each way the program lowers it:
// the log-out of the File menu, a lower login through the Password menu, the end of the login
// when a master-data editor closes, and the automatic log-off of the master timer. Every such
// press is refused with its box and writes nothing; at the level, the same press writes.
//
// CI runs a sample of the cases drawn with KAVRON_SWEEP_SEED (printed); KAVRON_SWEEP=all runs
// every case.
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCTape.h"
#include "plc/PLCUserSettings.h"
#include "plc/PLCUserTimers.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "tests/support/AccessSweep.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/bins/DisplayBinsQty.h"
#include "ui/lot/LimitSetting.h"
#include "ui/main/SystemLog.h"
#include "ui/manual/ManualMode.h"
#include "ui/manual/ModuleTimer.h"
#include "ui/manual/ModuleTimerForm.h"
#include "ui/manual/PLCIOCtrl.h"
#include "ui/setup/MachineDataFields.h"
#include "ui/setup/MachineDataSetup.h"
#include "ui/setup/ModuleSetupForm.h"
#include "ui/setup/PLCUserSettings.h"
#include "ui/setup/SetupLinks.h"
#include "ui/setup/SystemSetupForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using kvtest::access::Drop;

class AccessSweep : public kvtest::ErrorWindowFixture {
protected:
    AccessSweep()
    {
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        io_ = std::make_unique<TfrmPLCIOCtrl>(nullptr);
        frmPLCIOCtrl = io_.get();
        main_->txtStaffID->setCaption("S123");
        main_->lblOperator->setCaption("Ann Lee");
        Plc().MachineStopped = true;
        // The automatic log-off falls back to the default operator (level 5).
        main_->EnsureDefaultUser("operator", "Operator", 5, main_->DefaultOperatorPasswordHash());
        main_->ReadCursorPos = [] { return vcl::TPoint{100, 200}; };
    }
    ~AccessSweep() override
    {
        opening_.reset();
        frmDisplayBinsQty = nullptr;
        bins_.reset();
        manual_.reset();
        limits_.reset();
        frmMachineDataSetup = nullptr;
        machine_.reset();
        mailbox_.reset();
        TfrmSystemSetupForm::ExitHook = nullptr;
        frmSystemSetupForm = nullptr;
        system_.reset();
        TfrmModuleSetupForm::ExitHook = nullptr;
        frmModuleSetupForm = nullptr;
        setup_.reset();
        frmPLCUserSettings = nullptr;
        userSettings_.reset();
        timer_.reset();
        frmPLCIOCtrl = nullptr;
        io_.reset();
        frmSystemLog = nullptr;
        log_.reset();
    }

    TGlobalVariable& G() { return *main_->GlobalVar; }
    void LogIn(int level) { main_->SetLoginState(true, std::int16_t(level), "S123", "Ann Lee"); }

    // The level lowered the way `drop` lowers it, from `level`.
    void Lower(Drop drop, int level)
    {
        switch (drop) {
            case Drop::LogOut:
                main_->mnuLogoutClick(nullptr);
                break;
            case Drop::LowerLogin:
                // What the login dialog's OK does for a user one level below.
                main_->SetLoginState(true, std::int16_t(level - 1), "LOW", "Low Er");
                break;
            case Drop::EditorClose:
                // Bin Defination is a master-data editor: its close ends the login.
                main_->mnuBinDefClick(nullptr);
                break;
            case Drop::AutoLogOff:
                G().ActivateUiAutoLogOffForHigherLevel = true;
                G().UiAutoLogOffForHigherLevelTimeOut = 1;
                main_->AutoLogOffRemaining = 1;
                main_->LastCursorX = 100;
                main_->LastCursorY = 200;
                main_->MasterTimerArmed = true;
                main_->sysMasterTimerTimer(main_.get());
                main_->MasterTimerArmed = false;
                G().ActivateUiAutoLogOffForHigherLevel = false;
                break;
        }
    }

    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.text);
        return out;
    }
    size_t AuditCount() const { return size_t(log_->txtRESystemLog->Lines()->Count()); }
    static std::string Stored(const char* key, const char* name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, false) || !reg.ValueExists(name)) return {};
        return reg.ReadString(name);
    }

    // A number as the machine data group stores it (its own root), -1 while not stored.
    static long StoredNumber(const char* key, const char* name)
    {
        TRegistry reg;
        reg.OpenKey(key, false);
        return reg.ValueExists(name) ? reg.ReadInteger(name) : -1;
    }

    // The windows, made when a row first needs them.
    TfrmModuleSetupForm& ModuleSetup()
    {
        if (!setup_) {
            setup_ = std::make_unique<TfrmModuleSetupForm>(nullptr);
            frmModuleSetupForm = setup_.get();
            TfrmModuleSetupForm::ExitHook = [] {};
        }
        return *setup_;
    }
    TfrmSystemSetupForm& SystemSetup()
    {
        if (!system_) {
            system_ = std::make_unique<TfrmSystemSetupForm>(nullptr);
            frmSystemSetupForm = system_.get();
            TfrmSystemSetupForm::ExitHook = [] {};
        }
        return *system_;
    }
    TfrmMachineDataSetup& MachineSetup()
    {
        if (!machine_) {
            // The soft PLC takes each mailbox command before the next one is offered.
            mailbox_.emplace([this](plc32::test::Call call, char area, int db) {
                if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
            });
            machine_ = std::make_unique<TfrmMachineDataSetup>(nullptr);
            frmMachineDataSetup = machine_.get();
            machine_->DoCreate();
        }
        return *machine_;
    }
    TfrmLimitSetting& Limits()
    {
        if (!limits_) limits_ = std::make_unique<TfrmLimitSetting>(nullptr);
        return *limits_;
    }
    TfrmModuleTimer& ModuleTimer()
    {
        if (!timer_) {
            timer_ = std::make_unique<TfrmModuleTimer>(nullptr);
            timer_->Timers = &timers_;
            timer_->Global = &G();
        }
        return *timer_;
    }
    TfrmPLCUserSettings& UserSettings()
    {
        if (!userSettings_) {
            userSettings_ = std::make_unique<TfrmPLCUserSettings>(nullptr);
            frmPLCUserSettings = userSettings_.get();
            userSettings_->DoCreate();
        }
        return *userSettings_;
    }
    TfrmManualMode& ManualMode()
    {
        if (!manual_) {
            manual_ = std::make_unique<TfrmManualMode>(nullptr);
            TManualModeLinks links;
            links.Global = &G();
            links.PCPLC = &Plc();
            links.LifeSpan = &life_;
            manual_->BindLinks(links);
            manual_->LoadLifeSpanLimitLabels();
        }
        return *manual_;
    }
    TfrmDisplayBinsQty& Bins()
    {
        if (!bins_) {
            bins_ = std::make_unique<TfrmDisplayBinsQty>(nullptr);
            frmDisplayBinsQty = bins_.get();
        }
        return *bins_;
    }
    template <class T>
    static T* Find(vcl::TForm& form, const char* name)
    {
        auto* c = dynamic_cast<T*>(form.FindComponent(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A window opened from its menu for `level`, as the menu holds it.
    void OpenedFor(vcl::TForm& form, int level) { opening_.emplace(&form, level); }

    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<TfrmPLCIOCtrl> io_;
    std::unique_ptr<TfrmModuleSetupForm> setup_;
    std::unique_ptr<TfrmSystemSetupForm> system_;
    std::optional<plc32::test::ScopedCallHook> mailbox_;
    std::unique_ptr<TfrmMachineDataSetup> machine_;
    std::unique_ptr<TfrmLimitSetting> limits_;
    std::unique_ptr<TfrmPLCUserSettings> userSettings_;
    CModuleTimer timers_;
    std::unique_ptr<TfrmModuleTimer> timer_;
    CCounterLifeSpan life_;
    std::unique_ptr<TfrmManualMode> manual_;
    std::unique_ptr<TfrmDisplayBinsQty> bins_;
    std::optional<setup::ModalOpening> opening_;
};

class AccessSweepTable;

// One control of the table: the level its window is opened for and that it asks, the box its
// press waits in, and its steps against the fixture.
struct Row {
    const char* name;
    int level;
    const char* box;  // the question (or the name's input box) the press waits in; null: none
    std::function<void(AccessSweepTable&)> open;     // opened for `level`, a change typed
    std::function<void(AccessSweepTable&)> press;    // the press, its box answered Yes or a name
    std::function<bool(AccessSweepTable&)> written;  // whether anything of the change was written
    // A refusal of the row's own besides "Master password is not valid" (the Tube/Bin edits'
    // level-8 text); null: that one only.
    const char* refusal = nullptr;
    // Where a row's refusal is no box (the PLC I/O monitor's status line): whether it was told.
    std::function<bool(AccessSweepTable&)> toldRefused = nullptr;
};

class AccessSweepTable : public AccessSweep {
protected:
    std::vector<Row> Rows();
    // The row's window opened by a user of `level`, its change typed.
    void Open(const Row& row, int level)
    {
        LogIn(level);
        // An answer a case before queued for a box that never came answers none of this one.
        dialogs_.dropAnswers();
        row.open(*this);
        dialogs_.clear();
    }
    // Set by a row's open: what it compares after the press.
    long word_ = 0;
    size_t audit_ = 0;
    std::string stored_;
};

std::vector<Row> AccessSweepTable::Rows()
{
    const auto pageChange = [](const char* button, const char* activate, const char* field,
                               const char* word) {
        return std::make_tuple(
            [=](AccessSweepTable& t) {
                TfrmModuleSetupForm& w = t.ModuleSetup();
                t.OpenedFor(w, 8);
                w.FormShow(nullptr);
                Find<vcl::TCheckBox>(w, activate)->setChecked(true);
                Find<vcl::TMaskEdit>(w, field)->setText(t.Get(word) == 0x44 ? "055" : "044");
                t.word_ = t.Get(word);
                t.audit_ = t.AuditCount();
            },
            [=](AccessSweepTable& f) {
                f.dialogs_.answer(vcl::IDYES);
                Find<vcl::TButton>(f.ModuleSetup(), button)->Click();
            },
            [=](AccessSweepTable& t) {
                t.Scans();
                return t.Get(word) != t.word_ || t.AuditCount() != t.audit_;
            });
    };
    const auto [timersOpen, timersPress, timersWritten] = pageChange(
        "btnChangeUserPLCTimers", "chkActivateUserPLCTimers", "meditTimerSet1", "DB50.DBW0");
    const auto [tapeOpen, tapePress, tapeWritten] = pageChange(
        "btnChangePLCTape", "chkActivatePLCTape", "meditTapeAbortLeaderQty1", "DB51.DBW0");
    // Machine Setup opened for its level on the Tube/Bin page, its edits opened for the level
    // held, as the window's resize opens them.
    const auto tubePage = [](AccessSweepTable& t) {
        TfrmMachineDataSetup& w = t.MachineSetup();
        t.OpenedFor(w, TfrmMachineDataSetup::kWindowLevel);
        w.ctlMachineSetup->setActivePage(w.ctlTabTube);
        w.ctlMachineSetupChange(nullptr);
        w.FormResize(nullptr);
        return std::ref(w);
    };
    // The high-yield block with its manual-assign pages, as the module setup switches them on; the
    // bin display shows them at its activation, and the soft PLC stands stopped.
    const auto hybPages = [](AccessSweepTable& t) {
        CPLCHYBDB& hyb = *t.main_->PLCHYBDB;
        hyb.Activated = true;
        hyb.ActivateHYBManualAssignTestBinNo = true;
        TfrmDisplayBinsQty& w = t.Bins();
        w.FormActivate(&w);
        // A case before may have left a pre-run or a typed map open: closed at the level.
        if (w.btHYBcancel->Enabled()) w.btHYBcancel->Click();
        t.dialogs_.clear();
        return std::ref(w);
    };
    constexpr const char* labels = "\\Software\\Velmarke\\Kavron\\ModuleTimer";
    constexpr const char* machineData = "Software\\KAVRON\\MachineData";
    return {
        {"ModuleSetupUserPlcTimersChange", 8, "Proceed to do changes on user PLC timers setting?",
         timersOpen, timersPress, timersWritten},
        {"ModuleSetupTapeChange", 8, "Proceed to do changes on PLC Tape settings?", tapeOpen,
         tapePress, tapeWritten},
        // OK stores every page at once, with no question of its own: a drop before it only.
        {"ModuleSetupOK", 8, nullptr, timersOpen,
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDOK);
             f.ModuleSetup().btnOK->Click();
         },
         [probe = timersWritten](AccessSweepTable& t) {
             return t.ModuleSetup().SettingsSaved || probe(t);
         }},
        // System Setup's OK, as Module Setup's, has no question: the scan rate stands for its
        // fields.
        {"SystemSetupOK", 8, nullptr,
         [](AccessSweepTable& t) {
             TfrmSystemSetupForm& w = t.SystemSetup();
             t.OpenedFor(w, 8);
             w.FormShow(nullptr);
             w.txtScanRate->setText(t.G().ScanRate == 250 ? "260" : "250");
             t.audit_ = t.AuditCount();
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDOK);
             f.SystemSetup().btnOK->Click();
         },
         [](AccessSweepTable& t) {
             return t.SystemSetup().SettingsSaved || t.AuditCount() != t.audit_;
         }},
        // Machine Setup's Save & Send on the Tube/Bin page, the window's level, its tube limit.
        {"MachineSetupTubeSaveAndSend", TfrmMachineDataSetup::kWindowLevel, nullptr,
         [tubePage](AccessSweepTable& t) {
             TfrmMachineDataSetup& w = tubePage(t);
             // A bin a refused press left typed in the level-8 edits is no part of this one.
             for (int n = 0; n < TfrmMachineDataSetup::kTubes; ++n)
                 w.meTubeBinNo[size_t(n)]->setText(mdfields::Pad(w.TubeBinNo[size_t(n)], 4));
             t.word_ = t.Get("DB11.DBW144");
             t.stored_ = std::to_string(StoredNumber(machineData, "TubeLimit"));
             w.meTubeLimit->setText(t.word_ == 1500 ? "1600" : "1500");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDOK);
             f.MachineSetup().btnSaveAndSendClick(nullptr);
         },
         [](AccessSweepTable& t) {
             return t.Get("DB11.DBW144") != t.word_ ||
                    std::to_string(StoredNumber(machineData, "TubeLimit")) != t.stored_;
         }},
        // The yield alert's limits (the Alert item's level), their minimum quantity.
        {"LimitSettingOK", 8, nullptr,
         [](AccessSweepTable& t) {
             TfrmLimitSetting& w = t.Limits();
             t.OpenedFor(w, 8);
             w.FormShow(nullptr);
             t.word_ = StoredNumber("Software\\KAVRON\\Alert", "NumerMinQty");
             w.meNumerMinQty->setText(t.word_ == 20 ? "030" : "020");
             t.audit_ = t.AuditCount();
         },
         [](AccessSweepTable& f) { f.Limits().btnOK->Click(); },
         [](AccessSweepTable& t) {
             return StoredNumber("Software\\KAVRON\\Alert", "NumerMinQty") != t.word_ ||
                    t.AuditCount() != t.audit_;
         }},
        {"ModuleTimerApply", 10, "Proceed to do changes on Label Description And Preset Timer?",
         [](AccessSweepTable& t) {
             TfrmModuleTimer& w = t.ModuleTimer();
             w.FormShow(nullptr);
             w.FormResize(nullptr);
             t.stored_ = Stored(labels, "ModuleTimerLabel1");
             w.edtLabel[0]->setText(t.stored_ == "Sweep A" ? "Sweep B" : "Sweep A");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDYES);
             f.ModuleTimer().btnChangeLabelAndTimer->Click();
         },
         [](AccessSweepTable& f) { return Stored(labels, "ModuleTimerLabel1") != f.stored_; }},
        {"AuditTrailSave", 8, "Save File",
         [](AccessSweepTable& f) {
             std::filesystem::remove("swept.txt");
             f.log_->Show();
             f.log_->setWindowState(vcl::wsNormal);
             f.log_->FormResize(nullptr);
             f.log_->AddLogLine("a");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answerInput("swept.txt");
             f.log_->btnSave->Click();
         },
         [](AccessSweepTable&) { return std::filesystem::exists("swept.txt"); }},
        {"PlcUserSettingsChange", 9, "Proceed to do changes on PLC User Settings?",
         [](AccessSweepTable& t) {
             CPLCUserSettings& block = *t.main_->PLCUserSettings;
             block.Activate();
             block.SaveSettings();
             TfrmPLCUserSettings& w = t.UserSettings();
             t.OpenedFor(w, block.SetLimitPasswordLevel);
             w.FormShow(nullptr);
             t.word_ = t.Get("DB52.DBW0");
             w.meditDBWValue[0]->setText(t.word_ == 12345 ? "12346" : "12345");
             t.audit_ = t.AuditCount();
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDYES);
             f.UserSettings().btnChangeClick(nullptr);
         },
         [](AccessSweepTable& t) {
             return t.Get("DB52.DBW0") != t.word_ || t.AuditCount() != t.audit_;
         }},
        // Manual mode asks for a login (its window's level 0); Open Short stands for its presses.
        {"ManualModeOpenShort", 0, "",
         [](AccessSweepTable& t) {
             t.ManualMode();
             t.Scans();
             t.audit_ = t.LogCount("REQUEST DBX0.2");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDOK);
             auto* button = f.ManualMode().Control("btnManualOSActivate");
             button->OnClick(button);
         },
         [](AccessSweepTable& t) {
             t.Scans();
             return t.LogCount("REQUEST DBX0.2") != t.audit_;
         }},
        // Manual mode's lifespan page switched off (its limit level): its question, then every
        // counter reset and the feature off; test probe 1's counter stands for them.
        {"ManualModeLifeSpanActivationReset", 9, "RESET activation",
         [](AccessSweepTable& t) {
             TfrmManualMode& w = t.ManualMode();
             t.life_.Activated = true;
             t.life_.SetLimitPasswordLevel = 9;
             t.Set("DB18.DBD" + std::to_string(CCounterLifeSpan::TestProbeAddress(1)), 1234);
             w.FillLifeSpanPages();
             w.chkActivateLifeSpanCounter->setChecked(false);
             t.audit_ = t.AuditCount();
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDYES);
             f.ManualMode().btnChangeCounterLimitClick(nullptr);
         },
         [](AccessSweepTable& t) {
             return t.Get("DB18.DBD" + std::to_string(CCounterLifeSpan::TestProbeAddress(1))) !=
                        1234 ||
                    !t.life_.Activated || t.AuditCount() != t.audit_;
         }},
        // Machine Setup's OK stores every page, with no question: "Consecutive EmptyPkt" stands
        // for them.
        {"MachineSetupOK", TfrmMachineDataSetup::kWindowLevel, nullptr,
         [](AccessSweepTable& t) {
             TfrmMachineDataSetup& w = t.MachineSetup();
             t.OpenedFor(w, TfrmMachineDataSetup::kWindowLevel);
             w.FormActivate(nullptr);
             t.word_ = t.G().UseTapeConsecutiveEmptyPocket;
             w.chkTapeConEmptyPocket->setChecked(!t.word_);
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDOK);
             f.MachineSetup().btnOKClick(nullptr);
         },
         [](AccessSweepTable& t) { return long(t.G().UseTapeConsecutiveEmptyPocket) != t.word_; }},
        // The Tube/Bin page's bin edits, level 8 in a window of level 5: tube 1's bin typed while
        // they were open. A level still of the window meets their own refusal.
        {"MachineSetupTubeBins", TfrmMachineDataSetup::kTubeBinLevel, nullptr,
         [tubePage](AccessSweepTable& t) {
             TfrmMachineDataSetup& w = tubePage(t);
             t.word_ = t.Get("DB11.DBW106");
             t.stored_ = std::to_string(StoredNumber(machineData, "Tube1BinNo"));
             w.meTubeBinNo[0]->setText(t.word_ == 17 ? "0018" : "0017");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDOK);
             f.MachineSetup().btnSaveAndSendClick(nullptr);
         },
         [](AccessSweepTable& t) {
             return t.Get("DB11.DBW106") != t.word_ ||
                    std::to_string(StoredNumber(machineData, "Tube1BinNo")) != t.stored_;
         },
         "To change or edit, use > Level 8 password!"},
        // The PLC I/O monitor's forcing (level 8, the window's own): output byte 3's bit 1. Its
        // refusal is on the window's status line.
        {"PlcIoForceBit", TfrmPLCIOCtrl::ForceLevel, nullptr,
         [](AccessSweepTable& t) {
             TfrmPLCIOCtrl& w = *t.io_;
             w.Global = &t.G();
             w.PCPLC = &t.Plc();
             w.txtGroup[1]->setText("Q3");
             w.btnUpdateBitClick(nullptr);
             w.Timer1Timer(nullptr);
             w.lblCommInfo->setCaption("");
             t.word_ = t.Get("AB3");
         },
         [](AccessSweepTable& f) {
             vcl::TCheckBox* bit = f.io_->chkGroup[9];
             bit->OnMouseUp(bit, vcl::mbLeft, {}, 0, 0);
         },
         [](AccessSweepTable& t) { return t.Get("AB3") != t.word_; }, nullptr,
         [](AccessSweepTable& t) {
             return t.io_->lblCommInfo->Caption() == "Forcing a bit needs access level 8";
         }},
        // The high-yield manual-assign page (the bin display's level): a map typed after Manual
        // Assign, then Save.
        {"HybManualAssignSave", 5, nullptr,
         [hybPages](AccessSweepTable& t) {
             TfrmDisplayBinsQty& w = hybPages(t);
             w.btHYBManualAssign->Click();
             t.word_ = t.main_->PLCHYBDB->DB88Words[1];
             w.meAssignTestBin[0]->setText(t.word_ == 9 ? "0010" : "0009");
         },
         [](AccessSweepTable& f) { f.Bins().btHYBSave->Click(); },
         [](AccessSweepTable& t) { return t.main_->PLCHYBDB->DB88Words[1] != t.word_; }},
        // Its pre-run start, with its question: the pre-run quantity into DB88's word 0 and the
        // pre-run switched on. (The block's words are what it writes; this soft PLC has no DB88.)
        {"HybPreRunStart", 5, "Are you sure to run HYB Pre-Run ?",
         [hybPages](AccessSweepTable& t) {
             TfrmDisplayBinsQty& w = hybPages(t);
             t.word_ = t.main_->PLCHYBDB->DB88Words[0];
             w.meHYBPreRunSettingQty->setText(t.word_ == 40 ? "0041" : "0040");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::IDYES);
             f.Bins().btnHYBPreRunStart->Click();
         },
         [](AccessSweepTable& t) {
             return t.main_->PLCHYBDB->DB88Words[0] != t.word_ || t.main_->PLCHYBDB->PreRunActive;
         }},
        // The bin display's counter clears, bin 23's single click for them.
        {"BinDisplayClearBin", 5, "Clear Bin 23 quantity?",
         [](AccessSweepTable& t) {
             t.Bins();
             t.Scans();
             t.audit_ = t.LogCount("MAILBOX US 23");
         },
         [](AccessSweepTable& f) {
             f.dialogs_.answer(vcl::mrYes);
             vcl::TMaskEdit* edit = f.Bins().txtMEditSortBinQty[22];
             edit->OnClick(edit);
         },
         [](AccessSweepTable& t) {
             t.Scans();
             return t.LogCount("MAILBOX US 23") != t.audit_;
         }},
    };
}

TEST_F(AccessSweepTable, APressAfterTheLevelDroppedIsRefusedAndWritesNothing)
{
    const std::vector<Row> rows = Rows();
    std::vector<kvtest::access::Case> cases;
    for (size_t r = 0; r < rows.size(); ++r)
        for (const Drop drop : kvtest::access::kDrops)
            // The automatic log-off falls back to level 5, which the level-5 rows allow; a row
            // that asks for a login alone has no lower login.
            if ((drop != Drop::AutoLogOff || rows[r].level > 5) &&
                (drop != Drop::LowerLogin || rows[r].level > 0))
                for (const bool inTheBox : {false, true})
                    if (!inTheBox || rows[r].box) cases.push_back({r, drop, inTheBox});
    for (const kvtest::access::Case& c : kvtest::access::Sample("halbreck", cases, 8)) {
        const Row& row = rows[c.row];
        SCOPED_TRACE(std::string(row.name) + ", " + kvtest::access::Name(c.drop) +
                     (c.inTheBox ? " while its box waits" : " before the press"));
        kvtest::access::PressAfterTheDrop(
            row.box, c.inTheBox,
            [&] {
                // Only a user of level 8 opens a master-data editor.
                Open(row, c.drop == Drop::EditorClose ? std::max(row.level, 8) : row.level);
            },
            [&] { Lower(c.drop, row.level); }, [&] { row.press(*this); });
        EXPECT_FALSE(row.written(*this)) << ::testing::PrintToString(BoxTexts());
        if (row.toldRefused) {
            EXPECT_TRUE(row.toldRefused(*this));
        } else {
            // A case that fails goes on to the next, so that one run names every failing case.
            const std::vector<std::string> boxes = BoxTexts();
            EXPECT_FALSE(boxes.empty());
            if (!boxes.empty())
                EXPECT_TRUE(boxes.back().find("Master password is not valid") !=
                                std::string::npos ||
                            (row.refusal && boxes.back() == row.refusal))
                    << boxes.back();
        }
        opening_.reset();
    }
    // At its level, each row's press writes: the probes see a write.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Open(row, row.level);
        row.press(*this);
        EXPECT_TRUE(row.written(*this)) << ::testing::PrintToString(BoxTexts());
        opening_.reset();
    }
}

}  // namespace
