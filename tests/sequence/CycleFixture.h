#pragma once
// The machine cycle over the soft PLC in this process: the test scans the soft PLC and runs one
// cycle's body at a time, on its own (the GUI) thread, so every call it hands runs at once; or
// the real worker beside it.
#include "core/GlobalVariable.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "plc/PCPLC.h"
#include "model/CFTVarianceCount.h"
#include "plc/PLCSeqResetButton.h"
#include "sequence/ThreadMain.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class CycleFixture : public SoftPlcFixture {
protected:
    explicit CycleFixture(softplc::Config config = softplc::Config::Defaults())
        : SoftPlcFixture(std::move(config)),
          link_(std::make_unique<TPCPLC>()),
          settings_(std::make_unique<TGlobalVariable>()),
          sorter_(std::make_unique<CBinSorter>(128)),
          counts_(std::make_unique<CCFTVarianceCount>(0))
    {
    }

    TMainThreadHost Host()
    {
        TMainThreadHost h;
        h.PCPLC = link_.get();
        h.GlobalVar = settings_.get();
        h.BinSorter = sorter_.get();
        h.VarianceCount = counts_.get();
        h.OtherRejectBinSorter = otherReject_.get();
        h.HandlerBinSorter = handlerBins_.get();
        h.MachineType = [this] { return machineType_; };
        h.ShowPlcError = [this](int n) { errorsShown_.push_back(n); };
        h.PostProgramError = [this](const AnsiString& text) { posted_.push_back(text); };
        return h;
    }

    TThreadMain& Thread()
    {
        if (!thread_) thread_ = std::make_unique<TThreadMain>(Host(), display_);
        return *thread_;
    }

    // One scan of the soft PLC (so its activity word moves), then one cycle.
    void Cycle()
    {
        Scans(1);
        Thread().RunCycle();
    }

    CBin& Bin(unsigned n) { return *sorter_->GetBin(n); }

    // The soft PLC scanning on a thread of its own and the real worker started; both end when
    // this goes, the worker first (its calls served meanwhile).
    struct RunningWorker {
        explicit RunningWorker(CycleFixture& f)
            : fixture(f), scanner([this] { fixture.plc_.Run(stop); })
        {
            fixture.Thread().Start();
        }
        ~RunningWorker()
        {
            fixture.Thread().Terminate();
            fixture.Thread().WaitFor();
            stop = true;
            scanner.join();
        }
        RunningWorker(const RunningWorker&) = delete;
        RunningWorker& operator=(const RunningWorker&) = delete;

        CycleFixture& fixture;
        std::atomic<bool> stop{false};
        std::thread scanner;
    };

    // Deals with the calls the real worker posts until cond holds, as fast as the program's own
    // event loop would: SpinUntil pauses a millisecond after each turn, slower than a cycle's
    // calls come, so they would pile up. False after ten seconds.
    static bool Served(const std::function<bool()>& cond)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            QCoreApplication::processEvents();
        }
        return true;
    }

    // The real worker runs the machine and stops it while this (the GUI) thread deals with no
    // posted call, so the switches are never answered meanwhile, as under a long handler from the
    // program's start; then the calls are dealt with for some cycles and the worker ends, the
    // calls it handed run. Returns how often the unit-ID counters were refreshed by then.
    int UnitIdRefreshesOfARunBeforeTheFirstAnswer(bool activated)
    {
        int refreshes = 0;
        TMainThreadHost host = Host();
        host.UnitIdActivated = [activated] { return activated; };
        host.RefreshUnitIdCounters = [&refreshes] { ++refreshes; };
        thread_ = std::make_unique<TThreadMain>(host, display_);
        {
            const RunningWorker running(*this);
            const auto heldFor = [this](uint64_t cycles) {
                const uint64_t from = Thread().Cycles();
                return kvtest::WhileHeld([&] { return Thread().Cycles() >= from + cycles; });
            };
            const uint64_t exchanged = link_->GoodExchanges;
            link_->StopRequest = false;
            link_->AutoRunRequest = true;
            EXPECT_TRUE(kvtest::WhileHeld([&] {
                            return link_->GoodExchanges >= exchanged + 2 && !link_->MachineStopped;
                        }) &&
                        heldFor(2))
                << "no running cycle";
            link_->StopRequest = true;
            EXPECT_TRUE(kvtest::WhileHeld([&] { return link_->MachineStopped.load(); }) &&
                        heldFor(2))
                << "no standing cycle";
            EXPECT_EQ(refreshes, 0) << "a call ran while the GUI thread dealt with none";
            const uint64_t from = Thread().Cycles();
            EXPECT_TRUE(Served([&] { return Thread().Cycles() >= from + 5; }));
        }
        return refreshes;
    }

    int machineType_ = 0;
    std::unique_ptr<TPCPLC> link_;
    std::unique_ptr<TGlobalVariable> settings_;
    std::unique_ptr<CBinSorter> sorter_;
    std::unique_ptr<CCFTVarianceCount> counts_;
    std::unique_ptr<COtherRejectBinSorter> otherReject_;
    std::unique_ptr<CHandlerBinSorter> handlerBins_;
    TCycleDisplay display_;
    std::vector<int> errorsShown_;
    std::vector<AnsiString> posted_;
    std::unique_ptr<TThreadMain> thread_;
};
