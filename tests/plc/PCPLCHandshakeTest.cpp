/*
 * Checks the cyclic exchange of DB1 between the link and a soft PLC. Each test sets flags on the
 * link or bytes in the soft PLC, calls ExchangeHandshake and then compares the link's fields or
 * DB1 as the soft PLC holds it. The tests call Scans to let the soft PLC move on, so two exchanges
 * with no scan between them see the same activity word. An exchange returns 0 when DB1 was both
 * read and written, and 1 when either step failed. Tests that depend on the primary program's DB1
 * layout begin with KV_PRIMARY_ONLY.
 */
#include "plc/PCPLC.h"

#include "plc/PLCLinkHost.h"
#include "platform/rtl/Clock.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <map>
#include <string>

namespace {

class Handshake : public SoftPlcFixture {
protected:
    // DB1 byte n as the soft PLC holds it now.
    uint8_t Db1(int n) { return S7Bytes(1)[size_t(n)]; }
    // Built after the SoftPlcFixture base and destroyed before it. gtest makes a new fixture
    // object for each test, so no request or option flag carries over from one test to the next.
    TPCPLC link_;
};

// ActivityChanged compares DBW8 with the word of the exchange before, so it tells whether the PLC
// has moved since then, not whether the link works: an exchange can return 0 and still show no
// activity.
TEST_F(Handshake, ActivityChangeIsDetectedOncePerMove)
{
    Scans();
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    const uint32_t first = link_.LastActivityWord;
    EXPECT_EQ(link_.ActivityWord, int32_t(first));
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_FALSE(link_.ActivityChanged) << "same DBW8 twice";
    Scans();
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_TRUE(link_.ActivityChanged);
    EXPECT_NE(link_.LastActivityWord, first);
    EXPECT_EQ(uint32_t(link_.ActivityWord), link_.LastActivityWord.load());

    Sim("FREEZE ON");
    Scans(2);
    // This exchange takes up whatever moved before the freeze took hold. The next one compares two
    // equal words, and its result is the one that counts.
    link_.ExchangeHandshake();
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_FALSE(link_.ActivityChanged) << "a frozen soft PLC shows no activity";
}

TEST_F(Handshake, AutoRunIsSentInExactlyOneExchange)
{
    // The start state has StopRequest set, as the Reset test shows, so a start needs it cleared
    // first.
    link_.StopRequest = false;
    link_.AutoRunRequest = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x10, 0x10);
    // The exchange that wrote the bit also drops the request. That is why the next exchange writes
    // DBX2.4 as 0 although nobody cleared the flag here.
    EXPECT_FALSE(link_.AutoRunRequest);
    Scans();
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x10, 0);
    // The extra scans give a repeated start time to reach the log before its entries are counted.
    Scans(3);
    EXPECT_EQ(LogCount("AUTORUN"), 1u);
    EXPECT_FALSE(link_.MachineStopped) << "the machine runs";

    // The cycle request follows the same rule on DBX2.5. No scan is needed between the two
    // exchanges because the bit is read straight from DB1.
    link_.CycleRunRequest = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x20, 0x20);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x20, 0);
}

// AlarmHold decides whether an exchange that has sent DBX2.6 also clears AlarmRequest. With the
// hold set, the request stays up until the caller clears it.
TEST_F(Handshake, HeldAlarmRepeatsAOneShotAlarmDoesNot)
{
    link_.AlarmRequest = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x40, 0x40);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x40, 0) << "a one-shot alarm goes once";

    link_.AlarmRequest = true;
    link_.AlarmHold = true;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        EXPECT_EQ(Db1(2) & 0x40, 0x40) << "exchange " << i;
        EXPECT_TRUE(link_.AlarmRequest);
    }
    link_.AlarmRequest = false;
    link_.AlarmHold = false;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x40, 0);
}

TEST_F(Handshake, EventBytesAreTakenAndZeroed)
{
    // Four different values, so that a byte landing in the wrong element of PlcEvents shows. DBB4
    // goes to element 0 and DBB7 to element 3.
    Set("DB1.DBB4", 0x11);
    Set("DB1.DBB5", 0x22);
    Set("DB1.DBB6", 0x33);
    Set("DB1.DBB7", 0xFF);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(link_.PlcEvents[0], 0x11u);
    EXPECT_EQ(link_.PlcEvents[1], 0x22u);
    EXPECT_EQ(link_.PlcEvents[2], 0x33u);
    EXPECT_EQ(link_.PlcEvents[3], 0xFFu);
    // The exchange writes zeros back after taking the events, so an event byte is not taken a
    // second time at the next exchange.
    for (int n = 4; n <= 7; ++n) EXPECT_EQ(Db1(n), 0) << "DBB" << n;
}

TEST_F(Handshake, OutBytesCarryTheRequestsAndTheConstantBit)
{
    link_.StopRequest = true;
    link_.ErrorAcknowledge = true;
    link_.FeedingStop = true;
    link_.SlowMotionIndex = true;
    link_.PcReady = true;
    link_.ReferenceStop = true;
    // Of the six flags, four land in DBB2 and two in DBB3. The fifth bit set in DBB2, 0x04,
    // belongs to no flag, so it remains when all six are cleared below.
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2), 0x01 | 0x02 | 0x04 | 0x08 | 0x80);
    EXPECT_EQ(Db1(3), 0x09);

    link_.StopRequest = false;
    link_.ErrorAcknowledge = false;
    link_.FeedingStop = false;
    link_.SlowMotionIndex = false;
    link_.PcReady = false;
    link_.ReferenceStop = false;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2), 0x04) << "bit 2 is always 1";
    EXPECT_EQ(Db1(3), 0x00);
}

TEST_F(Handshake, StatusBitsOfDbb0AreCopied)
{
    Scans();
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_TRUE(link_.MachineStopped) << "the soft PLC starts stopped";
    EXPECT_FALSE(link_.ErrorUpdated);
    EXPECT_FALSE(link_.ManualExecute);
    // 0x1F sets bits 0 to 4, one for each of the five status flags checked below.
    Set("DB1.DBB0", 0x1F);  // the PLC-owned truth; re-asserted at the next scan, then recomputed
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_TRUE(link_.MachineStopped);
    EXPECT_TRUE(link_.ErrorUpdated);
    EXPECT_TRUE(link_.StatusBit2);
    EXPECT_TRUE(link_.ManualExecute);
    EXPECT_TRUE(link_.StatusBit4);
}

TEST_F(Handshake, BcdTimesBecomeTexts)
{
    KV_PRIMARY_ONLY(
        "four BCD digits; the variant's three are tests/variant/plc/LinkAdditionsTest.cpp");
    struct Case {
        uint16_t word;
        const char* cycle;
        const char* uph;
    };
    // The digits count units of 10 ms: 0x0246 is 246 units, so 2460 ms, and the rate is 360000 /
    // 246. A word of 0 gives the rate "0" instead of a division by zero. For 0x001A the sum is 1 *
    // 10 + 10 = 20 units, hence 200 ms and 360000 / 20 = 18000 an hour.
    const Case cases[] = {
        {0x0246, "2460MS", "1463"},  // 100 / 246 * 3600 = 1463.41
        {0x0000, "0MS", "0"},       {0x0001, "10MS", "360000"}, {0x9999, "99990MS", "36"},
        {0x001A, "200MS", "18000"},  // a nibble above 9 counts at its value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycle);
        Set("DB1.DBW10", c.word);
        // DBW14 holds the test time and DBW10 the cycle time, from which the rate is also worked
        // out. Both get the same word here, so one expected text serves for both times.
        Set("DB1.DBW14", c.word);
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        EXPECT_EQ(link_.CycleTimeText(), c.cycle);
        EXPECT_EQ(link_.UphText(), c.uph);
        EXPECT_EQ(link_.TestTimeText(), c.cycle);
    }
    EXPECT_EQ(TPCPLC::DecodeBCDTime(0x0246), 246.0);
    // Each nibble counts 15 at its decimal place: 15 * (1000 + 100 + 10 + 1) = 16665. Such a word
    // is decoded, not refused.
    EXPECT_EQ(TPCPLC::DecodeBCDTime(0xFFFF), 16665.0);
}

// Stands in for the settings behind DBX23.2, the one bit of the option bytes that comes from the
// host and not from a flag of the link.
struct EmptyPocketHost : IPLCLinkHost {
    std::atomic<bool> emptyPocket{false};
    bool UseTapeConsecutiveEmptyPocket() const override { return emptyPocket; }
};

// Where each option goes, as the handshake block's option table has it, kept apart from the
// link's own table so that a row moved or swapped there is caught here.
struct ExpectedOption {
    const char* name;
    int byte;
    int bit;
};
// Compared with the link's table row by row, so order and spelling count as well as the address: a
// new option goes in at the same place in both. DBX23.2 has no row because the host supplies it.
const ExpectedOption kExpectedOptions[] = {
    {"ReversePolarity", 12, 0},
    {"EnableTest1", 12, 1},
    {"EnableTest2", 12, 2},
    {"EnableTest3", 12, 3},
    {"TestStation1Fitted", 12, 4},
    {"TestStation2Fitted", 12, 5},
    {"TestStation3Fitted", 12, 6},
    {"VisionStation1Fitted", 12, 7},
    {"VisionStation2Fitted", 13, 0},
    {"VisionStation3Fitted", 13, 1},
    {"OrientationVisionFitted", 13, 2},
    {"Precisor1Fitted", 13, 3},
    {"Precisor2Fitted", 13, 4},
    {"Precisor3Fitted", 13, 5},
    {"Turner1Fitted", 13, 6},
    {"Turner2Fitted", 13, 7},
    {"ParallelResult", 18, 0},
    {"TapePitch1", 18, 1},
    {"TapePitch2", 18, 2},
    {"TapePitch3", 18, 3},
    {"TapePitchX", 18, 4},
    {"PlacementDownIndexUp", 18, 5},
    {"PlacementDownUpIndex", 18, 6},
    {"ResultMatching", 18, 7},
    {"Turner3Fitted", 19, 0},
    {"LaserMarking", 19, 1},
    {"LinearMotor", 19, 2},
    {"TransferStation", 19, 3},
    {"ParityCheckResult", 19, 4},
    {"InputActiveHigh", 19, 5},
    {"OutputActiveHigh", 19, 6},
    {"EOTActiveHigh", 19, 7},
    {"BinSorterA", 20, 0},
    {"BinSorterB", 20, 1},
    {"OpenShortStationFitted", 20, 2},
    {"ClearBinMT1", 20, 3},
    {"EnableTest4", 20, 4},
    {"TestStation4Fitted", 20, 5},
    {"TestModeParallel", 20, 6},
    {"TestModeSerialSync", 20, 7},
    {"TestModeSerialAsync", 21, 0},
    {"Orientation2Position2", 21, 1},
    {"Orientation1Position3", 21, 2},
    {"Precisor4Fitted", 21, 3},
    {"Turner4Fitted", 21, 4},
    {"OpenShortTest", 21, 5},
    {"TransferOff", 21, 6},
    {"RetestEnabled", 21, 7},
    {"ControlBits[0]", 22, 0},
    {"ControlBits[1]", 22, 1},
    {"ControlBits[2]", 22, 2},
    {"ControlBits[3]", 22, 3},
    {"ControlBits[4]", 22, 4},
    {"ControlBits[5]", 22, 5},
    {"ControlBits[6]", 22, 6},
    {"ControlBits[7]", 22, 7},
    {"Precisor5Fitted", 23, 0},
    {"Precisor6Fitted", 23, 1},
    {"MotorisedSealing", 23, 3},
    {"ControlFileVA", 23, 4},
    {"SplitTestFT", 23, 5},
    {"SplitTestFC", 23, 6},
    {"BlackResin", 23, 7},
    {"TestStation5Fitted", 26, 0},
    {"TestStation6Fitted", 26, 1},
    {"EnableTest5", 26, 4},
    {"EnableTest6", 26, 5},
    {"VisionStation7Fitted", 29, 4},
    {"VisionStation8Fitted", 29, 5},
    {"BarcodeScan", 29, 6},
    {"ReelChangerModule", 29, 7},
    {"TurretSideADisabled", 30, 3},
    {"TurretSideBDisabled", 30, 4},
    {"PusherDown", 30, 5},
    {"VisionStation4Fitted", 30, 7},
    {"VisionStation5Fitted", 31, 0},
    {"VisionStation6Fitted", 31, 1},
    {"MultiBinStationFitted[0]", 31, 2},
    {"MultiBinStationFitted[1]", 31, 3},
    {"MultiBinStationFitted[2]", 31, 4},
    {"MultiBinStationFitted[3]", 31, 5},
    {"LCTDisabled", 33, 0},
    {"DualLotMarker", 33, 1},
    {"AllVisionStationsInspect", 34, 0},
    {"VisionStationInspects[0]", 34, 1},
    {"VisionStationInspects[1]", 34, 2},
    {"VisionStationInspects[2]", 34, 3},
    {"VisionStationInspects[3]", 34, 4},
    {"VisionStationInspects[4]", 34, 5},
    {"VisionStationInspects[5]", 34, 6},
    {"VisionStationInspects[6]", 34, 7},
    {"VisionStationInspects[7]", 35, 0},
    {"BarcodeInspectionActivated", 35, 1},
};

// The DB1 bytes in which the table above has at least one bit. An option placed in a further byte
// needs that byte here too, or the bit test below does not look at it.
const int kOptionBytes[] = {12, 13, 18, 19, 20, 21, 22, 23, 26, 29, 30, 31, 33, 34, 35};

TEST_F(Handshake, OptionTableHoldsEveryOptionAtItsBit)
{
    KV_PRIMARY_ONLY(
        "the variant's DB1 is 16 words with its own option bytes 28 to 31 (tests/variant/plc)");
    const auto rows = TPCPLC::OptionBits();
    // Must be an ASSERT: the loop indexes kExpectedOptions by the link's row count, and a longer
    // table would read past its end.
    ASSERT_EQ(rows.size(), std::size(kExpectedOptions));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(kExpectedOptions[i].name);
        EXPECT_STREQ(rows[i].Name, kExpectedOptions[i].name);
        EXPECT_EQ(rows[i].Byte, kExpectedOptions[i].byte);
        EXPECT_EQ(rows[i].Bit, kExpectedOptions[i].bit);
    }
}

// Every option flag reaches its own DB1 bit and no other; the bits nobody owns stay 0.
TEST_F(Handshake, EachOptionFlagSetsExactlyItsBit)
{
    KV_PRIMARY_ONLY(
        "the variant's DB1 is 16 words with its own option bytes 28 to 31 (tests/variant/plc)");
    // Whatever the soft PLC left in the out bytes, the exchange composes them afresh.
    for (int b : kOptionBytes) Set("DB1.DBB" + std::to_string(b), 0xFF);
    // One flag at a time is raised, sent and looked for in all the option bytes. For TapePitchX,
    // DBB18 must read 0x10 and the other fourteen bytes 0, which also shows that the previous
    // row's bit has gone.
    for (const TOptionBit& row : TPCPLC::OptionBits()) {
        SCOPED_TRACE(row.Name);
        row.Flag(link_) = true;
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        const auto db1 = S7Bytes(1);
        for (int b : kOptionBytes)
            EXPECT_EQ(db1[size_t(b)], b == row.Byte ? 1 << row.Bit : 0) << "DBB" << b;
        // Without this the next row would find two bits set.
        row.Flag(link_) = false;
    }

    // Every flag at once fills exactly the table's bits, and Reset clears them all.
    for (const TOptionBit& row : TPCPLC::OptionBits()) row.Flag(link_) = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    // A byte's entry starts at 0 when first used and gathers the bits of its rows. DBB23 comes to
    // 0xFB: all bits but bit 2, which stays 0 while no host is set.
    std::map<int, int> expected;
    for (const ExpectedOption& o : kExpectedOptions) expected[o.byte] |= 1 << o.bit;
    const auto db1 = S7Bytes(1);
    for (int b : kOptionBytes) EXPECT_EQ(db1[size_t(b)], expected[b]) << "DBB" << b;
    link_.Reset();
    for (const TOptionBit& row : TPCPLC::OptionBits()) EXPECT_FALSE(row.Flag(link_)) << row.Name;

    // Reset has just cleared the option flags, so whatever DBB23 shows from here on comes from the
    // host. The host is asked at each exchange, so a changed setting needs no further call on the
    // link.
    EmptyPocketHost host;
    link_.SetHost(&host);
    host.emptyPocket = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(23), 0x04) << "DBX23.2 from the settings at this exchange";
    host.emptyPocket = false;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(23), 0x00);
    // The host is a local and is destroyed before link_, which must not keep a pointer to it.
    link_.SetHost(nullptr);
}

// A running machine reports its cycle and test time, so the station shows them and a rate.
TEST_F(Handshake, RunningMachineShowsItsCycleTimeAndUnitsPerHour)
{
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(link_.CycleTimeText(), "0MS") << "no cycle has run yet";
    EXPECT_EQ(link_.UphText(), "0");
    link_.StopRequest = false;
    link_.AutoRunRequest = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    // One full cycle has to pass before there is a time to report. Its 200 ms arrive as 20 units,
    // hence the rate of 360000 / 20 = 18000.
    Scans(config_.cycleScans);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(link_.CycleTimeText(), "200MS") << "20 scans of 10 ms";
    EXPECT_EQ(link_.UphText(), "18000");
    EXPECT_EQ(link_.TestTimeText(), "120MS");

    // Gives the soft PLC new cycle and test times in milliseconds. Another cycle's scans follow
    // before the texts are read again.
    Sim("TIMES 2460 1200");
    Scans(config_.cycleScans);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(link_.CycleTimeText(), "2460MS");
    EXPECT_EQ(link_.UphText(), "1463");
    EXPECT_EQ(link_.TestTimeText(), "1200MS");
}

// DB1 is written back including bytes the link does not own, and those must return with the value
// just read. The list below, the request bytes 2 and 3, the event bytes 4 to 7 and the option
// bytes together make up DBB0 to DBB35.
TEST_F(Handshake, BytesMarkedAsReadGoBackAsRead)
{
    KV_PRIMARY_ONLY("the variant's DB1 ends at DBB31 (tests/variant/plc)");
    Set("DB1.DBB16", 0x5A);
    Set("DB1.DBB24", 0xA5);
    Set("DB1.DBB32", 0x3C);
    // No scan runs between the two snapshots, so a difference between them can only come from the
    // exchange.
    const auto before = S7Bytes(1);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    const auto after = S7Bytes(1);
    for (int n : {0, 1, 8, 9, 10, 11, 14, 15, 16, 17, 24, 25, 27, 28, 32})
        EXPECT_EQ(after[size_t(n)], before[size_t(n)]) << "DBB" << n;
}

TEST_F(Handshake, FailedReadChangesNothing)
{
    Set("DB1.DBW10", 0x0246);
    Set("DB1.DBB4", 9);
    Scans();
    // A good exchange first, so that the link holds known values: event 9 and a cycle time of 2460
    // ms. The failed one must leave them as they are.
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    link_.AutoRunRequest = true;
    link_.AlarmRequest = true;
    const auto activity = link_.ActivityWord.load();
    const bool stopped = link_.MachineStopped;
    // Moves the activity word on, so that an unchanged ActivityWord below shows the old value was
    // kept. For the same reason DBB4 gets 7, which differs from the 9 already taken.
    Scans();
    Set("DB1.DBB4", 7);
    Sim("FAULT DB1 UNREADABLE");
    EXPECT_EQ(link_.ExchangeHandshake(), 1);
    EXPECT_EQ(link_.ActivityWord, activity);
    EXPECT_EQ(link_.MachineStopped, stopped);
    EXPECT_EQ(link_.PlcEvents[0], 9u);
    EXPECT_TRUE(link_.AutoRunRequest) << "a request that was not sent stays pending";
    EXPECT_TRUE(link_.AlarmRequest);
    EXPECT_EQ(link_.CycleTimeText(), "2460MS");
    EXPECT_EQ(Db1(4), 7) << "the event byte was not written";

    // Each fault is lifted before the next is set, so that every failing exchange has a single
    // cause.
    Sim("FAULT CLEAR");
    Sim("FAULT DB1 UNWRITABLE");
    EXPECT_EQ(link_.ExchangeHandshake(), 1) << "a failed write reports the lost link too";
    Sim("FAULT CLEAR");
    Sim("LINK DOWN");
    EXPECT_EQ(link_.ExchangeHandshake(), 1);
}

// End Lot's hold of the machine over the real exchange: a soft PLC that reports a standing
// machine holds it only once an exchange has written the stop request to it. Here the machine
// stands (the soft PLC starts stopped) and the last exchange went without the request (an
// operator's start had cleared it); the request raised now has not reached the soft PLC, and
// with DB1 refusing writes, or the link down, it never does, so the machine is not held.
TEST_F(Handshake, AStandingMachineIsHeldOnlyOnceAnExchangeHasWrittenTheStopRequest)
{
    rtl::ScopedFakeClock clock;  // the report stays current, the wait takes no time
    // HoldUntilStopped raises StopRequest itself and leaves it raised when it returns false. With
    // a wait of 0 ms it answers from what is known at the moment of the call.
    const auto holdsNow = [&] { return link_.HoldUntilStopped(std::chrono::milliseconds(0)); };
    struct Case {
        const char* fault;
        const char* cleared;
    } cases[] = {{"FAULT DB1 UNWRITABLE", "FAULT CLEAR"}, {"LINK DOWN", "LINK UP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Takes back the request left by the previous round. The exchange below then writes DBX2.0
        // as 0, so both cases start from a machine that stands without being held.
        link_.StopRequest = false;
        Scans();
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        ASSERT_TRUE(link_.MachineStopped) << "the soft PLC reports the machine standing";
        EXPECT_FALSE(holdsNow()) << "the request raised now has not reached the soft PLC";
        Sim(c.fault);
        EXPECT_EQ(link_.ExchangeHandshake(), 1);
        // Db1 looks into the soft PLC's own memory, so it can be read even with the link down.
        EXPECT_EQ(Db1(2) & 0x01, 0) << "the request never reached the soft PLC";
        EXPECT_FALSE(holdsNow());
        Sim(c.cleared);
        Scans();
        // Sends the request still standing from the calls above. Nothing in the test raises it
        // again, so a failed exchange must leave StopRequest set.
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        EXPECT_EQ(Db1(2) & 0x01, 0x01);
        EXPECT_TRUE(holdsNow()) << "written and reported standing since";
    }
}

TEST_F(Handshake, ResetRestoresTheStartState)
{
    // Fields are first moved away from their start values, so that a field Reset forgets shows up
    // below.
    link_.MachineStopped = true;
    link_.ErrorUpdated = false;
    link_.PlcEvents[2] = 5;
    link_.StopRequest = false;
    link_.AutoRunRequest = true;
    link_.AlarmRequest = true;
    link_.AlarmHold = true;
    link_.ManualExecute = true;
    link_.IXEReferencePending = true;
    link_.EnableTest2 = true;
    link_.ControlBits[3] = true;
    // Every option flag of the table, which each program lays out in its own DB1 bytes.
    for (const TOptionBit& row : TPCPLC::OptionBits()) row.Flag(link_) = true;
    link_.PcReady = true;
    link_.ErrorAcknowledge = true;
    link_.YieldCounts[17] = 4;
    link_.TotalCount = 9;
    link_.TapeCounts[5] = 3;
    link_.SetManualRequestBit(20, 1);

    // The start state is not all zeros: StopRequest, ErrorUpdated, StatusBit2 and ActivityChanged
    // come back true. MachineStopped comes back false until an exchange reports otherwise.
    link_.Reset();
    EXPECT_FALSE(link_.MachineStopped);
    EXPECT_TRUE(link_.ErrorUpdated);
    EXPECT_TRUE(link_.StatusBit2);
    EXPECT_EQ(link_.PlcEvents[2], 0u);
    EXPECT_TRUE(link_.StopRequest);
    EXPECT_TRUE(link_.ActivityChanged);
    EXPECT_FALSE(link_.AutoRunRequest);
    EXPECT_FALSE(link_.AlarmRequest);
    EXPECT_FALSE(link_.EnableTest2);
    EXPECT_FALSE(link_.ControlBits[3]);
    for (const TOptionBit& row : TPCPLC::OptionBits()) EXPECT_FALSE(row.Flag(link_)) << row.Name;
    EXPECT_FALSE(link_.PcReady);
    EXPECT_FALSE(link_.ErrorAcknowledge);
    EXPECT_EQ(link_.YieldCounts[17], 0);
    EXPECT_EQ(link_.TotalCount, 0);
    EXPECT_EQ(link_.TapeCounts[5], 0);
    EXPECT_EQ(link_.ManualImage[12], 0);
    EXPECT_TRUE(link_.ManualExecute) << "kept";
    EXPECT_TRUE(link_.IXEReferencePending) << "kept";
    // Because the hold outlives Reset, an alarm raised afterwards repeats at each exchange until
    // the caller clears AlarmRequest or AlarmHold.
    EXPECT_TRUE(link_.AlarmHold) << "kept";
}

}  // namespace
