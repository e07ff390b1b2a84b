// The variant's handshake exchange: DB1 of 16 words with its own bytes 28 to 31, DB2 of at most
// 200 words, against the soft PLC laid out as the variant's (softplc --variant).
#include "plc/PCPLC.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

softplc::Config VariantLayout()
{
    softplc::Config config = softplc::Config::Defaults();
    config.UseVariantLayout();
    return config;
}

class VariantHandshake : public SoftPlcFixture {
protected:
    VariantHandshake() : SoftPlcFixture(VariantLayout()) {}
    uint8_t Db1(int n) { return S7Bytes(1)[size_t(n)]; }
    TPCPLC link_;
};

TEST_F(VariantHandshake, SixteenWordsGoBothWaysAndTheErrorBlockIsTwoHundred)
{
    ASSERT_EQ(S7Bytes(1).size(), 32u);
    EXPECT_EQ(link_.ErrorBlockWords, 200u);
    Scans();
    EXPECT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x04, 0x04) << "DBX2.2 is always 1";

    // The automatic-run request goes out in exactly one write.
    link_.StopRequest = false;
    link_.AutoRunRequest = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x10, 0x10);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(2) & 0x10, 0);
}

// Each of the variant's flags of DBB28 to DBB31 lands on its own bit and nowhere else.
TEST_F(VariantHandshake, BytesTwentyEightToThirtyOneCarryTheVariantsFlags)
{
    struct Case {
        std::atomic<bool> TPCPLC::*Flag;
        int Byte, Bit;
    };
    const Case cases[] = {
        {&TPCPLC::TablePrecisor3Fitted, 28, 0},
        {&TPCPLC::TablePrecisor4Fitted, 28, 1},
        {&TPCPLC::TurnerPrecisor1Fitted, 28, 2},
        {&TPCPLC::TurnerPrecisor2Fitted, 28, 3},
        {&TPCPLC::TurnerPrecisor3Fitted, 28, 4},
        {&TPCPLC::TurnerPrecisor4Fitted, 28, 5},
        {&TPCPLC::TopTurner1Fitted, 28, 6},
        {&TPCPLC::TopTurner2Fitted, 28, 7},
        {&TPCPLC::TopTurner3Fitted, 29, 0},
        {&TPCPLC::TopTurner4Fitted, 29, 1},
        {&TPCPLC::ControlFileNA, 29, 2},
        {&TPCPLC::ControlFileNB, 29, 3},
        {&TPCPLC::VisionStation7Fitted, 29, 4},
        {&TPCPLC::VisionStation8Fitted, 29, 5},
        {&TPCPLC::TurretSideADisabled, 30, 3},
        {&TPCPLC::TurretSideBDisabled, 30, 4},
        {&TPCPLC::PusherDown, 30, 5},
        {&TPCPLC::ControlFileExtended, 30, 6},
        {&TPCPLC::VisionStation4Fitted, 30, 7},
        {&TPCPLC::VisionStation5Fitted, 31, 0},
        {&TPCPLC::VisionStation6Fitted, 31, 1},
        {&TPCPLC::TablePrecisor1Fitted, 31, 6},
        {&TPCPLC::TablePrecisor2Fitted, 31, 7},
    };
    // Bits the soft PLC leaves in these bytes are not the PC's: they are rebuilt every exchange.
    Set("DB1.DBB28", 0xFF);
    Set("DB1.DBB30", 0x07);
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    for (int b = 28; b <= 31; ++b) EXPECT_EQ(Db1(b), 0) << "DBB" << b;
    for (const Case& c : cases) {
        (link_.*c.Flag) = true;
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        for (int b = 28; b <= 31; ++b) {
            EXPECT_EQ(Db1(b), b == c.Byte ? 1 << c.Bit : 0)
                << "flag of DBX" << c.Byte << "." << c.Bit << ", DBB" << b;
        }
        (link_.*c.Flag) = false;
    }
    for (int m = 0; m < 4; ++m) {
        link_.MultiBinStationFitted[size_t(m)] = true;
        ASSERT_EQ(link_.ExchangeHandshake(), 0);
        EXPECT_EQ(Db1(31), 1 << (2 + m));
        link_.MultiBinStationFitted[size_t(m)] = false;
    }
    // The primary's own bits of these bytes are not sent: the barcode scan and reel changer.
    link_.BarcodeScan = true;
    link_.ReelChangerModule = true;
    ASSERT_EQ(link_.ExchangeHandshake(), 0);
    EXPECT_EQ(Db1(29), 0);
}

}  // namespace
