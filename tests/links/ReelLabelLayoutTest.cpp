/*
 * These tests pin down how five reel label layouts turn scanned text into fields, build a code
 * from given values and compare two labels. Parse fills the fields and sets the validity, Compose
 * produces LabelString with a placeholder serial number, and the comparisons leave a trace that
 * GetDebugString returns. A refused text does not have to clear what an earlier Parse stored, so
 * IsValid has to be read before the fields. The layouts differ in what they refuse, pad and
 * compare, and the expected strings are exact down to the spaces.
 */
#include "links/scan/BarcodeLabel.h"
#include "links/scan/BarcodeLabelFixed.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fields expected from a label that has parsed just this one text; they are compared for
// refused texts too, since a refusal can still fill some of them.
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
    // The code may stand in a later comma-separated token, as in "A1,X17Q500GA2S001". Lot and
    // batch count only as a pair: a lone lot or an empty lot makes the label invalid although the
    // other fields are filled, while one bare trailing comma is accepted. In the last row the
    // final three characters "G3S" become the serial and the "2" before them is dropped as if it
    // were the S, which leaves "X1Q" and so no quantity or grouping.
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
        // A new label for each row, because fields kept from the row before would hide what a
        // refused text leaves behind.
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
    // This text has no S. The validity and LabelString follow the new text while the fields still
    // describe the old one, so the two no longer belong together.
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
    // A lot alone also brings the separator for the batch, so the code ends in an empty token.
    // With neither lot nor batch, as above, no comma is written. The last argument, "D1", appears
    // in neither code.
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
    // The trace holds only the latest comparison: the == just before has left nothing in it. LEFT
    // is the object the operator is called on.
    EXPECT_EQ(scanned.GetDebugString(),
              "[QX Operator!=]\nLEFT: ProductNo=17\nLEFT: Grouping=A2\nLEFT: Quantity=500\n"
              "LEFT: LotID=L42\nLEFT: BatchNo=B7\nRIGHT: ProductNo=17\nRIGHT: Grouping=A2\n"
              "RIGHT: Quantity=500\nRIGHT: LotID=L42\nRIGHT: BatchNo=B7\n");
    // Quantities are compared as text, so leading zeros make two labels differ even when the
    // numbers are equal.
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
    // This comparison gives the original a trace, so the empty trace of the copy below means that
    // Clone left it out.
    EXPECT_TRUE(label.operator!=(other));
    // Clone hands over a new object that the caller must delete.
    std::unique_ptr<ICloneable> copy(label.Clone());
    auto* qx = dynamic_cast<CBarcodeLabelQX*>(copy.get());
    ASSERT_NE(qx, nullptr);
    EXPECT_TRUE(qx->IsValid());
    EXPECT_EQ(qx->Grouping, "#");
    EXPECT_EQ(qx->GetLabelString(), "X17Q500G#S001");
    // The mark is empty although the copied Grouping is "#", so it is kept apart from Grouping and
    // does not follow it. Code that needs the mark has to ask the label that did the parsing.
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
    // Product, batch, lot and quantity end at the first four semicolons and the serial follows the
    // last one; whatever lies between is the grouping, so "A;2" keeps its semicolon. An empty
    // grouping is allowed, an empty batch is not, and the serial must be digits. Unlike the layout
    // above, a refused text fills no field here: a fresh label keeps quantity "0" and the rest
    // empty.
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
    // The lot, batch and date arguments do not reach the code, which carries fixed words in those
    // places. The match with B7, L42 and serial 001 below shows that none of the three is
    // compared.
    match.Compose("P17", "500", "A2", "L", "B", "D");
    EXPECT_EQ(match.LabelString, "P17;BATCHNO;LOTNO;500;A2;000");
    CBarcodeLabelQX2D scanned;
    scanned.Parse("P17;B7;L42;500;A2;001");
    EXPECT_TRUE(scanned == match);
}

// Product 1-10, lot 11-21, grouping 22-33, quantity 34-38, serial 39-41, date code 42-45.
constexpr const char* kDO = "P-1 000000L4200000001G1 X        03000001A2B3";

TEST(ReelLabelDO, ParseTable)
{
    struct Case {
        AnsiString text;
        bool valid;
        const char *product, *lot, *grouping, *quantity, *serial, *date;
    };
    // The trimmed text must be exactly 45 characters: 10 + 11 + 12 + 5 + 3 + 4. Dropping the first
    // character gives 44 and adding one gives 46, and both are refused without filling a field.
    // Blanks inside a field are kept, as in the padded grouping.
    const Case cases[] = {
        {kDO, true, "P-1 000000", "L4200000001", "G1 X        ", "03000", "001", "A2B3"},
        {AnsiString("  ") + kDO + "\r\n", true, "P-1 000000", "L4200000001", "G1 X        ",
         "03000", "001", "A2B3"},
        {AnsiString(kDO).substr(1), false, "", "", "", "0", "", ""},
        {AnsiString(kDO) + "9", false, "", "", "", "0", "", ""},
    };
    for (const Case& c : cases) {
        CBarcodeLabelDO l;
        l.Parse(c.text);
        EXPECT_EQ(l.IsValid(), c.valid) << c.text;
        EXPECT_EQ(l.GetProductNo(), c.product) << c.text;
        EXPECT_EQ(l.GetLotID(), c.lot) << c.text;
        EXPECT_EQ(l.GetGrouping(), c.grouping) << c.text;
        EXPECT_EQ(l.GetQuantity(), c.quantity) << c.text;
        EXPECT_EQ(l.GetSerialNo(), c.serial) << c.text;
        EXPECT_EQ(l.GetDateCode(), c.date) << c.text;
    }
}

TEST(ReelLabelDO, ComposeJoinsTheValuesAndReadsBack)
{
    CBarcodeLabelDO match;
    // The arguments come as product, quantity, grouping, lot, but the code has the lot second and
    // the quantity fourth. Serial and date code default to "000" and "0000", so the tail is 03000
    // + 000 + 0000.
    match.Compose("P-1 000000", "03000", "G1 X        ", "L4200000001");
    EXPECT_EQ(match.GetLabelString(), "P-1 000000L4200000001G1 X        030000000000");
    CBarcodeLabelDO read;
    read.Parse(match.GetLabelString());
    EXPECT_EQ(read.GetSerialNo(), "000");
    EXPECT_EQ(read.GetDateCode(), "0000");
    // Compose does not pad, so the caller must pass every value at its full width. Four digits of
    // quantity give 44 characters, a length Parse refuses, while IsValid still says true after
    // composing.
    match.Compose("P-1 000000", "3000", "G1 X        ", "L4200000001", "B", "A2B3");
    EXPECT_EQ(match.GetLabelString().size(), 44u) << "a short quantity shortens the code";
    EXPECT_TRUE(match.IsValid());
    CBarcodeLabelDO scanned;
    scanned.Parse(kDO);
    match.Compose("P-1 000000", "03000", "G1 X        ", "L4200000001", "", "A2B3");
    EXPECT_TRUE(match == scanned) << "the serial number takes no part";
    // The trace of this layout carries the QX heading too; its first 16 characters include the
    // line break.
    EXPECT_EQ(match.GetDebugString().substr(0, 16), "[QX Operator==]\n");
    CBarcodeLabelQX other;
    EXPECT_TRUE(match.operator!=(other)) << "another layout is never equal";
}

TEST(ReelLabelVS, ParseComposeAndCompare)
{
    CBarcodeLabelVS one;
    // There is no minimum length apart from the empty text: fields beyond the end of the text read
    // as empty.
    one.Parse("A");
    EXPECT_TRUE(one.IsValid());
    EXPECT_EQ(one.GetProductNo(), "A");
    EXPECT_EQ(one.GetQuantity(), "");
    EXPECT_EQ(one.GetSerialNo(), "");
    CBarcodeLabelVS built;
    built.Compose("P1", "500", "S1", "LOT");
    // Every field is padded to its fixed width, so the short values still give 325 characters;
    // Parse strips the padding again.
    ASSERT_EQ(built.GetLabelString().size(), 325u);
    CBarcodeLabelVS read;
    read.Parse(built.GetLabelString());
    EXPECT_EQ(read.GetProductNo(), "P1");
    EXPECT_EQ(read.GetGrouping(), "S1");
    EXPECT_EQ(read.GetQuantity(), "500");
    EXPECT_EQ(read.GetSerialNo(), "0000000000");
    EXPECT_EQ(read.Text19To28, "");
    CBarcodeLabelVS other = read;
    other.Text19To28 = "DIFFERENT";
    // The two operators are not opposites here: these labels differ only in Text19To28, so == and
    // != are both true. Replacing one with the negation of the other would change the result.
    EXPECT_TRUE(read == other);
    EXPECT_TRUE(read != other) << "the unequal test also reads 19-28";
    read.Parse("");
    EXPECT_FALSE(read.IsValid());
    EXPECT_EQ(read.GetProductNo(), "P1") << "an empty text keeps the fields";
}

TEST(ReelLabelVSMLK, ParseComposeAndTheTrace)
{
    // The part number starts at offset 16, the ten lot characters at 18 and the 13-character
    // quantity at 16 + 2 + 10 + 71 = 99. Parse puts a dot before the last two lot characters,
    // serves the part number as the grouping and cuts "500.000" down to "500".
    const AnsiString text =
        AnsiString(16, ' ') + "P1" + "K7LOT3XYA2" + AnsiString(71, ' ') + "      500.000";
    CBarcodeLabelVSMLK read;
    read.Parse(text);
    EXPECT_TRUE(read.IsValid());
    EXPECT_EQ(read.GetLotID(), "K7LOT3XY.A2");
    EXPECT_EQ(read.GetGrouping(), "P1");
    EXPECT_EQ(read.GetQuantity(), "500");
    CBarcodeLabelVSMLK built;
    // Compose takes the dot out of the lot again and does not use the grouping argument, so offset
    // 16 holds P1 followed directly by K7LOT3XYA2.
    built.Compose("P1", "500", "IGNORED", "K7LOT3XY.A2");
    ASSERT_EQ(built.GetLabelString().size(), 324u);
    EXPECT_EQ(built.GetLabelString().substr(16, 12), "P1K7LOT3XYA2");
    EXPECT_TRUE(built == read);
    CBarcodeLabelVSMLK empty;
    empty.Parse("");
    EXPECT_FALSE(empty.IsValid());
    // In this layout Parse itself writes the trace, even for an empty text, and the DUPLICATE line
    // records the part number being copied into the grouping.
    EXPECT_EQ(
        empty.GetDebugString(),
        "[Update Label Data Via Barcode String]\n[Barcode String]\n\nUPDATE: PartNo=\n"
        "DUPLICATE: Grouping=\nUPDATE: LotID=\nUPDATE: Quantity=\nUPDATE: ValidLabel=FALSE\n");
}

}  // namespace
