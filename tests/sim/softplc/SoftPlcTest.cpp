#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "sim/softplc/Address.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using plc32::Image;
using softplc::Config;
using softplc::SoftPlc;
using Bytes = std::vector<uint8_t>;

Config TestConfig()
{
    Config c = Config::Defaults();
    c.manualScans = 3;
    c.cycleScans = 4;
    return c;
}

// Drives the soft PLC scan by scan and plays the PC through the data-exchange calls.
class SoftPlcTest : public ::testing::Test {
protected:
    SoftPlcTest()
        : config_(TestConfig()),
          image_(Image::CreatePrivate(config_.layout)),
          scoped_(image_),
          plc_(image_, config_)
    {
    }

    void Scans(int n)
    {
        for (int i = 0; i < n; ++i) plc_.Scan();
    }

    // A block in the PC's byte order, as the program reads it.
    Bytes Read(int db, int words, int start = 0)
    {
        Bytes buf(size_t(words) * 2);
        EXPECT_NE(ReadVals('D', start, db, words, buf.data()), 0);
        return buf;
    }
    void Write(int db, const Bytes& buf, int start = 0)
    {
        ASSERT_NE(WriteVals('D', start, db, int(buf.size() / 2), buf.data()), 0);
    }
    // S7 byte n of a PC-order buffer read from word 0.
    static uint8_t& S7(Bytes& buf, size_t n) { return buf[n ^ 1]; }
    static uint16_t Word(const Bytes& buf, size_t s7Byte)
    {
        return uint16_t(buf[s7Byte] | buf[s7Byte + 1] << 8);
    }
    static uint32_t Dword(const Bytes& buf, size_t s7Byte)
    {
        return uint32_t(Word(buf, s7Byte)) << 16 | Word(buf, s7Byte + 2);
    }

    // The PC's exchange of DB1: everything back as read but the given out byte.
    void SetPcByte(size_t s7Byte, uint8_t value)
    {
        Bytes db1 = Read(1, 18);
        S7(db1, s7Byte) = value;
        Write(1, db1);
    }
    // The PC's mailbox command: value in DBW12, letters in DBB14 and DBB15.
    void PostMailbox(uint8_t first, uint8_t second, uint16_t value)
    {
        Bytes db9 = Read(9, 9);
        S7(db9, 12) = uint8_t(value >> 8);
        S7(db9, 13) = uint8_t(value);
        S7(db9, 14) = first;
        S7(db9, 15) = second;
        Write(9, db9);
    }
    bool Db1Bit(size_t s7Byte, int bit)
    {
        Bytes db1 = Read(1, 18);
        return S7(db1, s7Byte) & (1 << bit);
    }
    size_t LogCount(const std::string& entry)
    {
        auto log = plc_.CommandLog();
        return size_t(std::count(log.begin(), log.end(), entry));
    }
    std::string Cmd(const std::string& line) { return plc_.Execute(line); }

    Config config_;
    std::shared_ptr<Image> image_;
    plc32::test::ScopedImage scoped_;
    SoftPlc plc_;
};

TEST_F(SoftPlcTest, ActivityWordChangesEveryScanUnlessFrozen)
{
    Scans(1);
    uint16_t a = Word(Read(1, 18), 8);
    Scans(1);
    uint16_t b = Word(Read(1, 18), 8);
    EXPECT_NE(a, b);
    EXPECT_EQ(Cmd("FREEZE ON"), "OK");
    Scans(2);
    EXPECT_EQ(Word(Read(1, 18), 8), Word(Read(1, 18), 8));
    uint16_t frozen = Word(Read(1, 18), 8);
    Scans(1);
    EXPECT_EQ(Word(Read(1, 18), 8), frozen);
    EXPECT_EQ(Cmd("FREEZE OFF"), "OK");
    Scans(1);
    EXPECT_NE(Word(Read(1, 18), 8), frozen);
}

TEST_F(SoftPlcTest, PlcOwnedBytesAreReassertedPcBytesKept)
{
    EXPECT_EQ(Cmd("SET DB1.DBW10 0x0246"), "OK");  // cycle time, BCD
    EXPECT_EQ(Cmd("SET DB1.DBW14 0x0120"), "OK");
    Scans(1);
    Bytes stale = Read(1, 18);
    const uint16_t activity = Word(stale, 8);
    Scans(1);
    // The PC writes back what it read a scan ago, with its own out bytes and some damage.
    S7(stale, 0) = 0xFF;
    S7(stale, 10) = 0x99;
    S7(stale, 2) = 0x05;   // StopRequest and the constant bit
    S7(stale, 12) = 0x81;  // option bits
    Write(1, stale);
    Scans(1);
    Bytes now = Read(1, 18);
    EXPECT_EQ(Word(now, 8), uint16_t(activity + 2)) << "activity word re-asserted";
    EXPECT_EQ(S7(now, 0), 0x01) << "only 'stopped' is set in DBB0";
    EXPECT_EQ(Word(now, 10), 0x0246);
    EXPECT_EQ(Word(now, 14), 0x0120);
    EXPECT_EQ(S7(now, 2), 0x05);
    EXPECT_EQ(S7(now, 12), 0x81);
}

TEST_F(SoftPlcTest, AutoRunPulseStartsOnceStopRequestStops)
{
    Scans(1);
    EXPECT_TRUE(Db1Bit(0, 0)) << "stopped at power-up";
    SetPcByte(2, 0x14);  // AutoRun, StopRequest clear
    Scans(1);
    EXPECT_FALSE(Db1Bit(0, 0));
    SetPcByte(2, 0x04);  // the pulse is over
    Scans(3);
    EXPECT_FALSE(Db1Bit(0, 0)) << "still running after the pulse";
    SetPcByte(2, 0x05);  // StopRequest
    Scans(1);
    EXPECT_TRUE(Db1Bit(0, 0));
    SetPcByte(2, 0x15);  // AutoRun while StopRequest is set
    Scans(1);
    EXPECT_TRUE(Db1Bit(0, 0)) << "a start is refused while a stop is requested";
    SetPcByte(2, 0x14);  // StopRequest falls, AutoRun still high: no new pulse
    Scans(2);
    EXPECT_TRUE(Db1Bit(0, 0));
    EXPECT_EQ(LogCount("AUTORUN"), 2u);
}

TEST_F(SoftPlcTest, CycleRunStopsByItself)
{
    SetPcByte(2, 0x24);
    Scans(1);
    EXPECT_FALSE(Db1Bit(0, 0));
    SetPcByte(2, 0x04);
    Scans(config_.cycleScans - 1);
    EXPECT_FALSE(Db1Bit(0, 0));
    Scans(1);
    EXPECT_TRUE(Db1Bit(0, 0));
    EXPECT_EQ(LogCount("CYCLERUN"), 1u);
}

TEST_F(SoftPlcTest, ErrorBitsRaisedAcknowledgedAndCleared)
{
    ASSERT_EQ(Cmd("ERROR 1 17 25 32"), "OK");
    Scans(1);
    Bytes db2 = Read(2, 300);
    EXPECT_EQ(S7(db2, 0), 0x01);
    EXPECT_EQ(S7(db2, 2), 0x01);
    EXPECT_EQ(S7(db2, 3), 0x81);
    EXPECT_TRUE(Db1Bit(0, 1)) << "errors announced";

    ASSERT_EQ(Cmd("ERROR 2"), "OK");  // arrives while the first announcement is running
    Scans(3);
    EXPECT_TRUE(Db1Bit(0, 1)) << "held until the PC has cleared DB2";
    SetPcByte(2, 0x02);  // ErrorAcknowledge
    Scans(1);
    EXPECT_NE(Cmd("STATUS").find("acknowledged=1"), std::string::npos);
    Write(2, Bytes(600, 0));  // the PC's scan clears every bit it queued
    Scans(1);
    EXPECT_FALSE(Db1Bit(0, 1));
    EXPECT_EQ(S7(db2 = Read(2, 300), 0), 0) << "error 2 waits for the acknowledge to fall";
    SetPcByte(2, 0x00);
    Scans(1);
    EXPECT_EQ(S7(db2 = Read(2, 300), 0), 0x02);
    EXPECT_TRUE(Db1Bit(0, 1));
}

TEST_F(SoftPlcTest, AnnouncementWaitsForTheAcknowledge)
{
    ASSERT_EQ(Cmd("ERROR 9"), "OK");
    Scans(1);
    Bytes db2 = Read(2, 300);
    EXPECT_EQ(S7(db2, 1), 0x01) << "error 9 is DBX1.0";
    Write(2, Bytes(600, 0));  // cleared without an acknowledge
    Scans(2);
    EXPECT_TRUE(Db1Bit(0, 1));
    SetPcByte(2, 0x02);
    Scans(1);
    EXPECT_FALSE(Db1Bit(0, 1));
}

TEST_F(SoftPlcTest, ClearErrorCommandEmptiesDb2)
{
    ASSERT_EQ(Cmd("ERROR 4800"), "OK");
    Scans(1);
    Bytes db2 = Read(2, 300);
    EXPECT_EQ(S7(db2, 599), 0x80) << "error 4800 is DBX599.7";
    PostMailbox('A', 'C', 0);
    Scans(1);
    db2 = Read(2, 300);
    EXPECT_TRUE(std::all_of(db2.begin(), db2.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(Db1Bit(0, 1));
}

TEST_F(SoftPlcTest, MailboxTakenWithinAScanAndLogged)
{
    PostMailbox('L', 'E', 0x3031);
    Scans(1);
    Bytes db9 = Read(9, 9);
    EXPECT_EQ(Word(db9, 12), 0);
    EXPECT_EQ(Word(db9, 14), 0);
    EXPECT_EQ(LogCount("MAILBOX LE 12337"), 1u);

    ASSERT_EQ(Cmd("MAILBOX BUSY"), "OK");
    PostMailbox('U', 'S', 300);
    Scans(2);
    EXPECT_EQ(Word(Read(9, 9), 14), ('U' << 8 | 'S')) << "left busy";
    ASSERT_EQ(Cmd("MAILBOX FREE"), "OK");
    Scans(1);
    EXPECT_EQ(Word(Read(9, 9), 14), 0);
    EXPECT_EQ(LogCount("MAILBOX US 300"), 1u);

    // Letters are logged as they came, unprintable ones escaped.
    PostMailbox(0, '\n', 5);
    Scans(1);
    EXPECT_EQ(LogCount("MAILBOX \\x00\\x0A 5"), 1u);
}

// The PLC program refuses letters it does not know and values its commands do not take; a refused
// command is taken from the mailbox all the same, so the next one can come.
TEST_F(SoftPlcTest, MailboxRefusesWhatThePlcProgramRefuses)
{
    struct Case {
        char first, second;
        uint16_t value;
        bool refused;
    };
    const Case cases[] = {
        {'Z', 'Z', 1, true},       {'U', 'S', 0, true},       {'U', 'S', 500, true},
        {'U', 'S', 130, true},     {'S', 'C', 99, true},      {'S', 'C', 0, true},
        {'A', 'C', 5, true},       {'L', 'E', 1, true},       {'M', 'O', 0x3033, true},
        {'U', 'H', 33, true},      {'H', 'L', 32001, true},   {'R', 'A', 129, true},
        {'U', 'M', 4, true},       {'U', 'M', 300, true},     {'u', 's', 5, true},
        {'U', 'S', 5, false},      {'U', 'S', 129, false},    {'U', 'S', 0x4131, false},
        {'U', 'S', 0x4231, false}, {'S', 'C', 32, false},     {'L', 'E', 0x3031, false},
        {'M', 'T', 0x3032, false}, {'H', 'L', 32000, false},  {'U', 'M', 203, false},
        {'U', 'M', 9999, false},   {'A', 'C', 0, false},      {'D', '6', 4464, false},
        {'R', 'B', 128, false},    {'C', 'I', 0x3030, false}, {'B', 'L', 500, false},
    };
    for (const Case& c : cases) {
        const std::string shown = std::string{c.first, c.second} + " " + std::to_string(c.value);
        SCOPED_TRACE(shown);
        ASSERT_EQ(Cmd("LOG CLEAR"), "OK");
        PostMailbox(uint8_t(c.first), uint8_t(c.second), c.value);
        Scans(1);
        EXPECT_EQ(Word(Read(9, 9), 14), 0) << "taken either way";
        EXPECT_EQ(LogCount("MAILBOX " + shown), 1u);
        const auto log = plc_.CommandLog();
        const bool refused = std::any_of(log.begin(), log.end(), [&](const std::string& e) {
            return e.rfind("REFUSED " + shown + ": ", 0) == 0;
        });
        EXPECT_EQ(refused, c.refused);
    }
    EXPECT_EQ(plc_.Execute("LOG").find("REFUSED"), std::string::npos) << "BL 500 was last";

    // A refused clear leaves the counters; the accepted one clears them.
    ASSERT_EQ(Cmd("BIN 5 3"), "OK 3");
    for (uint16_t value : {0, 500, 5}) {
        PostMailbox('U', 'S', value);
        Scans(1);
    }
    EXPECT_EQ(LogCount("REFUSED US 0: value outside 1 to 129, \"A1\" or \"B1\""), 1u);
    EXPECT_EQ(Cmd("GET DB12.DBW8"), "OK 0") << "cleared by US 5 only";
    ASSERT_EQ(Cmd("BIN 5 2"), "OK 2") << "US 0 and US 500 had left it at 3";
}

// A twin machine's side clear: "US" "A1" empties sorter A's bins (the first half of 128), "B1"
// sorter B's (65 to 128); the other side's bins and the machine's lot total DB3.DBD84 stay.
TEST_F(SoftPlcTest, ASideClearEmptiesOnlyThatSidesSorter)
{
    ASSERT_EQ(Cmd("BIN 1 7"), "OK 7");
    ASSERT_EQ(Cmd("BIN 64 2"), "OK 2");
    ASSERT_EQ(Cmd("BIN 65 3"), "OK 3");
    ASSERT_EQ(Cmd("BIN 128 4"), "OK 4");
    PostMailbox('U', 'S', 'A' << 8 | '1');
    Scans(1);
    EXPECT_EQ(Cmd("GET DB12.DBW0"), "OK 0") << "bin 1";
    EXPECT_EQ(Cmd("GET DB12.DBW182"), "OK 0") << "bin 64";
    EXPECT_EQ(Cmd("GET DB3.DBD0"), "OK 0") << "bin 1's lot count";
    EXPECT_EQ(Cmd("GET DB12.DBW200"), "OK 3") << "bin 65 is sorter B's";
    EXPECT_EQ(Cmd("GET DB12.DBW326"), "OK 4") << "bin 128 is sorter B's";
    EXPECT_EQ(Cmd("GET DB3.DBD84"), "OK 16") << "the machine's lot total counts both sides";
    PostMailbox('U', 'S', 'B' << 8 | '1');
    Scans(1);
    EXPECT_EQ(Cmd("GET DB12.DBW200"), "OK 0");
    EXPECT_EQ(Cmd("GET DB12.DBW326"), "OK 0");
    EXPECT_EQ(Cmd("GET DB3.DBD296"), "OK 0") << "bin 65's lot count";
}

// Manual actions are interlocked with a running machine: refused, logged and not kept for later.
// The reel aborts go through, since a failed label scan aborts a reel during the run.
TEST_F(SoftPlcTest, ManualActionsAreRefusedWhileTheMachineRuns)
{
    SetPcByte(2, 0x14);  // AutoRun
    Scans(1);
    ASSERT_FALSE(Db1Bit(0, 0)) << "running";
    Bytes db9 = Read(9, 24);
    S7(db9, 0) = 0x01;   // turntable single step
    S7(db9, 2) = 0x80;   // reel abort of tape station 1
    S7(db9, 40) = 0x04;  // vision 8 single step
    Write(9, db9);
    PostMailbox('S', 'C', 5);
    Scans(1);
    db9 = Read(9, 24);
    EXPECT_EQ(S7(db9, 0) | S7(db9, 40) | S7(db9, 2), 0) << "taken, not left pending";
    EXPECT_EQ(LogCount("REFUSED REQUEST DBX0.0: the machine runs"), 1u);
    EXPECT_EQ(LogCount("REFUSED REQUEST DBX40.2: the machine runs"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 0u);
    EXPECT_EQ(LogCount("REQUEST DBX2.7"), 1u) << "the reel abort is performed";
    EXPECT_EQ(LogCount("REFUSED SC 5: the machine runs"), 1u);

    SetPcByte(2, 0x05);  // StopRequest
    Scans(3);
    ASSERT_TRUE(Db1Bit(0, 0));
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 0u) << "a refused request is not performed later";
    S7(db9, 0) = 0x01;
    Write(9, db9);
    PostMailbox('S', 'C', 5);
    Scans(1);
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u) << "stopped, it is performed";
    EXPECT_EQ(LogCount("REFUSED SC 5: the machine runs"), 1u);
    EXPECT_TRUE(Db1Bit(0, 3)) << "a manual action runs";
}

// Every machine cycle posts its cycle and test time in BCD of 10 ms: from the scan, or as set.
TEST_F(SoftPlcTest, CycleAndTestTimesComeFromTheScanOrTheKnob)
{
    auto times = [&] {
        Bytes db1 = Read(1, 18);
        return std::pair{Word(db1, 10), Word(db1, 14)};
    };
    Scans(2);
    EXPECT_EQ(times(), (std::pair<uint16_t, uint16_t>{0, 0})) << "no cycle has run yet";
    SetPcByte(2, 0x14);
    Scans(config_.cycleScans);
    // 4 scans of 10 ms: 40 ms, the test three fifths of it.
    EXPECT_EQ(times(), (std::pair<uint16_t, uint16_t>{0x0004, 0x0002}));

    ASSERT_EQ(Cmd("TIMES 2460 1200"), "OK");
    EXPECT_NE(Cmd("STATUS").find("cycleMs=2460 testMs=1200"), std::string::npos);
    Scans(config_.cycleScans);
    EXPECT_EQ(times(), (std::pair<uint16_t, uint16_t>{0x0246, 0x0120}));

    SetPcByte(2, 0x05);  // stopped: the last times stay
    Scans(config_.cycleScans * 2);
    EXPECT_EQ(times(), (std::pair<uint16_t, uint16_t>{0x0246, 0x0120}));

    ASSERT_EQ(Cmd("TIMES SCAN"), "OK");
    SetPcByte(2, 0x24);  // one cycle
    Scans(config_.cycleScans + 1);
    EXPECT_EQ(times(), (std::pair<uint16_t, uint16_t>{0x0004, 0x0002}));
    EXPECT_TRUE(Db1Bit(0, 0));
}

TEST_F(SoftPlcTest, RequestBitsPerformedAndCleared)
{
    Bytes db9 = Read(9, 24);
    S7(db9, 0) = 0x01;
    S7(db9, 31) = 0x02;
    S7(db9, 47) = 0x80;
    Write(9, db9);
    Scans(1);
    db9 = Read(9, 24);
    EXPECT_EQ(S7(db9, 0), 0);
    EXPECT_EQ(S7(db9, 31), 0);
    EXPECT_EQ(S7(db9, 47), 0);
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX31.1"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX47.7"), 1u);
    EXPECT_TRUE(Db1Bit(0, 3)) << "a manual action runs";
    Scans(config_.manualScans - 1);
    EXPECT_TRUE(Db1Bit(0, 3));
    Scans(1);
    EXPECT_FALSE(Db1Bit(0, 3));
}

TEST_F(SoftPlcTest, ResetButtonInputIdlesHigh)
{
    uint8_t e4 = 0;
    Scans(1);
    ASSERT_NE(ReadVals('E', 4, 0, 1, &e4), 0);
    EXPECT_EQ(e4 & 0x08, 0x08);
    e4 = 0;
    ASSERT_NE(WriteVals('E', 4, 0, 1, &e4), 0);
    Scans(1);
    ASSERT_NE(ReadVals('E', 4, 0, 1, &e4), 0);
    EXPECT_EQ(e4 & 0x08, 0x08) << "the PLC owns its inputs";
    EXPECT_EQ(Cmd("SET E4.3 0"), "OK");  // the operator presses the button
    Scans(1);
    ASSERT_NE(ReadVals('E', 4, 0, 1, &e4), 0);
    EXPECT_EQ(e4 & 0x08, 0);
    EXPECT_EQ(Cmd("GET E4.3"), "OK 0");
}

TEST_F(SoftPlcTest, UnitsThroughBinsAndCounters)
{
    EXPECT_EQ(Cmd("BIN 5 3"), "OK 3");
    EXPECT_EQ(Cmd("BIN 21"), "OK 1");
    Bytes db12 = Read(12, 380);
    EXPECT_EQ(Word(db12, 8), 3) << "bin 5 is DB12.DBW8";
    EXPECT_EQ(Word(db12, 96), 1) << "bin 21 is DB12.DBW96";
    Bytes db3 = Read(3, 278);
    EXPECT_EQ(Dword(db3, 16), 3u) << "bin 5 is DB3.DBD16";
    EXPECT_EQ(Dword(db3, 120), 1u) << "bin 21 is DB3.DBD120";
    EXPECT_EQ(Dword(db3, 84), 4u) << "total";

    // "US" with the bin number clears it.
    PostMailbox('U', 'S', 5);
    Scans(1);
    EXPECT_EQ(Word(Read(12, 380), 8), 0);
    EXPECT_EQ(Dword(Read(3, 278), 16), 0u);
    EXPECT_EQ(Dword(Read(3, 278), 84), 4u) << "an emptied container's units stay in the lot";

    // The bin count + 1 clears every bin and starts the lot's totals again.
    PostMailbox('U', 'S', 129);
    Scans(1);
    db3 = Read(3, 278);
    EXPECT_EQ(Word(Read(12, 380), 96), 0) << "bin 21";
    EXPECT_EQ(Dword(db3, 120), 0u) << "bin 21";
    EXPECT_EQ(Dword(db3, 84), 0u) << "the lot total";
    EXPECT_EQ(Cmd("BIN 5"), "OK 1");
    EXPECT_EQ(Cmd("GET DB3.DBD84"), "OK 1") << "the next lot counts from 0";

    EXPECT_EQ(Cmd("SET DB12.DBW340 65535"), "OK");
    EXPECT_EQ(Cmd("BUMP DB12.DBW340"), "OK 0") << "16-bit counters wrap";
    EXPECT_EQ(Cmd("BUMP DB12.DBD348 70000"), "OK 70000");
    EXPECT_EQ(Dword(Read(12, 380), 348), 70000u);
    EXPECT_EQ(Cmd("HANDLERBIN 82 2"), "OK 2");
    EXPECT_EQ(Word(Read(94, 82), 162), 2);
    EXPECT_EQ(Cmd("GET DB94.DBW162"), "OK 2");
}

// Each new-lot command starts the lot's own counts of DB12 again: both insertions and the
// fourteen reject places (the vision places among them). The sort bins stay for the all-bins
// clear, the reels' taped counts for their reel, and the lot continued after a restart ("LA")
// keeps everything.
// The primary's reject-bin scans end in "UR" with the other-reject bin and "UV" with the
// vision-reject bin: the PLC clears that bin's counter and no other. Other-reject bin 20 is top
// vision A's place, DBW342; 210 bottom vision B's, DBW374; bin 5 has no counter. Vision-reject
// bin 1 is DBW1700, 21 (side B's first) DBW1740, 40 DBW1778.
TEST_F(SoftPlcTest, RejectBinClearsEmptyTheScannedBinsCounterOnly)
{
    const struct {
        char second;
        uint16_t bin;
        int word;
    } cases[] = {{'R', 20, 342}, {'R', 210, 374}, {'R', 99, 328}, {'R', 304, 368},
                 {'V', 1, 1700}, {'V', 21, 1740}, {'V', 40, 1778}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("U") + c.second + " " + std::to_string(c.bin));
        for (int w : {328, 342, 344, 368, 374, 1700, 1702, 1740, 1778})
            ASSERT_EQ(Cmd("SET DB12.DBW" + std::to_string(w) + " 5"), "OK");
        PostMailbox('U', c.second, c.bin);
        Scans(1);
        for (int w : {328, 342, 344, 368, 374, 1700, 1702, 1740, 1778})
            EXPECT_EQ(Cmd("GET DB12.DBW" + std::to_string(w)), w == c.word ? "OK 0" : "OK 5")
                << "DB12.DBW" << w;
    }
    // A bin the PLC keeps no counter for (other-reject bin 5, vision-reject bin 41) clears none.
    PostMailbox('U', 'R', 5);
    Scans(1);
    PostMailbox('U', 'V', 41);
    Scans(1);
    for (int w : {328, 344, 1702}) EXPECT_EQ(Cmd("GET DB12.DBW" + std::to_string(w)), "OK 5");
}

TEST_F(SoftPlcTest, ANewLotCommandStartsTheLotsOwnCountsAgain)
{
    const struct {
        char first, second;
        bool clears;
    } commands[] = {{'L', 'N', true}, {'L', 'C', true}, {'L', 'A', false}, {'U', 'B', false}};
    const char* const lotCounters[] = {"DB12.DBD348", "DB12.DBD408", "DB12.DBW328", "DB12.DBW340",
                                       "DB12.DBW342", "DB12.DBW346", "DB12.DBW368", "DB12.DBW374"};
    for (const auto& c : commands) {
        SCOPED_TRACE(std::string(1, c.first) + c.second);
        ASSERT_EQ(Cmd("INSERTION A 5").rfind("OK", 0), 0u);
        ASSERT_EQ(Cmd("INSERTION B 2").rfind("OK", 0), 0u);
        for (int place = 1; place <= 14; ++place)
            ASSERT_EQ(Cmd("REJECT " + std::to_string(place) + " 3").rfind("OK", 0), 0u);
        ASSERT_EQ(Cmd("BIN 5 4").rfind("OK", 0), 0u);
        ASSERT_EQ(Cmd("TAPE 1 7").rfind("OK", 0), 0u);
        const std::string bin = Cmd("GET DB12.DBW8"), reel = Cmd("GET DB12.DBW46");
        const std::string insertion = Cmd("GET DB12.DBD348");
        PostMailbox(uint8_t(c.first), uint8_t(c.second), 0);
        Scans(1);
        for (const char* at : lotCounters)
            EXPECT_EQ(Cmd(std::string("GET ") + at) == "OK 0", c.clears) << at;
        if (!c.clears) EXPECT_EQ(Cmd("GET DB12.DBD348"), insertion);
        EXPECT_EQ(Cmd("GET DB12.DBW8"), bin) << "the sort bin";
        EXPECT_EQ(Cmd("GET DB12.DBW46"), reel) << "tape 1's reel";
        if (c.clears) EXPECT_EQ(Cmd("INSERTION A"), "OK 1") << "the next lot counts from 0";
    }
}

// A reel abort, by its request bit or by its profile command, ends the station's reel: the next
// reel's taped count starts from 0 and the station's change bit tells the PC. The other
// stations' reels keep theirs.
TEST_F(SoftPlcTest, AReelAbortStartsTheStationsTapedCountAgain)
{
    const struct {
        int station;
        size_t byte;
        int bit;
        char letter;
    } stations[] = {{1, 2, 7, 'O'}, {2, 3, 0, 'P'}, {3, 3, 1, 'Q'},
                    {4, 3, 2, 'R'}, {5, 3, 3, 'S'}, {6, 3, 4, 'T'}};
    const int tapeByte[] = {46, 54, 62, 70, 78, 86};
    const std::pair<size_t, int> change[] = {{6, 5}, {6, 6}, {6, 7}, {7, 0}, {7, 1}, {7, 2}};
    for (const auto& s : stations) {
        for (bool byCommand : {false, true}) {
            SCOPED_TRACE("station " + std::to_string(s.station) +
                         (byCommand ? " by command" : " by request bit"));
            for (int n = 1; n <= 6; ++n)
                ASSERT_EQ(Cmd("TAPE " + std::to_string(n) + " 9").rfind("OK", 0), 0u);
            SetPcByte(6, 0);
            SetPcByte(7, 0);
            if (byCommand) {
                PostMailbox('M', uint8_t(s.letter), 0x3031);
            } else {
                Bytes db9 = Read(9, 24);
                S7(db9, s.byte) = uint8_t(1 << s.bit);
                Write(9, db9);
            }
            Scans(1);
            for (int n = 1; n <= 6; ++n) {
                const std::string word = Cmd("GET DB12.DBW" + std::to_string(tapeByte[n - 1]));
                EXPECT_EQ(word == "OK 0", n == s.station) << "tape " << n << ": " << word;
            }
            const auto [byte, bit] = change[s.station - 1];
            EXPECT_TRUE(Db1Bit(byte, bit)) << "the station's change bit";
        }
    }
}

// With the PC's smart-bin bit a handed-over bin is a program bin: the PLC sorts it into the
// location bin whose DB182 word holds it; one the map does not hold sorts nowhere. Without the
// bit the bin handed over is the location bin itself.
TEST_F(SoftPlcTest, ASmartBinResultIsSortedThroughTheLocationMap)
{
    ASSERT_EQ(Cmd("SET DB182.DBW10 12"), "OK");  // location bin 5 holds program bin 12
    ASSERT_EQ(Cmd("SET DB182.DBW14 12"), "OK");  // and 7 too: the first one takes the unit
    ASSERT_EQ(Cmd("SET DB182.DBW2 3"), "OK");    // location bin 1 holds program bin 3
    const auto hand = [&](int bin) {
        EXPECT_EQ(Cmd("SET DB52.DBW110 " + std::to_string(bin)), "OK");
        EXPECT_EQ(Cmd("SET DB52.DBX150.2 1"), "OK");
        Scans(1);
        EXPECT_EQ(Cmd("SET DB52.DBX150.2 0"), "OK");
        Scans(1);
        return plc_.HandOverResults().back();
    };
    struct Case {
        bool smart;
        int handed, sorted, program;
        const char* logged;
    } cases[] = {
        {true, 12, 5, 12, "RESULT 1 5 0 SMARTBIN 12"},
        {true, 3, 1, 3, "RESULT 1 1 0 SMARTBIN 3"},
        {true, 9, 0, 9, "RESULT 1 0 0 SMARTBIN 9"},
        {false, 12, 12, 0, "RESULT 1 12 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        ASSERT_EQ(Cmd(std::string("SET DB52.DBX155.0 ") + (c.smart ? "1" : "0")), "OK");
        const auto r = hand(c.handed);
        EXPECT_EQ(r.bin, c.sorted);
        EXPECT_EQ(r.programBin, c.program);
        EXPECT_EQ(LogCount(c.logged), 1u);
    }
}

TEST_F(SoftPlcTest, FaultKnobsReachTheCalls)
{
    Bytes buf(1780);
    int length = 890;
    ASSERT_EQ(Cmd("FAULT DB12 UNREADABLE"), "OK");
    EXPECT_EQ(ReadVals('D', 0, 12, 380, buf.data()), 0);
    EXPECT_NE(WriteVals('D', 0, 12, 1, buf.data()), 0);
    ASSERT_EQ(Cmd("FAULT DB12 CLEAR"), "OK");
    ASSERT_EQ(Cmd("FAULT DB12 SHORT 300"), "OK");
    ASSERT_NE(ReadDB(12, buf.data(), &length, 0), 0);
    EXPECT_EQ(length, 300);
    EXPECT_EQ(ReadVals('D', 0, 12, 380, buf.data()), 0);
    ASSERT_EQ(Cmd("FAULT DB9 UNWRITABLE"), "OK");
    EXPECT_EQ(WriteVals('D', 0, 9, 9, buf.data()), 0);
    ASSERT_EQ(Cmd("FAULT E UNREADABLE"), "OK");
    EXPECT_EQ(ReadVals('E', 0, 0, 5, buf.data()), 0);
    ASSERT_EQ(Cmd("FAULT CLEAR"), "OK");
    EXPECT_NE(ReadVals('D', 0, 12, 380, buf.data()), 0);
    EXPECT_NE(WriteVals('D', 0, 9, 9, buf.data()), 0);

    // The next n reads that start at one word fail; reads of the block elsewhere answer.
    ASSERT_EQ(Cmd("FAULT DB12 READS 2 FROM 0"), "OK");
    EXPECT_NE(ReadVals('D', 164, 12, 246, buf.data()), 0);
    EXPECT_EQ(ReadVals('D', 0, 12, 380, buf.data()), 0);
    EXPECT_NE(WriteVals('D', 0, 12, 1, buf.data()), 0);
    EXPECT_EQ(ReadVals('D', 0, 12, 1, buf.data()), 0);
    EXPECT_NE(ReadVals('D', 0, 12, 380, buf.data()), 0);
    EXPECT_EQ(
        Cmd("FAULT DB12 READS 1"),
        "ERR bad fault \"READS\" (UNREADABLE, UNWRITABLE, SHORT n, READS n FROM word, REFUSES word "
        "value or CLEAR)");

    ASSERT_EQ(Cmd("LINK DOWN"), "OK");
    EXPECT_EQ(ReadVals('D', 0, 1, 18, buf.data()), 0);
    Scans(1);  // the soft PLC itself goes on
    ASSERT_EQ(Cmd("LINK UP"), "OK");
    EXPECT_NE(ReadVals('D', 0, 1, 18, buf.data()), 0);

    ASSERT_EQ(Cmd("SLOW 20000"), "OK");
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(ReadVals('D', 0, 1, 18, buf.data()), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    ASSERT_EQ(Cmd("SLOW 0"), "OK");
}

// Every data-exchange call is counted on the block or area it names, answered or refused (a
// refused call costs a slow link its answer time too); the soft PLC's own scans are not calls.
TEST_F(SoftPlcTest, TheCallsOnEachBlockAreCounted)
{
    Bytes buf(1780);
    int length = 890;
    ASSERT_EQ(Cmd("CALLS CLEAR"), "OK");
    Scans(3);
    EXPECT_EQ(Cmd("CALLS"), "OK 0");
    EXPECT_NE(ReadVals('D', 0, 12, 380, buf.data()), 0);
    EXPECT_NE(WriteVals('D', 2, 12, 1, buf.data()), 0);
    EXPECT_NE(ReadDB(12, buf.data(), &length, 0), 0);
    EXPECT_NE(WriteVals('D', 0, 9, 9, buf.data()), 0);
    EXPECT_NE(ReadVals('E', 0, 0, 5, buf.data()), 0);
    ASSERT_EQ(Cmd("LINK DOWN"), "OK");
    EXPECT_EQ(ReadVals('D', 0, 9, 1, buf.data()), 0);
    ASSERT_EQ(Cmd("LINK UP"), "OK");
    EXPECT_EQ(ReadVals('D', 0, 12, 1000, buf.data()), 0);  // beyond the block: refused
    const std::pair<const char*, const char*> replies[] = {
        {"CALLS DB12", "OK 4"},
        {"CALLS db9", "OK 2"},
        {"CALLS E", "OK 1"},
        {"CALLS A", "OK 0"},
        {"CALLS", "OK 7"},
        {"CALLS DB99", "ERR no DB99 in this soft PLC"},
        {"CALLS DB12 9", "ERR CALLS takes nothing, CLEAR, or a block (DBn, E, A or M)"},
    };
    for (const auto& [command, reply] : replies) EXPECT_EQ(Cmd(command), reply) << command;
    ASSERT_EQ(Cmd("CALLS CLEAR"), "OK");
    EXPECT_EQ(Cmd("CALLS DB12"), "OK 0");
}

TEST_F(SoftPlcTest, BadCommandsAreRefused)
{
    const char* bad[] = {
        "",
        "FROB",
        "GET",
        "GET DB1.DBW36",       // beyond DB1
        "GET DB99.DBW0",       // no such block
        "GET DB1.DBQ0",        // no such width
        "GET DB1.DBX0.8",      // no bit 8
        "GET E4",              // a bit needs its number
        "SET DB1.DBB2 256",    // too large for a byte
        "SET DB1.DBX2.0 2",    // a bit is 0 or 1
        "SET DB1.DBW8 12abc",  // not a number
        "BUMP DB1.DBX0.0",
        "BIN 0",
        "BIN 129",
        "BIN 5 0",
        "ERROR 0",
        "ERROR 4801",
        "ERROR 1 x",
        "HANDLERBIN 83",
        "FREEZE MAYBE",
        "MAILBOX",
        "LINK SIDEWAYS",
        "SLOW -1",
        "FAULT DB12 BROKEN",
        "FAULT DB999 UNREADABLE",
        "FAULT DB12 SHORT",
        "LOG EVERYTHING",
        "SYNC 0",
        "PING PONG",
        "TIMES",
        "TIMES FAST",
        "TIMES 5 0",       // below 10 ms
        "TIMES 100000 0",  // beyond four BCD digits of 10 ms
        "TIMES 100 200",   // a test longer than its cycle
        "TIMES 100 -1",
        "SIGNAL",
        "SIGNAL INDEX 1",  // the index has no number
        "SIGNAL EOT",      // an end of test needs its site
        "SIGNAL EOT 7",
        "SIGNAL DETAPED 4",
        "SIGNAL TAPE x",
        "SIGNAL COFFEE",
        "ANSWER",
        "ANSWER RESULT",
        "ANSWER RESULT SOON",
        "ANSWER RESULT LATE",
        "ANSWER RESULT LATE 0",
        "ANSWER NOTHING NOW",
        "ANSWER EOT NOW 5",
        "PULSE DB53.DBX8.0",
        "PULSE DB53.DBW8 5",  // a bit, not a word
        "PULSE E4.3 5",       // a data-block bit
        "PULSE DB53.DBX8.0 0",
        "PULSE DB99.DBX0.0 5",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Cmd(line).rfind("ERR ", 0), 0u) << Cmd(line);
    }
    EXPECT_NE(Cmd("STATUS").find("pendingErrors=0"), std::string::npos)
        << "a refused ERROR queues none of its numbers";
    EXPECT_EQ(Cmd("ping"), "OK plc416.exe") << "commands are not case-sensitive";
}

TEST_F(SoftPlcTest, LogListsAndClears)
{
    SetPcByte(2, 0x14);
    Scans(1);
    std::string reply = Cmd("LOG");
    EXPECT_EQ(reply, "AUTORUN\nOK 1");
    EXPECT_EQ(Cmd("LOG CLEAR"), "OK");
    EXPECT_EQ(Cmd("LOG"), "OK 0");
}

struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    const char* what;
};

TEST(SoftPlcOptions, UnknownOrBadOptionsAreRefused)
{
    const OptionCase cases[] = {
        {{"--db", "12=900", "--db=60=10", "--db", "107=0"}, true, "blocks resized, added, removed"},
        {{"--inputs", "5", "--outputs=0", "--scan-ms", "1000", "--bins", "256"}, true, "limits"},
        {{"--shm", "/x", "--control", "/tmp/x.ctl"}, true, "names"},
        {{"--frob"}, false, "unknown option"},
        {{"--scan-ms=10", "--frob=1"}, false, "unknown option with a value"},
        {{"positional"}, false, "argument without option"},
        {{"--scan-ms"}, false, "missing value"},
        {{"--scan-ms", "0"}, false, "scan period 0"},
        {{"--scan-ms", "10ms"}, false, "trailing letters"},
        {{"--db", "12"}, false, "block without length"},
        {{"--db", "x=1"}, false, "block number not a number"},
        {{"--db", "0=10"}, false, "block number 0"},
        {{"--db", "12=40000"}, false, "block too long"},
        {{"--inputs", "4"}, false, "inputs must hold E4.3"},
        {{"--bins", "200"}, false, "bins 128 or 256"},
        {{"--shm", "noslash"}, false, "shared-memory name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Config config = Config::Defaults();
        std::string error;
        auto result = softplc::ParseArguments(c.args, config, error);
        EXPECT_EQ(result == softplc::ParseResult::Ok, c.ok) << error;
        if (!c.ok) {
            EXPECT_EQ(result, softplc::ParseResult::Error);
            EXPECT_FALSE(error.empty());
        }
    }
    Config config = Config::Defaults();
    std::string error;
    ASSERT_EQ(
        softplc::ParseArguments({"--db", "12=900", "--db=60=10", "--db", "107=0"}, config, error),
        softplc::ParseResult::Ok);
    auto words = [&](int db) {
        for (const auto& b : config.layout.blocks)
            if (b.number == db) return b.words;
        return 0;
    };
    EXPECT_EQ(words(12), 900);
    EXPECT_EQ(words(60), 10);
    EXPECT_EQ(words(107), 0);
    EXPECT_EQ(words(53), 160);
    EXPECT_FALSE(config.controlPath.empty());
    EXPECT_EQ(softplc::ParseArguments({"--help"}, config, error), softplc::ParseResult::Help);
}

// The variant program's blocks: DB1 of 16 words, DB2 of 200, DB12 up to word 899, DB18 and DB19
// of the lifespan counters, DB98 of 908 bytes, the position flags DB100, DB110 and DB120 of 512
// bytes each; the others as for the primary program.
TEST(SoftPlcOptions, VariantGivesTheVariantsBlocks)
{
    Config config = Config::Defaults();
    std::string error;
    ASSERT_EQ(softplc::ParseArguments({"--variant", "--db", "19=700"}, config, error),
              softplc::ParseResult::Ok)
        << error;
    EXPECT_TRUE(config.variant);
    auto image = Image::CreatePrivate(config.layout);
    ASSERT_TRUE(image);
    Image::Lock lock(*image);
    const std::pair<int, size_t> bytes[] = {{1, 32},    {2, 400},   {12, 1800}, {18, 1600},
                                            {19, 1400}, {98, 908},  {3, 1068},  {53, 320},
                                            {100, 512}, {110, 512}, {120, 512}};
    for (const auto& [db, size] : bytes) EXPECT_EQ(image->Bytes('D', db).size(), size) << db;
    EXPECT_EQ(softplc::ParseArguments({"--variant=1"}, config, error), softplc::ParseResult::Error);
}

// In the variant's blocks a unit also moves the gross total DB3.DBD80 and leaves its cycle and
// test time in DB98.DBD900 and DBD904.
TEST(SoftPlcOptions, AVariantUnitMovesTheGrossTotalAndTheUnitTimes)
{
    Config config = TestConfig();
    config.UseVariantLayout();
    auto image = Image::CreatePrivate(config.layout);
    plc32::test::ScopedImage scoped(image);
    SoftPlc plc(image, config);
    ASSERT_EQ(plc.Execute("TIMES 480 120"), "OK");
    ASSERT_EQ(plc.Execute("BIN 3 4").rfind("OK", 0), 0u);
    ASSERT_EQ(plc.Execute("BIN 70"), "OK 1");
    EXPECT_EQ(plc.Execute("GET DB3.DBD80"), "OK 5");
    EXPECT_EQ(plc.Execute("GET DB3.DBD84"), "OK 5");
    EXPECT_EQ(plc.Execute("GET DB98.DBD900"), "OK 480");
    EXPECT_EQ(plc.Execute("GET DB98.DBD904"), "OK 120");

    Config primary = TestConfig();
    auto primaryImage = Image::CreatePrivate(primary.layout);
    SoftPlc other(primaryImage, primary);
    ASSERT_EQ(other.Execute("BIN 3 4").rfind("OK", 0), 0u);
    EXPECT_EQ(other.Execute("GET DB3.DBD80"), "OK 0") << "the primary's others count";
}

// The variant's table index DB53.DBX1.7 stands until the PC answers with DB52.DBX151.6, and a
// new index waits for that answer to fall: an index raised over a standing answer would look
// answered at once.
TEST(SoftPlcOptions, AVariantIndexWaitsForTheLastAnswerToFall)
{
    Config config = TestConfig();
    config.UseVariantLayout();
    auto image = Image::CreatePrivate(config.layout);
    plc32::test::ScopedImage scoped(image);
    SoftPlc plc(image, config);
    auto index = [&] {
        plc.Scan();
        return plc.Execute("GET DB53.DBX1.7");
    };
    ASSERT_EQ(plc.Execute("SET DB52.DBX151.6 1"), "OK");
    ASSERT_EQ(plc.Execute("SIGNAL INDEX"), "OK");
    ASSERT_EQ(plc.Execute("SIGNAL INDEX"), "OK");
    EXPECT_EQ(index(), "OK 0") << "the last answer still stands";
    EXPECT_EQ(index(), "OK 0");
    ASSERT_EQ(plc.Execute("SET DB52.DBX151.6 0"), "OK");
    EXPECT_EQ(index(), "OK 1");
    EXPECT_EQ(index(), "OK 1") << "held until answered";
    ASSERT_EQ(plc.Execute("SET DB52.DBX151.6 1"), "OK");
    EXPECT_EQ(index(), "OK 0");
    EXPECT_EQ(index(), "OK 0") << "the second index waits for the answer to fall";
    ASSERT_EQ(plc.Execute("SET DB52.DBX151.6 0"), "OK");
    EXPECT_EQ(index(), "OK 1");
    ASSERT_EQ(plc.Execute("SET DB52.DBX151.6 1"), "OK");
    EXPECT_EQ(index(), "OK 0");
    ASSERT_EQ(plc.Execute("SET DB52.DBX151.6 0"), "OK");
    EXPECT_EQ(index(), "OK 0") << "both indexes were given";
}

TEST(SoftPlcOptions, DefaultsHoldEveryDocumentedBlock)
{
    const std::pair<int, int> expected[] = {
        {1, 18},   {2, 300},  {3, 534},  {9, 24},    {10, 20},    {11, 700},  {12, 890},
        {14, 12},  {50, 20},  {51, 9},   {52, 268},  {53, 160},   {84, 42},   {86, 42},
        {87, 42},  {88, 42},  {94, 82},  {107, 202}, {117, 202},  {127, 202}, {61, 256},
        {108, 80}, {118, 80}, {128, 80}, {182, 256}, {183, 1000}, {184, 1000}};
    Config config = Config::Defaults();
    auto image = Image::CreatePrivate(config.layout);
    ASSERT_TRUE(image);
    plc32::test::ScopedImage scoped(image);
    std::vector<uint8_t> buf(2000);
    for (auto [db, words] : expected) {
        SCOPED_TRACE("DB" + std::to_string(db));
        int length = 1000;
        ASSERT_NE(ReadDB(db, buf.data(), &length, 0), 0);
        EXPECT_EQ(length, words);
    }
    EXPECT_GE(config.layout.inputBytes, 5);
    EXPECT_GT(config.layout.outputBytes, 0);
    EXPECT_GT(config.layout.flagBytes, 0);
}

}  // namespace

namespace {

TEST(SoftPlcAddress, ParsesS7Addresses)
{
    const std::pair<const char*, const char*> good[] = {{"db12.dbw340", "DB12.DBW340"},
                                                        {"DB1.DBX0.3", "DB1.DBX0.3"},
                                                        {"DB3.DBD84", "DB3.DBD84"},
                                                        {"DB9.DBB14", "DB9.DBB14"},
                                                        {"e4.3", "E4.3"},
                                                        {"EB4", "EB4"},
                                                        {"MW10", "MW10"},
                                                        {"AD0", "AD0"}};
    for (auto [text, shown] : good) {
        SCOPED_TRACE(text);
        softplc::Address a;
        ASSERT_TRUE(softplc::Address::Parse(text, a));
        EXPECT_EQ(a.Text(), shown);
    }
    const char* bad[] = {"",          "DB0.DBB1", "DB3.DBX12",   "DB3.DBX12.8", "DB3.DBW",
                         "DB3DBW1",   "EW",       "E4",          "EX4.1",       "X1",
                         "DB1.DBW1x", "MB-1",     "DB70000.DBB0"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        softplc::Address a;
        EXPECT_FALSE(softplc::Address::Parse(text, a));
    }
}

}  // namespace
