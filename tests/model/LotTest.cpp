// The lot identity register and the lot input quantity.
#include "model/LotID.h"
#include "model/LotInfo.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Tests a register of lot IDs kept as a folder with one file per ID, and the input quantities kept
// in the registry. The tests call the register object and also look into its folder directly, so a
// wrong file shows even when the return values agree. Objects share their state only through that
// folder, so a fresh object stands for another user of the register or for the next program start.
// Starts in progress leave a mark in the same folder, which a later object uses to give the ID
// back.
class LotIDTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs before a test builds its CLotID, whose constructor makes the folder anew. The file
        // outside the folder goes too, so that a later check for it cannot be met by a leftover.
        fs::remove_all(fs::path(kvtest::Home()) / "LotID.DB");
        fs::remove_all(fs::path(kvtest::Home()) / "outside.dat");
    }
    static fs::path Register() { return fs::path(kvtest::Home()) / "LotID.DB"; }
    static size_t Files()
    {
        size_t n = 0;
        // Counts every regular file, a leftover start mark included. The iterator throws when the
        // folder is missing, so this is only for tests that still have one.
        for (auto& e : fs::directory_iterator(Register())) n += e.is_regular_file();
        return n;
    }
};

// Every operation refuses the ID; Create says why, in words holding `reason`.
void ExpectRefused(CLotID& lots, const std::string& id, const std::string& reason)
{
    // The first three calls answer a refused ID with false or an empty string; only Create throws.
    EXPECT_FALSE(lots.IsFree(id));
    EXPECT_FALSE(lots.Delete(id));
    EXPECT_EQ(lots.NextFreeId(id), "");
    try {
        lots.Create(id);
        ADD_FAILURE() << "registered";
    } catch (const CLotID::EInvalidLotID& e) {
        EXPECT_FALSE(e.Reason().empty());
        // An empty `reason` is found in any text, so passing "" asks only that some reason is
        // given.
        EXPECT_NE(e.Reason().find(reason), std::string::npos) << e.Reason();
    }
}

TEST_F(LotIDTest, CreateRegistersTrimmedIdWithItsMoment)
{
    // The clock stands at 14:05:59, and the file must end in 1405: the seconds are cut off, not
    // rounded up.
    rtl::ScopedFakeClock clock(EncodeDate(2024, 7, 3) + EncodeTime(14, 5, 59, 0));
    CLotID lots;
    ASSERT_TRUE(fs::is_directory(Register()));
    EXPECT_TRUE(lots.IsFree("L2301"));
    EXPECT_TRUE(lots.Create("  L2301 \t"));
    ASSERT_TRUE(fs::exists(Register() / "L2301.dat"));
    // Exactly twelve digits: year, month, day, hour, minute; no line end.
    EXPECT_EQ(rtl::ReadWholeFile((Register() / "L2301.dat").string()), "202407031405");
    EXPECT_FALSE(lots.IsFree("L2301"));
    EXPECT_THROW(lots.Create("L2301"), CLotID::ELotIDNotAvailable);
    EXPECT_EQ(Files(), 1u);
}

TEST_F(LotIDTest, IdsMatchWithoutCase)
{
    CLotID lots;
    ASSERT_TRUE(lots.Create("Lot-ab7"));
    EXPECT_FALSE(lots.IsFree("LOT-AB7"));
    EXPECT_THROW(lots.Create("lot-AB7"), CLotID::ELotIDNotAvailable);
    // The suggestion keeps the spelling just typed, not the one that was registered.
    EXPECT_EQ(lots.NextFreeId("LOT-ab7"), "LOT-ab7_A");
    // The other object sees the same register.
    CLotID other;
    EXPECT_FALSE(other.IsFree("lot-ab7"));
    EXPECT_TRUE(other.Delete("LOT-AB7"));
    EXPECT_TRUE(lots.IsFree("Lot-ab7"));
    EXPECT_EQ(Files(), 0u);
}

TEST_F(LotIDTest, NextFreeIdWalksAToZ)
{
    CLotID lots;
    EXPECT_EQ(lots.NextFreeId("L2301"), "");  // still free: keep it as typed
    lots.Create("L2301");
    EXPECT_EQ(lots.NextFreeId("L2301"), "L2301_A");
    lots.Create("L2301_A");
    EXPECT_EQ(lots.NextFreeId(" L2301 "), "L2301_B");
    // B to Z adds 25 files to L2301 and L2301_A, which makes the 27 counted below.
    for (char c = 'B'; c <= 'Z'; ++c) lots.Create("L2301_" + std::string(1, c));
    // An empty result thus has two meanings, an ID still free and all 26 letters used up; IsFree
    // tells them apart.
    EXPECT_EQ(lots.NextFreeId("L2301"), "");
    EXPECT_EQ(Files(), 27u);
}

TEST_F(LotIDTest, DeleteGivesTheIdBack)
{
    CLotID lots;
    EXPECT_FALSE(lots.Delete("L2301"));
    lots.Create("L2301");
    EXPECT_TRUE(lots.Delete("L2301"));
    EXPECT_TRUE(lots.IsFree("L2301"));
    EXPECT_FALSE(lots.Delete("L2301"));
}

// A start marked as starting and never finished (a kill) gives its ID back at the next start,
// unless a lot side took the lot; a finished start leaves its ID registered.
TEST_F(LotIDTest, AnUnfinishedStartGivesItsIdBackUnlessItsLotWasTaken)
{
    const struct {
        const char* name;
        bool finished, held, registeredAfter;
    } cases[] = {
        {"killed before the lot was taken", false, false, false},
        {"killed once a side held the lot", false, true, true},
        {"finished", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLotID lots;
        ASSERT_TRUE(lots.Create("KS-1"));
        ASSERT_TRUE(lots.MarkStarting("KS-1"));
        if (c.finished) ASSERT_TRUE(lots.StartFinished());
        std::vector<std::string> asked;
        // The temporary object knows nothing of the start above and finds it only by the mark on
        // disk. The callback answers whether a side holds the lot, and `asked` records that it is
        // called once for an unfinished start and not at all for a finished one.
        CLotID().ReleaseUnfinishedStart([&](const AnsiString& id) {
            asked.push_back(id);
            return c.held;
        });
        EXPECT_EQ(!lots.IsFree("KS-1"), c.registeredAfter);
        EXPECT_EQ(asked,
                  c.finished ? std::vector<std::string>{} : std::vector<std::string>{"KS-1"});
        // Here nobody claims the lot, so a mark that had survived the first release would now free
        // the ID in the held case.
        CLotID().ReleaseUnfinishedStart([](const AnsiString&) { return false; });
        EXPECT_EQ(!lots.IsFree("KS-1"), c.registeredAfter) << "the mark is gone either way";
        // Each case registers the same ID again. Where the release has already freed it, this
        // Delete merely returns false.
        lots.Delete("KS-1");
    }
}

// A host start's registration is marked before the ID's file is made, so a kill just after the
// file leaves the mark that gives it back; an ID already taken is refused with no mark, and the
// next start's release keeps the lot that holds it.
TEST_F(LotIDTest, AHostStartsIdIsMarkedBeforeItIsRegistered)
{
    // The mark lies beside the ID files but has another extension.
    const fs::path mark = fs::path(kvtest::Home()) / "LotID.DB" / "Starting.mrk";
    CLotID lots;
    ASSERT_TRUE(lots.CreateStarting("KS-1"));
    EXPECT_TRUE(fs::exists(mark));
    CLotID().ReleaseUnfinishedStart([](const AnsiString&) { return false; });
    EXPECT_TRUE(lots.IsFree("KS-1")) << "a start killed once registered gives its ID back";
    EXPECT_FALSE(fs::exists(mark));

    ASSERT_TRUE(lots.Create("KS-2"));
    // A mark left by this refusal would make the release below delete an ID that belongs to
    // another lot.
    EXPECT_THROW(lots.CreateStarting("KS-2"), CLotID::ELotIDNotAvailable);
    EXPECT_FALSE(fs::exists(mark)) << "a refused registration marks nothing";
    CLotID().ReleaseUnfinishedStart([](const AnsiString&) { return false; });
    EXPECT_FALSE(lots.IsFree("KS-2")) << "the lot that holds the ID keeps it";
    EXPECT_THROW(lots.CreateStarting("a/b"), CLotID::EInvalidLotID);
    EXPECT_FALSE(fs::exists(mark));
}

TEST_F(LotIDTest, RefusedIds)
{
    CLotID lots;
    // Blank IDs are empty once trimmed; the others hold separators, parent folders, a drive colon,
    // wildcards or a control character. The octal escape stops after three digits, while a hex
    // escape would take in the b as well.
    const char* refused[] = {"",   "   ",         "\t\r\n",     "A/B",   "A\\B",
                             "..", "..\\outside", "../outside", "C:x",   "a\001b",
                             "x*", "what?",       "a|b",        "<lot>", "\"q\""};
    for (const char* id : refused) {
        SCOPED_TRACE(std::string("id \"") + id + "\"");
        ExpectRefused(lots, id, "");
    }
    EXPECT_EQ(Files(), 0u);
    // "../outside" with ".dat" added would land here, next to the register folder, if the path
    // were used as typed.
    EXPECT_FALSE(fs::exists(fs::path(kvtest::Home()) / "outside.dat"));
}

// The register file's name is the ID and ".dat": 255 bytes at most, as a file name can be.
TEST_F(LotIDTest, AnIdTooLongForAFileNameIsRefusedLikeAnyInvalidId)
{
    CLotID lots;
    // 251 letters and the four of ".dat" make exactly 255. A suffix such as "_A" would bring that
    // to 257, and the 252 letters tried below come to 256.
    const std::string longest(251, 'L');
    EXPECT_TRUE(lots.IsFree(longest));
    EXPECT_TRUE(lots.Create(longest));
    EXPECT_TRUE(fs::exists(Register() / (longest + ".dat")));
    EXPECT_FALSE(lots.IsFree(longest));
    EXPECT_EQ(lots.NextFreeId(longest), "");  // every variant is longer still
    EXPECT_TRUE(lots.Delete(longest));

    for (size_t length : {252, 300, 5000}) {
        const std::string id(length, 'L');
        SCOPED_TRACE(length);
        ExpectRefused(lots, id, "longer than a file name");
    }
    EXPECT_EQ(Files(), 0u);
}

TEST_F(LotIDTest, UnwritableRegisterLeavesNothing)
{
    CLotID lots;
    // Mode 0500 still lets the folder be listed and searched; only making or removing files in it
    // is denied.
    ASSERT_EQ(chmod(Register().c_str(), 0500), 0);
    const bool writable = access(Register().c_str(), W_OK) == 0;  // root writes anyway
    if (!writable) {
        EXPECT_THROW(lots.Create("L9"), CLotID::ESystemResourcesError);
    }
    // Write permission has to come back before the skip can leave the test, or the next SetUp
    // could not empty the folder.
    chmod(Register().c_str(), 0700);
    if (writable) GTEST_SKIP() << "the folder stays writable for this user";
    EXPECT_EQ(Files(), 0u);
    EXPECT_TRUE(lots.IsFree("L9"));
}

TEST_F(LotIDTest, MissingRegisterFolderFailsTheRegistration)
{
    CLotID lots;
    // Removed after construction: Create does not make the folder again but reports the failure.
    fs::remove_all(Register());
    EXPECT_THROW(lots.Create("L9"), CLotID::ESystemResourcesError);
    EXPECT_FALSE(fs::exists(Register()));
}

TEST_F(LotIDTest, RegisterFolderOfAnotherCaseIsTheRegister)
{
    const fs::path other = fs::path(kvtest::Home()) / "lotid.db";
    // Has to exist before the CLotID is built, since the constructor looks for a folder in any
    // case before making its own.
    fs::create_directory(other);
    {
        CLotID lots;
        EXPECT_FALSE(fs::exists(Register()));
        EXPECT_TRUE(lots.Create("L77"));
        EXPECT_TRUE(fs::exists(other / "L77.dat"));
        EXPECT_FALSE(lots.IsFree("l77"));
        EXPECT_TRUE(lots.Delete("L77"));
    }
    // SetUp removes only the usual spelling, so a folder left here would become the register of
    // later tests.
    fs::remove_all(other);
}

TEST(LotInfo, InputQuantityPersists)
{
    // This test does not use the fixture, so it clears its own key; the zeros expected next are
    // written by the constructor.
    kvtest::DeleteKey(CLotInfo::RegistryKey);
    {
        CLotInfo info;
        EXPECT_EQ(kvtest::Value(CLotInfo::RegistryKey, "LotInputQtyA"), "dword:0");
        EXPECT_EQ(kvtest::Value(CLotInfo::RegistryKey, "LotInputQtyB"), "dword:0");
        EXPECT_EQ(info.GetLotInputQty(0) + info.GetLotInputQty(1), 0);
        info.SetLotInputQty(0, 500);
        info.SetLotInputQty(1, 20);
        EXPECT_EQ(kvtest::Value(CLotInfo::RegistryKey, "LotInputQtyB"), "dword:20");
        // An equal quantity writes nothing; another side is ignored.
        kvtest::PutInteger(CLotInfo::RegistryKey, "LotInputQtyB", 21);
        info.SetLotInputQty(0, 500);
        info.SetLotInputQty(2, 7);
        EXPECT_EQ(kvtest::Value(CLotInfo::RegistryKey, "LotInputQtyB"), "dword:21");
        EXPECT_EQ(info.GetLotInputQty(2), 0);
    }
    CLotInfo restarted;
    EXPECT_EQ(restarted.GetLotInputQty(0), 500);
    // The object above still held 20 for this side. Reading 21 shows that it did not save its
    // quantities again when it was destroyed.
    EXPECT_EQ(restarted.GetLotInputQty(1), 21);
}

}  // namespace
