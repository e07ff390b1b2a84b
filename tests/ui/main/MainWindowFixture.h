#pragma once
// The main window against a soft PLC image of this process, its devices replaced by a recorder
// that writes down each call in order, and a clock on which the start-up's pauses take no time.

#include "core/GlobalVariable.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "sim/softplc/Config.h"
#include "tests/core/SettingsTestSupport.h"
#include "ui/main/MainForm.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kvtest {

// Sleeps of the thread that made the clock return at once, time jumping to their deadline, and
// are written down; other threads (the worker cycle) sleep in real time on the same time line.
// The wall time starts where the test sets it.
class PauseClock final : public rtl::Clock {
public:
    explicit PauseClock(TDateTime now = 46023.0 + 7.0 / 24)  // 2026-01-01 07:00
        : owner_(std::this_thread::get_id()),
          origin_(std::chrono::steady_clock::now()),
          wallBase_(now),
          previous_(rtl::SetClock(this))
    {
    }
    ~PauseClock() override { rtl::SetClock(previous_); }
    PauseClock(const PauseClock&) = delete;
    PauseClock& operator=(const PauseClock&) = delete;

    TDateTime Now() const override
    {
        const auto since = std::chrono::duration<double>(Monotonic() - origin_).count();
        return wallBase_.load() + since / 86400.0;
    }
    rtl::MonoTime Monotonic() const override
    {
        const rtl::MonoTime now =
            std::chrono::steady_clock::now() + std::chrono::nanoseconds(offset_.load());
        if (std::this_thread::get_id() == owner_) lastOwnerRead_ = now;
        return now;
    }
    void SleepUntil(rtl::MonoTime deadline) override
    {
        if (std::this_thread::get_id() == owner_) {
            // A sleep's length is told from the owner's last reading of the clock, which a sleep
            // of a given length takes just before it: the real time run on since then (much,
            // under load) is not part of the length the code asked for.
            const auto asked = deadline - lastOwnerRead_;
            const auto left = deadline - Monotonic();
            if (left.count() > 0)
                offset_ += std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            if (asked.count() > 0 && OnSleep)
                OnSleep(std::chrono::round<std::chrono::milliseconds>(asked));
            return;
        }
        const auto left = deadline - Monotonic();
        if (left.count() > 0) std::this_thread::sleep_for(left);
    }
    void SetNow(TDateTime now)
    {
        wallBase_ = now - std::chrono::duration<double>(Monotonic() - origin_).count() / 86400.0;
    }

    // Called on the owner's thread with each sleep's length.
    std::function<void(std::chrono::milliseconds)> OnSleep;

private:
    std::thread::id owner_;
    std::chrono::steady_clock::time_point origin_;
    std::atomic<long long> offset_{0};
    mutable rtl::MonoTime lastOwnerRead_{};  // read and written on the owner's thread only
    std::atomic<double> wallBase_;
    rtl::Clock* previous_;
};

// A device binding that writes each action down ("open tester 3", "pause 500", "show Scanner
// minimised") and answers each open from `fails` (false) and `raises` (an exception); every
// query answers from `on`.
struct DeviceRecorder {
    std::vector<std::string> calls;
    std::set<std::string> on;      // queries that answer true: "detape", "unitid", "detape 2"...
    std::set<std::string> fails;   // opens that answer false: "tester 2", "scanner 3"...
    std::set<std::string> raises;  // opens that raise

    static std::string Name(TStartWindow w)
    {
        static const char* names[] = {"ErrorMsg",
                                      "ErrHistory",
                                      "ManualMode",
                                      "LifespanCounter",
                                      "Tester",
                                      "Scanner",
                                      "Vision",
                                      "MachineDataSetup",
                                      "SystemLog",
                                      "TestBinSummaryLog",
                                      "VisionBinSummaryLog",
                                      "DisplayBinsQty",
                                      "Detape"};
        return names[static_cast<int>(w)];
    }

    bool Open(const std::string& what)
    {
        calls.push_back("open " + what);
        if (raises.count(what)) throw std::runtime_error("no port");
        return !fails.count(what);
    }

    TMainFormDevices Bind()
    {
        TMainFormDevices d;
        const auto action = [this](const std::string& text) {
            return [this, text] { calls.push_back(text); };
        };
        const auto query = [this](const std::string& name) {
            return [this, name] { return on.count(name) > 0; };
        };
        d.ShowWindow = [this](TStartWindow w, vcl::TWindowState s) {
            calls.push_back("show " + Name(w) +
                            (s == vcl::wsNormal      ? " hidden"
                             : s == vcl::wsMinimized ? " minimised"
                                                     : " maximised"));
        };
        d.OpenTesterPort = [this](int n) { return Open("tester " + std::to_string(n)); };
        d.UnitIDTesterActivated = query("unitid");
        d.OpenUnitIDTesterPort = [this] { return Open("unitid"); };
        d.SetupTapeStationScanner = [this](int n) { return Open("scanner " + std::to_string(n)); };
        d.OpenReelChangerPort = [this] { return Open("arc"); };
        d.OpenIXEPort = [this] { return Open("ixe"); };
        d.SetIXEConnection = action("ixe connection");
        d.ShowIXEReferenceButton = [this](bool v) {
            calls.push_back(std::string("ixe reference button ") + (v ? "shown" : "hidden"));
        };
        d.OpenVisionPort = [this](int n) { return Open("vision " + std::to_string(n)); };
        d.SetVision1LogFolder = [this](const AnsiString& f) {
            calls.push_back("vision 1 log " + f);
        };
        d.DetapeActivated = query("detape");
        d.DetapeScannerActivated = [this](int n) {
            return on.count("detape " + std::to_string(n)) > 0;
        };
        d.OpenDetapeScannerPort = [this](int n) { return Open("detape " + std::to_string(n)); };
        d.ShowDetapeButton = [this](bool v) {
            calls.push_back(std::string("detape button ") + (v ? "shown" : "hidden"));
        };
        d.ApplyTestStationFlags = action("apply test station flags");
        d.ApplyModuleFlags = action("apply module flags");
        d.UpdateTestStationControls = action("update test station controls");
        d.UpdateModuleControls = action("update module controls");
        d.SendAllTapeSettings = [this] {
            calls.push_back("send tape settings");
            return true;
        };
        d.SendBinLimit = [this] {
            calls.push_back("send bin limit");
            return on.count("bin limit refused") == 0;
        };
        d.SendTubeBinNumbers = [this] {
            calls.push_back("send tube bin numbers");
            return true;
        };
        d.TcpResultWithIOEOT = query("ioeot");
        d.PartialReelRemoval = query("reel removal");
        d.TestBinLoggerActivated = query("test bin logger");
        d.VisionBinLoggerActivated = query("vision bin logger");
        d.LotPrerunActive = query("prerun");
        d.IsRestartRequested = query("restart");
        d.StartStatsTimer = action("start stats timer");
        d.SetMachineIdentity = [this](const AnsiString& id, const AnsiString& version) {
            calls.push_back("machine identity " + id + " " + version);
        };
        d.ErrorWindowVisible = query("error window");
        d.BlinkCategoryPicture = action("blink");
        d.AutoSaveErrorHistory = [this](char shift) {
            calls.push_back(std::string("save error history ") + shift);
        };
        d.UpdateTestClamperStatus = action("update clampers");
        d.ReassignBinWindowVisible = query("reassign");
        d.LifespanActivated = query("lifespan");
        d.RefreshLifespanCounters = action("refresh lifespan");
        d.CheckLifespanWarnings = action("lifespan warnings");
        d.CheckLifespanLimits = action("lifespan limits");
        d.UpdateCriteriaLabels = action("criteria labels");
        d.BinSlipActivated = query("bin slip");
        d.AddAuditLine = [this](const AnsiString& line) { calls.push_back("audit " + line); };
        return d;
    }

    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// A created main window with recorded devices; its pauses are recorded too.
class MainWindowTest : public SettingsTest {
protected:
    MainWindowTest()
        : image_(plc32::Image::CreatePrivate(softplc::Config::Defaults().layout)), scoped_(image_)
    {
        clock_.OnSleep = [this](std::chrono::milliseconds ms) {
            devices_.calls.push_back("pause " + std::to_string(ms.count()));
        };
    }

    // Creates the window (its settings as the store holds them, then `prepare`), binds the
    // recorder.
    std::unique_ptr<TfrmMainForm> Create()
    {
        auto form = std::make_unique<TfrmMainForm>(nullptr);
        form->DoCreate();
        form->Devices = devices_.Bind();
        return form;
    }

    // The boxes shown, each as "caption | text".
    std::vector<std::string> ShownBoxes()
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs.boxes()) out.push_back(b.caption + " | " + b.text);
        dialogs.clear();
        return out;
    }

    PauseClock clock_;
    DeviceRecorder devices_;
    vcl::ScriptedDialogs dialogs;
    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
};

}  // namespace kvtest
