#include "platform/vcl/Mask.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

struct MaskCase {
    const char* mask;
    const char* text;      // set as Text
    const char* editText;  // what the field shows
    const char* stored;    // what Text reads back
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.mask << " <- \"" << c.text << '"'; }

class EditMaskCases : public ::testing::TestWithParam<MaskCase> {};

TEST_P(EditMaskCases, TextInAndOut)
{
    const MaskCase& c = GetParam();
    vcl::TEditMask mask(c.mask);
    mask.setText(c.text);
    EXPECT_EQ(mask.EditText(), c.editText) << c.mask << " <- \"" << c.text << "\"";
    EXPECT_EQ(mask.Text(), c.stored) << c.mask << " <- \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Masks, EditMaskCases,
    ::testing::Values(
        // Date with literals kept; an empty field reads as blanks between the literals.
        MaskCase{"!99/99/0000;1;_", "", "__/__/____", "  /  /    "},
        MaskCase{"!99/99/0000;1;_", "12/05/2024", "12/05/2024", "12/05/2024"},
        // A literal met early leaves the rest of that field blank.
        MaskCase{"!99/99/0000;1;_", "1/5/2024", "1_/5_/2024", "1 /5 /2024"},
        // Literals not stored: the text is the entered characters only.
        MaskCase{"!99/99/0000;0;_", "12052024", "12/05/2024", "12052024"},
        // Blank "0": unfilled positions show and read as "0", so the text is always a number.
        MaskCase{"9999;1;0", "", "0000", "0000"}, MaskCase{"9999;1;0", "0012", "0012", "0012"},
        MaskCase{"9999;1;0", "1200", "1200", "1200"}, MaskCase{"99.9;1;0", "12.5", "12.5", "12.5"},
        // Blank " " without literals: trailing blanks are dropped; '!' drops leading ones.
        MaskCase{"9999;0; ", "12", "12  ", "12"}, MaskCase{"!9999;0;_", "12", "__12", "12"},
        // Case rules.
        MaskCase{">LL-0000;1;_", "ab-1234", "AB-1234", "AB-1234"},
        MaskCase{"<LLL;0;_", "ABC", "abc", "abc"}, MaskCase{">L<ll;0;_", "aBC", "Abc", "Abc"},
        MaskCase{">L<>ll;0;_", "aBc", "ABc", "ABc"},
        // An escaped mask character is a literal.
        MaskCase{"\\A999;1;_", "A123", "A123", "A123"},
        MaskCase{"\\A999;0;_", "123", "A123", "123"},
        // Characters a position refuses stay blank.
        MaskCase{"0000;1;_", "12a4", "12_4", "12 4"}, MaskCase{"LL;1;_", "a1", "a_", "a "},
        MaskCase{"AAA;1;_", "a1!", "a1_", "a1 "}, MaskCase{"#99;1;_", "-12", "-12", "-12"},
        MaskCase{"ccc;0;_", "a b", "a_b", "a b"},
        // Windows-1252 letters are letters, and have their case.
        MaskCase{">LL;1;_", "\xE9\xFC", "\xC9\xDC", "\xC9\xDC"}));

TEST(EditMask, RequiredPositions)
{
    vcl::TEditMask mask("0000;1;_");
    mask.setText("12");
    EXPECT_FALSE(mask.Complete());
    mask.setText("1234");
    EXPECT_TRUE(mask.Complete());
    vcl::TEditMask optional("9999;1;_");
    EXPECT_TRUE(optional.Complete());
}

TEST(EditMask, FieldsAndDefaults)
{
    vcl::TEditMask plain("(999)");
    EXPECT_TRUE(plain.SaveLiterals());
    EXPECT_EQ(plain.BlankChar(), '_');
    EXPECT_EQ(plain.EditText(), "(___)");
    EXPECT_FALSE(vcl::TEditMask("").IsMasked());
}

void Type(QWidget* w, int key, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

TEST(MaskEdit, TypingFillsPositionsAndSkipsLiterals)
{
    vcl::TMaskEdit edit(nullptr);
    edit.setEditMask("!99/99/0000;1;_");
    int changes = 0;
    edit.OnChange = [&](vcl::TObject*) { ++changes; };
    auto* line = static_cast<QLineEdit*>(edit.Widget());
    line->setCursorPosition(0);
    for (char c : std::string("1205x2024")) Type(line, 0, QString(QChar(c)));
    EXPECT_EQ(edit.Text(), "12/05/2024");  // 'x' refused, literals stepped over
    EXPECT_EQ(changes, 8);
    Type(line, Qt::Key_Backspace);
    EXPECT_EQ(edit.EditText(), "12/05/202_");
    EXPECT_EQ(edit.Text(), "12/05/202 ");
    EXPECT_FALSE(edit.ValidateEdit());
}

// A number typed over a selection of digit positions whose blanks read as "0" replaces it
// right-aligned; elsewhere typing over a selection fills from its start.
TEST(MaskEdit, ANumberTypedOverASelectionReplacesItRightAligned)
{
    struct Case {
        const char* mask;
        const char* before;
        int selStart, selLength;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {"9999;1;0", "0030", 0, 4, "45", "0045"},
        {"9999;1;0", "0030", 0, 4, "12345", "1234"},  // the fifth digit is refused
        {"9999;1;0", "0030", 0, 4, "4x5", "0045"},    // a letter is refused
        {"99999;1;0", "02000", 1, 4, "7", "00007"},
        {"9999;1;0", "1234", 2, 2, "5", "1205"},
        {"9;1;0", "3", 0, 1, "7", "7"},
        {"9999;1;_", "30__", 0, 4, "45", "45__"},  // blanks that are no digit: as typed
        {"99.9;1;0", "12.5", 0, 4, "45", "45.0"},  // across a literal: as typed
    };
    for (const Case& c : cases) {
        vcl::TMaskEdit edit(nullptr);
        edit.setEditMask(c.mask);
        edit.setEditText(c.before);
        auto* line = static_cast<QLineEdit*>(edit.Widget());
        line->setSelection(c.selStart, c.selLength);
        for (char ch : std::string(c.typed)) Type(line, 0, QString(QChar(ch)));
        EXPECT_EQ(edit.EditText(), c.shown) << c.mask << " " << c.before << " <- " << c.typed;
    }
    // A cursor moved away ends the entry: the next digit overwrites where it stands.
    vcl::TMaskEdit edit(nullptr);
    edit.setEditMask("9999;1;0");
    edit.setText("0030");
    auto* line = static_cast<QLineEdit*>(edit.Widget());
    line->selectAll();
    Type(line, 0, "4");
    Type(line, Qt::Key_Home);
    Type(line, 0, "5");
    EXPECT_EQ(edit.Text(), "5004");
}

TEST(MaskEdit, TextFromCodeFiresOnChangeAndChangingMaskKeepsText)
{
    vcl::TMaskEdit edit(nullptr);
    int changes = 0;
    edit.OnChange = [&](vcl::TObject*) { ++changes; };
    edit.setEditMask("9999;1;0");
    edit.setText("0042");
    EXPECT_EQ(changes, 2);  // the mask's blanks, then the number
    edit.setText("0042");
    EXPECT_EQ(changes, 2);
    edit.setEditMask("");
    EXPECT_EQ(edit.Text(), "0042");
}

}  // namespace
