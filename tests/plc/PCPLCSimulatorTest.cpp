// The link against the soft-PLC simulator running as its own process, with its own 10 ms scan,
// reached through shared memory as the program reaches the soft PLC.
#include "plc/PCPLC.h"
#include "plc/PLCManager.h"
#include "plc/PLCSnapShot.h"

#include "core/Exception.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "sim/softplc/ControlClient.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TestHome.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Serves as the polling condition while the simulator comes up. It reads one word of DB1, takes
// any non-zero result as success and ignores the value.
bool LinkUp()
{
    uint16_t w = 0;
    return ReadVals('D', 0, 1, 1, &w) != 0;
}

class AgainstSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulator starts with the fixture's members, before this runs. The control
        // connection is awaited first, then a readable DB1, and the link is created last so that
        // its first call already finds an image.
        plc32::test::Detach();
        ASSERT_GT(sim_.pid(), 0);
        ASSERT_TRUE(control_.ConnectWithin(kvtest::SoftPlcControlPath(), 10s));
        ASSERT_TRUE(kvtest::WaitFor(LinkUp));
        link_ = std::make_unique<TPCPLC>();
    }
    void TearDown() override
    {
        // The link goes while the simulator still runs. The manager is a singleton and would
        // otherwise carry its blocks into the next test.
        link_.reset();
        CPLCManager::DestroyInstance();
    }

    std::string Cmd(const std::string& line)
    {
        // A refused command is recorded as a failure but does not stop the test; the caller still
        // gets the reply text.
        auto reply = control_.Command(line);
        EXPECT_TRUE(reply.ok) << line << ": " << reply.text;
        return reply.text;
    }
    // Base 0 lets the reply be decimal or 0x-prefixed hexadecimal.
    long Get(const std::string& address) { return std::stol(Cmd("GET " + address), nullptr, 0); }
    std::vector<std::string> Log()
    {
        auto reply = control_.Command("LOG");
        EXPECT_TRUE(reply.ok);
        return reply.lines;
    }
    // One worker cycle as the main sequence runs it; the soft PLC scans at least once since the
    // cycle before, as it does several times in the machine's 60 ms.
    void Cycle()
    {
        Cmd("SYNC 1");
        // A failed ASSERT in a helper leaves only the helper, so the calling test goes on after
        // it.
        ASSERT_EQ(link_->ExchangeHandshake(), 0);
        if (!link_->ActivityChanged) return;
        // The error handshake takes several cycles: the first that sees the announcement raises
        // the acknowledge, later ones scan DB2, and once the announcement falls the acknowledge
        // falls too. An exchange without a new activity word does not advance it.
        if (!link_->ErrorUpdated)
            link_->ErrorAcknowledge = false;
        else if (!link_->ErrorAcknowledge)
            link_->ErrorAcknowledge = true;
        else
            ASSERT_EQ(link_->ScanErrorBlock(), 0);
    }

    // Members are destroyed in reverse order, so the simulator process outlasts the control
    // connection and the link.
    kvtest::SoftPlcProcess sim_;
    softplc::ControlClient control_;
    std::unique_ptr<TPCPLC> link_;
};

TEST_F(AgainstSimulator, HandshakeFollowsTheLiveScan)
{
    // Gives the loop an activity word to compare with; the change is checked only from the next
    // exchange on.
    ASSERT_EQ(link_->ExchangeHandshake(), 0);
    for (int i = 0; i < 3; ++i) {
        Cycle();
        EXPECT_TRUE(link_->ActivityChanged) << "the activity word moves every 10 ms";
    }
    EXPECT_TRUE(link_->MachineStopped);

    // The digits are read as BCD in units of 10 ms: 0x0246 is 246, or 2460 ms, and 0x0120 gives
    // 1200 ms. The hourly rate follows from the cycle time: 3600000 / 2460 is 1463.4, shown as
    // 1463.
    Cmd("SET DB1.DBW10 0x0246");
    Cmd("SET DB1.DBW14 0x0120");
    Cmd("SET DB1.DBB5 0x42");
    Cycle();
    EXPECT_EQ(link_->CycleTimeText(), "2460MS");
    EXPECT_EQ(link_->UphText(), "1463");
    EXPECT_EQ(link_->TestTimeText(), "1200MS");
    EXPECT_EQ(link_->PlcEvents[1], 0x42u);
    EXPECT_EQ(Get("DB1.DBB5"), 0) << "event bytes are zeroed";

    // Auto run goes out once; the soft PLC starts and logs one pulse.
    link_->StopRequest = false;
    // The stop is withdrawn before the start is requested. Four cycles follow, yet the log may
    // hold only one AUTORUN.
    link_->AutoRunRequest = true;
    for (int i = 0; i < 4; ++i) Cycle();
    Cmd("SYNC 2");
    EXPECT_FALSE(link_->MachineStopped);
    const auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "AUTORUN"), 1);

    link_->AlarmRequest = true;
    link_->AlarmHold = true;
    for (int i = 0; i < 3; ++i) Cycle();
    Cmd("SYNC 1");
    EXPECT_EQ(Get("DB1.DBX2.6"), 1) << "a held alarm stays up";
    link_->StopRequest = true;
    // The stop has to be written, scanned by the soft PLC and read back, hence the further sync
    // and cycle before the check.
    for (int i = 0; i < 2; ++i) Cycle();
    Cmd("SYNC 1");
    Cycle();
    EXPECT_TRUE(link_->MachineStopped);

    Cmd("FREEZE ON");
    // The activity word may have moved once more between the last exchange and the freeze, so only
    // the second cycle is sure to see it unchanged.
    Cycle();
    Cycle();
    EXPECT_FALSE(link_->ActivityChanged) << "a frozen activity word is a lost PC<->PLC link";
    Cmd("FREEZE OFF");
    Cmd("LINK DOWN");
    // Called directly because Cycle asserts a result of 0, and 1 is the expected answer once the
    // link is down.
    EXPECT_EQ(link_->ExchangeHandshake(), 1);
}

TEST_F(AgainstSimulator, ErrorBitsBecomeNumbersAndDb2IsCleared)
{
    KV_PRIMARY_ONLY("the variant reads at most 200 words of DB2 (tests/variant/plc)");
    // Error n sits in byte (n - 1) / 8, bit (n - 1) % 8: 9 is bit 0 of byte 1, 32 is bit 7 of byte
    // 3, and 4800 is bit 7 of byte 599. Those are the bytes checked for zero below.
    Cmd("ERROR 1 9 17 25 32 4800");
    std::vector<std::string> numbers;
    // Acknowledging takes a cycle before the scan can run, so the loop allows eight and stops as
    // soon as all six numbers have arrived.
    for (int i = 0; i < 8 && numbers.size() < 6; ++i) {
        Cycle();
        while (link_->ErrorQueue->HasData()) numbers.push_back(link_->ErrorQueue->PopMessage());
    }
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "9", "17", "25", "32", "4800"}));
    for (int b : {0, 1, 2, 3, 599}) EXPECT_EQ(Get("DB2.DBB" + std::to_string(b)), 0) << b;
    for (int i = 0; i < 3; ++i) Cycle();
    EXPECT_FALSE(link_->ErrorUpdated) << "the announcement ends";
    EXPECT_FALSE(link_->ErrorAcknowledge);
}

TEST_F(AgainstSimulator, MailboxCommandsAndRequests)
{
    // Holds the soft PLC off the mailbox; otherwise its 10 ms scan could empty the slot before the
    // bytes are read.
    Cmd("MAILBOX BUSY");
    link_->SendEndLotCommand(true);
    EXPECT_EQ(Get("DB9.DBB12"), 0x30);
    EXPECT_EQ(Get("DB9.DBB13"), 0x31);
    EXPECT_EQ(Get("DB9.DBB14"), 'L');
    EXPECT_EQ(Get("DB9.DBB15"), 'E');
    EXPECT_FALSE(link_->SendPlcCommand("RT", 0x3031)) << "the slot is busy";
    EXPECT_FALSE(link_->SendClearSorterQty("A1"));
    Cmd("MAILBOX FREE");
    Cmd("SYNC 1");

    Cmd("MAILBOX BUSY");
    ASSERT_TRUE(link_->SendClearSorterQty("A1"));
    EXPECT_EQ(Get("DB9.DBB12"), 'A');
    EXPECT_EQ(Get("DB9.DBB13"), '1');
    EXPECT_EQ(Get("DB9.DBB14"), 'U');
    EXPECT_EQ(Get("DB9.DBB15"), 'S');
    Cmd("MAILBOX FREE");
    Cmd("SYNC 1");

    // The retest download: three commands back to back, each taken within a scan.
    Cmd("LOG CLEAR");
    // No SYNC separates the three, so each later command succeeds only if the live scan has
    // emptied the slot by the time the link tries it.
    EXPECT_TRUE(link_->SendPlcCommand("RT", 0x3031));
    EXPECT_TRUE(link_->SendPlcCommand("RA", 3));
    EXPECT_TRUE(link_->SendPlcCommand("RB", 4));
    Cmd("SYNC 1");
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"MAILBOX RT 12337", "MAILBOX RA 3", "MAILBOX RB 4"}));

    Cmd("LOG CLEAR");
    ASSERT_TRUE(link_->SetManualRequestBit(2, 4));
    ASSERT_TRUE(link_->WriteManualRequestBits());
    // The first request may or may not have been performed by now. Either way each must be logged
    // exactly once.
    ASSERT_TRUE(link_->SetManualRequestBit(40, 1));
    ASSERT_TRUE(link_->WriteManualRequestBits());
    Cmd("SYNC 2");
    auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "REQUEST DBX2.4"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "REQUEST DBX40.1"), 1);
}

TEST_F(AgainstSimulator, CountersOfTheLiveSoftPlc)
{
    Cmd("BIN 7 5");
    Cmd("SET DB12.DBW336 9");
    Cmd("SET DB12.DBW338 4");
    ASSERT_EQ(link_->ReadYieldDataQuiet(), true);
    EXPECT_EQ(link_->YieldCounts[7], 5);
    // A total equal to bin 7's count means that no other bin contributed.
    EXPECT_EQ(link_->TotalCount, 5);
    uint16_t taken = 0;
    // Indexes 0, 0 address DBW336. Its count is handed back and zeroed while the neighbour at 338
    // keeps its 4, and a first index of 4 is refused.
    ASSERT_TRUE(link_->TakeRetestCounter(0, 0, taken));
    EXPECT_EQ(taken, 9);
    EXPECT_EQ(Get("DB12.DBW336"), 0);
    EXPECT_EQ(Get("DB12.DBW338"), 4);
    EXPECT_FALSE(link_->TakeRetestCounter(4, 0, taken));
}

TEST_F(AgainstSimulator, ManagerListAndHoldMode)
{
    // The stored list is emptied before the manager is recreated, because a new manager loads its
    // blocks from there.
    kvtest::ForgetListedBlocks();
    CPLCManager::DestroyInstance();
    CPLCManager* m = CPLCManager::GetInstance();
    EXPECT_FALSE(m->AddDataBlock(0));
    EXPECT_FALSE(m->AddDataBlock(256));
    ASSERT_TRUE(m->AddDataBlock(12));
    ASSERT_TRUE(m->AddDataBlock(3));
    EXPECT_FALSE(m->AddDataBlock(3));
    TStringList list;
    m->GetDataBlockList(&list);
    ASSERT_EQ(list.Count(), 2);
    // Ordered by number: block 12 was added first, and as text "DB 12" would come before "DB 3".
    EXPECT_EQ(list[0], "DB 3");
    EXPECT_EQ(list[1], "DB 12");
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // With false the key is not created, so opening it succeeds only if it already exists.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks", false));
        EXPECT_EQ(reg.ReadInteger("DB 3"), 8096);
        EXPECT_EQ(reg.ReadInteger("DB 12"), 8096);
    }

    m->HoldMode = true;
    Cmd("SET DB12.DBW0 11");
    EXPECT_EQ(m->GetDataBlock(12)->GetDataWord(0), 11);
    Cmd("SET DB12.DBW0 12");
    EXPECT_EQ(m->GetDataBlock(12)->GetDataWord(0), 11) << "read once in hold mode";
    // Asking for another block ends the hold on block 12, so the next request for 12 reads it
    // again and sees the 12.
    ASSERT_NE(m->GetDataBlock(3), nullptr);
    EXPECT_EQ(m->GetDataBlock(12)->GetDataWord(0), 12);

    // A new manager (the next start) loads the same list.
    CPLCManager::DestroyInstance();
    m = CPLCManager::GetInstance();
    list.Clear();
    m->GetDataBlockList(&list);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(m->Blocks[12]->GetDataWord(0), 12);
}

TEST_F(AgainstSimulator, SnapshotFileOfTheProcessImage)
{
    Cmd("SET MB0 0x5A");
    Cmd("SET MB2 0xA5");
    Cmd("SYNC 1");
    // Two input bytes, no outputs and three flag bytes. MB1 is never set and appears as the zero
    // between 0x5A and 0xA5.
    CPLCSnapShot snap(2, 0, 3);
    snap.Capture();
    const std::string path = kvtest::Home() + "/snapshot.vpd";
    ASSERT_TRUE(snap.SaveToFile(path));
    const std::string file = rtl::ReadWholeFile(path);
    // The file is "PS", three 32-bit counts with the low byte first, then the data: 2 + 12 + 5 =
    // 19 bytes. The explicit lengths are needed because a plain literal would end at its first
    // zero.
    const std::string expected = std::string("PS") + std::string("\x02\0\0\0", 4) +
                                 std::string("\0\0\0\0", 4) + std::string("\x03\0\0\0", 4) +
                                 char(Get("EB0")) + char(Get("EB1")) + "\x5A" + '\0' + "\xA5";
    EXPECT_EQ(file, expected);

    Cmd("FAULT A UNREADABLE");
    // This one includes output bytes, the area just made unreadable, so the capture throws instead
    // of keeping partial data unnoticed.
    CPLCSnapShot failing(4, 4, 4);
    EXPECT_THROW(failing.Capture(), EException);
}

}  // namespace
