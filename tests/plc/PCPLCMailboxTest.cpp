/*
 * These tests drive the link against the soft PLC's image and read DB9 back byte by byte. A
 * command travels through the mailbox in bytes 12 to 15, value first and letters after. It
 * occupies that slot until a scan takes it, logs it and zeroes the bytes, so a test that sends
 * twice has to scan in between or expect a refusal. Request bits take another path: they are
 * gathered in ManualImage and merged into DB9 by one write, and the scan performs and clears them.
 * The last test leaves DB9 aside and asks the link's host whether the machine may start.
 */
#include "plc/PCPLC.h"

#include "platform/rtl/Clock.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PLCLinkHost.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

class Mailbox : public SoftPlcFixture {
protected:
    // The index is a byte offset into DB9. Words lie there high byte first, so a value of 300
    // (0x012C) shows as 0x01 at offset 12 and 0x2C at offset 13.
    uint8_t Db9(int n) { return S7Bytes(9)[size_t(n)]; }
    // Declared ahead of the link, so it is destroyed after it and can still take a box while the
    // link is being torn down.
    vcl::ScriptedDialogs dialogs_;
    TPCPLC link_;
};

TEST_F(Mailbox, CommandsPlaceValueAndLetters)
{
    // The expected bytes stand in block order: b12 and b13 are the value's high and low byte, b14
    // and b15 the two letters.
    struct Case {
        const char* name;
        std::function<bool(TPCPLC&)> send;
        uint8_t b12, b13, b14, b15;
    };
    // Values come in two forms. Numbers are sent as binary words, so bin 300 is 0x01, 0x2C. Flags
    // and sorter names are sent as two characters: true is "01" (0x30, 0x31), false is "00", and
    // "A1" is 0x41, 0x31. Senders without a result are wrapped to answer true, so for them only
    // the bytes tell whether the command went out.
    const Case cases[] = {
        {"LE true",
         [](TPCPLC& l) {
             l.SendEndLotCommand(true);
             return true;
         },
         0x30, 0x31, 'L', 'E'},
        {"LE false",
         [](TPCPLC& l) {
             l.SendEndLotCommand(false);
             return true;
         },
         0x30, 0x30, 'L', 'E'},
        {"US A1", [](TPCPLC& l) { return l.SendClearSorterQty("A1"); }, 'A', '1', 'U', 'S'},
        {"US 300", [](TPCPLC& l) { return l.SendClearSortBinQty(300); }, 0x01, 0x2C, 'U', 'S'},
        {"US all", [](TPCPLC& l) { return l.SendClearSortBinQty(257); }, 0x01, 0x01, 'U', 'S'},
        {"UH", [](TPCPLC& l) { return l.SendClearHYBBinQty(7); }, 0, 7, 'U', 'H'},
        {"UR", [](TPCPLC& l) { return l.SendClearOtherRejectBinQty(2); }, 0, 2, 'U', 'R'},
        {"UV", [](TPCPLC& l) { return l.SendClearVisionRejectBinQty(3); }, 0, 3, 'U', 'V'},
        {"D4", [](TPCPLC& l) { return l.SendTapeStationBinNo(4, 12); }, 0, 12, 'D', '4'},
        {"AC",
         [](TPCPLC& l) {
             l.SendClearErrorCommand();
             return true;
         },
         0, 0, 'A', 'C'},
        {"LC",
         [](TPCPLC& l) {
             l.SendNewLotClearCommand();
             return true;
         },
         0, 0, 'L', 'C'},
        {"LN",
         [](TPCPLC& l) {
             l.SendNewLotCommand();
             return true;
         },
         0, 0, 'L', 'N'},
        {"LA",
         [](TPCPLC& l) {
             l.SendContinueLotCommand();
             return true;
         },
         0, 0, 'L', 'A'},
        {"UB",
         [](TPCPLC& l) {
             l.SendUpdateBinNoCommand();
             return true;
         },
         0, 0, 'U', 'B'},
        {"RT",
         [](TPCPLC& l) {
             l.SendRetestActivation(true);
             return true;
         },
         0x30, 0x31, 'R', 'T'},
        {"SC",
         [](TPCPLC& l) {
             l.SendBinSorterMoveToBin(32);
             return true;
         },
         0, 32, 'S', 'C'},
        {"CP",
         [](TPCPLC& l) {
             l.SendClampInitialisePosition(3);
             return true;
         },
         0, 3, 'C', 'P'},
        {"LS",
         [](TPCPLC& l) {
             l.SendLaserOnOff(false);
             return true;
         },
         0x30, 0x30, 'L', 'S'},
        {"typed", [](TPCPLC& l) { return l.SendPlcCommand("zq", 0x12345); }, 0x23, 0x45, 'z', 'q'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.send(link_));
        EXPECT_EQ(Db9(12), c.b12);
        EXPECT_EQ(Db9(13), c.b13);
        EXPECT_EQ(Db9(14), c.b14);
        EXPECT_EQ(Db9(15), c.b15);
        // Without this scan the slot would still hold this case's command and the next one would
        // be refused.
        Scans();  // the soft PLC takes it
        // The OR is zero only if all four bytes are, which is the state the next sender needs.
        EXPECT_EQ(Db9(12) | Db9(13) | Db9(14) | Db9(15), 0);
    }
    // The log prints the value word in decimal: "01" is 0x3031, which is 12337. LE false gives
    // 0x3030, a different line, so the count here is 1.
    EXPECT_EQ(LogCount("MAILBOX LE 12337"), 1u);
    // 'A' is 0x41 and '1' is 0x31, so the word is 0x4131, which is 16689.
    EXPECT_EQ(LogCount("MAILBOX US 16689"), 1u) << "\"A1\" as the value";
    // 0x12345 loses its top digit and leaves 0x2345, which is 9029.
    EXPECT_EQ(LogCount("MAILBOX zq 9029"), 1u) << "the value's low 16 bits";
}

TEST_F(Mailbox, BusySlotIsRefused)
{
    // No scan follows, so BL 500 keeps the slot occupied for the next two senders, whichever
    // letters they carry.
    ASSERT_TRUE(link_.SendPlcCommand("BL", 500));
    EXPECT_FALSE(link_.SendPlcCommand("HL", 100)) << "not taken yet";
    EXPECT_FALSE(link_.SendClearSortBinQty(5));
    Scans();
    // Letters with value 0 are a command too.
    Set("DB9.DBB14", 'X');
    // One non-zero letter byte is enough to make the slot busy. Nothing scans from here until the
    // last command is sent, so the bytes set by hand stay as they are.
    EXPECT_FALSE(link_.SendPlcCommand("HL", 100));
    Set("DB9.DBB14", 0);
    // Only the value's high byte is set now, with both letters zero, so this refusal cannot come
    // from the letter check.
    Set("DB9.DBB12", 1);
    EXPECT_FALSE(link_.SendPlcCommand("HL", 100)) << "a value without letters";
    Set("DB9.DBB12", 0);
    EXPECT_TRUE(link_.SendPlcCommand("HL", 100));
    Scans();
    EXPECT_EQ(LogCount("MAILBOX BL 500"), 1u);
    EXPECT_EQ(LogCount("MAILBOX HL 100"), 1u);
}

TEST_F(Mailbox, LettersMustBeTwoCharacters)
{
    // Two letters fill bytes 14 and 15 exactly. For the sorter the text becomes the value in bytes
    // 12 and 13, so the same length rule holds there.
    for (const char* letters : {"", "A", "ABC"}) {
        SCOPED_TRACE(letters);
        EXPECT_FALSE(link_.SendPlcCommand(letters, 1));
        EXPECT_FALSE(link_.SendClearSorterQty(letters));
    }
    // Still empty after six refusals: the length is checked before anything is written, and none
    // of the refusals came from a busy slot.
    EXPECT_EQ(Db9(14) | Db9(15) | Db9(12) | Db9(13), 0);
    // The station number becomes the second letter, as station 4 gives "D4", so 0 and 7 are tried
    // as the nearest numbers outside the range.
    EXPECT_FALSE(link_.SendTapeStationBinNo(0, 1));
    EXPECT_FALSE(link_.SendTapeStationBinNo(7, 1));
    EXPECT_EQ(Db9(14), 0) << "no station outside 1 to 6";
}

TEST_F(Mailbox, FailedTransfersAreRefusals)
{
    // The slot is empty here, so only the fault can cause the refusal: first the read that checks
    // the slot fails, then the read works and the write fails.
    Sim("FAULT DB9 UNREADABLE");
    EXPECT_FALSE(link_.SendPlcCommand("RT", 0x3031));
    Sim("FAULT CLEAR");
    Sim("FAULT DB9 UNWRITABLE");
    EXPECT_FALSE(link_.SendPlcCommand("RT", 0x3031));
    Sim("FAULT CLEAR");
    // The same command goes through once the faults are gone, so the failed attempts left nothing
    // behind that would make the slot look busy.
    EXPECT_TRUE(link_.SendPlcCommand("RT", 0x3031));
}

TEST_F(Mailbox, CommandLeavesTheRequestBytesAlone)
{
    // These are the mailbox's surroundings: byte 11 ends the first request range and the word at
    // 16 starts right behind the letters. No scan runs before the checks, so the soft PLC cannot
    // clear the bits itself.
    Set("DB9.DBB0", 0x81);
    Set("DB9.DBB11", 0x10);
    Set("DB9.DBW16", 0xBEEF);
    ASSERT_TRUE(link_.SendPlcCommand("UM", 4));
    EXPECT_EQ(Db9(0), 0x81);
    EXPECT_EQ(Db9(11), 0x10);
    EXPECT_EQ(Get("DB9.DBW16"), 0xBEEF);
}

TEST_F(Mailbox, RetestDownloadBackToBackIsAccepted)
{
    // The two bin numbers come from the host and not from arguments; 3 and 4 turn up as the values
    // of RA and RB in the log.
    struct RetestHost : IPLCLinkHost {
        int FirstRetestBinNo() const override { return 3; }
        int SecondRetestBinNo() const override { return 4; }
    } host;
    link_.SetHost(&host);
    // The soft PLC scans while the link waits before each command, as it does in the machine.
    struct ScanningClock : rtl::ScopedFakeClock {
        explicit ScanningClock(std::function<void()> scan) : scan_(std::move(scan)) {}
        void SleepUntil(rtl::MonoTime deadline) override
        {
            scan_();
            // Time jumps to the deadline without a real wait, and a deadline already past leaves
            // the clock alone, so it never runs backwards.
            if (deadline > Monotonic()) Advance(deadline - Monotonic());
        }
        std::function<void()> scan_;
    } clock([&] { Scans(); });
    link_.SendRetestActivation(true);
    link_.SendRetestFirstBinNo();
    link_.SendRetestSecondBinNo();
    // The scans in the clock take a command only when a later sender waits. Nothing is sent after
    // RB, so it needs a scan of its own to reach the log.
    Scans();
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"MAILBOX RT 12337", "MAILBOX RA 3", "MAILBOX RB 4"}));
    // The host is a local of this test while the link belongs to the fixture and outlives it, so
    // the pointer has to be withdrawn first.
    link_.SetHost(nullptr);
}

// A refused command shows its message captioned "Manual Mode"; the plain senders show nothing.
TEST_F(Mailbox, RefusedCommandsShowTheirMessage)
{
    struct Case {
        const char* name;
        std::function<bool(TPCPLC&)> send;  // an operation without a result answers false here
        const char* message;
    };
    const Case cases[] = {
        {"AC",
         [](TPCPLC& l) {
             l.SendClearErrorCommand();
             return false;
         },
         "Send clear tape abort unsuccessful !"},
        {"D1", [](TPCPLC& l) { return l.SendTapeStationBinNo(1, 8); },
         "Send tape stations' bin no unsuccessful !"},
        {"LC",
         [](TPCPLC& l) {
             l.SendNewLotClearCommand();
             return false;
         },
         "Send start NEW LOT command no unsuccessful !"},
        {"LE",
         [](TPCPLC& l) {
             l.SendEndLotCommand(true);
             return false;
         },
         "Send command unsuccessful !"},
        {"LN",
         [](TPCPLC& l) {
             l.SendNewLotCommand();
             return false;
         },
         "Send start NEW LOT command no unsuccessful !"},
        {"LA",
         [](TPCPLC& l) {
             l.SendContinueLotCommand();
             return false;
         },
         "Send CONTINUE LOT command no unsuccessful !"},
        {"UB",
         [](TPCPLC& l) {
             l.SendUpdateBinNoCommand();
             return false;
         },
         "Send command unsuccessful !"},
        {"US", [](TPCPLC& l) { return l.SendClearSortBinQty(129); }, "Send command unsuccessful !"},
        {"UH", [](TPCPLC& l) { return l.SendClearHYBBinQty(1); }, "Send command unsuccessful !"},
        {"UR", [](TPCPLC& l) { return l.SendClearOtherRejectBinQty(1); },
         "Send command unsuccessful !"},
        {"UV", [](TPCPLC& l) { return l.SendClearVisionRejectBinQty(1); },
         "Send command unsuccessful !"},
        {"RA",
         [](TPCPLC& l) {
             l.SendRetestFirstBinNo();
             return false;
         },
         "Send command unsuccessful !"},
        {"RB",
         [](TPCPLC& l) {
             l.SendRetestSecondBinNo();
             return false;
         },
         "Send command unsuccessful !"},
        {"RT",
         [](TPCPLC& l) {
             l.SendRetestActivation(false);
             return false;
         },
         "Send command unsuccessful !"},
        {"SC",
         [](TPCPLC& l) {
             l.SendBinSorterMoveToBin(1);
             return false;
         },
         "Send command unsuccessful !"},
        {"CP",
         [](TPCPLC& l) {
             l.SendClampInitialisePosition(1);
             return false;
         },
         "Send command unsuccessful !"},
        {"LS",
         [](TPCPLC& l) {
             l.SendLaserOnOff(true);
             return false;
         },
         "Send command unsuccessful !"},
    };
    // This one command blocks every case below. A scan inside the loop would free the slot and let
    // the next case succeed.
    ASSERT_TRUE(link_.SendPlcCommand("XX", 1));  // the slot stays busy: no scan
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a count of 1 means that this sender showed exactly one box.
        dialogs_.clear();
        // Set to something other than the default first; otherwise the cursor check below would
        // pass even if the sender never touched the cursor.
        vcl::Screen->setCursor(vcl::crCross);
        EXPECT_FALSE(c.send(link_)) << "operations with a result answer false";
        ASSERT_EQ(dialogs_.count(), 1u);
        EXPECT_EQ(dialogs_.last().caption, "Manual Mode");
        EXPECT_EQ(dialogs_.last().text, c.message);
        EXPECT_EQ(dialogs_.last().flags, vcl::MB_OK);
        EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault) << "the default cursor afterwards";
    }
    dialogs_.clear();
    // XX still occupies the slot, so both calls are real refusals, only silent ones.
    EXPECT_FALSE(link_.SendPlcCommand("RT", 1));
    EXPECT_FALSE(link_.SendClearSorterQty("B1"));
    EXPECT_EQ(dialogs_.count(), 0u) << "the plain senders show nothing";
    Scans();
    // The scan has freed the slot. A sender that would show a box on refusal shows none when its
    // command is accepted.
    EXPECT_TRUE(link_.SendClearSortBinQty(12));
    EXPECT_EQ(dialogs_.count(), 0u);
}

// A box that probes, while it is showing, whether the link still holds its DB9 lock: a sender on
// another thread (the reel abort of a scanner) must not wait for the operator.
class LockProbe : public vcl::DialogBackend {
public:
    // Install hands back the backend it replaces. The destructor puts that one back, so the
    // fixture's own dialogs are in force again once the probe goes out of scope.
    explicit LockProbe(TPCPLC& link) : link_(link), previous_(vcl::Dialogs::Install(this)) {}
    ~LockProbe() override { vcl::Dialogs::Install(previous_); }
    int ShowBox(vcl::DialogBox& box) override
    {
        ++boxes;
        // try_lock answers at once instead of waiting. A lock it does get is released immediately,
        // since the probe only wants to know whether it was free.
        if (link_.CommandBlockLock.try_lock()) {
            link_.CommandBlockLock.unlock();
        } else {
            heldDuringBox = true;
        }
        return box.result = vcl::IDOK;
    }
    bool InputQuery(vcl::DialogBox&, AnsiString&) override { return false; }
    vcl::TModalResult ShowModal(vcl::TForm&) override { return vcl::mrCancel; }

    // Counted because heldDuringBox stays false as well when no box appears at all.
    int boxes = 0;
    bool heldDuringBox = false;

private:
    TPCPLC& link_;
    vcl::DialogBackend* previous_;
};

TEST_F(Mailbox, NoBoxIsShownWhileTheLockIsHeld)
{
    LockProbe probe(link_);
    ASSERT_TRUE(link_.SendPlcCommand("XX", 1));  // busy from now on
    // Three ways to a box are taken: a refused sender without a result, a refused one with a
    // result, and a sampling quantity whose block cannot be read. The count of 3 below shows that
    // the probe ran in each.
    link_.SendEndLotCommand(true);
    EXPECT_FALSE(link_.SendClearSortBinQty(3));
    Sim("FAULT DB11 UNREADABLE");
    EXPECT_EQ(link_.SetQASamplingQty("1"), 0);
    EXPECT_EQ(probe.boxes, 3);
    EXPECT_FALSE(probe.heldDuringBox);
}

// ---- Request bits ----

TEST_F(Mailbox, RequestsPendingInTheSoftPlcAreKept)
{
    ASSERT_TRUE(link_.SetManualRequestBit(0, 0));
    ASSERT_TRUE(link_.WriteManualRequestBits());
    EXPECT_EQ(Db9(0), 0x01);
    // The soft PLC has not taken the first request when the second goes out.
    ASSERT_TRUE(link_.SetManualRequestBit(1, 0));
    // The link's image was emptied by the first write and now holds only DBX1.0. Writing it over
    // DB9 as it stands would erase DBX0.0, so the new bit has to be merged with what is pending
    // there.
    ASSERT_TRUE(link_.WriteManualRequestBits());
    EXPECT_EQ(Db9(0), 0x01) << "the first request is still pending";
    EXPECT_EQ(Db9(1), 0x01);
    Scans();
    EXPECT_EQ(LogCount("REQUEST DBX0.0"), 1u);
    EXPECT_EQ(LogCount("REQUEST DBX1.0"), 1u);
    EXPECT_EQ(Db9(0) | Db9(1), 0);
}

TEST_F(Mailbox, RequestBitsReachEveryRequestByte)
{
    // The pairs cover both ends of the two request ranges, 0 to 11 and 20 to 47, with some bytes
    // between. The gap from 12 to 19 contains the mailbox.
    const int bytes[][2] = {{0, 0}, {11, 7}, {20, 3}, {35, 1}, {43, 6}, {44, 0}, {47, 7}};
    for (const auto& [byte, bit] : bytes) {
        SCOPED_TRACE(byte);
        ASSERT_TRUE(link_.SetManualRequestBit(byte, bit));
        ASSERT_TRUE(link_.WriteManualRequestBits());
        EXPECT_EQ(Db9(byte), 1 << bit);
        for (uint8_t b : link_.ManualImage) EXPECT_EQ(b, 0) << "the image is emptied";
        Scans();
        EXPECT_EQ(LogCount("REQUEST DBX" + std::to_string(byte) + "." + std::to_string(bit)), 1u);
    }
    // Refused are both ends of the gap, the first byte past the range, a negative byte, and the
    // bit numbers on either side of 0 to 7.
    for (const auto& [byte, bit] : {std::pair{12, 0}, {19, 7}, {48, 0}, {-1, 0}, {5, 8}, {5, -1}})
        EXPECT_FALSE(link_.SetManualRequestBit(byte, bit)) << byte << "." << bit;
}

TEST_F(Mailbox, RequestWriterLeavesTheMailboxAlone)
{
    // The command stays untaken while the request goes out. Its value 300 is 0x012C, and bit 2 of
    // byte 20 shows as 0x04.
    ASSERT_TRUE(link_.SendClearSortBinQty(300));
    ASSERT_TRUE(link_.SetManualRequestBit(20, 2));
    ASSERT_TRUE(link_.WriteManualRequestBits());
    EXPECT_EQ(Db9(12), 0x01);
    EXPECT_EQ(Db9(13), 0x2C);
    EXPECT_EQ(Db9(14), 'U');
    EXPECT_EQ(Db9(15), 'S');
    EXPECT_EQ(Db9(20), 0x04);
}

// A request whose read or write of DB9 failed was reported as failed: it is not sent later with
// the next one.
TEST_F(Mailbox, AFailedReadOrWriteDropsTheRequest)
{
    struct Case {
        const char* fault;
        int failedByte, nextByte;
    };
    // Bytes 4 and 24 lie far apart, while 6 and 7 share a word, so a leftover bit is looked for
    // both in another word and in the one being written.
    const Case cases[] = {{"FAULT DB9 UNREADABLE", 4, 24}, {"FAULT DB9 UNWRITABLE", 6, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        Sim(c.fault);
        ASSERT_TRUE(link_.SetManualRequestBit(c.failedByte, 5));
        EXPECT_FALSE(link_.WriteManualRequestBits());
        // The image is emptied on failure too. A bit left here would go out with the next
        // successful write.
        EXPECT_EQ(link_.ManualImage[size_t(c.failedByte)], 0);
        Sim("FAULT CLEAR");
        ASSERT_TRUE(link_.SetManualRequestBit(c.nextByte, 1));
        ASSERT_TRUE(link_.WriteManualRequestBits());
        EXPECT_EQ(Db9(c.failedByte), 0) << "the failed request does not go along";
        EXPECT_EQ(Db9(c.nextByte), 0x02);
        Scans();
    }
}

// ---- Start precondition ----

struct StartHost : IPLCLinkHost {
    // The defaults describe a machine that may start, so each flag changed from them is a reason
    // of its own.
    bool verified = true;
    bool red = false;
    bool advanced = false;
    bool limit = false;
    bool TestProgramVerified() const override { return verified; }
    bool AnyTapeStationPanelRed() const override { return red; }
    bool ActivateAdvancedLifespanCounter() const override { return advanced; }
    bool AnyLifespanLimitReached() const override { return limit; }
};

TEST_F(Mailbox, StartPreconditionInItsOrder)
{
    StartHost host;
    link_.SetHost(&host);
    struct Case {
        bool verified, ixe, red, advanced, limit;
        bool allowed, stopCleared;
        const char* caption = "";
        const char* message = "";
    };
    const char* verify = "Verify Test Program through 'Continue Lot' or 'New Lot'";
    const char* ixe = "Please reference IXE Stepper Motor before start machine";
    const char* scanner = "At least one of tape scanner not trigger after scan failure !";
    // Checks run in the order verification, IXE reference, scanner, and the first that fails
    // supplies the only box. The second row fails both verification and IXE and shows the
    // verification text. A reached lifespan limit refuses nothing: with the advanced counter
    // active it only keeps StopRequest set.
    const Case cases[] = {
        {true, false, false, false, false, true, true},
        {false, true, true, false, false, false, false, "Manual Mode", verify},  // before IXE
        {true, true, true, false, false, false, false, "Manual Mode - IXE Reference", ixe},
        {true, false, true, false, false, false, false, "Manual Mode - Tape Scanner", scanner},
        {true, false, false, true, false, true, true},
        {true, false, false, false, true, true, true},  // limits count only when advanced
        {true, false, false, true, true, true, false},  // allowed, but the stop stays
    };
    for (const Case& c : cases) {
        host.verified = c.verified;
        host.red = c.red;
        host.advanced = c.advanced;
        host.limit = c.limit;
        link_.IXEReferencePending = c.ixe;
        // Raised before each case, so that a cleared stop can be told from one that was never set.
        // A refusal leaves it raised.
        link_.StopRequest = true;
        dialogs_.clear();
        EXPECT_EQ(link_.CheckManualModeAllowed(), c.allowed);
        EXPECT_EQ(!link_.StopRequest, c.stopCleared);
        EXPECT_EQ(dialogs_.count(), c.allowed ? 0u : 1u);
        if (!c.allowed) {
            EXPECT_EQ(dialogs_.last().caption, c.caption);
            EXPECT_EQ(dialogs_.last().text, c.message);
        }
    }
    link_.SetHost(nullptr);
    // No IXE reference is pending after the last case, so this refusal comes from having no host
    // to confirm the test program.
    EXPECT_FALSE(link_.CheckManualModeAllowed()) << "nothing verified before the settings load";
}

}  // namespace
