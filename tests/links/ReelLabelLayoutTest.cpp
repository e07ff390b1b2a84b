#include "links/scan/BarcodeLabel.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct QXCase {
    const char* text;
    bool valid;
    const char* product;
    const char* quantity;
    const char* grouping;
    const char* serial;
    const char* lot;
    const char* batch;
    const char* mark;
};

TEST(ReelLabelQX, ParseTable)
{
    const QXCase cases[] = {
        {"X17Q500GA2S001", true, "17", "500", "A2", "001", "", "", ""},
        {"  X17Q500GA2S001\r\n", true, "17", "500", "A2", "001", "", "", ""},
        {"X17Q500GA2S001,L42,B7", true, "17", "500", "A2", "001", "L42", "B7", ""},
        {"X17Q500GA2S001,L42,B7,EXTRA", true, "17", "500", "A2", "001", "L42", "B7", ""},
        {"X17Q500GA2S001,", true, "17", "500", "A2", "001", "", "", ""},
        {"X17Q500GA2S001,,B7", false, "17", "500", "A2", "001", "", "", ""},
        {"X17Q500GA2S001,L42", false, "17", "500", "A2", "001", "", "", ""},
        {"A1,X17Q500GA2S001", true, "17", "500", "A2", "001", "", "", ""},
        {"A1,B2", false, "", "0", "", "", "", "", ""},
        {"", false, "", "", "", "", "", "", ""},
        {"X17Q500G#S001", true, "17", "500", "#", "001", "", "", "#"},
        {"X1Q2G3S", true, "1", "", "", "G3S", "", "", ""},  // S and serial cut blindly
    };
    for (const auto& c : cases) {
        CBarcodeLabelQX label;
        label.Parse(c.text);
        EXPECT_EQ(label.IsValid(), c.valid) << c.text;
        EXPECT_EQ(label.ProductNo, c.product) << c.text;
        EXPECT_EQ(label.Quantity, c.quantity) << c.text;
        EXPECT_EQ(label.Grouping, c.grouping) << c.text;
        EXPECT_EQ(label.SerialNo, c.serial) << c.text;
        EXPECT_EQ(label.LotID, c.lot) << c.text;
        EXPECT_EQ(label.BatchNo, c.batch) << c.text;
        EXPECT_EQ(label.GetGroupingMark(), c.mark) << c.text;
    }
}

TEST(ReelLabelQX, AMissingLetterLeavesTheFieldsAsTheyWere)
{
    CBarcodeLabelQX label;
    label.Parse("X17Q500GA2S001,L42,B7");
    label.Parse("X18Q600GA3");
    EXPECT_FALSE(label.IsValid());
    EXPECT_EQ(label.ProductNo, "17");
    EXPECT_EQ(label.LotID, "L42");
    EXPECT_EQ(label.LabelString, "X18Q600GA3");
}

TEST(ReelLabelQX, ComposeAndCompare)
{
    CBarcodeLabelQX match;
    match.Compose("17", "500", "A2", "", "", "D1");
    EXPECT_EQ(match.LabelString, "X17Q500GA2S000");
    match.Compose("17", "500", "A2", "L42", "", "D1");
    EXPECT_EQ(match.LabelString, "X17Q500GA2S000,L42,");
    CBarcodeLabelQX reparsed;
    reparsed.Parse(match.LabelString);
    EXPECT_FALSE(reparsed.IsValid()) << "a code with an empty token is refused";

    match.Compose("17", "500", "A2", "L42", "B7", "");
    CBarcodeLabelQX scanned;
    scanned.Parse("X17Q500GA2S123,L42,B7");
    EXPECT_TRUE(scanned == match) << "the serial number never counts";
    EXPECT_FALSE(scanned != match);
    EXPECT_EQ(scanned.GetDebugString(),
              "[QX Operator!=]\nLEFT: ProductNo=17\nLEFT: Grouping=A2\nLEFT: Quantity=500\n"
              "LEFT: LotID=L42\nLEFT: BatchNo=B7\nRIGHT: ProductNo=17\nRIGHT: Grouping=A2\n"
              "RIGHT: Quantity=500\nRIGHT: LotID=L42\nRIGHT: BatchNo=B7\n");
    scanned.Parse("X17Q0500GA2S123,L42,B7");
    EXPECT_FALSE(scanned == match) << "0500 is not 500";

    CBarcodeLabelQX2D other;
    other.Parse("P17;B7;L42;500;A2;001");
    const AnsiString before = scanned.GetDebugString();
    EXPECT_FALSE(scanned.operator==(other));
    EXPECT_TRUE(scanned.operator!=(other));
    EXPECT_EQ(scanned.GetDebugString(), before) << "another layout leaves the trace";
}

TEST(ReelLabelQX, CloneDropsTheMarkAndTheTrace)
{
    CBarcodeLabelQX label;
    label.Parse("X17Q500G#S001");
    CBarcodeLabelQX other;
    EXPECT_TRUE(label.operator!=(other));
    std::unique_ptr<ICloneable> copy(label.Clone());
    auto* qx = dynamic_cast<CBarcodeLabelQX*>(copy.get());
    ASSERT_NE(qx, nullptr);
    EXPECT_TRUE(qx->IsValid());
    EXPECT_EQ(qx->Grouping, "#");
    EXPECT_EQ(qx->GetLabelString(), "X17Q500G#S001");
    EXPECT_EQ(qx->GetGroupingMark(), "");
    EXPECT_EQ(qx->GetDebugString(), "");
    EXPECT_NE(dynamic_cast<ILabelInfo*>(static_cast<IBarcodeLabel*>(qx)), nullptr);
}

TEST(ReelLabelQX2D, ParseTable)
{
    struct Case {
        const char* text;
        bool valid;
        const char* product;
        const char* quantity;
        const char* grouping;
        const char* serial;
    };
    const Case cases[] = {
        {"P17;B7;L42;500;A2;001", true, "P17", "500", "A2", "001"},
        {"P17;B7;L42;500;A;2;001", true, "P17", "500", "A;2", "001"},
        {"P17;B7;L42;500;;001", true, "P17", "500", "", "001"},
        {"P17;B7;L42;500;A2;-01", false, "", "0", "", ""},
        {"P17;B7;L42;500;A2;AB1", false, "", "0", "", ""},
        {"P17;B7;L42;500;A2", false, "", "0", "", ""},
        {"P17;;L42;500;A2;001", false, "", "0", "", ""},
        {"X17Q500GA2S001", false, "", "0", "", ""},
    };
    for (const auto& c : cases) {
        CBarcodeLabelQX2D label;
        label.Parse(c.text);
        EXPECT_EQ(label.IsValid(), c.valid) << c.text;
        EXPECT_EQ(label.ProductNo, c.product) << c.text;
        EXPECT_EQ(label.Quantity, c.quantity) << c.text;
        EXPECT_EQ(label.Grouping, c.grouping) << c.text;
        EXPECT_EQ(label.SerialNo, c.serial) << c.text;
    }
    CBarcodeLabelQX2D match;
    match.Compose("P17", "500", "A2", "L", "B", "D");
    EXPECT_EQ(match.LabelString, "P17;BATCHNO;LOTNO;500;A2;000");
    CBarcodeLabelQX2D scanned;
    scanned.Parse("P17;B7;L42;500;A2;001");
    EXPECT_TRUE(scanned == match);
}

}  // namespace
