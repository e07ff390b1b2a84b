/*
 * Checks the rich edit control through its line list, its selection and its RTF, with the Qt
 * document behind it read directly for colours. WriteLog builds a small coloured log, and
 * WriteReport adds a fixed font and a bold word so that the saved bytes can be compared with a
 * golden file. The save and load tests share that report, so a change to either helper also
 * changes what the golden file must hold. Files are written under relative names, into the current
 * directory.
 */
#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "tests/support/TestHome.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace vcl;

// A log as the forms write one: each line in the colour set just before it.
void WriteLog(TRichEdit* log)
{
    auto line = [log](TColor color, const AnsiString& text) {
        // The caret goes to the end first, because the colour applies at the selection: set
        // elsewhere, it would miss the line about to be added.
        log->setSelStart(log->GetTextLen());
        log->SelAttributes()->setColor(color);
        log->Lines()->Add(text);
    };
    line(clBlack, "Lot 4711 started");
    // Braces and the backslash are RTF syntax, so this line comes back intact only if the writer
    // escapes them; the E9 byte below does the same for text outside ASCII.
    line(clRed, "Jam at {input} \\ station 2");
    line(clGreen, "Cleared by op\xE9rateur");
    line(clRed, "Jam again");
}

// The log in a fixed font, its first word bold: what the golden file holds.
void WriteReport(TRichEdit* re)
{
    re->Font()->setName("Arial");
    re->Font()->setSize(10);
    WriteLog(re);
    re->setSelStart(0);
    // Selects offsets 0 to 2, the word "Lot", so bold covers part of a line and the writer has to
    // switch it off again.
    re->setSelLength(3);
    re->SelAttributes()->setStyle(fsBold);
}

TColor ColorOfLine(TRichEdit* re, int line)
{
    // Lines count from 0. Only the first fragment is looked at, so the line must hold text and
    // stands for one colour throughout.
    const QTextBlock b = re->Editor()->document()->findBlockByNumber(line);
    const QColor c = b.begin().fragment().charFormat().foreground().color();
    // TColor keeps red in the low byte and blue in the third: pure red gives 0x0000FF, pure blue
    // 0xFF0000.
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

TEST(RichEdit, LinesTextSelectionAndOnChange)
{
    TForm form(nullptr);
    auto* re = new TRichEdit(&form);
    int changes = 0;
    re->OnChange = [&](TObject*) { ++changes; };
    re->Lines()->Add("alpha");
    re->Lines()->Add("beta");
    re->Lines()->Insert(1, "middle");
    EXPECT_EQ(re->Lines()->Count(), 3);
    EXPECT_EQ(re->Text(), "alpha\r\nmiddle\r\nbeta\r\n");
    EXPECT_EQ(re->Lines()->Get(2), "beta");
    EXPECT_THROW(re->Lines()->Get(3), vcl::EStringListError);
    EXPECT_EQ(changes, 3);

    // Selection offsets count a line break as one character, although Text() gives it as two:
    // "alpha" takes 0 to 4, its break 5, so "middle" starts at 6, not 7.
    re->setSelStart(6);
    re->setSelLength(6);
    EXPECT_EQ(re->SelStart(), 6);
    EXPECT_EQ(re->SelLength(), 6);
    EXPECT_EQ(re->SelText(), "middle");
    re->SelAttributes()->setColor(clBlue);  // formatting changes no text
    re->SelAttributes()->setStyle(fsBold);
    EXPECT_EQ(re->SelAttributes()->Color(), clBlue);
    EXPECT_EQ(re->SelAttributes()->Style(), fsBold);
    EXPECT_EQ(changes, 3);

    re->setSelStart(1000);  // held at the end
    EXPECT_EQ(re->SelStart(), re->GetTextLen());
    re->Lines()->Delete(0);
    re->Lines()->setStrings(0, "centre");
    EXPECT_EQ(re->Text(), "centre\r\nbeta\r\n");
    re->Clear();
    EXPECT_EQ(re->Lines()->Count(), 0);
    // Delete, setStrings and Clear report one change each, taking the count from 3 to 6; moving
    // the caret reports none.
    EXPECT_EQ(changes, 6);

    re->DefAttributes()->setColor(clNavy);  // text without a colour of its own
    re->DefAttributes()->setSize(12);
    EXPECT_EQ(re->DefAttributes()->Color(), clNavy);
    // The default attributes and the control's font are two views of one setting, so a colour set
    // through the first shows in the second.
    EXPECT_EQ(re->Font()->Color(), clNavy);
    EXPECT_EQ(re->DefAttributes()->Size(), 12);
    re->Lines()->Add("plain");
    EXPECT_EQ(re->SelAttributes()->Color(), clNavy);
    // Only the Add counts; changing the default colour and size leaves the text alone.
    EXPECT_EQ(changes, 7);

    re->setReadOnly(true);
    re->setWordWrap(false);
    re->setPlainText(true);
    EXPECT_TRUE(re->ReadOnly());
    EXPECT_FALSE(re->WordWrap());
    EXPECT_TRUE(re->PlainText());
}

TEST(RichEdit, LinesTakeTheColourSetAtTheCaret)
{
    TForm form(nullptr);
    auto* re = new TRichEdit(&form);
    WriteLog(re);
    ASSERT_EQ(re->Lines()->Count(), 4);
    EXPECT_EQ(ColorOfLine(re, 0), clBlack);
    EXPECT_EQ(ColorOfLine(re, 1), clRed);
    EXPECT_EQ(ColorOfLine(re, 2), clGreen);
    EXPECT_EQ(ColorOfLine(re, 3), clRed);
    // With nothing set in between, the next line keeps the last colour.
    re->Lines()->Add("and again");
    EXPECT_EQ(ColorOfLine(re, 4), clRed);

    // A log that grows at the top, newest line first.
    re->Clear();
    for (const auto& [color, text] : {std::pair{clRed, "first"}, std::pair{clBlue, "second"}}) {
        // The caret moves to the top before the colour is set, for the same reason WriteLog moves
        // it to the end. "second" pushes "first" down, and each must keep its own colour.
        re->setSelStart(0);
        re->SelAttributes()->setColor(color);
        re->Lines()->Insert(0, text);
    }
    EXPECT_EQ(re->Text(), "second\r\nfirst\r\n");
    EXPECT_EQ(ColorOfLine(re, 0), clBlue);
    EXPECT_EQ(ColorOfLine(re, 1), clRed);
}

TEST(RichEdit, SaveToFileWritesRtfWithItsColourTable)
{
    TForm form(nullptr);
    auto* re = new TRichEdit(&form);
    WriteReport(re);
    re->Lines()->SaveToFile("log.rtf");
    const std::string golden = rtl::ReadWholeFile(
        (std::filesystem::path(kvtest::SourceDir()) / "tests/platform/vcl/golden/log.rtf")
            .string());
    // Compared byte for byte, so the order of the colour table, the fonts and the escapes all
    // count, not just how the text looks.
    EXPECT_EQ(rtl::ReadWholeFile("log.rtf"), golden);

    // The same SaveToFile now writes bare text: no formatting, E9 as a single byte, and a line
    // break after the last line too.
    re->setPlainText(true);
    re->Lines()->SaveToFile("log.txt");
    EXPECT_EQ(rtl::ReadWholeFile("log.txt"),
              "Lot 4711 started\r\nJam at {input} \\ station 2\r\nCleared by op\xE9rateur\r\n"
              "Jam again\r\n");
}

TEST(RichEdit, LoadFromFileReadsBackWhatWasSaved)
{
    TForm form(nullptr);
    auto* saved = new TRichEdit(&form);
    WriteReport(saved);
    saved->Lines()->SaveToFile("again.rtf");

    auto* loaded = new TRichEdit(&form);
    // The font is set to match WriteReport because the RTF of both controls is compared below.
    loaded->Font()->setName("Arial");
    loaded->Font()->setSize(10);
    loaded->Lines()->Add("old text, replaced");
    loaded->Lines()->LoadFromFile("again.rtf");
    EXPECT_EQ(loaded->Text(), saved->Text());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ColorOfLine(loaded, i), ColorOfLine(saved, i)) << i;
    // Stricter than text and colours: formatting such as the bold first word must survive the
    // round trip as well.
    EXPECT_EQ(loaded->RtfText(), saved->RtfText());

    // A file that is no RTF loads as plain lines; a missing one changes nothing.
    rtl::WriteFileAtomic("plain.txt", "one\r\ntwo\r\n");
    loaded->Lines()->LoadFromFile("plain.txt");
    EXPECT_EQ(loaded->Text(), "one\r\ntwo\r\n");
    EXPECT_THROW(loaded->Lines()->LoadFromFile("missing.rtf"), EFOpenError);
    EXPECT_EQ(loaded->Text(), "one\r\ntwo\r\n");
    // With PlainText the RTF itself is the text.
    loaded->setPlainText(true);
    loaded->Lines()->LoadFromFile("again.rtf");
    EXPECT_EQ(loaded->Lines()->Get(0).substr(0, 6), "{\\rtf1");
}

TEST(RichEdit, ForeignAndBrokenRtfLoadsWhatItCanWithoutFailing)
{
    // The RTF is a std::string because one case holds NUL bytes and another is built at run time.
    struct Case {
        const char* what;
        std::string rtf;
        const char* text;
    };
    const Case cases[] = {
        {"another writer's tables and unknown destinations",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}{\\*\\generator Wordpad;}{\\stylesheet{x}}"
         "\\pard Hello\\par World}",
         "Hello\r\nWorld"},
        {"unicode with its fallback", "{\\rtf1 caf\\u233?\\par}", "caf\xE9\r\n"},
        {"escapes", "{\\rtf1 a\\{b\\}c\\\\d\\'41\\tab e}", "a{b}c\\dA\te"},
        {"missing closing braces", "{\\rtf1 {\\b open", "open"},
        {"extra closing braces", "{\\rtf1 x}}}} y", "x"},
        {"a broken hex escape", "{\\rtf1 a\\'zzb}", "azzb"},
        {"a number too big", "{\\rtf1\\fs99999999999999999999 big}", "big"},
        {"a colour beyond the table", "{\\rtf1{\\colortbl ;\\red1;}\\cf7 c}", "c"},
        {"a backslash at the end", "{\\rtf1 end\\", "end"},
        {"very deep groups",
         "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " top}",
         " top"},
        // Control characters in the text, raw or escaped, are no text; a tab stays one.
        {"control characters", std::string("{\\rtf1 a\0\0b\\'00c\\'07\\'09d\\u2?e}", 31),
         "abc\tde"},
    };
    TForm form(nullptr);
    // One control serves all cases, so each setRtfText must also replace what the previous case
    // left, even after broken input.
    auto* re = new TRichEdit(&form);
    for (const Case& c : cases) {
        // Names the case in a failure message, which would otherwise show only the texts.
        SCOPED_TRACE(c.what);
        re->setRtfText(c.rtf);
        EXPECT_EQ(re->Text(), c.text);
    }
}

TEST(RichEdit, FailedSaveRaisesAndLeavesTheOldFile)
{
    TForm form(nullptr);
    auto* re = new TRichEdit(&form);
    re->Lines()->Add("kept");
    re->Lines()->SaveToFile("keep.rtf");
    const std::string before = rtl::ReadWholeFile("keep.rtf");
    // Fails because the folder doesn't exist: saving must raise and not create it.
    EXPECT_THROW(re->Lines()->SaveToFile("no-such-folder/keep.rtf"), EFCreateError);
    // A directory that already has the target's name makes the save fail in another way, with the
    // parent folder present.
    std::filesystem::create_directory("keep-dir.rtf");
    EXPECT_THROW(re->Lines()->SaveToFile("keep-dir.rtf"), EFCreateError);
    EXPECT_EQ(rtl::ReadWholeFile("keep.rtf"), before);
}

}  // namespace
