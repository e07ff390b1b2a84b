// The soft PLC's high-yield cans: DB88 (the PC's map) diverts a test bin's units into its can
// (DB84); the PLC's own pre-run proposes a map (DB86, DB87) and raises its map-ready bit; "UH"
// and "UM" clear the cans and the handler multi-bins they name.
#include "tests/plc/SoftPlcFixture.h"

namespace {

class SoftPlcHighYield : public SoftPlcFixture {
protected:
    void Mailbox(const char* letters, int value)
    {
        Set("DB9.DBW12", value);
        Set("DB9.DBB14", letters[0]);
        Set("DB9.DBB15", letters[1]);
        Scans(1);
    }
    long Word(int db, int n)
    {
        return Get("DB" + std::to_string(db) + ".DBW" + std::to_string(2 * n));
    }
};

TEST_F(SoftPlcHighYield, AMappedBinsUnitsGoToItsFirstCan)
{
    Set("DB88.DBW2", 12);  // can 1
    Set("DB88.DBW4", 12);  // can 2, same bin: the first can takes them
    Set("DB88.DBW6", 7);
    Sim("BIN 12 5");
    Sim("BIN 7 2");
    Sim("BIN 9 3");
    EXPECT_EQ(Word(84, 1), 5);
    EXPECT_EQ(Word(84, 2), 0);
    EXPECT_EQ(Word(84, 3), 2);
    EXPECT_EQ(Get("DB12.DBW22"), 5) << "the bin's own counters count on";

    Mailbox("UH", 1);
    EXPECT_EQ(Word(84, 1), 0);
    EXPECT_EQ(Word(84, 3), 2);
    EXPECT_EQ(LogCount("MAILBOX UH 1"), 1u);
}

TEST_F(SoftPlcHighYield, ThePreRunProposesTheBusiestBinsOnceItsQuantityIsSorted)
{
    Set("DB88.DBW0", 10);  // the pre-run quantity
    Set("DB52.DBX151.5", 1);
    Scans(1);
    Sim("BIN 2 3");  // bins 1 to 4 count in the quantity, never in the proposal
    Sim("BIN 6 2");
    Sim("BIN 8 2");
    EXPECT_EQ(Word(87, 0), 7);
    EXPECT_EQ(Get("DB53.DBX1.6"), 0);
    Sim("BIN 5 3");
    EXPECT_EQ(Get("DB53.DBX1.6"), 1);
    EXPECT_EQ(Word(87, 0), 10);
    EXPECT_EQ(Word(86, 1), 5);
    EXPECT_EQ(Word(87, 1), 3);
    EXPECT_EQ(Word(86, 2), 6) << "equal counts: the lower bin first";
    EXPECT_EQ(Word(86, 3), 8);
    EXPECT_EQ(Word(86, 4), 0);
    Sim("BIN 9 4");
    EXPECT_EQ(Word(86, 1), 5) << "the proposal stands once made";

    Set("DB52.DBX151.5", 0);
    Scans(1);
    EXPECT_EQ(Get("DB53.DBX1.6"), 0);
}

TEST_F(SoftPlcHighYield, MultiBinClearsNameTheirHandlerBins)
{
    Sim("HANDLERBIN 45 4");  // module 2, bin 3
    Sim("HANDLERBIN 33 2");
    Mailbox("UM", 203);
    EXPECT_EQ(Get("DB94.DBW88"), 0);
    EXPECT_EQ(Get("DB94.DBW64"), 2);
    Mailbox("UM", 9999);
    EXPECT_EQ(Get("DB94.DBW64"), 0);
}

// With the variant's blocks "UR" clears the counter word of side A's reject class it names
// (class 20 at DBW920, 60 at DBW1000, 94 at DBW1086); a side B class, which has no word in DB12,
// and the primary's blocks leave every word as it was.
TEST(SoftPlcRejectClasses, URClearsSideAsClassCounterInTheVariantOnly)
{
    for (const bool variant : {true, false}) {
        softplc::Config config = softplc::Config::Defaults();
        if (variant) config.UseVariantLayout();
        auto image = plc32::Image::CreatePrivate(config.layout);
        plc32::test::ScopedImage scoped(image);
        softplc::SoftPlc plc(image, config);
        auto mailbox = [&plc](int value) {
            ASSERT_EQ(plc.Execute("SET DB9.DBW12 " + std::to_string(value)), "OK");
            ASSERT_EQ(plc.Execute("SET DB9.DBB14 85"), "OK");  // 'U'
            ASSERT_EQ(plc.Execute("SET DB9.DBB15 82"), "OK");  // 'R'
            plc.Scan();
        };
        for (const char* word :
             {"DB12.DBW918", "DB12.DBW920", "DB12.DBW922", "DB12.DBW1000", "DB12.DBW1086"})
            ASSERT_EQ(plc.Execute(std::string("SET ") + word + " 37"), "OK");
        mailbox(20);
        mailbox(220);
        mailbox(60);
        mailbox(94);
        const char* cleared = variant ? "OK 0" : "OK 37";
        EXPECT_EQ(plc.Execute("GET DB12.DBW920"), cleared) << variant;
        EXPECT_EQ(plc.Execute("GET DB12.DBW1000"), cleared) << variant;
        EXPECT_EQ(plc.Execute("GET DB12.DBW1086"), cleared) << variant;
        EXPECT_EQ(plc.Execute("GET DB12.DBW918"), "OK 37") << variant;
        EXPECT_EQ(plc.Execute("GET DB12.DBW922"), "OK 37") << variant;
    }
}

}  // namespace
