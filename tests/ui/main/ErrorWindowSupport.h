#pragma once
// The error window among what it reaches: the main window built against the soft PLC of this
// process, the error history, the catalogue "error.DB" on the alias "Orvo", and a clock whose
// sleeps pass at once (the reset's pause and the mailbox's settle time).
#include "core/GlobalVariable.h"
#include "tests/ui/main/ErrorCatalogueSupport.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/plc/SoftPlcFixture.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/ErrorMsg.h"
#include "ui/main/MainForm.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvtest {

// A 1×1 Windows bitmap at `path` (folders made).
inline void WriteBitmap(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    const unsigned char bmp[58] = {
        'B', 'M', 58,  0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  // file header
        40,  0,   0,   0,    1,    0, 0, 0,    1,    0, 0,  0, 1, 0, 24, 0, 0, 0, 0, 0, 4,
        0,   0,   0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,  // info header
        0,   0,   255, 0};  // one red pixel, padded
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
}

class ErrorWindowFixture : public SoftPlcFixture {
protected:
    ErrorWindowFixture()
    {
        main_ = std::make_unique<TfrmMainForm>(nullptr);
        frmMainForm = main_.get();
        main_->DoCreate();
        history_ = std::make_unique<TfrmErrHistory>(nullptr);
        frmErrHistory = history_.get();
        window_ = std::make_unique<TfrmErrorMsg>(nullptr);
        frmErrorMsg = window_.get();
        window_->Links.RecordError = [this](int number, const AnsiString& type, bool stopped) {
            recorded_.push_back(std::to_string(number) + " " + type + (stopped ? " stopped" : ""));
            return statisticsPresent_;
        };
        Plc().StopRequest = false;
        Plc().AlarmRequest = false;
        dialogs_.clear();
    }
    ~ErrorWindowFixture() override
    {
        frmErrorMsg = nullptr;
        window_.reset();
        frmErrHistory = nullptr;
        history_.reset();
        frmMainForm = nullptr;
        main_.reset();
    }

    TPCPLC& Plc() { return *main_->PCPLC; }
    TfrmErrorMsg& Window() { return *window_; }
    vcl::TStrings& Memo() { return *window_->txtErrorMsg->Lines(); }
    vcl::TStrings& History() { return *history_->txtLine->Lines(); }
    AnsiString Stamp() const { return "01/01/2026 12:00:00@# : "; }
    void PlcError(int number)
    {
        main_->GlobalVar->LastPlcErrorNo = number;
        window_->ShowPlcError();
    }

    PassingClock clock_{46023.5};  // 01/01/2026 12:00:00
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TfrmMainForm> main_;
    std::unique_ptr<TfrmErrHistory> history_;
    std::unique_ptr<TfrmErrorMsg> window_;
    std::vector<std::string> recorded_;
    bool statisticsPresent_ = true;
};

}  // namespace kvtest
