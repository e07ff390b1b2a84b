// The link changes only the bits it owns, while the soft PLC scans between its calls: the test's
// call hook runs the soft PLC right after a call of the link, where a read-modify-write made of
// two calls would leave its gap.
#include "plc/PCPLC.h"

#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using plc32::test::Call;

class OwnBits : public SoftPlcFixture {
protected:
    // Runs `what` once, right after the link's first call on block `db` from now on.
    void AfterFirstCallOn(int db, std::function<void()> what)
    {
        hook_.emplace([this, db, what = std::move(what)](Call, char area, int block) {
            if (area != 'D' || block != db || done_) return;
            done_ = true;
            what();
        });
    }
    TPCPLC link_;
    std::optional<plc32::test::ScopedCallHook> hook_;
    bool done_ = false;
};

// The turntable's single step is sent but not performed yet when insertion 1's is sent; the soft
// PLC performs the first while the second is on its way. Each is performed exactly once.
TEST_F(OwnBits, RequestIsPerformedExactlyOnce)
{
    link_.SendManualRequest(
        TManualRequestId::RequestTurntableSingleStep);  // DBX0.0, pending in the soft PLC
    AfterFirstCallOn(9, [this] { Scans(); });
    link_.SendManualRequest(
        TManualRequestId::RequestInsertion1SingleStep);  // DBX0.1, the same word
    Scans(3);
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u) << "the turntable steps once";
    EXPECT_EQ(LogCount("REQUEST DBX0.1"), 1u);
    EXPECT_EQ(Get("DB9.DBW0"), 0);
}

// A DB9 shorter than the whole request range still takes the requests it has room for.
TEST_F(OwnBits, ShortCommandBlockTakesTheRequestsItHasRoomFor)
{
    Sim("FAULT DB9 SHORT 22");  // bytes 0 to 43
    link_.SendManualRequest(TManualRequestId::RequestTurntableSingleStep);
    EXPECT_EQ(Get("DB9.DBX0.0"), 1);
    ASSERT_TRUE(link_.SetManualRequestBit(44, 0));
    EXPECT_FALSE(link_.WriteManualRequestBits()) << "byte 44 lies beyond the block";
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX44.0"), 0u);
}

// The soft PLC raises error 2 in the same DB2 word while the scan clears error 1.
TEST_F(OwnBits, ErrorRaisedInTheSameWordDuringTheClearIsKept)
{
    Sim("ERROR 1");
    Scans();
    AfterFirstCallOn(2, [this] { Set("DB2.DBX0.1", 1); });
    ASSERT_EQ(link_.ScanErrorBlock(), 0);
    EXPECT_EQ(link_.ErrorQueue->PopMessage(), "1");
    EXPECT_FALSE(link_.ErrorQueue->HasData());
    EXPECT_EQ(Get("DB2.DBX0.0"), 0) << "the error taken is cleared";
    EXPECT_EQ(Get("DB2.DBX0.1"), 1) << "the error raised meanwhile is kept";
    ASSERT_EQ(link_.ScanErrorBlock(), 0);
    EXPECT_EQ(link_.ErrorQueue->PopMessage(), "2");
}

// The soft PLC posts events and changes its own bytes during the DB1 exchange.
TEST_F(OwnBits, HandshakeKeepsWhatTheSoftPlcWritesDuringTheExchange)
{
    Set("DB1.DBB4", 0x01);
    Scans();
    AfterFirstCallOn(1, [this] {
        Set("DB1.DBB4", 0x03);  // a second event bit beside the one the exchange took
        Set("DB1.DBB6", 0x42);  // an event byte that was empty at the read
        Set("DB1.DBB16", 0x5A);
        Set("DB1.DBW10", 0x0123);
    });
    link_.PcReady = true;
    link_.ReversePolarity = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(link_.PlcEvents[0], 0x01u);
    EXPECT_EQ(Get("DB1.DBB4"), 0x02) << "only the bit taken is cleared";
    EXPECT_EQ(Get("DB1.DBB6"), 0x42) << "the event posted meanwhile survives";
    EXPECT_EQ(Get("DB1.DBB16"), 0x5A);
    EXPECT_EQ(Get("DB1.DBW10"), 0x0123);
    EXPECT_EQ(Get("DB1.DBB3"), 0x01) << "the PC's own bytes are written";
    EXPECT_EQ(Get("DB1.DBB12"), 0x01);

    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    // The bit taken first is still held: only the cycle lets go of it, once it has read the
    // counters it announces.
    EXPECT_EQ(link_.PlcEvents[0], 0x03u);
    EXPECT_EQ(link_.PlcEvents[2], 0x42u);
    EXPECT_EQ(Get("DB1.DBB4"), 0);
    EXPECT_EQ(Get("DB1.DBB6"), 0);
}

// The sign-off writes DBB2 and DBB3 alone.
TEST_F(OwnBits, ExitHandshakeWritesOnlyTheCommandBytes)
{
    Set("DB1.DBB5", 0x07);
    AfterFirstCallOn(1, [this] { Set("DB1.DBB5", 0x0F); });
    link_.PcReady = true;
    ASSERT_EQ(link_.SendExitHandshake(), 0);
    EXPECT_EQ(Get("DB1.DBB5"), 0x0F) << "the event stays for the next exchange";
    EXPECT_EQ(Get("DB1.DBX3.0"), 0) << "PcReady falls";
    EXPECT_EQ(Get("DB1.DBX2.0"), 1) << "StopRequest";
    EXPECT_EQ(Get("DB1.DBX2.6"), 1) << "AlarmRequest";
}

}  // namespace
