// The variant's lifespan counter store against the soft PLC laid out as the variant's: DB18 of
// 1600 bytes with 48 other counters, DB19's 60 IMQ values, the settings group without the
// reset-counter level, and the boxes of a missing DB19.
#include "lifespan/CounterLifeSpan.h"

#include "tests/plc/ParamBlockFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* Key = "\\Software\\Velmarke\\Kavron\\LifeSpanCounter";

class VariantCounterStore : public ParamBlockFixture {
protected:
    void SetD(int db, int address, uint32_t v)
    {
        Set("DB" + std::to_string(db) + ".DBD" + std::to_string(address), long(v));
    }
    uint32_t GetD(int db, int address)
    {
        return uint32_t(Get("DB" + std::to_string(db) + ".DBD" + std::to_string(address)));
    }
    static std::string Imq(int n) { return "IMQData" + std::to_string(n) + "Value"; }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const auto& box : dialogs_.boxes()) out.push_back(box.text);
        return out;
    }
};

TEST_F(VariantCounterStore, Db18HoldsFortyEightOtherCountersUpToDbd1440)
{
    struct Case {
        TLifespanKind kind;
        int n;
        int current;
        int accumulated;  // -1: read through GetActualCounter(n + 8)
    };
    const Case cases[] = {
        {TLifespanKind::TestProbe, 1, 0, 48},    {TLifespanKind::TestProbe, 8, 28, 76},
        {TLifespanKind::SorterChute, 1, 32, 80}, {TLifespanKind::SorterChute, 4, 44, 92},
        {TLifespanKind::Other, 1, 96, 144},      {TLifespanKind::Other, 12, 140, 188},
        {TLifespanKind::Other, 13, 192, 1300},   {TLifespanKind::Other, 48, 332, 1440},
    };
    for (const Case& c : cases) {
        SetD(18, c.current, 1000 + uint32_t(c.current));
        SetD(18, c.accumulated, 5000 + uint32_t(c.accumulated));
    }
    SetD(18, 336, 11);   // where the primary's other counter 49 stands
    SetD(18, 1596, 12);  // the block's last double word
    CCounterLifeSpan store;
    EXPECT_EQ(dialogs_.count(), 0u) << "a 1600-byte DB18 and a 1200-byte DB19 are long enough";
    store.Activated = true;
    ASSERT_TRUE(store.ReadCounters());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(CCounterLifeSpan::CurrentAddress(c.kind, c.n), c.current);
        EXPECT_EQ(store.GetCounter(c.kind, c.n), 1000u + uint32_t(c.current));
        EXPECT_EQ(store.GetAccumulated(c.kind, c.n), 5000u + uint32_t(c.accumulated));
    }
    EXPECT_EQ(CCounterLifeSpan::OtherAddress(49), -1);
    EXPECT_EQ(CCounterLifeSpan::ActualOtherAddress(49), -1);
    EXPECT_EQ(store.GetOtherCounter(49), 0u);
    EXPECT_EQ(store.Limit(TLifespanKind::Other, 49), nullptr);
    EXPECT_NE(store.Limit(TLifespanKind::Other, 48), nullptr);
}

// The level the store enforces and the one it stores agree from the first start: an empty key
// gets 9 for "ResetErrorPasswordLevel", the value the store keeps.
TEST_F(VariantCounterStore, AnEmptyKeyGetsTheVariantsValuesAndTheLevelTheStoreEnforces)
{
    CCounterLifeSpan store;
    std::vector<std::string> expected = {"Activated", "SetLimitPasswordLevel",
                                         "ResetErrorPasswordLevel"};
    const auto add = [&](const char* stem, int count, const char* tail = "") {
        for (int n = 1; n <= count; ++n) expected.push_back(stem + std::to_string(n) + tail);
    };
    add("TestProbeCounterLimit", 8);
    add("SorterChuteCounterLimit", 4);
    add("OtherLifeSpanCounterLimit", 48);
    add("TestProbeCounterSave", 8);
    add("SorterChuteCounterSave", 4);
    add("ActualCounterSave", 12);
    add("OtherCounterSave", 48);
    add("ActualOtherCounterSave", 48);
    add("IMQData", 60, "Value");
    auto names = ValueNames(HKEY_LOCAL_MACHINE, Key);
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "Activated"), 0);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "SetLimitPasswordLevel"), 9);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ResetErrorPasswordLevel"), 9);
    EXPECT_EQ(store.ResetErrorPasswordLevel, 9);
    for (const std::string& name : expected)
        if (name.find("Level") == std::string::npos && name != "Activated")
            EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, name), 0) << name;
    ASSERT_TRUE(store.SaveSettings());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, "ResetErrorPasswordLevel"), 9);
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "OtherCounterSave49"));
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, Key, "ResetCounterPasswordLevel"));
}

// IMQ value n is DB19's double word at byte 4(n-1); the stored values go back at every start,
// activated or not, and nothing past the 60th is written.
TEST_F(VariantCounterStore, TheStoredImqValuesGoBackToDb19AtStartWhetherOrNotActivated)
{
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 0);
    PutInt(HKEY_LOCAL_MACHINE, Key, Imq(1), 0x01020304);
    PutInt(HKEY_LOCAL_MACHINE, Key, Imq(2), -2);
    PutInt(HKEY_LOCAL_MACHINE, Key, Imq(60), 600);
    SetD(19, 8, 77);    // value 3, not stored: the registry gets 0, the soft PLC keeps its own
    SetD(19, 240, 55);  // past the IMQ values: the soft PLC's
    CCounterLifeSpan store;
    const auto db19 = S7Bytes(19);
    ASSERT_EQ(db19.size(), 1200u);
    EXPECT_EQ(std::vector<uint8_t>(db19.begin(), db19.begin() + 8),
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(GetD(19, 8), 77u);
    EXPECT_EQ(GetD(19, 236), 600u);
    EXPECT_EQ(GetD(19, 240), 55u);
    EXPECT_EQ(store.GetIMQData(1), 0x01020304u);
    EXPECT_EQ(store.GetIMQData(61), 0u);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, Imq(3)), 0);
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(VariantCounterStore, SetImqDataChangesOnlyItsDoubleWordAndOnlyWhileActivated)
{
    CCounterLifeSpan store;
    const auto before = S7Bytes(19);
    store.SetIMQData(5, 4321);
    EXPECT_EQ(S7Bytes(19), before) << "not activated: nothing goes to the soft PLC";
    EXPECT_EQ(store.GetIMQData(5), 0u);

    store.Activated = true;
    SetD(19, 0, 11);  // a value set on the PLC's side: the set keeps it
    SetD(19, 240, 9);
    int calls = 0;
    plc32::test::ScopedCallHook hook([&](plc32::test::Call call, char, int db) {
        if (db == 19 && call == plc32::test::Call::ReadBlock && ++calls == 1)
            Sim("SET DB19.DBD12 33");  // after the set's read, before its write
    });
    store.SetIMQData(5, 4321);
    EXPECT_EQ(GetD(19, 16), 4321u);
    EXPECT_EQ(GetD(19, 0), 11u);
    EXPECT_EQ(GetD(19, 12), 33u) << "a change between the set's read and its write is kept";
    EXPECT_EQ(GetD(19, 240), 9u);
    store.SetIMQData(0, 1);
    store.SetIMQData(61, 1);
    EXPECT_EQ(GetD(19, 240), 9u);

    ASSERT_TRUE(store.SaveSettings());
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, Imq(5)), 4321);
    EXPECT_EQ(Int(HKEY_LOCAL_MACHINE, Key, Imq(1)), 11) << "the image as the set's read left it";
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(VariantCounterStore, AMissingDb19ShowsItsBoxesAndDb18StillWorks)
{
    ASSERT_EQ(plc_.Execute("FAULT DB19 UNREADABLE"), "OK");
    ASSERT_EQ(plc_.Execute("FAULT DB19 UNWRITABLE"), "OK");
    PutInt(HKEY_LOCAL_MACHINE, Key, "Activated", 1);
    PutInt(HKEY_LOCAL_MACHINE, Key, "TestProbeCounterSave2", 400);
    CCounterLifeSpan store;
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Counter Life Span - DB19 Read",
                                                    "Lifespan Counter - ReadCounter",
                                                    "Lifespan Counter - WriteCounter"}));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Unable to read DB19. Size must > 1200 Double Word!",
                                        "Unable to read LifeSpan Counter DB19!!",
                                        "Unable to write LifeSpan Counter DB19!!"}));
    EXPECT_EQ(GetD(18, 4), 400u) << "the saved counter restored";
    store.SetTestProbeCounter(3, 50);
    EXPECT_EQ(GetD(18, 8), 50u);
    EXPECT_EQ(store.GetTestProbeCounter(2), 400u);
    ASSERT_EQ(plc_.Execute("FAULT DB19 CLEAR"), "OK");
}

// The primary's 726 words lack the variant's last counters: the size box, and the read that
// follows fails too rather than taking zeros for them.
TEST_F(VariantCounterStore, ADb18OfThePrimarysLengthShowsTheVariantsSizeBox)
{
    ASSERT_EQ(plc_.Execute("FAULT DB18 SHORT 726"), "OK");
    CCounterLifeSpan store;
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Counter Life Span - DB18 Read",
                                                    "Lifespan Counter - ReadCounter"}));
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"Unable to read DB18. Size must > 1600 Double Word!",
                                        "Unable to read LifeSpan Counter DB18!!"}));
    ASSERT_EQ(plc_.Execute("FAULT DB18 CLEAR"), "OK");
}

}  // namespace
