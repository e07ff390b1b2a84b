/*
 * Checks the single CPLCManager, which keeps a list of registered data blocks, mirrors it in the
 * registry and hands out blocks freshly read from the soft PLC. The list is loaded when
 * GetInstance creates the manager, so registry contents must be in place before that call, and
 * DestroyInstance forces a reload. GetDataBlock answers null when a block cannot be supplied, and
 * hold mode saves repeated reads.
 */
#include "plc/PLCManager.h"

#include "platform/registry/Registry.h"
#include "platform/rtl/StringList.h"
#include "tests/plc/SoftPlcFixture.h"

#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kKey[] = "\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks";

std::vector<std::string> RegistryValues()
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    std::vector<std::string> names;
    // Opened without creating the key, so a missing list gives an empty result and stays missing.
    if (reg.OpenKey(kKey, false)) reg.GetValueNames(names);
    return names;
}

std::vector<std::string> List(const CPLCManager& m)
{
    TStringList list;
    // Must be gone afterwards: GetDataBlockList replaces the contents instead of adding to them.
    list.Add("stale");
    m.GetDataBlockList(&list);
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

class Manager : public SoftPlcFixture {
protected:
    // The manager outlives a test because it is a singleton. The listed blocks are forgotten and
    // the instance dropped, so that the next GetInstance starts from the registry as the test left
    // it.
    Manager()
    {
        kvtest::ForgetListedBlocks();
        CPLCManager::DestroyInstance();
    }
    ~Manager() override { CPLCManager::DestroyInstance(); }
};

TEST_F(Manager, AddRemoveAndTheRegistryList)
{
    CPLCManager* m = CPLCManager::GetInstance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CPLCManager::GetInstance(), m) << "one manager";
    EXPECT_EQ(m->MaxWords, 8096);
    // 0, 256 and -3 lie outside 1 to 255; 200 is in range but cannot be read. A refused block must
    // not reach the registry either.
    for (int n : {0, 256, -3, 200}) EXPECT_FALSE(m->AddDataBlock(n)) << n;  // DB200 does not exist
    EXPECT_TRUE(RegistryValues().empty());

    ASSERT_TRUE(m->AddDataBlock(12));
    ASSERT_TRUE(m->AddDataBlock(3));
    EXPECT_FALSE(m->AddDataBlock(12)) << "already registered";
    EXPECT_EQ(List(*m), (std::vector<std::string>{"DB 3", "DB 12"}));
    EXPECT_EQ(RegistryValues(), (std::vector<std::string>{"DB 12", "DB 3"}));
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    // The stored number is the maximum, MaxWords, not the length learned from the PLC.
    EXPECT_EQ(reg.ReadInteger("DB 3"), 8096);
    EXPECT_EQ(reg.ReadInteger("DB 12"), 8096);
    // 890 words as the primary's soft PLC lays it out, 900 as the variant's.
    EXPECT_EQ(size_t(m->Blocks[12]->LengthWords), S7Bytes(12).size() / 2)
        << "the length is learned from the soft PLC";

    EXPECT_FALSE(m->RemoveDataBlock(14));
    ASSERT_TRUE(m->RemoveDataBlock(12));
    EXPECT_EQ(List(*m), std::vector<std::string>{"DB 3"});
    EXPECT_EQ(RegistryValues(), std::vector<std::string>{"DB 3"});
    EXPECT_EQ(m->GetDataBlock(12), nullptr);
}

TEST_F(Manager, ListIsLoadedAtCreationUnreadableBlocksIncluded)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        // The value's name registers the block and its content does not matter: a 1 and a string
        // both work. DB 256 is dropped as out of range.
        reg.WriteInteger("DB 94", 1);
        reg.WriteString("DB 2", "any content");
        reg.WriteInteger("DB 256", 8096);
        reg.WriteInteger("DB 9", 8096);
    }
    Sim("FAULT DB9 UNREADABLE");
    Set("DB94.DBW0", 77);
    CPLCManager* m = CPLCManager::GetInstance();
    EXPECT_EQ(List(*m), (std::vector<std::string>{"DB 2", "DB 9", "DB 94"}));
    // Looks at Blocks directly, since GetDataBlock would read again and hide whether loading had
    // done so.
    EXPECT_EQ(m->Blocks[94]->GetDataWord(0), 77) << "read once when loaded";
    EXPECT_EQ(m->GetDataBlock(9), nullptr) << "registered, but not readable now";
    Sim("FAULT CLEAR");
    EXPECT_NE(m->GetDataBlock(9), nullptr);
}

// A first start finds no list: the variant's lists the blocks its start puts counters back into
// (DB3, DB12), the primary's none. A list there already, edited since, is kept as it is.
TEST_F(Manager, AFirstStartListsTheBlocksTheStartReads)
{
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (reg.KeyExists(kKey)) ASSERT_TRUE(reg.DeleteKey(kKey));
    }
    const std::vector<std::string> first = kvtest::VariantBuild()
                                               ? std::vector<std::string>{"DB 3", "DB 12"}
                                               : std::vector<std::string>{};
    CPLCManager* m = CPLCManager::GetInstance();
    EXPECT_EQ(List(*m), first);
    EXPECT_EQ(RegistryValues().size(), first.size());
    if (!first.empty()) {
        ASSERT_NE(m->GetDataBlock(12), nullptr) << "read as a listed block";
        ASSERT_TRUE(m->RemoveDataBlock(12));
    }
    // A new manager knows just what the registry holds. The variant's list must come back as DB 3
    // alone, not refilled with the first-start blocks.
    CPLCManager::DestroyInstance();
    m = CPLCManager::GetInstance();
    EXPECT_EQ(List(*m), first.empty() ? first : std::vector<std::string>{"DB 3"});
}

TEST_F(Manager, HoldModeReadsARunOfRequestsOnce)
{
    CPLCManager* m = CPLCManager::GetInstance();
    ASSERT_TRUE(m->AddDataBlock(12));
    ASSERT_TRUE(m->AddDataBlock(3));
    // The pointer is used unchecked, so this helper suits blocks that can be read at that moment.
    auto word = [&](int db) { return m->GetDataBlock(db)->GetDataWord(0); };

    Set("DB12.DBW0", 1);
    EXPECT_EQ(word(12), 1) << "read without hold mode";
    Set("DB12.DBW0", 2);
    EXPECT_EQ(word(12), 2);

    m->HoldMode = true;
    Set("DB12.DBW0", 3);
    EXPECT_EQ(word(12), 3);
    EXPECT_TRUE(m->Held);
    Set("DB12.DBW0", 4);
    EXPECT_EQ(word(12), 3) << "held: not read again";
    // Hold mode skips the read while the requested block equals the last one. Asking for DB3
    // breaks the run, so the next request for DB12 reads again and finds 4.
    word(3);
    EXPECT_EQ(word(12), 4) << "another block in between";
    EXPECT_EQ(m->LastDB, 12u);

    Sim("FAULT DB12 UNREADABLE");
    // Moves the last block away from DB12. Without this the held image would answer the next
    // request, and the fault would go unnoticed.
    word(3);
    EXPECT_EQ(m->GetDataBlock(12), nullptr);
    EXPECT_FALSE(m->HoldMode) << "a failed read ends hold mode";
    EXPECT_FALSE(m->Held);
    EXPECT_EQ(m->GetDataBlock(0), nullptr);
    EXPECT_EQ(m->GetDataBlock(256), nullptr);
}

}  // namespace
