/*
 * Drives TPCPLC against a simulated soft PLC and watches both sides of a manual request.
 * SendManualRequest sets the request's bit in DB9, the soft PLC's scan logs and clears it, and a
 * failed send shows a box with the request's code. Reel aborts with a profile and the multi-bin
 * reset go through the mailbox in bytes 12 to 19 of the same block. Further tests cover the vision
 * counters in DB12 and the sign-off exchange in DB1. WatchingDialogs answers the boxes and records
 * the lock, cursor and thread at the time.
 */
#include "plc/ManualRequestTable.h"
#include "plc/PCPLC.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/Threads.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records, for every box, whether the link's DB9 lock was free and which cursor showed.
class WatchingDialogs : public vcl::ScriptedDialogs {
public:
    // Keeps a reference only, so the link has to outlive this object.
    explicit WatchingDialogs(TPCPLC& link) : link_(link) {}

    int ShowBox(vcl::DialogBox& box) override
    {
        // Asked from another thread: a try_lock by the lock's own holder would prove nothing.
        const bool free = std::async(std::launch::async, [this] {
                              const bool got = link_.CommandBlockLock.try_lock();
                              // The probe gives the lock back at once; otherwise the sends that
                              // follow would find it taken.
                              if (got) link_.CommandBlockLock.unlock();
                              return got;
                          }).get();
        // Recorded before the base class answers the box, so the entries describe the state in
        // which the box came up. Entry i belongs to the i-th box shown.
        lockFree.push_back(free);
        cursors.push_back(vcl::Screen->Cursor());
        onGuiThread.push_back(vcl::IsGuiThread());
        return ScriptedDialogs::ShowBox(box);
    }

    std::vector<bool> lockFree;
    std::vector<vcl::TCursor> cursors;
    std::vector<bool> onGuiThread;

private:
    TPCPLC& link_;
};

// Holds the send as a callable so that one loop can run through all the operations.
struct NamedRequest {
    TManualRequestId id;
    std::function<void(TPCPLC&)> call;
};

// Every operation sent by its id, next to the row it is meant to send.
const std::vector<NamedRequest>& NamedRequests()
{
    // The macro turns every row of the .def file into an entry, taking the id and the call from
    // the same name. A row added there is therefore tested without a change here. The list is
    // built once, on the first call.
    static const std::vector<NamedRequest> all = {
#define KV_MANUAL_REQUEST(name, byte, bit, code, caption) \
    {TManualRequestId::name, [](TPCPLC& link) { link.SendManualRequest(TManualRequestId::name); }},
#include "plc/ManualRequests.def"
#undef KV_MANUAL_REQUEST
    };
    return all;
}

// Must match the link's message to the letter, as the tests compare the whole text.
std::string FailText(const char* code)
{
    return std::string("Fail to send ") + code + " code! Exit program and check softPLC setting.";
}

class ManualRequests : public SoftPlcFixture {
protected:
    // The screen's cursor is shared by the whole process, so it is reset before and after each
    // test to keep one test's cursor out of the next.
    ManualRequests() : dialogs_(link_) { vcl::Screen->setCursor(vcl::crDefault); }
    ~ManualRequests() override { vcl::Screen->setCursor(vcl::crDefault); }

    // The shift binds tighter than the &, so this picks the single bit out of the byte.
    bool Db9Bit(int byte, int bit) { return S7Bytes(9)[size_t(byte)] >> bit & 1; }
    // The DB9 bits set, as "byte.bit".
    std::vector<std::string> Db9Bits()
    {
        std::vector<std::string> bits;
        // Taken once, so all the bits in the list come from the same moment. The list runs by byte
        // and then by bit, and expected lists have to follow that order. Mailbox bytes are
        // included: a 1 in word 12 shows up as "13.0".
        const auto db9 = S7Bytes(9);
        for (size_t byte = 0; byte < db9.size(); ++byte)
            for (int bit = 0; bit < 8; ++bit)
                if (db9[byte] >> bit & 1)
                    bits.push_back(std::to_string(byte) + "." + std::to_string(bit));
        return bits;
    }
    static std::string BitName(const TManualRequest& r)
    {
        return std::to_string(r.Byte) + "." + std::to_string(r.Bit);
    }

    // Declared before dialogs_, which refers to it: members are built in this order and destroyed
    // in reverse.
    TPCPLC link_;
    WatchingDialogs dialogs_;
};

TEST_F(ManualRequests, EachSetsExactlyItsBitAndTheSoftPlcClearsIt)
{
    ASSERT_EQ(NamedRequests().size(), TManualRequestTable::Size);
    for (const NamedRequest& n : NamedRequests()) {
        const TManualRequest& row = TManualRequestTable::Row(n.id);
        n.call(link_);
        // Comparing the full list also catches a stray second bit. It relies on the scan of the
        // previous round having emptied the block.
        EXPECT_EQ(Db9Bits(), std::vector<std::string>{BitName(row)}) << row.Name;
        Scans();
        EXPECT_TRUE(Db9Bits().empty()) << row.Name;
        EXPECT_EQ(LogCount("REQUEST DBX" + BitName(row)), 1u) << row.Name;
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ManualRequests, GroupIRequestsReachTheSoftPlc)
{
    link_.SendManualRequest(TManualRequestId::RequestMultiBin2PusherDown);  // DBX44.0
    link_.SendManualRequest(TManualRequestId::RequestMultiBin3SliderOut);   // DBX45.2
    link_.SendManualRequest(TManualRequestId::RequestKnockerPusherDown);    // DBX46.4
    EXPECT_EQ(Db9Bits(), (std::vector<std::string>{"44.0", "45.2", "46.4"}));
    // All three bits are picked up in one go, since nothing has scanned between the sends.
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX44.0"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX45.2"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX46.4"), 1u);
}

TEST_F(ManualRequests, RequestWhileAnotherIsPendingKeepsBoth)
{
    link_.SendManualRequest(
        TManualRequestId::RequestTurntableSingleStep);  // the soft PLC has not scanned since
    link_.SendManualRequest(TManualRequestId::RequestHYB1ClamperOpen);
    // The second send has to merge its bit into the block as it stands; writing only its own bit
    // would lose 0.0 before the soft PLC had seen it.
    EXPECT_EQ(Db9Bits(), (std::vector<std::string>{"0.0", "35.7"}));
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX35.7"), 1u);
    EXPECT_TRUE(Db9Bits().empty());
}

TEST_F(ManualRequests, RequestsFromTwoThreadsAllArrive)
{
    // The tape stations' automatic reel abort sends from a scanner's thread while the operator
    // presses buttons.
    std::thread scanner([&] {
        link_.SendManualRequest(TManualRequestId::RequestAbortTape1Reel);
        link_.SendManualRequest(TManualRequestId::RequestAbortTape2Reel);
        link_.SendManualRequest(TManualRequestId::RequestAbortTape3Reel);
    });
    // Runs while the scanner thread may be sending. If one side wrote back a block it had read
    // before the other side's write, a bit would vanish from the list below.
    link_.SendManualRequest(TManualRequestId::RequestTape1MotorOn);
    link_.SendManualRequest(TManualRequestId::RequestTape2MotorOn);
    link_.SendManualRequest(TManualRequestId::RequestTape3MotorOn);
    scanner.join();
    // Read without a scan, so all six bits are still there: 2.7, 3.0 and 3.1 are the aborts, 5.2,
    // 5.4 and 5.6 the motors.
    EXPECT_EQ(Db9Bits(), (std::vector<std::string>{"2.7", "3.0", "3.1", "5.2", "5.4", "5.6"}));
}

TEST_F(ManualRequests, MailboxBytesStayAsTheSoftPlcHasThem)
{
    // With a busy mailbox the simulator leaves the values set below in place, so a change could
    // come only from the link.
    Sim("MAILBOX BUSY");
    Set("DB9.DBW12", 0x1234);
    Set("DB9.DBB14", 'X');
    Set("DB9.DBB15", 'Y');
    Set("DB9.DBW16", 0x5566);
    Set("DB9.DBW18", 0x7788);
    link_.SendManualRequest(
        TManualRequestId::RequestPrecisor6Open);  // DBX20.0, next to the mailbox
    // 11.7 is the last bit before the mailbox and 20.0 the first one after it, so a write reaching
    // too far on either side would touch bytes 12 to 19.
    link_.SendManualRequest(TManualRequestId::RequestPrecisor5Close);  // DBX11.7
    EXPECT_EQ(Get("DB9.DBW12"), 0x1234);
    EXPECT_EQ(Get("DB9.DBB14"), 'X');
    EXPECT_EQ(Get("DB9.DBB15"), 'Y');
    EXPECT_EQ(Get("DB9.DBW16"), 0x5566);
    EXPECT_EQ(Get("DB9.DBW18"), 0x7788);
    EXPECT_TRUE(Db9Bit(20, 0));
    EXPECT_TRUE(Db9Bit(11, 7));
}

// A request reported as failed is not carried out later: once the block can be read again the
// next request goes alone, and the operator repeats the failed one if it is still wanted.
TEST_F(ManualRequests, UnreadableBlockShowsTheCodeAndDropsTheRequest)
{
    // The request needs the block's present content before it can add its bit, so a failed read
    // already ends it.
    Sim("FAULT DB9 UNREADABLE");
    link_.SendManualRequest(TManualRequestId::RequestHYB1ClamperOpen);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, FailText("QW"));
    EXPECT_EQ(dialogs_.last().caption, "Manual Mode - HYB 1 Clamper Open");
    EXPECT_EQ(dialogs_.last().flags, vcl::MB_OK);
    EXPECT_EQ(dialogs_.last().buttons, vcl::TMsgDlgButtons{vcl::mbOK});
    EXPECT_TRUE(Db9Bits().empty());

    Sim("FAULT CLEAR");
    link_.SendManualRequest(TManualRequestId::RequestTurntableSingleStep);
    EXPECT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(Db9Bits(), std::vector<std::string>{"0.0"})
        << "the request reported as failed does not go along";
    Scans();
    // The log shows what the soft PLC carried out, which confirms that the dropped request was
    // neither sent late nor acted on.
    EXPECT_EQ(LogCount("REQUEST DBX35.7"), 0u);
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u);
}

TEST_F(ManualRequests, UnwritableBlockShowsTheCodeAndDropsTheRequest)
{
    // Here the read works and the write fails. A bit left behind in the link's own copy would
    // appear as 35.3 next to 0.0 in the last check.
    Sim("FAULT DB9 UNWRITABLE");
    link_.SendManualRequest(TManualRequestId::RequestVision4SingleStep);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, FailText("QS"));
    EXPECT_EQ(dialogs_.last().caption, "Manual Mode");

    Sim("FAULT CLEAR");
    link_.SendManualRequest(TManualRequestId::RequestTurntableSingleStep);
    EXPECT_EQ(Db9Bits(), std::vector<std::string>{"0.0"});
}

TEST_F(ManualRequests, FailureCodesOfTheRowsAsShown)
{
    Sim("FAULT DB9 UNWRITABLE");
    struct Case {
        std::function<void(TPCPLC&)> call;
        const char* code;
        const char* caption;
    };
    const Case cases[] = {
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestTurntableSingleStep); }, "M1",
         "Manual Mode"},
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestTransfer2Open); }, "O1",
         "Manual Mode - Transfer2"},
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestMotorizedTape4On); }, "G2",
         "Manual Mode - Motorise Tape4 Energize"},
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestVision8PusherUp); }, "RQ",
         "Manual Mode - Vision 8 Pusher Up"},
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestVision8PusherDown); }, "RR",
         "Manual Mode - Vision 8 Pusher Down"},
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestKnockerClamperOpen); }, "II",
         "Manual Mode - Knocker Clamper Open"},
        {[](TPCPLC& l) { l.SendManualRequest(TManualRequestId::RequestKnockerPusherDown); }, "IL",
         "Manual Mode - Knocker Pusher Down"},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that a count of 1 means exactly one box for this request.
        dialogs_.clear();
        c.call(link_);
        ASSERT_EQ(dialogs_.count(), 1u) << c.code;
        EXPECT_EQ(dialogs_.last().text, FailText(c.code));
        EXPECT_EQ(dialogs_.last().caption, c.caption);
    }
}

TEST_F(ManualRequests, BoxShowsWithTheLockFreeAndTheCursorDefaultAfterwards)
{
    // A cursor that is neither the default nor the hourglass makes both changes visible. The link
    // ends on the default cursor and does not restore the one it found.
    vcl::Screen->setCursor(vcl::crCross);
    link_.SendManualRequest(TManualRequestId::RequestTurntableSingleStep);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);

    Sim("FAULT DB9 UNREADABLE");
    // Set again because the successful send above has already put the default cursor back.
    vcl::Screen->setCursor(vcl::crCross);
    link_.SendManualRequest(TManualRequestId::RequestTurntableSingleStep);
    ASSERT_EQ(dialogs_.lockFree.size(), 1u);
    EXPECT_TRUE(dialogs_.lockFree[0]) << "a box must never wait with the DB9 lock held";
    EXPECT_EQ(dialogs_.cursors[0], vcl::crHourGlass);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
}

TEST_F(ManualRequests, ColletDeactivationAnswersWhetherItWasSent)
{
    EXPECT_TRUE(link_.SendManualRequest(TManualRequestId::RequestColletOrClamperDeactivation));
    EXPECT_TRUE(Db9Bit(35, 6));
    EXPECT_EQ(dialogs_.count(), 0u);

    // Takes the first request out of DB9 before the block is made unwritable.
    Scans();
    Sim("FAULT DB9 UNWRITABLE");
    EXPECT_FALSE(link_.SendManualRequest(TManualRequestId::RequestColletOrClamperDeactivation));
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, FailText("QV"));
    EXPECT_EQ(dialogs_.last().caption, "Module Setup: Maintenance-Collet Or Clamper");
}

// ---- Reel aborts ----

TEST_F(ManualRequests, ScannerThreadsAbortShowsItsBoxOnTheGuiThread)
{
    Sim("FAULT DB9 UNWRITABLE");
    // Atomic because the scanner thread sets it while the GUI thread polls it.
    std::atomic<bool> done{false};
    std::thread scanner([&] {
        link_.AbortTape3Reel(0);
        done = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        // The box has to appear on this thread although the scanner asked for it, so events must
        // keep running here until the abort returns. The deadline stops the polling after ten
        // seconds.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    scanner.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, FailText("MQ"));
    EXPECT_TRUE(dialogs_.onGuiThread[0]);
    EXPECT_TRUE(dialogs_.lockFree[0]);
}

TEST_F(ManualRequests, ReelAbortOptionZeroIsTheStationsRequest)
{
    link_.AbortTape1Reel(0);
    link_.AbortTape6Reel(0);
    // With option 0 tape 1 sets 2.7 and tape 6 sets 3.4, the same bits whose codes are MO and MT.
    EXPECT_EQ(Db9Bits(), (std::vector<std::string>{"2.7", "3.4"}));
    EXPECT_EQ(dialogs_.count(), 0u);

    Sim("FAULT DB9 UNWRITABLE");
    link_.AbortTape1Reel(0);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, FailText("MO"));
    EXPECT_EQ(dialogs_.last().caption, "Manual Mode");
}

TEST_F(ManualRequests, ReelAbortProfilesGoThroughTheMailbox)
{
    link_.AbortTape1Reel(1);
    // The scan empties the mailbox, so the second command finds it free.
    Scans();
    link_.AbortTape6Reel(2);
    Scans();
    // The option travels as two ASCII digits in one word: 1 becomes "01", which is 0x3031, and 2
    // becomes "02", which is 0x3032. The log prints the word in decimal, hence to_string.
    EXPECT_EQ(LogCount("MAILBOX MO " + std::to_string(0x3031)), 1u);
    EXPECT_EQ(LogCount("MAILBOX MT " + std::to_string(0x3032)), 1u);
    EXPECT_TRUE(Db9Bits().empty()) << "no request bit instead of the command";
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
}

TEST_F(ManualRequests, ReelAbortWithABusyMailboxSaysSo)
{
    Sim("MAILBOX BUSY");
    // A value other than 0 in word 12 marks the mailbox as taken, so the link must not put its
    // command there.
    Set("DB9.DBW12", 1);
    link_.AbortTape1Reel(1);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Send MO01 command unsuccessful !");
    EXPECT_EQ(dialogs_.last().caption, "TPCPLC");
    EXPECT_EQ(dialogs_.last().flags, vcl::MB_OK);
    link_.AbortTape4Reel(2);
    ASSERT_EQ(dialogs_.count(), 2u);
    // The text joins the station's code and the two-digit option: tape 4 has MR and option 2 adds
    // 02.
    EXPECT_EQ(dialogs_.last().text, "Send MR02 command unsuccessful !");
    EXPECT_EQ(Db9Bits(), std::vector<std::string>{"13.0"}) << "only the mailbox value of the test";
}

TEST_F(ManualRequests, ReelAbortWithAnUnknownOptionDoesNothing)
{
    // Only 0, 1 and 2 are known options. Any of these three must leave no bit, no mailbox command
    // and no box.
    for (int option : {3, -1, 100}) {
        link_.AbortTape2Reel(option);
        Scans();
    }
    EXPECT_TRUE(Log().empty());
    EXPECT_TRUE(Db9Bits().empty());
    EXPECT_EQ(dialogs_.count(), 0u);
}

// ---- Vision-reject counters ----

class VisionRetestCounters : public ManualRequests {
protected:
    VisionRetestCounters()
    {
        // The 40 words are 20 bins for each of two sides. Every word gets a value of its own, 1850
        // for word 850 up to 1889 for word 889, so a count taken from the wrong word is noticed.
        for (int word = 850; word < 890; ++word)
            Set("DB12.DBW" + std::to_string(2 * word), 1000 + word);
    }
    // Every word of the range that is not 0 still holds its own value.
    std::vector<int> ZeroWords()
    {
        std::vector<int> zero;
        // The loop counts words while DB12 is addressed by byte, so word 870 is DBW1740. The
        // returned list holds the byte addresses.
        for (int word = 850; word < 890; ++word) {
            const long v = Get("DB12.DBW" + std::to_string(2 * word));
            if (v == 0)
                zero.push_back(2 * word);
            else
                EXPECT_EQ(v, 1000 + word) << word;
        }
        return zero;
    }
};

TEST_F(VisionRetestCounters, ClearsOnlyTheBinsWord)
{
    struct Case {
        uint32_t bin, side;
        int s7Word;
    };
    // The address is 1700 + 40 * side + 2 * (bin - 1): bin 20 on side 1 gives 1700 + 40 + 38 =
    // 1778. The cases are the first and last bin of both sides.
    for (const Case& c :
         {Case{1, 1, 1740}, Case{20, 0, 1738}, Case{20, 1, 1778}, Case{1, 0, 1700}}) {
        uint16_t taken = 0;
        EXPECT_TRUE(link_.TakeVisionRetestCounter(c.bin, c.side, taken));
        EXPECT_EQ(taken, 1000 + c.s7Word / 2) << "the word's count is handed back";
        EXPECT_EQ(ZeroWords(), std::vector<int>{c.s7Word}) << c.bin << "/" << c.side;
        // Puts the count back, as the next case expects its own word to be the only zero.
        Set("DB12.DBW" + std::to_string(c.s7Word), 1000 + c.s7Word / 2);
    }
}

TEST_F(VisionRetestCounters, RefusesBinsAndSidesOutsideTheRange)
{
    uint16_t taken = 0;
    // Bin 21 on side 0 would work out to 1740, the word of bin 1 on side 1, so without the range
    // check another bin's count would be cleared.
    for (auto [bin, side] : {std::pair<uint32_t, uint32_t>{1, 2}, {0, 0}, {21, 0}, {21, 1}})
        EXPECT_FALSE(link_.TakeVisionRetestCounter(bin, side, taken)) << bin << "/" << side;
    EXPECT_TRUE(ZeroWords().empty());
    Sim("FAULT DB12 UNREADABLE");
    // A valid bin still answers false when DB12 cannot be read, and no box is shown for it.
    EXPECT_FALSE(link_.TakeVisionRetestCounter(1, 0, taken));
    Sim("FAULT CLEAR");
    EXPECT_TRUE(ZeroWords().empty());
    EXPECT_EQ(dialogs_.count(), 0u);
}

// ---- Multi-bin quantity reset ----

TEST_F(ManualRequests, MultiBinResetSendsUM)
{
    EXPECT_TRUE(link_.SendClearMultiBinQty(203));
    // Lets the soft PLC take the first command, since the mailbox holds one at a time.
    Scans();
    EXPECT_TRUE(link_.SendClearMultiBinQty(9999));
    Scans();
    EXPECT_EQ(LogCount("MAILBOX UM 203"), 1u);
    EXPECT_EQ(LogCount("MAILBOX UM 9999"), 1u);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(ManualRequests, MultiBinResetWithABusyMailboxSaysSo)
{
    Sim("MAILBOX BUSY");
    // Succeeds although the simulator is set to busy, because the mailbox is still empty. The
    // command then stays there, 203 in word 12 and the letters in bytes 14 and 15, and makes the
    // next call fail.
    EXPECT_TRUE(link_.SendClearMultiBinQty(203));
    EXPECT_EQ(Get("DB9.DBW12"), 203);
    EXPECT_EQ(Get("DB9.DBB14"), 'U');
    EXPECT_EQ(Get("DB9.DBB15"), 'M');
    vcl::Screen->setCursor(vcl::crCross);
    EXPECT_FALSE(link_.SendClearMultiBinQty(101));
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Send command unsuccessful !");
    EXPECT_EQ(dialogs_.last().caption, "Manual Mode - MultiBin Bin Qty Reset");
    EXPECT_TRUE(dialogs_.lockFree[0]);
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
}

// ---- Sign-off exchange ----

TEST_F(ManualRequests, ExitHandshakeSignsOffAndKeepsTheRest)
{
    Set("DB1.DBB4", 5);      // an event the worker has not taken yet
    Set("DB1.DBB12", 0xA5);  // option bytes stay as the last exchange wrote them
    // The flags start opposite to what signing off should leave, so the checks on PcReady,
    // AutoRunRequest and StopRequest see real changes.
    link_.PcReady = true;
    link_.ReferenceStop = true;
    link_.AutoRunRequest = true;
    link_.AlarmHold = false;

    EXPECT_EQ(link_.SendExitHandshake(), 0);
    EXPECT_EQ(Get("DB1.DBB3"), 0x08);
    EXPECT_EQ(Get("DB1.DBB2"), 0x01 | 0x04 | 0x10 | 0x40);
    // Bytes 2 and 3 are rewritten while the waiting event and the option bytes keep their values;
    // sending a freshly zeroed block would lose both.
    EXPECT_EQ(Get("DB1.DBB4"), 5);
    EXPECT_EQ(Get("DB1.DBB12"), 0xA5);
    EXPECT_FALSE(link_.PcReady);
    EXPECT_TRUE(link_.StopRequest);
    EXPECT_FALSE(link_.AutoRunRequest) << "one-shot requests go out once";
    // The 0x40 bit was sent even without a hold. AlarmHold decides whether AlarmRequest is still
    // set after the exchange, as the next test shows.
    EXPECT_FALSE(link_.AlarmRequest);
}

TEST_F(ManualRequests, ExitHandshakeKeepsAHeldAlarm)
{
    link_.AlarmHold = true;
    EXPECT_EQ(link_.SendExitHandshake(), 0);
    EXPECT_TRUE(link_.AlarmRequest);
    EXPECT_EQ(Get("DB1.DBB2") & 0x40, 0x40);
}

TEST_F(ManualRequests, ExitHandshakeWithoutTheBlockChangesNothing)
{
    link_.PcReady = true;
    Sim("FAULT DB1 UNREADABLE");
    EXPECT_EQ(link_.SendExitHandshake(), 1);
    // A failed read must leave PcReady as it was, because the soft PLC has not been told of the
    // sign-off.
    EXPECT_TRUE(link_.PcReady);
    Sim("FAULT CLEAR");
    Sim("FAULT DB1 UNWRITABLE");
    // A failed write gives the same result 1 as a failed read. Neither shows a box, so the return
    // value is the caller's only notice.
    EXPECT_EQ(link_.SendExitHandshake(), 1);
    EXPECT_EQ(dialogs_.count(), 0u);
}

}  // namespace
