/*
 * Drives CPLCUserSettings against DB52 of the soft PLC in this process and against the registry,
 * and compares what the setters, getters, reads and writes leave on each side. Setters work on a
 * cached image, WriteUserSettings sends it and ReadUserSettings refreshes it, so most tests set,
 * transfer and then look at the S7 address directly. Stored registry values are put in place
 * before the block is constructed, because construction loads them and, while activated, sends
 * them out. The later tests cover the configurator password, sets from two threads, and when a
 * failed transfer may show a box. Areas that exist only in the primary build are skipped through
 * VariantBuild or KV_PRIMARY_ONLY.
 */
#include "plc/PLCUserSettings.h"
#include "plc/StartUpOwed.h"

#include "core/PasswordHash.h"
#include "platform/vcl/Dialogs.h"
#include "tests/plc/ParamBlockFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings";
// The special features have a key of their own under the block's key. Both keys use names of the
// form DBW[ref+n], so the key decides the area: n = 7 under Key is DBW14, n = 63 here is DBW534.
constexpr const char* FeatureKey =
    "\\Software\\Velmarke\\Kavron\\PLC\\UserSettings\\SpecialFeature";

class UserSettings : public ParamBlockFixture {
protected:
    // With false nothing is stored, so the block must come up off by its own default on the empty
    // registry. Anything a test wants loaded has to be in the registry or the soft PLC before this
    // call.
    std::unique_ptr<CPLCUserSettings> Make(bool activated)
    {
        if (activated) PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
        auto block = std::make_unique<CPLCUserSettings>();
        EXPECT_EQ(block->Activated, activated);
        return block;
    }
};

// One value of each area, set through its setter and seen at its S7 address in the soft PLC,
// then set in the soft PLC and read back through its getter.
struct Cell {
    const char* Address;
    std::function<void(CPLCUserSettings&, int)> Set;
    // Bits come back as 0 or 1, so one comparison with Value serves words and bits alike.
    std::function<int(CPLCUserSettings&)> Get;
    // Not 0 in any cell, since the test uses 0 as the cleared state and could not tell a lost
    // transfer from a good one otherwise.
    int Value;
    bool Feature = false;  // a special-feature cell, which the variant's DB52 does not have
};

// The index is added to the value so that neighbouring words differ: index 7 carries 0x123B, index
// 46 carries 0x1262. The lambdas capture by copy because they outlive this call.
Cell Word(const char* address, void (CPLCUserSettings::*set)(int, int),
          int (CPLCUserSettings::*get)(int), int index)
{
    return {address, [=](CPLCUserSettings& b, int v) { (b.*set)(index, v); },
            [=](CPLCUserSettings& b) { return (b.*get)(index); }, 0x1234 + index};
}

// Takes a mask, not a bit number: mask 32 is bit 5, so label group 3 with mask 32 is DBX103.5.
Cell Bit(const char* address, void (CPLCUserSettings::*set)(int, uint8_t, bool),
         bool (CPLCUserSettings::*get)(int, uint8_t), int group, uint8_t mask)
{
    return {address, [=](CPLCUserSettings& b, int v) { (b.*set)(group, mask, v != 0); },
            [=](CPLCUserSettings& b) { return int((b.*get)(group, mask)); }, 1};
}

// Word n lies at byte 408 + 2 * n, so the last one, 63, is DBW534.
Cell FeatureWord(const char* address, int16_t index)
{
    return {address, [=](CPLCUserSettings& b, int v) { b.SetSpecialFeatureWord(index, v); },
            [=](CPLCUserSettings& b) { return b.GetSpecialFeatureWord(index); }, 0x4321, true};
}

// Unlike Bit this passes a bit number from 0 to 7, as the special-feature accessors expect; group
// 7, bit 7 is DBX407.7.
Cell FeatureBit(const char* address, int group, int bit)
{
    return {address, [=](CPLCUserSettings& b, int v) { b.SetSpecialFeatureBit(group, bit, v); },
            [=](CPLCUserSettings& b) { return int(b.GetSpecialFeatureBit(group, bit)); }, 1, true};
}

TEST_F(UserSettings, EveryAreaLiesAtItsS7Address)
{
    using U = CPLCUserSettings;
    // The first and last cells of an area pin down its base and step. Handshake words lie at 110 +
    // 2 * index: 19 gives 148 and 45 gives 200. Bytes 150 to 169, where indexes 20 to 29 would
    // fall, belong to the handshake bits, one byte per group.
    const Cell cells[] = {
        Word("DB52.DBW0", &U::SetLabelWord, &U::GetLabelWord, 0),
        Word("DB52.DBW14", &U::SetLabelWord, &U::GetLabelWord, 7),
        Word("DB52.DBW58", &U::SetLabelWord, &U::GetLabelWord, 29),
        Bit("DB52.DBX100.0", &U::SetLabelBool, &U::GetLabelBool, 0, 1),
        Bit("DB52.DBX101.0", &U::SetLabelBool, &U::GetLabelBool, 1, 1),
        Bit("DB52.DBX103.5", &U::SetLabelBool, &U::GetLabelBool, 3, 32),
        Word("DB52.DBW110", &U::SetHandshakeWord, &U::GetHandshakeWord, 0),
        Word("DB52.DBW148", &U::SetHandshakeWord, &U::GetHandshakeWord, 19),
        Word("DB52.DBW200", &U::SetHandshakeWord, &U::GetHandshakeWord, 45),
        Word("DB52.DBW202", &U::SetHandshakeWord, &U::GetHandshakeWord, 46),
        Bit("DB52.DBX150.0", &U::SetHandshakeBit, &U::GetHandshakeBit, 0, 1),
        Bit("DB52.DBX158.3", &U::SetHandshakeBit, &U::GetHandshakeBit, 8, 8),
        Bit("DB52.DBX169.7", &U::SetHandshakeBit, &U::GetHandshakeBit, 19, 128),
        FeatureBit("DB52.DBX400.0", 0, 0),
        FeatureBit("DB52.DBX407.7", 7, 7),
        FeatureWord("DB52.DBW408", 0),
        FeatureWord("DB52.DBW534", 63),
    };
    auto block = Make(true);
    for (const Cell& c : cells) {
        if (c.Feature && kvtest::VariantBuild()) continue;
        SCOPED_TRACE(c.Address);
        // Taken while the cell is 0, which the end of the previous round ensures. Only then can
        // clearing the cell after the write bring back exactly these bytes.
        const auto before = S7Bytes(52);
        c.Set(*block, c.Value);
        ASSERT_TRUE(block->WriteUserSettings());
        EXPECT_EQ(Get(c.Address), c.Value);
        // Nothing but the cell changed.
        Set(c.Address, 0);
        // A write that also touched a neighbour, or put the value at a second place, would still
        // differ here.
        EXPECT_EQ(S7Bytes(52), before);

        Set(c.Address, c.Value);
        ASSERT_TRUE(block->ReadUserSettings());
        EXPECT_EQ(c.Get(*block), c.Value);
        // Clears the cell in the soft PLC and then in the cached image. Without the read the next
        // round's write would send this value out again and spoil its comparison.
        Set(c.Address, 0);
        ASSERT_TRUE(block->ReadUserSettings());
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

// A mask must name exactly one bit. Mask 3 names two and mask 0 none: the getter answers false for
// both although every bit of the byte is set, and the setter ignores mask 3.
TEST_F(UserSettings, SingleBitMasksOnly)
{
    auto block = Make(true);
    Set("DB52.DBB158", 0xFF);
    ASSERT_TRUE(block->ReadUserSettings());
    EXPECT_FALSE(block->GetHandshakeBit(8, 3));
    EXPECT_FALSE(block->GetHandshakeBit(8, 0));
    block->SetHandshakeBit(8, 3, false);
    ASSERT_TRUE(block->WriteUserSettings());
    // Had the mask been applied, clearing bits 0 and 1 would have left 0xFC.
    EXPECT_EQ(Get("DB52.DBB158"), 0xFF);
}

// While the block is off a set is visible to the getters but is not part of what a write sends.
// The write itself still succeeds and returns the image last read, which is why 555 survives.
TEST_F(UserSettings, WhileOffSettersChangeOnlyTheCacheAndTheImageGoesBackAsRead)
{
    Set("DB52.DBW200", 555);
    PutInt(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+5]", 42);
    auto block = Make(false);
    block->SetHandshakeBit(8, 8, true);
    block->SetHandshakeWord(1, 99);
    EXPECT_TRUE(block->GetHandshakeBit(8, 8));
    EXPECT_EQ(block->GetHandshakeWord(1), 99);
    ASSERT_TRUE(block->WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBX158.3"), 0);
    EXPECT_EQ(Get("DB52.DBW112"), 0);
    EXPECT_EQ(Get("DB52.DBW200"), 555);
    EXPECT_EQ(block->GetSpecialFeatureWord(5), 0) << "special features read 0 while off";
    // A set while off must not reach the registry either, or the stored 42 would be lost before
    // the features are switched on.
    block->SetSpecialFeatureWord(5, 7);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+5]"), 42);
}

TEST_F(UserSettings, StoredUserValuesGoToTheSoftPlcAtEveryStartWhileActivated)
{
    Set("DB52.DBW200", 555);
    // Label word 7 is DBW14, two bytes per word; label bit [3][5] below is bit 5 of byte 100 + 3.
    PutInt(HKEY_LOCAL_MACHINE, Key, "DBW[ref+7]", 77);
    PutInt(HKEY_LOCAL_MACHINE, Key, "DBX[ref+3][5]", 1);
    PutInt(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+63]", 4321);
    auto block = Make(true);
    EXPECT_EQ(Get("DB52.DBW14"), 77);
    EXPECT_EQ(Get("DB52.DBX103.5"), 1);
    if (!kvtest::VariantBuild()) EXPECT_EQ(Get("DB52.DBW534"), 4321);
    EXPECT_EQ(Get("DB52.DBW200"), 555) << "the rest of the block goes back as read";
    EXPECT_EQ(dialogs_.count(), 0u);
}

// The stored 77 and the soft PLC's 5 disagree on purpose. A start with the switch already on would
// send 77; switching on later takes over the 5, so a running machine's value is not replaced by an
// old stored one.
TEST_F(UserSettings, ActivateSwitchesOnOverAStoredOffAndTakesTheSoftPlcsValues)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "DBW[ref+7]", 77);
    Set("DB52.DBW14", 5);
    auto block = Make(false);
    EXPECT_EQ(block->GetLabelWord(7), 77) << "off: the cached, stored value";
    ASSERT_TRUE(block->Activate());
    EXPECT_TRUE(block->Activated);
    EXPECT_EQ(Get("DB52.DBW14"), 5) << "the stored switch was off while the group loaded";
    EXPECT_EQ(block->GetLabelWord(7), 5);
    block->SetLabelWord(7, 78);
    ASSERT_TRUE(block->WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBW14"), 78);
}

TEST_F(UserSettings, AFailedFirstReadNeverSendsZerosOverTheBlock)
{
    Set("DB52.DBW110", 0xBEEF);
    PutInt(HKEY_LOCAL_MACHINE, Key, "DBW[ref+7]", 77);
    Sim("FAULT DB52 UNREADABLE");
    auto block = Make(true);
    // The order matters: the failed read reports first, then the write that had no image to send.
    std::vector<std::string> captions = {"CPLCUserSettings - ReadCounter",
                                         "CPLCUserSettings - WriteCounter"};
    if (!kvtest::VariantBuild()) {
        // The primary's block of fixed length checks it at its first read.
        captions.insert(captions.begin(), "PLC User Setting - DB52 Read");
        EXPECT_EQ(dialogs_.boxes()[0].text, "Unable to read DB52. Size must > 267 WORD !");
    }
    EXPECT_EQ(Captions(), captions);
    EXPECT_EQ(Get("DB52.DBW110"), 0xBEEF);
    EXPECT_EQ(Get("DB52.DBW14"), 0);
    EXPECT_EQ(block->GetLabelWord(7), 77) << "the registry's value is kept";
    // Without a successful read the cached image does not hold the block's contents, and sending
    // it would put zeros over DBW110. The write therefore has to fail rather than send.
    EXPECT_FALSE(block->WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBW110"), 0xBEEF);

    // Once the soft PLC answers, the stored values go out over the block as it is.
    Sim("FAULT CLEAR");
    // The read comes first because it supplies the image; the write then lays the stored 77 over
    // it and leaves 0xBEEF as it was.
    ASSERT_TRUE(block->ReadUserSettings());
    ASSERT_TRUE(block->WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBW110"), 0xBEEF);
    EXPECT_EQ(Get("DB52.DBW14"), 77);
}

TEST_F(UserSettings, ASetSurvivesAReadUntilItIsWritten)
{
    auto block = Make(true);
    block->SetHandshakeBit(3, 4, true);
    block->SetHandshakeWord(6, 600);
    // The soft PLC still holds 0 in both cells here, so a read that simply replaced the image
    // would drop the two sets. Group 3 with mask 4 is DBX153.2 and word 6 is DBW122.
    ASSERT_TRUE(block->ReadUserSettings());  // another caller's read in between
    ASSERT_TRUE(block->WriteUserSettings());
    EXPECT_EQ(Get("DB52.DBX153.2"), 1);
    EXPECT_EQ(Get("DB52.DBW122"), 600);

    // Once written, the soft PLC's own change is what a read brings.
    Set("DB52.DBX153.2", 0);
    ASSERT_TRUE(block->ReadUserSettings());
    EXPECT_FALSE(block->GetHandshakeBit(3, 4));
}

// Both threads change bits of byte 152, one the low four and the other the high four. A set that
// was not one locked read-modify-write, or a read that dropped the other thread's pending set,
// could lose a bit.
TEST_F(UserSettings, TwoThreadsSettingBitsOfOneByteKeepEachOthersSets)
{
    auto block = Make(true);
    auto work = [&](int firstBit, bool reads) {
        for (int round = 0; round < 50; ++round) {
            for (int bit = firstBit; bit < firstBit + 4; ++bit) {
                block->SetHandshakeBit(2, uint8_t(1 << bit), round % 2 == 0);
                if (reads) block->ReadUserSettings();
                block->WriteUserSettings();
            }
        }
        // The last round, 49, is odd and leaves the bits cleared, so this pass sets them once
        // more. Whichever thread writes last must carry the other's bits too, which makes the
        // result 0xFF and not 0x0F or 0xF0.
        for (int bit = firstBit; bit < firstBit + 4; ++bit)
            block->SetHandshakeBit(2, uint8_t(1 << bit), true);
        block->WriteUserSettings();
    };
    std::thread a(work, 0, false);
    std::thread b(work, 4, true);
    a.join();
    b.join();
    EXPECT_EQ(Get("DB52.DBB152"), 0xFF);
}

TEST_F(UserSettings, FirstStartLaysOutTheGroup)
{
    auto block = Make(false);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "SetLimitPasswordLevel"), 9);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPasswordLevel"), 9);
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "LabelWord29"), "Label Word29");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "LabelBool0"), "Label Bool0");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "DBX[ref+3][5]"), 0);
    // The label bits end at bit 5 of group 3, so a first start must not create a value beyond it.
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "DBX[ref+3][6]"));
    if (kvtest::VariantBuild()) return;  // no special-feature group there
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, FeatureKey, "LabelWord_63"), "LabelWord_63");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, FeatureKey, "LabelBool_0"), "LabelBool_0");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, FeatureKey, "DBX[ref+7][7]"), 0);
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, FeatureKey, "DBX[ref+8][0]"));
}

TEST_F(UserSettings, ALabelChangeWhileOffKeepsTheStoredFeatureValues)
{
    KV_PRIMARY_ONLY("the variant's DB52 has no special features");
    PutInt(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+5]", 42);
    PutInt(HKEY_LOCAL_MACHINE, FeatureKey, "DBX[ref+2][3]", 1);
    auto block = Make(false);
    block->SetSpecialFeatureWordLabel(5, "Feeder delay");
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, FeatureKey, "LabelWord_5"), "Feeder delay");
    // Feature words read 0 while the block is off. Saving the label must not save those zeros
    // along with it, or 42 and the bit below would be gone.
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+5]"), 42);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, FeatureKey, "DBX[ref+2][3]"), 1);
    EXPECT_EQ(block->GetSpecialFeatureWordLabel(5), "Feeder delay");

    // The same text again saves nothing: a value changed behind its back stays.
    PutInt(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+5]", 99);
    block->SetSpecialFeatureWordLabel(5, "Feeder delay");
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, FeatureKey, "DBW[ref+5]"), 99);
}

// The program has no password of its own: until the installation sets one nothing unlocks, and
// what the configurator sets is kept as its hash.
TEST_F(UserSettings, NoPasswordUntilTheInstallationSetsOneAndNeverInTheClear)
{
    auto block = Make(false);
    EXPECT_FALSE(block->HasConfiguratorPassword());
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword"));
    for (const char* typed : {"", "qrt518704932", "abc987654321"})
        EXPECT_FALSE(block->CheckConfiguratorPassword(typed)) << typed;

    ASSERT_TRUE(block->SetConfiguratorPassword("abc987654321"));
    // A second object is built afterwards from the registry alone, so the check there proves that
    // the saved hash is enough to recognise the password.
    ASSERT_TRUE(block->SaveSettings());
    const std::string changed = Str(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword");
    EXPECT_TRUE(CPasswordHash::IsHash(changed));
    EXPECT_EQ(changed.find("abc987654321"), std::string::npos);
    CPLCUserSettings again;
    EXPECT_TRUE(again.CheckConfiguratorPassword("abc987654321"));
    EXPECT_FALSE(again.CheckConfiguratorPassword("abc98765432"));
    EXPECT_FALSE(again.CheckConfiguratorPassword(""));
}

// An empty stored value is no password: it is neither hashed nor matched by an empty entry.
TEST_F(UserSettings, AnEmptyStoredPasswordUnlocksNothing)
{
    PutStr(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword", "");
    auto block = Make(false);
    EXPECT_FALSE(block->HasConfiguratorPassword());
    EXPECT_FALSE(block->CheckConfiguratorPassword(""));
    // The empty value stays as it was found; a hash in its place would make the block believe a
    // password had been set.
    EXPECT_EQ(Str(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword"), "");
}

TEST_F(UserSettings, APlainTextPasswordIsTakenOnceAndReplacedByItsHash)
{
    PutStr(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword", "zzz111222333");
    auto block = Make(false);
    EXPECT_TRUE(block->CheckConfiguratorPassword("zzz111222333"));
    EXPECT_FALSE(block->CheckConfiguratorPassword("qrt518704932"));
    // The plain text must be gone from the registry without any SaveSettings call by the test.
    EXPECT_TRUE(CPasswordHash::IsHash(Str(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword")));

    // A text the window assigns straight to the member is hashed before it is stored.
    block->ConfiguratorPassword = "yyy444555666";
    ASSERT_TRUE(block->SaveSettings());
    const std::string stored = Str(HKEY_LOCAL_MACHINE, Key, "ConfiguratorPassword");
    EXPECT_TRUE(CPasswordHash::IsHash(stored));
    EXPECT_TRUE(CPasswordHash::Verify(stored, "yyy444555666"));
}

// Answers every box after checking, from another thread, whether the block's lock is free.
class LockProbe : public vcl::DialogBackend {
public:
    // Installs itself as the dialog backend and keeps the one it replaced, which the destructor
    // puts back. A probe must therefore end before the fixture's own recorder does.
    explicit LockProbe(std::function<void()> probe)
        : probe_(std::move(probe)), previous_(vcl::Dialogs::Install(this))
    {
    }
    ~LockProbe() override { vcl::Dialogs::Install(previous_); }
    int ShowBox(vcl::DialogBox& box) override
    {
        // The probe runs on another thread because a lock held by the thread showing the box might
        // let that same thread in again and look free.
        auto done = std::async(std::launch::async, probe_);
        // True when the probe finished within two seconds, false when it was still waiting for the
        // lock; one entry per box, in the order shown.
        free_.push_back(done.wait_for(2s) == std::future_status::ready);
        return box.result = vcl::IDOK;
    }
    bool InputQuery(vcl::DialogBox&, AnsiString&) override { return false; }
    vcl::TModalResult ShowModal(vcl::TForm&) override { return vcl::mrCancel; }
    std::vector<bool> free_;

private:
    std::function<void()> probe_;
    vcl::DialogBackend* previous_;
};

TEST_F(UserSettings, NoBoxIsShownWhileTheLockIsHeld)
{
    auto block = Make(true);
    // Any call that takes the block's lock would do as the probe; this set changes only the cache
    // and shows no box of its own.
    LockProbe probe([&] { block->SetHandshakeBit(0, 1, true); });
    Sim("LINK DOWN");
    EXPECT_FALSE(block->ReadUserSettings());
    EXPECT_FALSE(block->WriteUserSettings());
    EXPECT_EQ(probe.free_, (std::vector<bool>{true, true}));
}

TEST_F(UserSettings, AFailureOnAWorkerThreadQueuesOneBoxAndDoesNotWait)
{
    auto block = Make(true);
    Sim("LINK DOWN");
    auto burst = [&] {
        std::thread worker([&] {
            for (int pass = 0; pass < 200; ++pass) block->WriteUserSettings();
        });
        // The GUI thread is blocked here and cannot answer a box. If a failed write waited for an
        // answer, this join would never return.
        worker.join();  // finishes without the GUI thread answering anything
    };
    burst();
    // The box is only queued so far; it appears once Spin lets the GUI thread run its events. 200
    // failed passes must then give one box.
    EXPECT_EQ(dialogs_.count(), 0u);
    kvtest::Spin(100ms);
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().caption, "CPLCUserSettings - WriteCounter");
    EXPECT_EQ(dialogs_.last().text, "Unable to write user PLC settings DB52!!");

    // The link is still down: the passes after the box are counted, not boxed again, however
    // often the operator answers.
    burst();
    kvtest::Spin(100ms);
    EXPECT_EQ(dialogs_.count(), 1u);

    // A write that works ends the loss; the next loss raises its own box.
    Sim("LINK UP");
    // Made on a worker thread like the failures, so that the success is seen to end the loss from
    // there as well.
    std::thread([&] { EXPECT_TRUE(block->WriteUserSettings()); }).join();
    Sim("LINK DOWN");
    burst();
    kvtest::Spin(100ms);
    EXPECT_EQ(dialogs_.count(), 2u);
}

// A start beside a link that is down owes the block's first read, and the hand-over's writes of
// the block fail until it is made (there is no image to write). The start waits until every owed
// transfer has been made, so the hand-over's writes made while the owed transfers before the
// block's are still being made (here, on a worker thread inside the first of them) show no box;
// once the wait is over, the writes work.
TEST_F(UserSettings, TheHandOversWritesShowNoBoxWhileTheOwedTransfersBeforeTheFirstReadAreMade)
{
    Sim("LINK DOWN");
    std::unique_ptr<CPLCUserSettings> block;
    // Writes from a worker thread, as the hand-over does, and joins it, so all 20 attempts fall
    // inside the owed transfer that calls this.
    const auto handOver = [&] {
        std::thread([&] {
            for (int pass = 0; pass < 20; ++pass) block->WriteUserSettings();
        }).join();
    };
    // Run makes the transfer at once; with the link down it fails and becomes owed. The block does
    // not exist yet on that first attempt, hence the test for null. When SendOwed repeats it, the
    // block exists but has not been read, and the hand-over's writes fail at that point.
    ASSERT_FALSE(plcstartup::Run(this, [&] {
        if (block) handOver();
        std::uint16_t word = 0;
        return ReadVals('D', 0, 1, 1, &word) != 0;
    }));
    // Here the first attempt and the repeat differ: the first constructs the block and reports
    // failure, the repeat makes the read that was missed and then a write. It is queued after the
    // transfer above, so the order of the two Run calls matters.
    ASSERT_FALSE(plcstartup::Run(
        this,
        [&] {
            block = std::make_unique<CPLCUserSettings>();
            return false;
        },
        [&] { return block->ReadUserSettings() && block->WriteUserSettings(); }));
    Sim("LINK UP");
    EXPECT_TRUE(plcstartup::SendOwed());
    // Gives a box queued by the worker thread time to appear; without it the count would be 0
    // whatever had happened.
    kvtest::Spin(100ms);
    EXPECT_EQ(dialogs_.count(), 0u) << dialogs_.last().caption << ": " << dialogs_.last().text;
    std::thread([&] { EXPECT_TRUE(block->WriteUserSettings()); }).join();
}

}  // namespace
