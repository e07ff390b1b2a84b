/*
 * Checks that IPLCSequence::Execute calls Read, Process and Write in that order and stops at the
 * first one that answers false, raising an exception whose code and message name the failed step.
 * CountingSequence supplies steps with preset answers and counts their calls, so each case can
 * compare both the exception and how far Execute got.
 */
#include "plc/PLCSequence.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CountingSequence : public IPLCSequence {
public:
    bool readOk = true, processOk = true, writeOk = true;
    int reads = 0, processes = 0, writes = 0;
    bool activated = false;

    AnsiString GetName() const override { return "CPLCSeqTest"; }
    AnsiString GetVersion() const override { return "1.02"; }
    bool IsActivated() const override { return activated; }
    void SetActivated(bool a) override { activated = a; }
    // The comma operator counts the call before giving the answer, so a failing step is counted as
    // well.
    bool Read() override { return ++reads, readOk; }
    bool Process() override { return ++processes, processOk; }
    bool Write() override { return ++writes, writeOk; }
};

TEST(PLCSequence, ExecuteRunsTheThreeStepsAndRaisesOnTheFirstFailure)
{
    struct Case {
        bool read, process, write;
        int code;  // 0: no exception
        const char* message;
        int reads, processes, writes;
    };
    // A failed Process raises 109 with counts 1, 1, 0: Write is not reached.
    const Case cases[] = {
        {true, true, true, 0, "", 1, 1, 1},
        {false, true, true, 108, "CPLCSeqTest 1.02.ReadFailed", 1, 0, 0},
        {true, false, true, 109, "CPLCSeqTest 1.02.ExecuteFailed", 1, 1, 0},
        {true, true, false, 110, "CPLCSeqTest 1.02.WriteFailed", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CountingSequence s;
        s.readOk = c.read;
        s.processOk = c.process;
        s.writeOk = c.write;
        try {
            s.Execute();
            // Reached only when Execute did not raise, so a missing exception fails here.
            EXPECT_EQ(c.code, 0);
        } catch (const EException& e) {
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_EQ(e.Value(), 0);
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.Function(), "IPLCSequence::Execute");
        }
        EXPECT_EQ(s.reads, c.reads);
        EXPECT_EQ(s.processes, c.processes);
        EXPECT_EQ(s.writes, c.writes);
        EXPECT_FALSE(s.activated) << "Execute does not look at the switch";
    }
}

}  // namespace
