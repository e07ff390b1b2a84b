#include "plc/PLCReadDB53.h"
#include "plc/StartUpOwed.h"

#include "tests/plc/ParamBlockFixture.h"
#include "platform/plc32/TestHooks.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLC\\ReadDB53";

class ReadDB53 : public ParamBlockFixture {
protected:
    std::unique_ptr<CPLCReadDB53> Make(bool activated)
    {
        if (activated) PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
        return std::make_unique<CPLCReadDB53>();
    }
};

TEST_F(ReadDB53, BitsWordsAndDoubleWordsLieAtTheirS7Addresses)
{
    struct Bit {
        int group;
        uint8_t mask;
        const char* address;
    };
    const Bit bits[] = {{0, 1, "DB53.DBX0.0"},
                        {2, 128, "DB53.DBX2.7"},
                        {5, 1, "DB53.DBX5.0"},
                        {8, 16, "DB53.DBX8.4"},
                        {19, 64, "DB53.DBX19.6"}};
    struct Word {
        int index;
        const char* address;
        long value;
    };
    const Word words[] = {{0, "DB53.DBW20", 0x1001},
                          {12, "DB53.DBW44", 0x1002},
                          {45, "DB53.DBW110", 0x1003},
                          {72, "DB53.DBW164", 0xFEDC},
                          {149, "DB53.DBW318", 0x1004}};
    const Word dwords[] = {{0, "DB53.DBD20", 0x01020304},
                           {26, "DB53.DBD124", 0x89ABCDEF},
                           {31, "DB53.DBD144", 0x7FFF0001}};
    auto block = Make(true);
    for (const Bit& b : bits) {
        SCOPED_TRACE(b.address);
        Set(b.address, 1);
        ASSERT_TRUE(block->RefreshDB53());
        EXPECT_TRUE(block->GetHandshakeBit(b.group, b.mask));
        Set(b.address, 0);
        ASSERT_TRUE(block->RefreshDB53());
        EXPECT_FALSE(block->GetHandshakeBit(b.group, b.mask));
    }
    for (const Word& w : words) {
        SCOPED_TRACE(w.address);
        Set(w.address, w.value);
        ASSERT_TRUE(block->RefreshDB53());
        EXPECT_EQ(block->GetWord(w.index), w.value);
        for (int g = 0; g < CPLCReadDB53::BitGroups; ++g)
            for (int bit = 0; bit < 8; ++bit)
                EXPECT_FALSE(block->GetHandshakeBit(g, uint8_t(1 << bit)))
                    << "word " << w.index << " overlaps no bit";
        Set(w.address, 0);
    }
    for (const Word& d : dwords) {
        SCOPED_TRACE(d.address);
        Set(d.address, d.value);
        ASSERT_TRUE(block->RefreshDB53());
        EXPECT_EQ(uint32_t(block->GetDword(d.index)), uint32_t(d.value));
        Set(d.address, 0);
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ReadDB53, MasksOtherThanOneBitAnswerFalse)
{
    Set("DB53.DBB3", 0xFF);
    auto block = Make(true);
    EXPECT_TRUE(block->GetHandshakeBit(3, 4));
    EXPECT_FALSE(block->GetHandshakeBit(3, 0));
    EXPECT_FALSE(block->GetHandshakeBit(3, 6));
}

TEST_F(ReadDB53, WhileOffEveryGetterAnswersItsCachedValue)
{
    Set("DB53.DBX5.0", 1);
    Set("DB53.DBW164", 500);
    Set("DB53.DBD124", 70000);
    auto block = Make(false);
    ASSERT_TRUE(block->RefreshDB53());
    EXPECT_FALSE(block->GetHandshakeBit(5, 1));
    EXPECT_EQ(block->GetWord(72), 0);
    EXPECT_EQ(block->GetDword(26), 0);
}

TEST_F(ReadDB53, ActivateWithAStoredOffRefreshesAndStaysOff)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 0);
    Set("DB53.DBW164", 500);
    auto block = Make(false);
    EXPECT_TRUE(block->Activate());
    EXPECT_FALSE(block->Activated);
    EXPECT_EQ(block->GetWord(72), 0);
    block->Activated = true;
    EXPECT_EQ(block->GetWord(72), 500) << "the refresh of Activate brought the block";
    ASSERT_TRUE(block->SaveSettings());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 1);
}

TEST_F(ReadDB53, FirstStartLaysOutTheGroup)
{
    auto block = Make(false);
    const auto names = ValueNames(HKEY_LOCAL_MACHINE, Key);
    ASSERT_EQ(names.size(), 61u);
    EXPECT_EQ(names[0], "Activated");
    EXPECT_EQ(names[1], "LabelWord0");
    EXPECT_EQ(names[2], "LabelBool0");
    EXPECT_EQ(names[60], "LabelBool29");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 0);
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "LabelWord29"), "Label Word29");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "LabelBool7"), "Label Bool7");
}

TEST_F(ReadDB53, AFailedRefreshKeepsThePreviousImage)
{
    Set("DB53.DBW164", 500);
    Set("DB53.DBX2.7", 1);
    auto block = Make(true);
    Set("DB53.DBW164", 600);
    Set("DB53.DBX2.7", 0);
    Sim("FAULT DB53 UNREADABLE");
    EXPECT_FALSE(block->RefreshDB53());
    EXPECT_EQ(block->GetWord(72), 500);
    EXPECT_TRUE(block->GetHandshakeBit(2, 128));
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read user timers DB53!!");
    EXPECT_EQ(dialogs_.last().caption, "CPLCReadDB53 - ReadCounter");
}

TEST_F(ReadDB53, ABlockNeverReadAnswersZerosInsteadOfRaising)
{
    Sim("FAULT DB53 UNREADABLE");
    auto block = Make(true);
    EXPECT_EQ(block->GetWord(72), 0);
    EXPECT_EQ(block->GetDword(26), 0);
    EXPECT_FALSE(block->GetHandshakeBit(5, 1));
    EXPECT_EQ(block->GetWord(150), 0) << "beyond every slot";
}

TEST_F(ReadDB53, TheHandOverThreadsFailingRefreshesQueueOneBox)
{
    auto block = Make(true);
    Sim("LINK DOWN");
    std::thread loop([&] {
        for (int pass = 0; pass < 500; ++pass) block->RefreshDB53();
    });
    loop.join();
    EXPECT_EQ(dialogs_.count(), 0u);
    kvtest::Spin(100ms);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "CPLCReadDB53 - ReadCounter");
}

// A start beside a link that is down owes its transfers until a good exchange shows the link.
// Meanwhile the hand-over's passes that meet the link down show no box: not while the link stays
// down, nor when the link comes back and the owed transfers are made while a pass is under way (the
// hook lets the GUI thread make them between the pass's failed read and its telling of it). Once
// the wait is over, a DB53 that fails on its own is told by its first failure.
TEST_F(ReadDB53, TheHandOversFailuresWhileAStartWaitsForTheLinkShowNoBoxButAFaultAfterTheWaitDoes)
{
    auto block = Make(true);
    // Another block's start-up read is owed: the pass holds DB53's lock while the hook holds it.
    ASSERT_NO_FATAL_FAILURE(StartWaitingForTheLink());
    const auto pass = [&] {
        std::thread handOver([&] { EXPECT_FALSE(block->RefreshDB53()); });
        handOver.join();
    };
    pass();
    {
        std::promise<void> failed, sent;
        std::future<void> sentDone = sent.get_future();
        const std::thread::id gui = std::this_thread::get_id();
        plc32::test::ScopedCallHook linkBack([&](plc32::test::Call, char, int db) {
            if (db != 53 || std::this_thread::get_id() == gui) return;
            failed.set_value();
            sentDone.wait();
        });
        std::thread handOver([&] { EXPECT_FALSE(block->RefreshDB53()); });
        failed.get_future().wait();
        Sim("LINK UP");
        EXPECT_TRUE(plcstartup::SendOwed());
        sent.set_value();
        handOver.join();
    }
    EXPECT_FALSE(plcstartup::AwaitingLink());
    kvtest::Spin(100ms);
    EXPECT_EQ(dialogs_.count(), 0u);

    Sim("FAULT DB53 UNREADABLE");
    pass();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return dialogs_.count() > 0; }));
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read user timers DB53!!");
}

// An owed transfer that a soft PLC which answers refuses is the block's own fault: made again,
// it shows its box, and the start no longer waits for the link, so the hand-over's pass, whose
// failures met the link down while the start waited, tells its own failure too.
TEST_F(ReadDB53, AnOwedReadTheAnsweringSoftPlcRefusesEndsTheWaitWithItsBox)
{
    auto block = Make(true);
    Sim("LINK DOWN");
    ASSERT_FALSE(plcstartup::Run(this, [&] { return block->RefreshDB53(); }));
    {
        std::thread handOver([&] { EXPECT_FALSE(block->RefreshDB53()); });
        handOver.join();
    }
    Sim("LINK UP");
    Sim("FAULT DB53 UNREADABLE");
    EXPECT_FALSE(plcstartup::SendOwed());
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read user timers DB53!!");
    EXPECT_FALSE(plcstartup::AwaitingLink());
    std::thread handOver([&] { EXPECT_FALSE(block->RefreshDB53()); });
    handOver.join();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return dialogs_.count() > 1; }));
    EXPECT_EQ(dialogs_.count(), 2u);
}

}  // namespace
