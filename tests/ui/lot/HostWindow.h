#pragma once
// The host file link's module window and online log as the lot start reaches them: the module
// window runs the lot flows on the side a test gives it (none until then), with the test's
// settings object and PLC link; its lines land in the online log, read back without their
// stamps. frmOrvonet and TfrmOrvonetOnline for the object's lifetime.
#include "hostlink/HostFileLink.h"
#include "hostlink/Orvonet.h"
#include "hostlink/OrvonetOnline.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvtest {

class HostWindow {
public:
    HostWindow(TGlobalVariable* settings, TPCPLC* plc)
    {
        if (!TfrmOrvonetOnline) {
            log_ = std::make_unique<TTfrmOrvonetOnline>(nullptr);
            TfrmOrvonetOnline = log_.get();
        }
        const auto program = TfrmOrvonet::ProgramLinks;
        TfrmOrvonet::ProgramLinks = [this] {
            TOrvonetLinks l;
            l.CurrentSide = [this] { return CurrentSide ? CurrentSide() : Side; };
            l.Side = [this](int n) { return n == 1 ? Side1 : nullptr; };
            return l;
        };
        window_ = std::make_unique<TfrmOrvonet>(nullptr);
        TfrmOrvonet::ProgramLinks = program;
        window_->Settings = settings;
        window_->Plc = plc;
        frmOrvonet = window_.get();
    }
    ~HostWindow()
    {
        frmOrvonet = nullptr;
        if (log_) TfrmOrvonetOnline = nullptr;
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    TfrmOrvonet& Window() { return *window_; }
    // The online log's lines, newest first, without their date and time.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const AnsiString& l : TfrmOrvonetOnline->txtREOrvonet->Lines()->ToVector())
            lines.push_back(l.substr(l.find(' ', l.find(' ') + 1)));
        return lines;
    }
    bool Logged(const std::string& message) const
    {
        for (const std::string& l : Lines())
            if (l == message) return true;
        return false;
    }

    // The current lot side, and side 1 where the tape stations' products go (the current side
    // when none is set).
    COrvoNet* Side = nullptr;
    COrvoNet* Side1 = nullptr;
    // Where set, the current side as the program finds it (a dual lot's manager), over Side.
    std::function<COrvoNet*()> CurrentSide;

private:
    std::unique_ptr<TTfrmOrvonetOnline> log_;
    std::unique_ptr<TfrmOrvonet> window_;
};

}  // namespace kvtest
