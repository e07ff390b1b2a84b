#pragma once
#include "platform/vcl/Threads.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vcl {

// The calls a real-time thread hands the GUI thread. It never waits for one: no lock can lend the
// GUI thread its priority. Each call is posted behind the ones handed before it and gets a number;
// a step that needs a call's effect (a flag it sets, a value it reads, a result it clears) looks
// again in a later pass until HasRun. Once stopped (and when this object goes), the calls still
// waiting are dropped, so none reaches an owner that is gone.
class HandedCalls {
public:
    HandedCalls() = default;
    HandedCalls(const HandedCalls&) = delete;
    HandedCalls& operator=(const HandedCalls&) = delete;
    ~HandedCalls() { Stop(); }

    // Posts fn and returns its number; 0 when it ran at once (on the GUI thread) or was dropped
    // (stopped). A call the program refuses to queue (it terminates) counts as run, as one that
    // never runs. An exception fn throws is logged and ends nothing.
    uint64_t Hand(std::function<void()> fn)
    {
        if (state_->stopped) return 0;
        if (IsGuiThread()) {
            Run(fn);
            return 0;
        }
        const uint64_t number = ++count_;
        const std::shared_ptr<State> state = state_;
        if (!Queue([state, number, fn = std::move(fn)] {
                if (!state->stopped) Run(fn);
                Ran(*state, number);
            }))
            Ran(*state_, number);
        return number;
    }

    // On the GUI thread: posts fn behind every call handed so far. For what the GUI thread takes
    // from a peer that only makes sense once the thread's earlier calls have run (a unit ID read
    // after the index that shifts its slot): the peer's notice and the handed calls reach the GUI
    // thread by different wake-ups, in no set order. Dropped once stopped, as the handed calls are.
    void Behind(std::function<void()> fn)
    {
        if (state_->stopped) return;
        const std::shared_ptr<State> state = state_;
        Queue([state, fn = std::move(fn)] {
            if (!state->stopped) Run(fn);
        });
    }

    bool HasRun(uint64_t call) const
    {
        return call == 0 || state_->ran.load(std::memory_order_acquire) >= call;
    }
    // Every call handed has run (or was dropped).
    bool AllRun() const { return HasRun(count_.load()); }

    // The calls not yet run are dropped, and later ones are refused.
    void Stop() { state_->stopped = true; }

private:
    struct State {
        std::atomic<uint64_t> ran{0};
        std::atomic<bool> stopped{false};
    };

    static void Run(const std::function<void()>& fn)
    {
        try {
            fn();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "hand-over: a call on the GUI thread failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "hand-over: a call on the GUI thread failed\n");
        }
    }
    // The calls run in the order handed, but one refused may count before those still queued.
    static void Ran(State& state, uint64_t number)
    {
        uint64_t last = state.ran.load(std::memory_order_relaxed);
        while (last < number &&
               !state.ran.compare_exchange_weak(last, number, std::memory_order_release))
            ;
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::atomic<uint64_t> count_{0};
};

// A value a real-time thread needs of the GUI thread in each pass: each pass asks for it (once
// the last ask has been answered) into a buffer of its own, taken once its call has run, and goes
// by the last answer meanwhile. With the GUI thread busy the answer is some passes old, never
// half written. Before the first answer there is none: a step that decides by the value waits
// for it, as a default taken for an answer would decide on what the GUI thread never said.
template <class T>
class LastAnswer {
public:
    // `hand` posts a call to the GUI thread and returns its number (HandedCalls::Hand or a
    // wrapper of it); `fill(T&)` runs there, inside that call.
    template <class HandFn, class Fill>
    std::optional<T> Next(const HandedCalls& calls, HandFn&& hand, Fill fill)
    {
        Take(calls);
        if (!asked_) {
            auto buffer = std::make_shared<T>();
            asked_ = buffer;
            call_ = hand(std::function<void()>([buffer, fill] { fill(*buffer); }));
            Take(calls);  // on the GUI thread it ran at once
        }
        if (!answered_) return std::nullopt;
        return *answered_;
    }

private:
    void Take(const HandedCalls& calls)
    {
        if (!asked_ || !calls.HasRun(call_)) return;
        answered_ = std::move(asked_);
        asked_.reset();
    }

    std::shared_ptr<T> asked_;
    uint64_t call_ = 0;
    std::shared_ptr<const T> answered_;
};

}  // namespace vcl
