#pragma once
// The manual-mode window against a soft PLC of this process (the test scans it), with the
// settings object and PLC link it reaches, and scripted boxes.
#include "core/GlobalVariable.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "tests/ui/manual/InProcessSoftPlc.h"
#include "ui/manual/ManualMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class ManualModeFixture : public ::testing::Test, protected InProcessSoftPlc {
protected:
    ManualModeFixture()
    {
        global_.PasswordOk = true;
        global_.AccessLevel = 5;
        link_.MachineStopped = true;
        form_ = std::make_unique<TfrmManualMode>(nullptr);
        TManualModeLinks links;
        links.Global = &global_;
        links.PCPLC = &link_;
        links.PostProgramError = [this](const AnsiString& t) { posted_.push_back(t); };
        form_->BindLinks(links);
    }

    // The soft PLC's requests and mailbox entries after one scan, log cleared first.
    std::vector<std::string> Taken()
    {
        plc_.Scan();
        std::vector<std::string> out;
        for (const auto& e : plc_.CommandLog())
            if (e.rfind("REQUEST", 0) == 0 || e.rfind("MAILBOX", 0) == 0) out.push_back(e);
        plc_.Execute("LOG CLEAR");
        return out;
    }
    void Click(const AnsiString& name)
    {
        auto* c = form_->Control(name);
        ASSERT_NE(c, nullptr) << name;
        ASSERT_TRUE(c->OnClick) << name;
        c->OnClick(c);
    }
    std::vector<AnsiString> Texts() const
    {
        std::vector<AnsiString> out;
        for (const auto& b : dialogs_.boxes()) out.push_back(b.caption + " | " + b.text);
        return out;
    }

    TGlobalVariable global_;
    TPCPLC link_;
    std::vector<AnsiString> posted_;
    std::unique_ptr<TfrmManualMode> form_;
};
