#pragma once
// The lot start form against the in-process soft PLC, as the new-lot and host-driven lot tests
// drive it: the master data, the settings, the PLC link with DB52, lot management without a lot,
// and every mailbox command taken by the soft PLC as soon as the link writes it.
#include "core/GlobalVariable.h"
#include "model/LotManagement.h"
#include "model/TapeStation.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCUserSettings.h"
#include "tests/plc/SoftPlcFixture.h"
#include "ui/lot/DMChip.h"
#include "ui/lot/StartLot.h"

#include <array>
#include <memory>
#include <optional>

namespace kvtest {

class LotStartFixture : public SoftPlcFixture {
protected:
    LotStartFixture()
    {
        clsDMChip = dm_.get();
        link_.SetHost(&host_);
        form_->Plc = &link_;
        form_->Settings = &settings_;
        form_->UserSettings = &db52_;
        form_->LotManagement = &lots_;
        hook_.emplace([this](plc32::test::Call call, char area, int db) {
            if (call != plc32::test::Call::Read && area == 'D' && db == 9) Scans();
        });
        db52_.Activated = true;
        EXPECT_TRUE(db52_.ReadUserSettings());
        lots_.AllowMachineToRun = false;
    }
    ~LotStartFixture() override { clsDMChip = nullptr; }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_ = std::make_unique<TclsDMChip>(nullptr);
    TGlobalVariable settings_;
    TPCPLC link_;
    CPLCUserSettings db52_;
    CPLCLinkSettings host_{settings_};
    std::array<CTapeStation*, 6> stations_{};
    CLotManagement lots_{0, stations_.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<TfrmStartLot> form_ = std::make_unique<TfrmStartLot>(nullptr);
    std::optional<plc32::test::ScopedCallHook> hook_;
};

}  // namespace kvtest
