#pragma once
// The fault table of a serial tester's results, shared by both programs' result paths: tester 1's
// result for one unit under each fault a tester shows, dialect by dialect (ESC "C" with its
// checksum byte on types 0, 2, 3 and 5; ESC "H" on a type 1 tester kept for results only), then
// the next unit's result as it should be. Each unit gets its own bin or none, nothing is handed
// over twice, the next unit takes its own (no cascade), and a refusal is told once.
//
// The line carries a bare bin, and the tester sends it unasked: a result sent again once the PLC
// took its unit, or one late after the next unit was tested, cannot be told from the next unit's
// own, so those conditions have no rows. Unit n's own bin is 20 + n.
#include "links/tester/MC300B.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// What the table needs of a program's result path for serial tester 1.
struct SerialResultPath {
    TMC300B* tester = nullptr;
    // Opens the tester's port as the given type, a simulator at its far end; the simulator.
    std::function<testersim::TesterSim*(unsigned char type)> open;
    std::function<void()> close;
    std::function<bool()> armed;  // tester 1's result job runs
    std::function<void()> step;   // one pass of the hand-over
    // The PLC takes the armed result and the job ends.
    std::function<void()> take;
    std::function<int()> refusals;            // refusal lines told so far
    std::function<std::vector<int>()> taken;  // the bins the PLC took, in order
};

inline void RunSerialTesterFaultTable(const SerialResultPath& path)
{
    TMC300B& tester = *path.tester;
    const struct Dialect {
        const char* name;
        unsigned char type;
    } dialects[] = {{"ESC C, type 0", 0},
                    {"ESC C, type 2", 2},
                    {"ESC C, type 3", 3},
                    {"ESC C, type 5", 5},
                    {"ESC H, type 1", 1}};
    const std::string esc = "\x1b";
    std::vector<int> expected;
    for (const Dialect& d : dialects) {
        SCOPED_TRACE(d.name);
        const bool escH = d.type == 1;
        testersim::TesterSim* sim = path.open(d.type);
        ASSERT_TRUE(sim);
        const auto frame = [&](int bin) {
            const std::string digits = std::to_string(bin);
            return escH ? esc + "HG" + digits + '\0'
                        : esc + "C" + digits + '\0' + char(testersim::TesterSim::Checksum(digits));
        };
        const auto take = [&] {
            ASSERT_TRUE(SpinUntil(path.armed));
            path.take();
        };
        int unit = 0;
        const struct Row {
            const char* condition;
            std::function<void()> fault;  // the unit's result, sent under the fault
            bool ownTaken;
            int told;
            bool checksummed = false;  // ESC "C" only
        } rows[] = {
            {"the result never comes",
             [&] {
                 if (escH) return;
                 ASSERT_TRUE(sim->SetKnob("dropresult", 1));
                 ASSERT_TRUE(sim->SendResult(20 + unit));
             },
             false, 0},
            {"the result comes twice before the PLC took it",
             [&] {
                 const int before = path.refusals();
                 ASSERT_TRUE(sim->Send(frame(20 + unit)));
                 ASSERT_TRUE(SpinUntil(path.armed));
                 path.step();
                 ASSERT_TRUE(sim->Send(frame(20 + unit)));
                 ASSERT_TRUE(SpinUntil([&] { return path.refusals() > before; }));
                 path.take();
             },
             true, 1},
            {"a burst of three results in one write",
             [&] {
                 const int before = path.refusals();
                 ASSERT_TRUE(sim->Send(frame(20 + unit) + frame(20 + unit) + frame(20 + unit)));
                 ASSERT_TRUE(SpinUntil([&] { return path.refusals() > before; }));
                 take();
             },
             true, 1},
            {"the result split across reads",
             [&] {
                 ASSERT_TRUE(sim->SetKnob("split", 2));
                 ASSERT_TRUE(sim->Send(frame(20 + unit)));
                 take();
                 ASSERT_TRUE(sim->SetKnob("split", 0));
             },
             true, 0},
            // The wait made long, so that the byte comes inside it however slow the machine.
            {"the checksum byte in a later read, inside its wait",
             [&] {
                 tester.ChecksumWaitMs = 60000;
                 const std::string f = frame(20 + unit);
                 ASSERT_TRUE(sim->Send(f.substr(0, f.size() - 1)));
                 ASSERT_TRUE(SpinUntil([&] { return tester.BytesInInputBuffer() == 0; }));
                 Spin(std::chrono::milliseconds(20));  // the port's read event dealt with
                 EXPECT_FALSE(path.armed());
                 ASSERT_TRUE(sim->Send(f.substr(f.size() - 1)));
                 take();
                 tester.ChecksumWaitMs = 50;
             },
             true, 0, true},
        };
        for (const Row& row : rows) {
            if (row.checksummed && escH) continue;
            SCOPED_TRACE(row.condition);
            const int told = path.refusals();
            ++unit;
            ASSERT_NO_FATAL_FAILURE(row.fault());
            if (row.ownTaken) expected.push_back(20 + unit);
            ++unit;
            ASSERT_TRUE(sim->Send(frame(20 + unit)));
            ASSERT_NO_FATAL_FAILURE(take());
            expected.push_back(20 + unit);
            EXPECT_EQ(path.taken(), expected);
            EXPECT_EQ(path.refusals() - told, row.told);
        }
        path.close();
    }
}

}  // namespace kvtest
