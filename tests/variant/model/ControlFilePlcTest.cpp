// The variant's control codes reaching the soft PLC: the option flags in DB1 at the PLC link's
// next handshake, the E-code in DB51.DBW16.
#include "model/ControlFile.h"
#include "plc/PCPLC.h"
#include "plc/PLCTape.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

namespace {

class VariantControlFilePlc : public SoftPlcFixture {
protected:
    VariantControlFilePlc() { Scans(); }
    // One bit of DB1 by its S7 address, after the link's exchange: the image read here is in the
    // PC side's byte order, S7 byte k at k XOR 1, as the link's option table counts them.
    bool Db1(int byte, int bit) { return (S7Bytes(1)[size_t(byte ^ 1)] >> bit) & 1; }
    void Apply(const char* codes)
    {
        Machine m;
        m.testStation.fill(true);
        options_ = controlfile::Decode(codes, m, options_);
        PublishControlFileOptions(link_, options_);
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        tape_.SetECode(options_.eCode);
    }
    using Machine = controlfile::Machine;
    vcl::ScriptedDialogs dialogs_;
    TPCPLC link_;
    CPLCTape tape_;
    controlfile::Options options_;
};

// S7 addresses of the codes' flags.
struct Flag {
    const char* code;
    int byte, bit;
};
constexpr Flag kFlags[] = {
    {"#RP", 13, 0}, {"#T1", 13, 1}, {"#T2", 13, 2}, {"#T3", 13, 3}, {"#T4", 21, 4}, {"#PA", 21, 6},
    {"#SA", 20, 0}, {"#OC", 20, 2}, {"#OE", 20, 1}, {"#B0", 23, 0}, {"#B7", 23, 7}, {"#OS", 20, 5},
    {"#XO", 20, 6}, {"#BR", 22, 7}, {"#ST", 22, 5}, {"#SC", 22, 6}, {"#VA", 22, 4}, {"#PD", 31, 5},
    {"#E3", 31, 6}, {"#NA", 28, 2}, {"#NB", 28, 3},
};

TEST_F(VariantControlFilePlc, EachCodeSetsItsOwnFlagInDB1AndTheEmptyTextClearsThem)
{
    for (const Flag& f : kFlags) {
        Apply(f.code);
        EXPECT_TRUE(Db1(f.byte, f.bit)) << f.code;
        for (const Flag& other : kFlags)
            if (other.byte != f.byte || other.bit != f.bit)
                EXPECT_FALSE(Db1(other.byte, other.bit)) << f.code << " set " << other.code;
        Apply("");
        EXPECT_FALSE(Db1(f.byte, f.bit)) << f.code << " after the empty text";
    }
    EXPECT_EQ(dialogs_.count(), 0u);
}

TEST_F(VariantControlFilePlc, ThePitchFlagsChangeOnlyWithAPitchCode)
{
    Apply("#P4#P2");
    EXPECT_FALSE(Db1(19, 2));
    EXPECT_TRUE(Db1(19, 4));
    Apply("");
    EXPECT_TRUE(Db1(19, 4)) << "no pitch code: the pitch stays";
    Apply("#P1");
    EXPECT_TRUE(Db1(19, 1));
    EXPECT_FALSE(Db1(19, 4));
}

TEST_F(VariantControlFilePlc, TheLastECodeGoesToDBW16AndNoneWritesZeroKeepingTheQARequests)
{
    Apply("#E5#E3");
    EXPECT_EQ(Get("DB51.DBW16"), 5);
    EXPECT_TRUE(Db1(31, 6));
    Apply("#EA");
    EXPECT_EQ(Get("DB51.DBW16"), 10);
    Set("DB51.DBX16.1", 1);  // tape station 6 asks for a QA sample meanwhile
    Apply("#T1");
    EXPECT_EQ(Get("DB51.DBW16") & 0xFF, 0);
    EXPECT_EQ(Get("DB51.DBX16.1"), 1) << "the request is not lost";
    EXPECT_FALSE(Db1(31, 6));
    EXPECT_EQ(dialogs_.count(), 0u);
}

}  // namespace
