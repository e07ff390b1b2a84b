#pragma once
// The QM lot dialog's fixture both builds' tests share: the dialog over the soft PLC in this
// process, its links bound to the fixture's values, the message box it waits in, and the helpers
// that run it and watch its end-lot bit. Each build's test binds what its dialog reaches beyond.
#include "model/LotCombine.h"
#include "model/MessageBox.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCUserSettings.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LotCombineFixture : public SoftPlcFixture {
protected:
    LotCombineFixture()
    {
        kvtest::ActivateHandOverBlocks();
        Scans();
        db52_ = std::make_unique<CPLCUserSettings>();
        frmMessageBox = &box_;
        TLotCombineLinks& l = dialog_.Links;
        l.MachineCapability = [this] { return capability_; };
        l.PartialOrFullReelAbortFeature = [this] { return reelAbort_; };
        l.DetapeActivated = [this] { return detape_; };
        l.UserSettings = db52_.get();
        l.PLCLink = &plcLink_;
        l.MachineType = [this] { return machineType_; };
        l.DualLotActive = [this] { return dualLot_; };
        l.ChosenSide = [this] { return side_; };
        l.TapeStationActivated = [this](int n) { return activated_[size_t(n - 1)]; };
        l.TapeReelAcknowledged = [this](int n) { return acknowledged_[size_t(n - 1)]; };
        l.DetapeAcknowledged = [this](int n) { return acknowledged_[size_t(n - 1)]; };
    }
    ~LotCombineFixture() override { frmMessageBox = nullptr; }

    // Runs the dialog modally, pressing `button` once it shows.
    vcl::TModalResult Run(vcl::TButton* TfrmLotCombine::*button)
    {
        dialogs_.onModal("frmLotCombine",
                         [this, button](vcl::TForm&) { (dialog_.*button)->Click(); });
        return dialog_.ShowModal();
    }
    // The DB52 writes of the end-lot bit: its value in the soft PLC after each write of DB52.
    std::vector<long> BitAtEachWrite(const std::string& address, const std::function<void()>& run)
    {
        std::vector<long> seen;
        plc32::test::ScopedCallHook hook([&](plc32::test::Call call, char area, int db) {
            if (call == plc32::test::Call::Write && area == 'D' && db == 52)
                seen.push_back(Get(address));
        });
        run();
        return seen;
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs_.boxes()) out.push_back(b.caption);
        return out;
    }

    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<CPLCUserSettings> db52_;
    TPCPLC plcLink_;
    TfrmMessageBox box_{nullptr};
    TfrmLotCombine dialog_{nullptr};
    int capability_ = 2;
    bool reelAbort_ = false, detape_ = false, dualLot_ = false;
    int machineType_ = 0;
    AnsiString side_;
    std::array<bool, 6> activated_{};
    std::array<bool, 6> acknowledged_{};
};
