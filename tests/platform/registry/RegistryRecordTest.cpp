// The one row type every settings group is loaded and saved with: each member type's registry
// type, each rule for a missing value, a stored value of the wrong type, a refused number, the
// "with name" rows, and rows bound through an owner or through a control's calls.

#include "platform/registry/RegistryRecord.h"

#include "tests/platform/registry/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using registry::Missing;
using registry::Row;
using registry::Rows;

constexpr const char* kKey = "\\Software\\KvTest\\Record";

class RegistryRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kvtest::ClearTestKeys();
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kKey, true));
    }
    void TearDown() override { kvtest::ClearTestKeys(); }

    TRegistry reg;
};

struct Fields {
    std::int32_t i32 = -5;
    std::uint32_t u32 = 4000000000u;
    std::int16_t i16 = -2;
    std::uint16_t u16 = 65535;
    std::int8_t i8 = -1;
    std::uint8_t u8 = 200;
    bool on = true;
    AnsiString text = "caf\xE9";
    AnsiString name;
};

CRegistryRecord Record(Fields& f)
{
    CRegistryRecord r(kKey);
    r.Integer("I32", f.i32)
        .Integer("U32", f.u32)
        .Integer("I16", f.i16)
        .Integer("U16", f.u16)
        .Integer("I8", f.i8)
        .Integer("U8", f.u8)
        .Bool("On", f.on)
        .String("Text", f.text)
        .NameOrDefault("Name", f.name, "Bin 1", CRegistryRecord::When::WithName);
    return r;
}

TEST_F(RegistryRecordTest, AFirstLoadWritesEachFieldWithItsTypeAndALaterLoadReadsItBack)
{
    Fields first;
    ASSERT_TRUE(Record(first).Load());
    EXPECT_EQ(reg.GetDataType("I32"), registry::rdInteger);
    EXPECT_EQ(reg.ReadInteger("I32"), -5);
    // Unsigned members go out as their bits; narrower signed ones sign-extended.
    EXPECT_EQ(std::uint32_t(reg.ReadInteger("U32")), 4000000000u);
    EXPECT_EQ(reg.ReadInteger("I16"), -2);
    EXPECT_EQ(reg.ReadInteger("U16"), 65535);
    EXPECT_EQ(reg.ReadInteger("I8"), -1);
    EXPECT_EQ(reg.ReadInteger("U8"), 200);
    EXPECT_EQ(reg.ReadInteger("On"), 1);
    EXPECT_EQ(reg.GetDataType("Text"), registry::rdString);
    EXPECT_EQ(reg.ReadString("Text"), "caf\xE9");
    // A name missing takes its fallback and writes it.
    EXPECT_EQ(first.name, "Bin 1");
    EXPECT_EQ(reg.ReadString("Name"), "Bin 1");

    // Narrow members keep the low bits of a wider stored number.
    reg.WriteInteger("U16", 0x12345);
    reg.WriteInteger("I8", 0x1FF);
    reg.WriteInteger("On", 7);
    reg.WriteString("Name", "");
    Fields later;
    later.on = false;
    ASSERT_TRUE(Record(later).Load());
    EXPECT_EQ(later.u16, 0x2345);
    EXPECT_EQ(later.i8, -1);
    EXPECT_TRUE(later.on);
    EXPECT_EQ(later.u32, 4000000000u);
    // An empty stored name is as good as none.
    EXPECT_EQ(later.name, "Bin 1");
    EXPECT_EQ(reg.ReadString("Name"), "Bin 1");
}

TEST_F(RegistryRecordTest, AWrongTypedValueEndsTheWalkThere)
{
    reg.WriteInteger("I32", 11);
    reg.WriteString("U32", "not a number");
    reg.WriteInteger("I16", 12);
    Fields f;
    EXPECT_FALSE(Record(f).Load());
    EXPECT_EQ(f.i32, 11);  // read before the failure
    EXPECT_EQ(f.u32, 4000000000u);
    EXPECT_EQ(f.i16, -2);  // not reached: keeps its value, and its stored value is not read
    EXPECT_FALSE(reg.ValueExists("U16"));  // nothing written after the failure
}

TEST_F(RegistryRecordTest, ASaveWithoutNameLeavesTheNamedRowsAlone)
{
    Fields f;
    f.name = "Mine";
    ASSERT_TRUE(Record(f).Save(false));
    EXPECT_FALSE(reg.ValueExists("Name"));
    EXPECT_EQ(reg.ReadString("Text"), "caf\xE9");
    ASSERT_TRUE(Record(f).Save(true));
    EXPECT_EQ(reg.ReadString("Name"), "Mine");
}

// The rules for a missing value, each on a member of each kind.
struct Owner {
    int number = 3;
    bool flag = true;
    AnsiString text = "mine";
    float ratio = 0.5f;
    TDateTime when = 45000.25;
};

TEST_F(RegistryRecordTest, EachMissingRuleOnEachKindOfMember)
{
    struct Case {
        Missing rule;
        bool raises;
        int storedNumber;  // what the key holds after the load (-1: nothing)
        int number;        // the member after the load
        AnsiString storedText, text;
    };
    const std::vector<Case> cases = {
        {Missing::Fails, true, -1, 3, "", "mine"},
        {Missing::WriteMember, false, 3, 3, "mine", "mine"},
        {Missing::WriteDefault, false, 9, 3, "other", "mine"},
        {Missing::TakeDefault, false, 9, 9, "other", "other"},
        {Missing::TakeDefaultEmpty, false, 9, 9, "other", "other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule));
        reg.DeleteValue("N");
        reg.DeleteValue("T");
        Owner o;
        const Rows<Owner> number = {{"N", &Owner::number, c.rule, 9}};
        const Rows<Owner> text = {{"T", &Owner::text, c.rule, AnsiString("other")}};
        EXPECT_EQ(kvtest::Raised([&] { registry::LoadRows(reg, o, number); }).empty(), !c.raises);
        // A missing text reads as "" where it must be there.
        registry::LoadRows(reg, o, text);
        EXPECT_EQ(o.number, c.number);
        EXPECT_EQ(reg.ValueExists("N"), c.storedNumber >= 0);
        if (c.storedNumber >= 0) {
            EXPECT_EQ(reg.ReadInteger("N"), c.storedNumber);
        }
        EXPECT_EQ(o.text, c.rule == Missing::Fails ? "" : c.text);
        EXPECT_EQ(reg.ReadString("T"), c.storedText);
    }
}

TEST_F(RegistryRecordTest, FloatsAndDatesAreEightByteBinariesAndRoundTrip)
{
    Owner o;
    const Rows<Owner> rows = {{"Ratio", &Owner::ratio, Missing::WriteMember},
                              {"When", &Owner::when, Missing::WriteMember},
                              {"Flag", &Owner::flag, Missing::WriteDefault, 0}};
    registry::LoadRows(reg, o, rows);
    EXPECT_EQ(reg.GetDataType("Ratio"), registry::rdBinary);
    EXPECT_EQ(reg.ReadFloat("When"), 45000.25);
    EXPECT_EQ(reg.ReadInteger("Flag"), 0);
    EXPECT_TRUE(o.flag);  // the default went to the key only

    o.ratio = 1.75f;
    o.when = 1.5;
    o.flag = false;
    registry::SaveRows(reg, o, rows);
    Owner back;
    registry::LoadRows(reg, back, rows);
    EXPECT_EQ(back.ratio, 1.75f);
    EXPECT_EQ(back.when, 1.5);
    EXPECT_FALSE(back.flag);
    // A stored double beyond a float's range reads as infinity, never as undefined behaviour.
    reg.WriteFloat("Ratio", 1e300);
    registry::LoadRows(reg, back, rows);
    EXPECT_TRUE(std::isinf(back.ratio));
    // A number where a float belongs is another type.
    reg.WriteInteger("Ratio", 1);
    EXPECT_NE(kvtest::Raised([&] { registry::LoadRows(reg, back, rows); }), "");
}

TEST_F(RegistryRecordTest, ARefusedNumberKeepsTheMemberAndIsWrittenOver)
{
    struct Hours {
        std::uint16_t hour = 7;
        std::uint16_t next = 1;
    } h;
    const Rows<Hours> rows = {{"Hour",
                               &Hours::hour,
                               Missing::WriteMember,
                               {},
                               registry::When::Always,
                               [](std::uint32_t v) { return v <= 23; }},
                              {"Next", &Hours::next, Missing::WriteMember}};
    reg.WriteInteger("Hour", 24);
    reg.WriteInteger("Next", 5);
    std::vector<std::string> told;
    registry::LoadRows(reg, h, rows, [&](TRegistry& r, const registry::Rule& rule, auto&) {
        told.push_back(rule.Name + "=" + std::to_string(r.ReadInteger(rule.Name)));
    });
    EXPECT_EQ(h.hour, 7);
    EXPECT_EQ(reg.ReadInteger("Hour"), 7);
    EXPECT_EQ(h.next, 5);  // the walk goes on
    EXPECT_EQ(told, std::vector<std::string>{"Hour=24"});
}

TEST_F(RegistryRecordTest, RowsBoundToAControlsCallsAndToAMemberOfAMember)
{
    struct Port {
        AnsiString name = "COM1";
    };
    struct Form {
        Port port;
        bool checked = false;
        std::vector<std::string> calls;
    } form;
    const Rows<Form> rows = {
        {"Box",
         [](Form& f) -> registry::Target {
             return registry::Access<bool>{[&f] { return f.checked; },
                                           [&f](const bool& on) {
                                               f.calls.push_back(on ? "on" : "off");
                                               f.checked = on;
                                           }};
         },
         Missing::WriteMember},
        {"Port", std::pair{&Form::port, &Port::name}, Missing::TakeDefault, AnsiString("COM3")}};
    registry::LoadRows(reg, form, rows);
    EXPECT_EQ(reg.ReadInteger("Box"), 0);
    EXPECT_EQ(form.port.name, "COM3");
    EXPECT_TRUE(form.calls.empty());
    reg.WriteBool("Box", true);
    registry::LoadRows(reg, form, rows);
    EXPECT_EQ(form.calls, std::vector<std::string>{"on"});
    form.port.name = "COM9";
    registry::SaveRows(reg, form, rows);
    EXPECT_EQ(reg.ReadString("Port"), "COM9");
}

}  // namespace
