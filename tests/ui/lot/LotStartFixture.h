#pragma once
// The lot start form against the in-process soft PLC, as the new-lot and host-driven lot tests
// drive it: the master data, the settings, the PLC link with DB52, lot management without a lot,
// and every mailbox command taken by the soft PLC as soon as the link writes it.
#include "core/GlobalVariable.h"
#include "platform/db/Table.h"
#include "model/LotManagement.h"
#include "model/TapeStation.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkSettings.h"
#include "plc/PLCUserSettings.h"
#include "tests/plc/SoftPlcFixture.h"
#include "model/DMChip.h"
#include "ui/lot/StartLot.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace kvtest {

// A product directory row: the chip type, its control codes, and each site's program named
// chip + "_" + field, but for the one field left empty.
inline void AddProduct(const char* chip, const char* codes = "#AL",
                       const char* emptyField = nullptr)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Chip_Type.DB");
    t.Open();
    t.Append();
    t.FieldByName("ChipType")->setAsString(chip);
    t.FieldByName("ControlFile")->setAsString(codes);
    for (const char* f :
         {"ZU300No1TestFile", "ZU300No2TestFile", "ZU300No1CalFile", "ZU300No2CalFile"})
        if (!emptyField || std::string(f) != emptyField)
            t.FieldByName(f)->setAsString(AnsiString(chip) + "_" + f);
    t.Post();
}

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
