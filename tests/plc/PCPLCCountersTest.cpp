#include "plc/PCPLC.h"

#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/RealTimeThread.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCHYBDB.h"
#include "plc/PLCLinkHost.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"

#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class Counters : public SoftPlcFixture {
protected:
    // S7 word at byte address `at` of block `db`, as the soft PLC holds it.
    long Word(int db, int at)
    {
        return Get("DB" + std::to_string(db) + ".DBW" + std::to_string(at));
    }
    void SetWord(int db, int at, long v)
    {
        Set("DB" + std::to_string(db) + ".DBW" + std::to_string(at), v);
    }
    vcl::ScriptedDialogs dialogs_;
    TPCPLC link_;
};

struct TapeHost : IPLCLinkHost {
    int machineType = 0;
    bool ActivatedTS(int station) const override { return station == 2 || station == 5; }
    bool ActivateIXE() const override { return true; }
    int TapeSizeSet(int n) const override { return n == 3 ? 70000 : 100 + n; }
    int TapeLeaderSet(int n) const override { return 200 + n; }
    int TapeTrailerSet(int n) const override { return 300 + n; }
    int MCBinForTapeMCResult1(int n) const override { return 10 + n; }
    int MachineType() const override { return machineType; }
};

TEST_F(Counters, TapeSettingsWriteTheStationsFourWords)
{
    TapeHost host;
    link_.SetHost(&host);
    for (int at : {52, 60, 68, 96, 100}) SetWord(11, at, 0x1111);
    ASSERT_TRUE(link_.SendTapeSettings(3));
    EXPECT_EQ(Word(11, 62), 4464) << "70000 arrives as its low 16 bits";
    EXPECT_EQ(Word(11, 64), 203);
    EXPECT_EQ(Word(11, 66), 303);
    EXPECT_EQ(Word(11, 98), 13);
    for (int at : {52, 60, 68, 96, 100}) EXPECT_EQ(Word(11, at), 0x1111) << "DBW" << at;

    ASSERT_TRUE(link_.SendTapeSettings(6));
    EXPECT_EQ(Word(11, 86), 106);
    EXPECT_EQ(Word(11, 88), 206);
    EXPECT_EQ(Word(11, 90), 306);
    EXPECT_EQ(Word(11, 104), 16);

    const auto before = S7Bytes(11);
    EXPECT_TRUE(link_.SendTapeSettings(7));
    EXPECT_EQ(S7Bytes(11), before) << "no station 7";
    Sim("FAULT DB11 UNREADABLE");
    EXPECT_FALSE(link_.SendTapeSettings(1));
    link_.SetHost(nullptr);
}

TEST_F(Counters, TubeBinNumbersGoToTheirWords)
{
    KV_PRIMARY_ONLY("24 tubes; the variant's 16 are tests/variant/plc/LinkAdditionsTest.cpp");
    SetWord(11, 110, 0x2222);
    const int32_t three = 33;
    ASSERT_TRUE(link_.SendTubeBinNo(3, &three));
    EXPECT_EQ(Word(11, 112), 33);
    EXPECT_EQ(Word(11, 110), 0x2222) << "nothing at DBW110";

    int32_t all[24];
    for (int i = 0; i < 24; ++i) all[i] = 1000 + i;
    ASSERT_TRUE(link_.SendTubeBinNo(99, all));
    const int words[24] = {106, 108, 112, 114, 116, 118, 120, 122, 152, 154, 156, 158,
                           180, 182, 184, 186, 188, 192, 194, 196, 198, 200, 202, 204};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Word(11, words[i]), 1000 + i) << "tube " << i + 1;
    EXPECT_EQ(Word(11, 110), 0x2222);

    const auto before = S7Bytes(11);
    EXPECT_TRUE(link_.SendTubeBinNo(25, all));
    EXPECT_TRUE(link_.SendTubeBinNo(3, nullptr));
    EXPECT_EQ(S7Bytes(11), before);
}

TEST_F(Counters, QASamplingQuantity)
{
    EXPECT_EQ(link_.SetQASamplingQty("250"), 1);
    EXPECT_EQ(Word(11, 126), 250);
    EXPECT_THROW(link_.SetQASamplingQty("25O"), EConvertError);
    EXPECT_EQ(Word(11, 126), 250);
    EXPECT_EQ(dialogs_.count(), 0u);
    Sim("FAULT DB11 UNREADABLE");
    EXPECT_EQ(link_.SetQASamplingQty("3"), 0);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "PCPLC - Read QA Sampling");
    EXPECT_EQ(dialogs_.last().text, "Read QA_Sampling_Qty command unsuccessful !");
    Sim("FAULT CLEAR");
    Sim("FAULT DB11 UNWRITABLE");
    EXPECT_EQ(link_.SetQASamplingQty("3"), 0);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().caption, "PCPLC - Set QA Sampling");
    EXPECT_EQ(dialogs_.last().text, "Set QA_Sampling_Qty command unsuccessful !");
    EXPECT_EQ(Word(11, 126), 250);
}

TEST_F(Counters, StationActivationWritesSevenBytes)
{
    TapeHost host;
    link_.SetHost(&host);
    for (int at = 0; at < 24; at += 2) SetWord(14, at, 0xA5A5);
    ASSERT_TRUE(link_.SendStationActivation());
    const auto db14 = S7Bytes(14);
    const uint8_t expected[] = {0, 1, 0, 0, 1, 0};
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(db14[size_t(7 + 2 * n)], expected[n - 1]) << "TS" << n;
    EXPECT_EQ(db14[21], 1) << "IXE";
    for (int b = 0; b < 24; ++b) {
        if (b % 2 == 0 || b < 9 || b > 21) {
            EXPECT_EQ(db14[size_t(b)], 0xA5) << "DBB" << b;
        }
    }
    link_.SetHost(nullptr);
}

// Each clear zeroes its one word and hands back its count; every other counter of DB12 keeps its
// count.
TEST_F(Counters, RetestClearsZeroOneWord)
{
    struct Case {
        bool (TPCPLC::*clear)(uint8_t, unsigned, uint16_t&);
        uint8_t kind;
        unsigned side;
        int word;  // S7 byte address; -1: refused
    };
    const Case cases[] = {
        {&TPCPLC::TakeRetestCounter, 0, 0, 336},
        {&TPCPLC::TakeRetestCounter, 0, 1, 338},
        {&TPCPLC::TakeRetestCounter, 1, 0, 328},
        {&TPCPLC::TakeRetestCounter, 1, 1, 330},
        {&TPCPLC::TakeRetestCounter, 2, 0, 332},
        {&TPCPLC::TakeRetestCounter, 2, 1, 334},
        {&TPCPLC::TakeRetestCounter, 3, 0, 340},
        {&TPCPLC::TakeRetestCounter, 3, 1, 368},
        {&TPCPLC::TakeRetestCounter, 4, 0, -1},
        {&TPCPLC::TakeRetestCounter, 0, 2, -1},
        {&TPCPLC::TakeVisionStationRetestCounter, 0, 0, 342},
        {&TPCPLC::TakeVisionStationRetestCounter, 0, 1, 370},
        {&TPCPLC::TakeVisionStationRetestCounter, 1, 0, 344},
        {&TPCPLC::TakeVisionStationRetestCounter, 1, 1, 372},
        {&TPCPLC::TakeVisionStationRetestCounter, 2, 0, 346},
        {&TPCPLC::TakeVisionStationRetestCounter, 2, 1, 374},
        {&TPCPLC::TakeVisionStationRetestCounter, 3, 1, -1},
        {&TPCPLC::TakeTurretRetestCounter, 0, 0, 812},
        {&TPCPLC::TakeTurretRetestCounter, 0, 1, 814},
        {&TPCPLC::TakeTurretRetestCounter, 1, 0, 816},
        {&TPCPLC::TakeTurretRetestCounter, 1, 1, 818},
        {&TPCPLC::TakeTurretRetestCounter, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.side));
        for (int at = 328; at <= 394; at += 2) SetWord(12, at, at);
        for (int at = 812; at <= 818; at += 2) SetWord(12, at, at);
        const auto before = S7Bytes(12);
        uint16_t taken = 0;
        EXPECT_EQ((link_.*c.clear)(c.kind, c.side, taken), c.word >= 0);
        EXPECT_EQ(taken, c.word >= 0 ? c.word : 0);
        auto expected = before;
        if (c.word >= 0) expected[size_t(c.word)] = expected[size_t(c.word) + 1] = 0;
        EXPECT_EQ(S7Bytes(12), expected);
    }
    Sim("FAULT DB12 UNREADABLE");
    uint16_t taken = 0;
    EXPECT_FALSE(link_.TakeRetestCounter(0, 0, taken));
}

TEST_F(Counters, CounterReadsFillTheCallersBuffer)
{
    Sim("BIN 5 3");
    Sim("BIN 128 2");
    Sim("HANDLERBIN 82 4");
    for (int at : {328, 818, 1700, 1778}) SetWord(12, at, at + 1);
    const auto db12 = S7Bytes(12);
    auto wordAt = [&](int at) { return uint16_t(db12[size_t(at)] << 8 | db12[size_t(at) + 1]); };

    std::vector<uint16_t> bins(TPCPLC::BinCounterWords);
    ASSERT_TRUE(link_.ReadBinCounters(bins.data()));
    for (int w = 0; w < TPCPLC::BinCounterWords; ++w) ASSERT_EQ(bins[w], wordAt(2 * w)) << w;

    std::vector<uint16_t> variance(TPCPLC::VarianceCounterWords);
    ASSERT_TRUE(link_.ReadVarianceCounters(variance.data()));
    EXPECT_EQ(variance.front(), 329);
    EXPECT_EQ(variance.back(), 819);

    std::vector<uint16_t> vision(TPCPLC::VisionRetestCounterWords);
    ASSERT_TRUE(link_.ReadVisionRetestCounters(vision.data()));
    EXPECT_EQ(vision.front(), 1701);
    EXPECT_EQ(vision.back(), 1779);

    std::vector<uint16_t> handler(TPCPLC::HandlerBinCounterWords);
    ASSERT_TRUE(link_.ReadHandlerBinCounters(handler.data()));
    EXPECT_EQ(handler[81], 4);

    Sim("FAULT DB12 SHORT 380");
    EXPECT_TRUE(link_.ReadBinCounters(bins.data()));
    EXPECT_FALSE(link_.ReadVarianceCounters(variance.data()));
    EXPECT_FALSE(link_.ReadVisionRetestCounters(vision.data()));
}

TEST_F(Counters, YieldDataFromDb3DoubleWords)
{
    TapeHost host;
    link_.SetHost(&host);
    auto dbd = [&](int at, long v) { Set("DB3.DBD" + std::to_string(at), v); };
    dbd(0, 70001);    // bin 1
    dbd(76, 20);      // bin 20
    dbd(80, 80);      // others
    dbd(84, 123456);  // total
    dbd(88, 1);       // tape 1
    dbd(108, 6);      // tape 6
    dbd(112, 112);    // machine cycles
    dbd(116, 116);
    dbd(120, 21);      // bin 21
    dbd(548, 128);     // bin 128
    dbd(552, 129000);  // "Bin 129" of the 128-bin layout
    dbd(556, 129);     // bin 129 of the 256-bin layout
    dbd(1064, 256);    // bin 256
    ASSERT_EQ(link_.ReadYieldData(), 1);
    EXPECT_EQ(link_.YieldCounts[1], 70001);
    EXPECT_EQ(link_.YieldCounts[20], 20);
    EXPECT_EQ(link_.YieldCounts[21], 21);
    EXPECT_EQ(link_.YieldCounts[128], 128);
    EXPECT_EQ(link_.OthersCount, 80);
    EXPECT_EQ(link_.TotalCount, 123456);
    EXPECT_EQ(link_.TapeCounts[0], 1);
    EXPECT_EQ(link_.TapeCounts[5], 6);
    EXPECT_EQ(link_.MachineCycles[0], 112);
    EXPECT_EQ(link_.MachineCycles[1], 116);
    EXPECT_EQ(link_.Bin129Count, 129000);
    EXPECT_EQ(link_.YieldCounts[0], 0);

    link_.YieldCounts[129] = -5;
    link_.YieldCounts[256] = -5;
    ASSERT_EQ(link_.ReadYieldData256(), 1);
    EXPECT_EQ(link_.YieldCounts[129], -5) << "machine type 0 has 128 bins";
    EXPECT_EQ(link_.YieldCounts[256], -5);
    host.machineType = 4;
    ASSERT_TRUE(link_.ReadYieldData256Quiet());
    EXPECT_EQ(link_.YieldCounts[129], 129);
    EXPECT_EQ(link_.YieldCounts[256], 256);

    Sim("FAULT DB3 UNREADABLE");
    dbd(84, 1);
    EXPECT_FALSE(link_.ReadYieldDataQuiet());
    EXPECT_FALSE(link_.ReadYieldData256Quiet());
    EXPECT_EQ(dialogs_.count(), 0u) << "the quiet reads show nothing";
    EXPECT_EQ(link_.ReadYieldData(), 0);
    EXPECT_EQ(link_.ReadYieldData256(), 0);
    ASSERT_EQ(dialogs_.count(), 2u);
    EXPECT_EQ(dialogs_.last().caption, "PLC - Yield Data");
    EXPECT_EQ(dialogs_.last().text, "Not able to retrieve yield data !");
    EXPECT_EQ(link_.TotalCount, 123456) << "the images keep their values";
    link_.SetHost(nullptr);
}

// A start beside a link that was down owes the yield counter's copy until the PLC
// initialisation makes it: the pages' refreshes meanwhile, each a read refused, tell it once; a
// read taken again and a refusal after it tells it again.
TEST_F(Counters, AYieldReadRefusedWhileTheStartsCopyIsOwedIsToldOnce)
{
    TapeHost host;
    link_.SetHost(&host);
    link_.YieldMirrorOwed = true;
    for (int refresh = 0; refresh < 7; ++refresh) {
        EXPECT_EQ(link_.ReadYieldData(), 0);
        EXPECT_EQ(link_.ReadYieldData256(), 0);
    }
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "PLC - Yield Data");
    EXPECT_EQ(dialogs_.last().text, "Not able to retrieve yield data !");
    link_.YieldMirrorOwed = false;
    EXPECT_EQ(link_.ReadYieldData(), 1);
    EXPECT_EQ(dialogs_.count(), 1u);
    link_.YieldMirrorOwed = true;
    EXPECT_EQ(link_.ReadYieldData(), 0);
    EXPECT_EQ(dialogs_.count(), 2u);
    // A refusal of the soft PLC's own is told at each read, as before.
    link_.YieldMirrorOwed = false;
    Sim("FAULT DB3 UNREADABLE");
    EXPECT_EQ(link_.ReadYieldData(), 0);
    EXPECT_EQ(link_.ReadYieldData(), 0);
    EXPECT_EQ(dialogs_.count(), 4u);
    link_.SetHost(nullptr);
}

// The soft PLC restarted under a running lot starts with an empty DB3: the next read of the
// yield counter adds the lot's counts read from the one before to what the new one counted,
// tells the operator, and goes on counting from there; a DB3 the new soft PLC refuses keeps the
// counts and tries again at the next read. A DB3 cleared by a lot start on the same soft PLC is
// taken as it is.
TEST_F(Counters, ASoftPlcRestartedUnderTheLotGetsTheLotsCountsBack)
{
    TapeHost host;
    link_.SetHost(&host);
    Set("DB3.DBD84", 10);
    Set("DB3.DBD0", 4);
    ASSERT_TRUE(link_.ReadYieldDataQuiet());
    ASSERT_EQ(link_.TotalCount, 10);

    auto image = plc32::Image::CreatePrivate(config_.layout);
    plc32::test::ScopedImage restarted(image);
    softplc::SoftPlc plc(image, config_);
    auto get = [&](const std::string& at) {
        const std::string reply = plc.Execute("GET " + at);
        return reply.size() > 3 ? std::stol(reply.substr(3), nullptr, 0) : -1L;
    };
    ASSERT_EQ(plc.Execute("FAULT DB3 UNWRITABLE").rfind("OK", 0), 0u);
    EXPECT_FALSE(link_.ReadYieldDataQuiet());
    EXPECT_EQ(link_.TotalCount, 10) << "the lot's counts are kept";
    ASSERT_EQ(plc.Execute("FAULT CLEAR").rfind("OK", 0), 0u);
    // Two units the new soft PLC sorted before the program read it: they add to the lot's ten.
    ASSERT_EQ(plc.Execute("SET DB3.DBD84 2").rfind("OK", 0), 0u);
    ASSERT_TRUE(link_.ReadYieldDataQuiet());
    EXPECT_EQ(link_.TotalCount, 12);
    EXPECT_EQ(link_.YieldCounts[1], 4);
    EXPECT_EQ(get("DB3.DBD84"), 12);
    EXPECT_EQ(get("DB3.DBD0"), 4);
    ASSERT_TRUE(link_.ReadYieldDataQuiet());
    EXPECT_EQ(link_.TotalCount, 12) << "carried once";
    std::vector<std::string> told;
    for (const auto& b : dialogs_.boxes())
        if (b.caption == "PC-PLC Link") told.push_back(b.text);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "The soft PLC has been restarted and the lot's counts cannot be written "
                        "back to its DB 3: they are kept and written as soon as it takes them !",
                        "The soft PLC has been restarted: the lot's counts were written back to "
                        "its DB 3 !"}));

    ASSERT_EQ(plc.Execute("SET DB3.DBD84 0").rfind("OK", 0), 0u);
    ASSERT_TRUE(link_.ReadYieldDataQuiet());
    EXPECT_EQ(link_.TotalCount, 0) << "a clear on the same soft PLC stands";
    link_.SetHost(nullptr);
}

// DB3 after a clear the program posted and a restart it has not read yet, in either order:
// the lot start's clear of every bin, a bag's single bin and a twin sorter's half leave the
// counters they empty counting from what the new soft PLC holds (2), the others get what was
// read before the restart on top (the tape's 5 and the total's 10 where they were not cleared).
// A read of the soft PLC after its clear is the count again, and a soft PLC restarted with its
// blocks kept (it holds what was read, or more) is given nothing twice.
TEST_F(Counters, ALotsClearForgetsTheYieldCountsARestartWouldGiveBack)
{
    enum class Order { ClearThenRestart, RestartThenClear, ClearReadThenRestart, KeptImage };
    struct Row {
        const char* name;
        Order order;
        std::function<bool(TPCPLC&)> clear;
        long bin1, bin12, bin64, bin65, total, tape;  // DB3 after the carry
    };
    const auto all = [](TPCPLC& l) { return l.SendClearSortBinQty(129); };
    const Row rows[] = {
        {"every bin, then the restart", Order::ClearThenRestart, all, 2, 2, 2, 2, 2, 7},
        {"the restart, then every bin before its first read", Order::RestartThenClear, all, 2, 2, 2,
         2, 2, 7},
        {"bin 12, then the restart", Order::ClearThenRestart,
         [](TPCPLC& l) { return l.SendClearSortBinQty(12); }, 6, 2, 6, 6, 12, 7},
        {"sorter A, then the restart", Order::ClearThenRestart,
         [](TPCPLC& l) { return l.SendClearSorterQty("A1"); }, 2, 2, 2, 6, 12, 7},
        {"every bin read as cleared, then units and the restart", Order::ClearReadThenRestart, all,
         5, 5, 5, 5, 5, 7},
        {"no clear, the blocks kept", Order::KeptImage, nullptr, 4, 4, 4, 4, 10, 5},
    };
    // S7 byte of bin n's yield counter in DB3.
    const auto bin = [](int n) {
        return "DB3.DBD" + std::to_string(n <= 20 ? 4 * (n - 1) : 4 * n + 36);
    };
    TapeHost host;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TPCPLC link;
        link.SetHost(&host);
        auto before = plc32::Image::CreatePrivate(config_.layout);
        std::optional<plc32::test::ScopedImage> first(before);
        softplc::SoftPlc old(before, config_);
        const auto set = [](softplc::SoftPlc& plc, const std::string& at, long v) {
            ASSERT_EQ(plc.Execute("SET " + at + " " + std::to_string(v)).rfind("OK", 0), 0u) << at;
        };
        for (int n : {1, 12, 64, 65}) set(old, bin(n), 4);
        set(old, "DB3.DBD84", 10);
        set(old, "DB3.DBD88", 5);  // tape station 1's taped count, which no bin clear empties
        ASSERT_TRUE(link.ReadYieldDataQuiet());
        ASSERT_EQ(link.TotalCount, 10);
        if (r.order == Order::ClearThenRestart) {
            ASSERT_TRUE(r.clear(link));
        }
        if (r.order == Order::ClearReadThenRestart) {
            ASSERT_TRUE(r.clear(link));
            // The old soft PLC took the clear (its scan empties the mailbox), the program read
            // it, and one unit was sorted.
            old.Scan();
            for (const char* at :
                 {"DB3.DBD0", "DB3.DBD44", "DB3.DBD292", "DB3.DBD296", "DB3.DBD84"})
                set(old, at, 0);
            ASSERT_TRUE(link.ReadYieldDataQuiet());
            for (int n : {1, 12, 64, 65}) set(old, bin(n), 3);
            set(old, "DB3.DBD84", 3);
            ASSERT_TRUE(link.ReadYieldDataQuiet());
        }
        first.reset();

        auto after = plc32::Image::CreatePrivate(config_.layout);
        plc32::test::ScopedImage restarted(after);
        softplc::SoftPlc plc(after, config_);
        // What the new soft PLC sorted before the program's first read of it; a kept image holds
        // what the old one held.
        const long since = r.order == Order::KeptImage ? 4 : 2;
        for (int n : {1, 12, 64, 65}) set(plc, bin(n), since);
        set(plc, "DB3.DBD84", r.order == Order::KeptImage ? 10 : 2);
        set(plc, "DB3.DBD88", r.order == Order::KeptImage ? 5 : 2);
        if (r.order == Order::RestartThenClear) {
            ASSERT_TRUE(r.clear(link));
        }
        ASSERT_TRUE(link.ReadYieldDataQuiet());
        const auto get = [&](const std::string& at) { return plc.Execute("GET " + at); };
        const auto is = [](long v) { return "OK " + std::to_string(v); };
        EXPECT_EQ(get(bin(1)), is(r.bin1));
        EXPECT_EQ(get(bin(12)), is(r.bin12));
        EXPECT_EQ(get(bin(64)), is(r.bin64));
        EXPECT_EQ(get(bin(65)), is(r.bin65));
        EXPECT_EQ(get("DB3.DBD84"), is(r.total));
        EXPECT_EQ(get("DB3.DBD88"), is(r.tape));
        EXPECT_EQ(link.TotalCount, r.total);
        ASSERT_TRUE(link.ReadYieldDataQuiet());
        EXPECT_EQ(get("DB3.DBD84"), is(r.total)) << "carried once";
        link.SetHost(nullptr);
    }
}

// A bag's or a mounted reel's count in a counter block, restarted under it with a fresh image
// that starts the word at 0: the next read gives the word what the soft PLC before was last
// seen holding on top of what the new one counted (7 and 3), in the soft PLC itself, once. A
// clear the program sent before the restart (the bag's scan, the lot start, a reel abort, a
// take of the count) leaves the word counting from 0, whatever the program read of it while the
// old soft PLC had not taken it yet; what was counted after the old one took it is given back.
// The lot's reject places and empty pockets
// (the count engine's read) feed the other-reject bins and the count report the same way; a
// high-yield container is read as its block is, through the link.
TEST_F(Counters, ASoftPlcRestartedUnderABagOrAReelGivesItsCountBack)
{
    using Read = std::function<bool(TPCPLC&, uint16_t*)>;
    // The high-yield block of the container rows, made on the row's link at its first read.
    std::unique_ptr<CPLCHYBDB> hyb;
    const Read containers = [&hyb](TPCPLC& l, uint16_t* words) {
        if (!hyb) {
            hyb = std::make_unique<CPLCHYBDB>(&l);
            hyb->Activated = true;
        }
        if (!hyb->ReadHYBBlocks()) return false;
        for (int n = 0; n < CPLCHYBDB::Words; ++n) words[n] = uint16_t(hyb->GetDB84Word(n));
        return true;
    };
    struct Row {
        const char* name;
        int db, address;
        Read read;
        int firstWord, words;
        std::function<bool(TPCPLC&)> clear;
        // Done by the soft PLC after it is posted (a take is done at once, and a new lot leaves
        // the empty pockets as they are).
        bool posted = true;
        bool doubleWord = false;  // DB3's yield counts
    };
    // DB3's yield counts, read seldom: the count at the row's double word into words[0].
    const auto yield = [](int index) {
        return [index](TPCPLC& l, uint16_t* words) {
            if (!l.ReadYieldDataQuiet()) return false;
            words[0] = uint16_t(index ? l.YieldCounts[size_t(index)] : l.TotalCount);
            return true;
        };
    };
    std::vector<Row> rows = {
        {"sort bin 12, its scan's clear", 12, 22, &TPCPLC::ReadBinCounters, 0, 380,
         [](TPCPLC& l) { return l.SendClearSortBinQty(12); }},
        {"sort bin 128, the lot start's clear of every bin", 12, 326, &TPCPLC::ReadBinCounters, 0,
         380, [](TPCPLC& l) { return l.SendClearSortBinQty(129); }},
        {"tape station 1's reel, its abort request", 12, 46, &TPCPLC::ReadBinCounters, 0, 380,
         [](TPCPLC& l) { return l.SendManualRequest(TManualRequestId::RequestAbortTape1Reel); }},
        {"tape station 6's reel, its abort command", 12, 86, &TPCPLC::ReadBinCounters, 0, 380,
         [](TPCPLC& l) { return l.SendPlcCommand("MT", 0x3031); }},
        {"multi-bin 33, its clear", 94, 64, &TPCPLC::ReadHandlerBinCounters, 0, 82,
         [](TPCPLC& l) { return l.SendClearMultiBinQty(101); }},
        {"vision reject bin 40, its clear", 12, 1778, &TPCPLC::ReadVisionRetestCounters, 850, 40,
         [](TPCPLC& l) { return l.SendClearVisionRejectBinQty(40); }},
        {"vision reject bin 40, the count engine's take", 12, 1778,
         &TPCPLC::ReadVisionRetestCounters, 850, 40,
         [](TPCPLC& l) {
             uint16_t taken = 0;
             return l.TakeVisionRetestCounter(20, 1, taken) && taken == 7;
         },
         false},
        {"high-yield container 7, its clear", 84, 14, containers, 0, CPLCHYBDB::Words,
         [](TPCPLC& l) { return l.SendClearHYBBinQty(7); }},
        {"high-yield container 32, the block's last word, its clear", 84, 64, containers, 0,
         CPLCHYBDB::Words, [](TPCPLC& l) { return l.SendClearHYBBinQty(32); }},
        {"clear-bin turret A's reject place, a new lot", 12, 328, &TPCPLC::ReadVarianceCounters,
         164, TPCPLC::VarianceCounterWords, [](TPCPLC& l) { return l.SendPlcCommand("LN", 0); }},
        {"O/S reject place A, the count engine's take", 12, 336, &TPCPLC::ReadVarianceCounters, 164,
         TPCPLC::VarianceCounterWords,
         [](TPCPLC& l) {
             uint16_t taken = 0;
             return l.TakeRetestCounter(0, 0, taken) && taken == 7;
         },
         false},
        {"vision 3D reject place B, the count engine's take", 12, 372,
         &TPCPLC::ReadVarianceCounters, 164, TPCPLC::VarianceCounterWords,
         [](TPCPLC& l) {
             uint16_t taken = 0;
             return l.TakeVisionStationRetestCounter(1, 1, taken) && taken == 7;
         },
         false},
        {"turntable retest B, the count engine's take", 12, 818, &TPCPLC::ReadVarianceCounters, 164,
         TPCPLC::VarianceCounterWords,
         [](TPCPLC& l) {
             uint16_t taken = 0;
             return l.TakeTurretRetestCounter(1, 1, taken) && taken == 7;
         },
         false},
        {"tape station 6's empty pockets, a new lot", 12, 474, &TPCPLC::ReadVarianceCounters, 164,
         TPCPLC::VarianceCounterWords, [](TPCPLC& l) { return l.SendPlcCommand("LN", 0); }, false},
        {"side A's insertions, a continued lot", 12, 348, &TPCPLC::ReadVarianceCounters, 164,
         TPCPLC::VarianceCounterWords, [](TPCPLC& l) { return l.SendPlcCommand("LC", 0); }},
        {"DB3's yield of bin 12, its scan's clear", 3, 44, yield(12), 22, 1,
         [](TPCPLC& l) { return l.SendClearSortBinQty(12); }, true, true},
        {"DB3's lot total, the lot start's clear of every bin", 3, 84, yield(0), 42, 1,
         [](TPCPLC& l) { return l.SendClearSortBinQty(129); }, true, true},
    };
    // The primary's reject-bin scan ends in "UR" with the other-reject bin: O/S reject bin A
    // (103) counts at its reject place, DBW336.
    if (!kvtest::VariantBuild())
        rows.push_back({"O/S reject place A, its reject bin's clear", 12, 336,
                        &TPCPLC::ReadVarianceCounters, 164, TPCPLC::VarianceCounterWords,
                        [](TPCPLC& l) { return l.SendClearOtherRejectBinQty(103); }});
    TapeHost host;
    // Kept: the soft PLC restarted with its blocks kept, one unit counted on since (8).
    // ClearedReadFirst: the clear posted, a read before the soft PLC did it, then the restart.
    // UnreadCleared: the same, the 7 counted after a read that saw the word at 0 (a block read
    // seldom), so the clear found nothing seen to mark it by.
    // MoreAfterTheClear: the clear taken by the old soft PLC, then 9 units of the next bag or
    // reel, more than the cleared 7, before the program's next read: they are given back (12).
    enum class Restart { Fresh, Cleared, ClearedReadFirst, UnreadCleared, MoreAfterTheClear, Kept };
    for (const Row& r : rows) {
        for (const Restart how :
             {Restart::Fresh, Restart::Cleared, Restart::ClearedReadFirst, Restart::UnreadCleared,
              Restart::MoreAfterTheClear, Restart::Kept}) {
            const bool readFirst =
                how == Restart::ClearedReadFirst || how == Restart::UnreadCleared;
            const bool more = how == Restart::MoreAfterTheClear;
            if ((readFirst || more) && !r.posted) continue;
            const bool cleared = how == Restart::Cleared || readFirst || more;
            SCOPED_TRACE(std::string(r.name) + (how == Restart::UnreadCleared
                                                    ? ", cleared after unread units, read first"
                                                : readFirst ? ", cleared, read first"
                                                : more      ? ", cleared, more units after it"
                                                : cleared   ? ", cleared"
                                                : how == Restart::Kept ? ", its blocks kept"
                                                                       : ""));
            const std::string word = "DB" + std::to_string(r.db) +
                                     (r.doubleWord ? ".DBD" : ".DBW") + std::to_string(r.address);
            const size_t at = size_t(r.address / 2 - r.firstWord);
            std::vector<uint16_t> words(size_t(r.words));
            TPCPLC link;
            link.SetHost(&host);
            auto before = plc32::Image::CreatePrivate(config_.layout);
            plc32::test::ScopedImage first(before);
            softplc::SoftPlc old(before, config_);
            if (how == Restart::UnreadCleared) {
                ASSERT_TRUE(r.read(link, words.data()));
                ASSERT_EQ(words[at], 0);
            }
            ASSERT_EQ(old.Execute("SET " + word + " 7").rfind("OK", 0), 0u);
            if (how != Restart::UnreadCleared) {
                ASSERT_TRUE(r.read(link, words.data()));
                ASSERT_EQ(words[at], 7);
            }
            if (cleared) ASSERT_TRUE(r.clear(link));
            if (readFirst) {
                ASSERT_TRUE(r.read(link, words.data()));
                ASSERT_EQ(words[at], 7) << "the clear not done yet";
            }
            if (more) {
                old.Scan();  // takes the clear
                ASSERT_EQ(old.Execute("SET " + word + " 9").rfind("OK", 0), 0u);
                ASSERT_TRUE(r.read(link, words.data()));
                ASSERT_EQ(words[at], 9);
            }

            auto after = plc32::Image::CreatePrivate(config_.layout);
            plc32::test::ScopedImage restarted(after);
            softplc::SoftPlc plc(after, config_);
            const bool kept = how == Restart::Kept;
            ASSERT_EQ(plc.Execute("SET " + word + (kept ? " 8" : " 3")).rfind("OK", 0), 0u);
            const long expected = more ? 12 : cleared ? 3 : kept ? 8 : 10;
            ASSERT_TRUE(r.read(link, words.data()));
            EXPECT_EQ(words[at], expected);
            EXPECT_EQ(plc.Execute("GET " + word), "OK " + std::to_string(expected));
            ASSERT_TRUE(r.read(link, words.data()));
            EXPECT_EQ(words[at], expected) << "carried once";
            EXPECT_EQ(plc.Execute("GET " + word), "OK " + std::to_string(expected));
            hyb.reset();
            link.SetHost(nullptr);
        }
    }
}

// A new process on the soft PLC that ran under the process before: the counts that process read
// (DB3's total of 10 with bin 12's 4 and tape 1's 5, bin 12's bag word 7, tape station 1's
// reel word 5 and the 7 of O/S reject place A, a lot counter) were kept on disk as the reads
// changed them, and a soft PLC started with a fresh image since (a power cut: it counted 2 units, 3
// of them in the bag, before the new process read it) gets them on top, once; of a bag whose label
// was out, only what came in after the label. A clear the process before sent leaves its counters
// counting from the new soft PLC's own; a soft PLC that ran on while the process was down (a kill
// alone), or one restarted with its blocks kept, holds them already and is given nothing; a damaged
// copy gives nothing.
TEST_F(Counters, ANewProcessOnASoftPlcStartedAfreshGetsTheCountsTheProcessBeforeKept)
{
    KV_PRIMARY_ONLY(
        "the variant raises its own copy of DB3 at the link's start "
        "(tests/variant/app)");
    enum class Then { PowerCut, KilledOnly, ImageKept };
    struct Row {
        const char* name;
        Then then;
        std::function<bool(TPCPLC&)> clear;
        bool damaged;
        long total, bin12, tapeYield, bag, reel;  // after the new process's reads
        long place;                               // O/S reject place A (bin 103), DB12.DBW336
    };
    const Row rows[] = {
        {"a power cut", Then::PowerCut, nullptr, false, 12, 6, 7, 10, 8, 10},
        {"a power cut after the bag's clear", Then::PowerCut,
         [](TPCPLC& l) { return l.SendClearSortBinQty(12); }, false, 12, 2, 7, 3, 8, 10},
        {"a power cut after the lot start's clear of every bin", Then::PowerCut,
         [](TPCPLC& l) { return l.SendClearSortBinQty(129); }, false, 2, 2, 7, 3, 8, 10},
        {"a power cut after the reel's abort", Then::PowerCut,
         [](TPCPLC& l) { return l.SendPlcCommand("MO", 0x3031); }, false, 12, 6, 7, 10, 3, 10},
        // The bag's label took 5 of its 7 and its clear had not gone out: the fresh soft PLC
        // gets the 2 that came in after the label alone; beside the same soft PLC the clear is
        // still owed, and nothing is given.
        {"a power cut after the bag's label, before its clear", Then::PowerCut,
         [](TPCPLC& l) { return l.MarkBagLabelled('S', 12, 5), true; }, false, 12, 6, 7, 5, 8, 10},
        {"a power cut after the bag's label and its clear", Then::PowerCut,
         [](TPCPLC& l) { return l.MarkBagLabelled('S', 12, 5), l.SendClearSortBinQty(12); }, false,
         12, 2, 7, 3, 8, 10},
        {"a kill alone after the bag's label", Then::KilledOnly,
         [](TPCPLC& l) { return l.MarkBagLabelled('S', 12, 5), true; }, false, 11, 5, 5, 8, 5, 8},
        // The other-reject bin 103's bag is counted at its reject place, one of the lot's
        // counters: by the same rules as a sort bin's bag.
        {"a power cut after the other-reject bin's label, before its clear", Then::PowerCut,
         [](TPCPLC& l) { return l.MarkBagLabelled('R', 103, 5), true; }, false, 12, 6, 7, 10, 8, 5},
        {"a power cut after the other-reject bin's label and its clear", Then::PowerCut,
         [](TPCPLC& l) {
             return l.MarkBagLabelled('R', 103, 5), l.SendClearOtherRejectBinQty(103);
         },
         false, 12, 6, 7, 10, 8, 3},
        // A new lot empties the reject places and the insertions in the soft PLC, not DB3's
        // counts or the sort bins.
        {"a power cut after a new lot", Then::PowerCut,
         [](TPCPLC& l) { return l.SendPlcCommand("LN", 0); }, false, 12, 6, 7, 10, 8, 3},
        {"a kill alone after the other-reject bin's label", Then::KilledOnly,
         [](TPCPLC& l) { return l.MarkBagLabelled('R', 103, 5), true; }, false, 11, 5, 5, 8, 5, 8},
        {"a power cut with the copy damaged", Then::PowerCut, nullptr, true, 2, 2, 2, 3, 3, 3},
        {"a kill alone, the soft PLC counting on", Then::KilledOnly, nullptr, false, 11, 5, 5, 8, 5,
         8},
        {"the soft PLC restarted with its blocks kept", Then::ImageKept, nullptr, false, 11, 5, 5,
         8, 5, 8},
    };
    TapeHost host;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::remove(TPCPLC::CountsCopyPath().c_str());
        const auto set = [](softplc::SoftPlc& plc, const std::string& at, long v) {
            ASSERT_EQ(plc.Execute("SET " + at + " " + std::to_string(v)).rfind("OK", 0), 0u) << at;
        };
        const auto values = [&](softplc::SoftPlc& plc, long total, long bin12, long tape, long bag,
                                long reel) {
            set(plc, "DB3.DBD84", total);
            set(plc, "DB3.DBD44", bin12);
            set(plc, "DB3.DBD88", tape);
            set(plc, "DB12.DBW22", bag);
            set(plc, "DB12.DBW46", reel);
            set(plc, "DB12.DBW336", bag);
        };
        uint16_t words[TPCPLC::BinCounterWords] = {};
        uint16_t lot[TPCPLC::VarianceCounterWords] = {};
        auto before = plc32::Image::CreatePrivate(config_.layout);
        std::optional<plc32::test::ScopedImage> first(before);
        softplc::SoftPlc old(before, config_);
        {
            TPCPLC link;
            link.SetHost(&host);
            link.KeepCountsCopy();
            values(old, 10, 4, 5, 7, 5);
            ASSERT_TRUE(link.ReadYieldDataQuiet());
            ASSERT_TRUE(link.ReadBinCounters(words));
            ASSERT_TRUE(link.ReadVarianceCounters(lot));
            if (r.clear) {
                ASSERT_TRUE(r.clear(link));
            }
            link.SetHost(nullptr);
        }
        if (r.damaged) rtl::WriteFileAtomic(TPCPLC::CountsCopyPath(), "3 0 x 84:10\n12 0 7 22:\n");

        auto after = plc32::Image::CreatePrivate(config_.layout);
        std::optional<plc32::test::ScopedImage> restarted;
        std::optional<softplc::SoftPlc> fresh;
        softplc::SoftPlc* plc = &old;
        if (r.then == Then::KilledOnly) {
            values(old, 11, 5, 5, 8, 5);
        } else {
            first.reset();
            restarted.emplace(after);
            fresh.emplace(after, config_);
            plc = &*fresh;
            if (r.then == Then::ImageKept)
                values(*plc, 11, 5, 5, 8, 5);
            else
                values(*plc, 2, 2, 2, 3, 3);
        }
        TPCPLC link;
        link.SetHost(&host);
        link.KeepCountsCopy();
        const auto get = [&](const std::string& at) { return plc->Execute("GET " + at); };
        const auto is = [](long v) { return "OK " + std::to_string(v); };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round ? "read again: carried once" : "the first reads");
            ASSERT_TRUE(link.ReadYieldDataQuiet());
            ASSERT_TRUE(link.ReadBinCounters(words));
            ASSERT_TRUE(link.ReadVarianceCounters(lot));
            EXPECT_EQ(lot[336 / 2 - 164], r.place);
            EXPECT_EQ(get("DB12.DBW336"), is(r.place));
            EXPECT_EQ(get("DB3.DBD84"), is(r.total));
            EXPECT_EQ(get("DB3.DBD44"), is(r.bin12));
            EXPECT_EQ(get("DB3.DBD88"), is(r.tapeYield));
            EXPECT_EQ(link.TotalCount, r.total);
            EXPECT_EQ(words[11], r.bag);
            EXPECT_EQ(words[23], r.reel);
            EXPECT_EQ(get("DB12.DBW22"), is(r.bag));
            EXPECT_EQ(get("DB12.DBW46"), is(r.reel));
        }
        link.SetHost(nullptr);
    }
}

// A program that keeps the copy for some blocks alone (the variant keeps it for the high-yield
// containers, its settings giving DB3 and DB12 back): a soft PLC started afresh since the process
// before read container 7 at 5 and sort bin 12's bag at 7 gets the container's 5 on top of what it
// counted since, once, and the bag nothing from the copy. A container whose label was out (its
// reset not yet made) gets none of the labelled units back.
TEST_F(Counters, ACopyKeptForSomeBlocksAloneGivesAFreshSoftPlcTheirCountsAndNoOthers)
{
    for (const std::uint32_t labelled : {0u, 5u}) {
        SCOPED_TRACE(labelled ? "the container's label out" : "no label");
        TapeHost host;
        std::remove(TPCPLC::CountsCopyPath().c_str());
        const auto set = [](softplc::SoftPlc& plc, const std::string& at, long v) {
            ASSERT_EQ(plc.Execute("SET " + at + " " + std::to_string(v)).rfind("OK", 0), 0u) << at;
        };
        // A process keeping the copy for DB84 alone: its reads of the container and the bag.
        const auto process = [&](long container, long bag, int rounds) {
            TPCPLC link;
            link.SetHost(&host);
            link.KeepCountsCopy({84});
            {
                CPLCHYBDB hyb(&link);
                hyb.Activated = true;
                uint16_t bins[TPCPLC::BinCounterWords] = {};
                for (int round = 0; round < rounds; ++round) {
                    SCOPED_TRACE(round ? "read again: carried once" : "the first reads");
                    ASSERT_TRUE(hyb.ReadHYBBlocks());
                    ASSERT_TRUE(link.ReadBinCounters(bins));
                    EXPECT_EQ(hyb.GetDB84Word(7), container);
                    EXPECT_EQ(bins[11], bag);
                }
                if (labelled && container == 5) link.MarkBagLabelled('H', 7, labelled);
            }
            link.SetHost(nullptr);
        };
        auto before = plc32::Image::CreatePrivate(config_.layout);
        std::optional<plc32::test::ScopedImage> first(before);
        {
            softplc::SoftPlc old(before, config_);
            set(old, "DB84.DBW14", 5);
            set(old, "DB12.DBW22", 7);
            process(5, 7, 1);
        }
        first.reset();
        auto after = plc32::Image::CreatePrivate(config_.layout);
        plc32::test::ScopedImage restarted(after);
        softplc::SoftPlc fresh(after, config_);
        set(fresh, "DB84.DBW14", 1);
        set(fresh, "DB12.DBW22", 2);
        const long container = 6 - long(labelled);
        process(container, 2, 2);
        EXPECT_EQ(fresh.Execute("GET DB84.DBW14"), "OK " + std::to_string(container));
        EXPECT_EQ(fresh.Execute("GET DB12.DBW22"), "OK 2");
    }
}

// The worker, a real-time thread, changes the copy with its reads; the copy's write whole, with
// its fsync, is no part of its cycle: a writer of normal priority writes it soon after, holding
// the bag's count the worker read.
TEST_F(Counters, ACopyARealTimeReadChangesIsWrittenOffThatThread)
{
    KV_PRIMARY_ONLY("only the primary keeps the carry's copy in a file of its own");
    static std::atomic<int> onRealTime{0}, elsewhere{0};
    onRealTime = 0;
    elsewhere = 0;
    rtl::durable::SetObserver([](const std::string& what) {
        if (what.size() < 7 || what.compare(what.size() - 7, 7, "-counts") != 0) return;
        ++(rtl::ThisThreadIsRealTime() ? onRealTime : elsewhere);
    });
    std::remove(TPCPLC::CountsCopyPath().c_str());
    TapeHost host;
    {
        TPCPLC link;
        link.SetHost(&host);
        link.KeepCountsCopy();
        Set("DB12.DBW22", 7);
        bool read = false;
        std::thread worker([&] {
            rtl::MarkThisThreadRealTime();
            uint16_t words[TPCPLC::BinCounterWords] = {};
            read = link.ReadBinCounters(words);
        });
        worker.join();
        EXPECT_TRUE(read);
        EXPECT_TRUE(kvtest::SpinUntil([] { return elsewhere.load() > 0; }));
        EXPECT_EQ(onRealTime.load(), 0);
        std::string copy;
        EXPECT_TRUE(kvtest::SpinUntil([&] {
            copy = rtl::ReadWholeFile(TPCPLC::CountsCopyPath());
            return copy.find(" 22:7") != std::string::npos;
        })) << copy;
        link.SetHost(nullptr);
    }
    rtl::durable::SetObserver(nullptr);
}

// A bag's kept count read back from a damaged copy: a kept line that does not parse whole, or
// keeps nothing or more than its clear's mark, is left out; the other lines, kept or block, count.
TEST(CountsCopyKeptLines, ADamagedLineIsLeftOutAndTheOthersCount)
{
    const struct {
        const char* line;
        bool taken;
    } cases[] = {
        {"kept 12 22 7 2", true},
        {"kept 12 22 7 7", true},
        {"kept 12 22 2 7", false},
        {"kept 12 22 7 0", false},
        {"kept 12 22 7", false},
        {"kept 12 22 7 2 1", false},
        {"kept -1 22 7 2", false},
        {"kept 12 x 7 2", false},
        {"kept 12 22 7 2x", false},
        {"kept 12 22 7 -2", false},
        {"kept 12 22 99999999999 2", false},
        {"kep 12 22 7 2", false},
    };
    for (const auto& c : cases) {
        const std::string text = std::string("12 0 7 2:5\n") + c.line + "\nkept 84 4 3 1\n";
        const plccopy::TKeeps keeps = plccopy::ParseKeeps(text);
        EXPECT_EQ(keeps.count({12, 22}), c.taken ? 1u : 0u) << c.line;
        EXPECT_EQ(keeps.count({84, 4}), 1u) << c.line;
        const plccopy::TCopy copy = plccopy::Parse(text);
        ASSERT_EQ(copy.size(), 1u) << c.line;
        EXPECT_EQ(copy.begin()->second.Counts, (std::map<int, std::uint32_t>{{2, 5}})) << c.line;
    }
    EXPECT_EQ(plccopy::ParseKeeps("kept 12 22 7 2\n").at({12, 22}), (plccopy::TKeep{7, 2}));
}

TEST_F(Counters, ProcessImageBytes)
{
    Scans();
    ASSERT_TRUE(link_.ReadIOByte(1, 4));
    EXPECT_EQ(link_.LastIOByte & 0x08, 0x08) << "E4.3, the reset button, idles at 1";
    link_.LastIOByte = 0x77;
    EXPECT_FALSE(link_.ReadIOByte(4, 4));
    EXPECT_FALSE(link_.ReadIOByte(0, 4));
    EXPECT_EQ(link_.LastIOByte, 0x77);
    ASSERT_TRUE(link_.WriteIOByte(2, 3, 0x5A));
    EXPECT_EQ(Get("AB3"), 0x5A);
    ASSERT_TRUE(link_.WriteIOByte(3, 10, 0xC3));
    ASSERT_TRUE(link_.ReadIOByte(3, 10));
    EXPECT_EQ(link_.LastIOByte, 0xC3);
    EXPECT_FALSE(link_.WriteIOByte(5, 3, 1));
    EXPECT_FALSE(link_.ReadIOByte(1, 100000)) << "past the inputs";
}

}  // namespace
