#pragma once
// The main window with the lifespan window and its two dialogs against the soft PLC in this
// process: the lifespan counters on, probe 3 with a limit of 100, the master timer armed.
#include "app/bindings/ProgramWiring.h"
#include "core/GlobalVariable.h"
#include "lifespan/CounterLifeSpan.h"
#include "lifespan/LifespanCounter.h"
#include "links/tester/Tester.h"
#include "model/ReassignBin.h"
#include "model/ReassignBinR61AB.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainFormDevices.h"

#include "lifespan/EditLifespanLabel.h"
#include "lifespan/ResetLifespanRemark.h"
#include "platform/rtl/Clock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

class LifespanRun : public SoftPlcFixture {
protected:
    LifespanRun()
    {
        // A machine whose lifespan counters are on, probe 3 with a limit of 100.
        {
            TRegistry reg;
            reg.setRootKey(HKEY_LOCAL_MACHINE);
            EXPECT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\LifeSpanCounter", true));
            reg.WriteBool("Activated", true);
            reg.WriteInteger("TestProbeCounterLimit3", 100);
        }
        CPLCManager::DestroyInstance();
        frmMainForm = &main_;
        main_.DoCreate();
        main_.GlobalVar->ActivateAdvancedLifespanCounter = true;
        main_.GlobalVar->TestProgramVerified = true;
        tester_ = std::make_unique<TfrmTester>(nullptr);
        frmTester = tester_.get();
        kvtest::WriteCatalogue({});
        frmErrorMsg = &errors_;
        frmReassignBin = &reassign_;
        frmReassignBinR61AB = &reassignB_;
        frmEditLifespanLabel = &labelDialog_;
        frmResetLifespanRemark = &remarkDialog_;
        lifespan_ = std::make_unique<TfrmLifespanCounter>(nullptr);
        frmLifespanCounter = lifespan_.get();
        BindManualModeWindow();
        main_.MasterTimerArmed = true;
        Scans(1);
        dialogs_.clear();
    }
    ~LifespanRun() override
    {
        frmLifespanCounter = nullptr;
        lifespan_.reset();
        frmEditLifespanLabel = nullptr;
        frmResetLifespanRemark = nullptr;
        frmReassignBin = nullptr;
        frmReassignBinR61AB = nullptr;
        frmErrorMsg = nullptr;
        tester_.reset();
        frmTester = nullptr;
        main_.FormDestroy(&main_);
        vcl::Application->ClearTerminated();
        frmMainForm = nullptr;
        CPLCManager::DestroyInstance();
    }
    void Tick() { main_.sysMasterTimerTimer(&main_); }
    // The day's lifespan log, each line without its time stamp.
    std::string DailyLog()
    {
        std::string all;
        for (const auto& f : std::filesystem::directory_iterator("MachineLog/LifespanCounter")) {
            std::ifstream in(f.path(), std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                const size_t at = line.find("@# : ");
                all += (at == std::string::npos ? line : line.substr(at)) + "\n";
            }
        }
        return all;
    }

    void Login(std::int16_t level) { main_.SetLoginState(true, level, "S123", "Ana Lim"); }
    // A reset on the lifespan window as the operator makes it: the current counter's edit
    // double-clicked, Yes, the remark typed and "Ok".
    void ResetOnWindow(vcl::TEdit* edit, const AnsiString& remark)
    {
        dialogs_.answer(vcl::IDYES);
        dialogs_.onModal("frmResetLifespanRemark", [remark](vcl::TForm& f) {
            auto& d = dynamic_cast<TfrmResetLifespanRemark&>(f);
            d.mResetLifespanRemark->Lines()->setText(remark);
            d.btnOk->Click();
        });
        edit->OnDblClick(edit);
    }

    rtl::ScopedFakeClock clock_;
    vcl::ScriptedDialogs dialogs_;
    TfrmMainForm main_{nullptr};
    std::unique_ptr<TfrmTester> tester_;
    TfrmErrorMsg errors_{nullptr};
    TfrmReassignBin reassign_{nullptr};
    TfrmReassignBinR61AB reassignB_{nullptr};
    TfrmEditLifespanLabel labelDialog_{nullptr};
    TfrmResetLifespanRemark remarkDialog_{nullptr};
    std::unique_ptr<TfrmLifespanCounter> lifespan_;
};
