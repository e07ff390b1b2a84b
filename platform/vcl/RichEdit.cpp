/*
 * Puts a rich text control on top of QTextEdit and moves its content to and from RTF.
 * TTextAttributes works on the selection's format or on the control's font, and TRichEditStrings
 * presents the document as a list of lines. RtfText writes the document as RTF; in the other
 * direction RtfReader turns RTF into formatted runs, which setRtfText inserts one after another.
 * PlainText decides whether saving and loading use RTF at all. Format changes go through Merge,
 * which raises formatting_ so that they do not count as text changes.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vcl {
namespace {

// The class library's default text colour: a run without a colour of its own.
bool HasColor(const QTextCharFormat& f)
{
    return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush;
}

// Red sits in the low byte and blue in the third: red 255, green 128, blue 0 gives 0x0080FF.
// RtfText takes colours apart in the same order.
TColor ColorOf(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// Works on single bytes: RTF's own three characters get a backslash, while bytes from 0x80 up and
// control bytes become \'hh, so 0xE9 is written as \'e9.
void AppendEscaped(AnsiString& out, const AnsiString& text)
{
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '{' || ch == '}') {
            out += '\\';
            out += ch;
        } else if (ch == '\t') {
            // The blank ends the control word; without it a tab followed by "le" would read as the
            // word \table.
            out += "\\tab ";
        } else if (c >= 0x80 || c < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\'%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
}

}  // namespace

// --- TTextAttributes ---

namespace {

QTextCharFormat SelectionFormat(const QTextEdit* editor)
{
    // The format at the selection's start (a cursor's own format is the one before it).
    QTextCursor c = editor->textCursor();
    if (!c.hasSelection()) return c.charFormat();
    QTextCursor start(editor->document());
    // For a selection from 3 to 7 this is position 4, whose preceding character, at 3, is the
    // first one selected.
    start.setPosition(c.selectionStart() + 1);
    return start.charFormat();
}

}  // namespace

TColor TTextAttributes::Color() const
{
    // With defaults_ set, the object stands for the control's font and ignores the selection; the
    // other getters and setters here branch the same way.
    if (defaults_) return edit_->Font()->Color();
    const QTextCharFormat f = SelectionFormat(edit_->Editor());
    return HasColor(f) ? ColorOf(f.foreground().color()) : edit_->Font()->Color();
}

TFontStyles TTextAttributes::Style() const
{
    if (defaults_) return edit_->Font()->Style();
    const QTextCharFormat f = SelectionFormat(edit_->Editor());
    TFontStyles s = 0;
    if (f.fontWeight() >= QFont::Bold) s |= fsBold;
    if (f.fontItalic()) s |= fsItalic;
    if (f.fontUnderline()) s |= fsUnderline;
    if (f.fontStrikeOut()) s |= fsStrikeOut;
    return s;
}

int TTextAttributes::Size() const
{
    if (defaults_) return edit_->Font()->Size();
    const QTextCharFormat f = SelectionFormat(edit_->Editor());
    // A format that sets no size reports 0 and falls back to the control's font. Fractions are
    // rounded, so 10.5 points read as 11.
    return f.fontPointSize() > 0 ? int(f.fontPointSize() + 0.5) : edit_->Font()->Size();
}

AnsiString TTextAttributes::Name() const
{
    if (defaults_) return edit_->Font()->Name();
    const QTextCharFormat f = SelectionFormat(edit_->Editor());
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? edit_->Font()->Name() : FromQ(families.front());
}

namespace {

void Merge(TRichEdit* edit, bool& formatting, const QTextCharFormat& change)
{
    QTextEdit* editor = edit->Editor();
    // A format change can make QTextEdit emit textChanged; while this flag is up, the handler
    // connected in TRichEdit's constructor does not fire OnChange.
    formatting = true;
    QTextCursor c = editor->textCursor();
    c.mergeCharFormat(change);  // the selection, or the caret's format for what comes next
    // textCursor() returned a copy. With nothing selected, the merged format lives only in that
    // copy until it is handed back.
    editor->setTextCursor(c);
    formatting = false;
}

}  // namespace

void TTextAttributes::setColor(TColor color)
{
    if (defaults_) return edit_->Font()->setColor(color);
    QTextCharFormat f;
    f.setForeground(detail::ToQColor(color));
    Merge(edit_, edit_->formatting_, f);
}

void TTextAttributes::setStyle(TFontStyles style)
{
    if (defaults_) return edit_->Font()->setStyle(style);
    QTextCharFormat f;
    // All four properties are set, the switched-off ones too: a merge leaves absent properties as
    // they are, so without an explicit Normal weight bold text would stay bold.
    f.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & fsItalic);
    f.setFontUnderline(style & fsUnderline);
    f.setFontStrikeOut(style & fsStrikeOut);
    Merge(edit_, edit_->formatting_, f);
}

void TTextAttributes::setSize(int points)
{
    if (defaults_) return edit_->Font()->setSize(points);
    QTextCharFormat f;
    f.setFontPointSize(std::max(points, 1));
    Merge(edit_, edit_->formatting_, f);
}

void TTextAttributes::setName(const AnsiString& name)
{
    if (defaults_) return edit_->Font()->setName(name);
    QTextCharFormat f;
    f.setFontFamilies(QStringList{ToQ(name)});
    Merge(edit_, edit_->formatting_, f);
}

// --- TRichEditStrings ---

int TRichEditStrings::Count() const
{
    return detail::DocumentLineCount(edit_->Editor()->document());
}

AnsiString TRichEditStrings::Get(int index) const
{
    CheckIndex(index);
    return FromQ(detail::DocumentLine(edit_->Editor()->document(), index));
}

void TRichEditStrings::Put(int index, const AnsiString& s)
{
    CheckIndex(index);
    QTextEdit* editor = edit_->Editor();
    detail::EditDocumentLines(editor, editor->document(),
                              [&] { detail::SetDocumentLine(editor->document(), index, ToQ(s)); });
}

void TRichEditStrings::Insert(int index, const AnsiString& s)
{
    CheckIndex(index, true);
    QTextEdit* editor = edit_->Editor();
    // Read before the document changes. A colour set through TTextAttributes with nothing selected
    // is held in this caret format, and is handed on here for the inserted line.
    const QTextCharFormat format = editor->textCursor().charFormat();
    detail::EditDocumentLines(editor, editor->document(), [&] {
        const int end = detail::InsertDocumentLine(editor->document(), index, ToQ(s), &format);
        QTextCursor caret = editor->textCursor();
        caret.setPosition(end);
        editor->setTextCursor(caret);
    });
}

void TRichEditStrings::Delete(int index)
{
    CheckIndex(index);
    QTextEdit* editor = edit_->Editor();
    detail::EditDocumentLines(editor, editor->document(),
                              [&] { detail::DeleteDocumentLine(editor->document(), index); });
}

void TRichEditStrings::Clear() { edit_->Editor()->clear(); }

void TRichEditStrings::setText(const AnsiString& text)
{
    edit_->Editor()->setPlainText(detail::ToQLines(text));
}

void TRichEditStrings::SaveToFile(const AnsiString& fileName) const
{
    if (edit_->PlainText()) {
        AnsiString out;
        // The last line gets a line end too: lines "a" and "b" are written as "a\r\nb\r\n".
        for (int i = 0; i < Count(); ++i) out += Get(i) + "\r\n";
        rtl::WriteFileAtomic(fileName, out);
    } else {
        rtl::WriteFileAtomic(fileName, edit_->RtfText());
    }
}

// --- TRichEdit ---

TRichEdit::TRichEdit(TComponent* owner)
    : TWinControl(owner, new QTextEdit, clWindow),
      lines_(new TRichEditStrings(this)),
      selAttributes_(this, false),
      defAttributes_(this, true)
{
    Editor()->setAcceptRichText(false);
    Widget()->resize(185, 89);
    QObject::connect(Editor(), &QTextEdit::textChanged, Widget(), [this] {
        if (!formatting_) Fire(OnChange);
    });
    QObject::connect(Editor(), &QTextEdit::cursorPositionChanged, Widget(),
                     [this] { Fire(OnSelectionChange); });
    AutoParent();
}

TRichEdit::~TRichEdit() = default;

QTextEdit* TRichEdit::Editor() const { return static_cast<QTextEdit*>(Widget()); }

AnsiString TRichEdit::Text() const
{
    return Editor() ? detail::FromQLines(Editor()->toPlainText()) : AnsiString();
}

void TRichEdit::setText(const AnsiString& text)
{
    const QString q = detail::ToQLines(text);
    // setPlainText would drop formatting, caret position and undo history and report a change, so
    // setting the text already there does nothing.
    if (Editor() && Editor()->toPlainText() != q) Editor()->setPlainText(q);
}

bool TRichEdit::ReadOnly() const { return Editor() && Editor()->isReadOnly(); }

void TRichEdit::setReadOnly(bool on)
{
    if (Editor()) Editor()->setReadOnly(on);
}

bool TRichEdit::WordWrap() const
{
    return Editor() && Editor()->lineWrapMode() != QTextEdit::NoWrap;
}

void TRichEdit::setWordWrap(bool on)
{
    if (Editor()) Editor()->setLineWrapMode(on ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
}

int TRichEdit::GetTextLen() const
{
    // A QTextDocument counts its closing paragraph separator as a character, so an empty one
    // reports 1 and has length 0. The selection methods use the same measure, in which a paragraph
    // break is one position.
    return Editor() ? Editor()->document()->characterCount() - 1 : 0;
}

int TRichEdit::SelStart() const { return Editor() ? Editor()->textCursor().selectionStart() : 0; }

void TRichEdit::setSelStart(int start)
{
    if (!Editor()) return;
    QTextCursor c = Editor()->textCursor();
    // QTextCursor ignores a position outside the document, so an unclamped value would leave the
    // caret where it was.
    c.setPosition(std::clamp(start, 0, GetTextLen()));
    Editor()->setTextCursor(c);
}

int TRichEdit::SelLength() const
{
    if (!Editor()) return 0;
    const QTextCursor c = Editor()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TRichEdit::setSelLength(int length)
{
    if (!Editor()) return;
    QTextCursor c = Editor()->textCursor();
    const int start = c.selectionStart();
    // This drops the old selection and puts the anchor at its start; the next call moves only the
    // caret. From start 5, a length of 100 in a 20-character text selects 5 to 20, and a negative
    // length selects nothing.
    c.setPosition(start);
    c.setPosition(std::clamp(start + std::max(length, 0), 0, GetTextLen()),
                  QTextCursor::KeepAnchor);
    Editor()->setTextCursor(c);
}

AnsiString TRichEdit::SelText() const
{
    if (!Editor()) return AnsiString();
    QString q = Editor()->textCursor().selectedText();
    // QTextCursor marks paragraph breaks in selected text with U+2029 instead of a newline.
    q.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return detail::FromQLines(q);
}

void TRichEdit::SelectAll()
{
    if (Editor()) Editor()->selectAll();
}

// Works in two passes, because the colour table has to stand before the text that refers to it.
// The first pass collects each line's runs and the distinct colours; the second writes the header,
// then the runs with only those control words that change something.
AnsiString TRichEdit::RtfText() const
{
    struct Run {
        AnsiString text;
        int color;  // index into the colour table; 0 is the default colour
        TFontStyles style;
        int halfPoints;  // 0: the default size
    };
    std::vector<TColor> colors;
    std::vector<std::vector<Run>> lines;
    const QTextDocument* doc = Editor()->document();
    const int count = detail::DocumentLineCount(doc);
    QTextBlock block = doc->begin();
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        std::vector<Run>& runs = lines.emplace_back();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            Run run{FromQ(fragment.text()), 0, 0, 0};
            if (HasColor(f)) {
                const TColor c = ColorOf(f.foreground().color());
                auto found = std::find(colors.begin(), colors.end(), c);
                if (found == colors.end()) found = colors.insert(colors.end(), c);
                // Entry 0 of the written table is the blank one made by the semicolon after
                // \colortbl, so the first colour found, at index 0 of the vector, gets number 1.
                run.color = int(found - colors.begin()) + 1;
            }
            if (f.fontWeight() >= QFont::Bold) run.style |= fsBold;
            if (f.fontItalic()) run.style |= fsItalic;
            if (f.fontUnderline()) run.style |= fsUnderline;
            if (f.fontStrikeOut()) run.style |= fsStrikeOut;
            // RTF gives font sizes in half points: 10.5 points become 21.
            if (f.fontPointSize() > 0) run.halfPoints = int(f.fontPointSize() * 2 + 0.5);
            runs.push_back(std::move(run));
        }
    }

    TFont* font = const_cast<TRichEdit*>(this)->Font();  // Font() has no const form
    const int defaultHalfPoints = std::max(font->Size(), 1) * 2;
    // The font's character set as the control has it (a Chinese report font says GB2312);
    // the default set is written as the ANSI one it means here.
    const TFontCharset charset =
        font->Charset() == DEFAULT_CHARSET ? ANSI_CHARSET : font->Charset();
    AnsiString out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" +
                     std::to_string(charset) + " ";
    AppendEscaped(out, font->Name());
    out += ";}}\r\n{\\colortbl ;";
    for (TColor c : colors) {
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) +
               "\\blue" + std::to_string((c >> 16) & 0xFF) + ";";
    }
    out += "}\r\n\\viewkind4\\uc1\\pard\\f0\\fs" + std::to_string(defaultHalfPoints);
    // These three mirror the format a reader of the output has in force at this point; they carry
    // over from line to line, as \par resets none of them.
    int color = 0, halfPoints = defaultHalfPoints;
    TFontStyles style = 0;
    bool delimit = true;  // a control word was written last: text needs a blank first
    auto control = [&](const AnsiString& word) {
        out += word;
        delimit = true;
    };
    for (const auto& runs : lines) {
        for (const Run& run : runs) {
            // The assignment inside the argument updates the tracked colour together with the
            // output; the size below is handled the same way.
            if (run.color != color) control("\\cf" + std::to_string(color = run.color));
            const int size = run.halfPoints ? run.halfPoints : defaultHalfPoints;
            if (size != halfPoints) control("\\fs" + std::to_string(halfPoints = size));
            // XOR leaves the bits that differ: going from bold to bold italic yields fsItalic
            // alone, so only \i is written.
            const TFontStyles changed = run.style ^ style;
            if (changed & fsBold) control(run.style & fsBold ? "\\b" : "\\b0");
            if (changed & fsItalic) control(run.style & fsItalic ? "\\i" : "\\i0");
            if (changed & fsUnderline) control(run.style & fsUnderline ? "\\ul" : "\\ulnone");
            if (changed & fsStrikeOut) control(run.style & fsStrikeOut ? "\\strike" : "\\strike0");
            style = run.style;
            if (run.text.empty()) continue;
            // Without the blank, the text "lue" after \b would read as \blue. A reader takes one
            // blank as part of the control word, so it does not show up in the text.
            if (delimit) out += ' ';
            delimit = false;
            AppendEscaped(out, run.text);
        }
        out += "\\par\r\n";
        // The line end after \par already closes that word, and RTF readers ignore it as text.
        delimit = false;
    }
    out += "}\r\n";
    return out;
}

}  // namespace vcl

namespace vcl {
namespace {

// What an RTF reader keeps of a document: runs of text with their formatting; '\n' ends a
// paragraph.
struct RtfRun {
    QString text;
    TColor color;  // clNone: the default colour
    TFontStyles style;
    int halfPoints;  // 0: the default size
};

// Reads the input once, front to back. An opening brace saves the current State and a closing one
// restores it, so formatting set inside a group ends with the group. Text gathers as raw bytes in
// bytes_, is converted into pending_, and becomes a run when a format word or a brace closing a
// group calls Flush.
class RtfReader {
public:
    explicit RtfReader(const AnsiString& rtf) : in_(rtf) {}

    std::vector<RtfRun> Read()
    {
        State state;
        std::vector<State> stack;
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                // Deeper than any real document: the rest is passed over, not recursed into.
                if (stack.size() >= kMaxDepth) state.dest = skip;
                stack.push_back(state);
                continue;
            }
            if (c == '}') {
                // The open run has to end before the outer format returns; otherwise text after
                // the brace would join a run that carries the inner format.
                Flush(state);
                if (stack.empty()) break;  // the document's end
                // A last colour that lacks its semicolon still enters the table.
                if (state.dest == colorTable && !pendingColorEmpty_) EndColor();
                state = stack.back();
                stack.pop_back();
                continue;
            }
            if (c == '\\') {
                ControlWord(state);
                continue;
            }
            // Bare line ends only lay out the RTF source; paragraphs come from \par, \line or a
            // backslash before a line end.
            if (c == '\r' || c == '\n') continue;
            if (state.dest == colorTable) {
                if (c == ';') EndColor();
                continue;
            }
            if (state.dest != text) continue;
            Byte(state, c);
        }
        Flush(state);
        // The runs are moved out and the input is used up, so a reader serves for one Read.
        return std::move(runs_);
    }

private:
    static constexpr size_t kMaxDepth = 256;
    enum Dest { text, skip, colorTable };
    struct State {
        Dest dest = text;
        TColor color = clNone;
        TFontStyles style = 0;
        int halfPoints = 0;
        int ucSkip = 1;
    };

    void ControlWord(State& state)
    {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            if (c == '\'') {
                if (pos_ + 2 <= in_.size()) {
                    const int hi = Hex(in_[pos_]), lo = Hex(in_[pos_ + 1]);
                    // For \'e9 this gives 14 * 16 + 9 = 233. If a digit is missing or invalid,
                    // nothing more is consumed and what follows is read as ordinary input.
                    if (hi >= 0 && lo >= 0) {
                        pos_ += 2;
                        if (state.dest == text) Byte(state, char(hi * 16 + lo));
                    }
                }
            } else if (c == '*') {
                state.dest = skip;  // an optional destination this reader does not know
            } else if (c == '~') {
                if (state.dest == text) Byte(state, '\xA0');
            } else if (c == '\\' || c == '{' || c == '}') {
                if (state.dest == text) Byte(state, c);
            } else if (c == '\r' || c == '\n') {
                if (state.dest == text) Paragraph(state);
            }
            return;
        }
        std::string word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_])) &&
               word.size() < 32) {
            word += in_[pos_++];
        }
        bool hasValue = false, negative = false;
        long value = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasValue = true;
            // Capped after every digit, so a long row of digits cannot overflow.
            value = std::min(value * 10 + (in_[pos_++] - '0'), 1000000L);
        }
        if (negative) value = -value;
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
        // A bare \b or \b1 switches the style on, \b0 switches it off.
        const bool on = !hasValue || value != 0;

        // What these words introduce is not body text. The skip lasts until the closing brace
        // brings back the outer state.
        if (word == "fonttbl" || word == "stylesheet" || word == "info" || word == "pict" ||
            word == "header" || word == "footer" || word == "object") {
            state.dest = skip;
            return;
        }
        if (word == "colortbl") {
            state.dest = colorTable;
            return;
        }
        if (state.dest == colorTable) {
            const int component = int(std::clamp(value, 0L, 255L));
            if (word == "red") pendingColor_ |= component;
            if (word == "green") pendingColor_ |= component << 8;
            if (word == "blue") pendingColor_ |= component << 16;
            pendingColorEmpty_ = false;
            return;
        }
        if (state.dest != text) return;
        if (word == "par" || word == "line") {
            Paragraph(state);
        } else if (word == "tab") {
            Byte(state, '\t');
        } else if (word == "u" && hasValue) {
            // Open fixes the format in case the run starts with this character. The bytes gathered
            // so far must then be converted first, or they would end up behind it.
            Open(state);
            FlushBytes();
            // RTF writes the code as a signed 16-bit number: -4064 stands for 61472, which is
            // U+F020.
            const long code = value < 0 ? value + 65536 : value;
            if (code >= 0x20 || code == '\t') pending_ += QChar(char16_t(code));
            Skip(state.ucSkip);
        } else if (word == "uc") {
            state.ucSkip = int(std::clamp(value, 0L, 10L));
        } else if (word == "cf") {
            Format(state, [&] {
                // The colour is looked up as the word is read, so the table must come earlier in
                // the input. An index past its end means the default colour.
                const size_t i = size_t(std::max(value, 0L));
                state.color = i < colors_.size() ? colors_[i] : clNone;
            });
        } else if (word == "fs") {
            Format(state, [&] { state.halfPoints = int(std::clamp(value, 0L, 3276L)); });
        } else if (word == "b") {
            Format(state, [&] { SetStyle(state, fsBold, on); });
        } else if (word == "i") {
            Format(state, [&] { SetStyle(state, fsItalic, on); });
        } else if (word == "ul") {
            Format(state, [&] { SetStyle(state, fsUnderline, on); });
        } else if (word == "ulnone") {
            Format(state, [&] { SetStyle(state, fsUnderline, false); });
        } else if (word == "strike") {
            Format(state, [&] { SetStyle(state, fsStrikeOut, on); });
        } else if (word == "plain") {
            Format(state, [&] {
                state.color = clNone;
                state.style = 0;
                state.halfPoints = 0;
            });
        }
    }

    static int Hex(char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    static void SetStyle(State& state, TFontStyles bit, bool on)
    {
        state.style = on ? state.style | bit : state.style & ~bit;
    }

    // The fallback characters after a \u: plain characters or one \'hh each.
    void Skip(int count)
    {
        for (int n = 0; n < count && pos_ < in_.size(); ++n) {
            if (in_[pos_] == '\\' && pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'') {
                // A \'hh takes four bytes and counts as one character; the minimum keeps a
                // truncated one from moving past the end.
                pos_ = std::min(pos_ + 4, in_.size());
            } else if (in_[pos_] == '{' || in_[pos_] == '}' || in_[pos_] == '\\') {
                // A brace or another control word ends the skip early, since swallowing it would
                // upset the group nesting or lose formatting.
                return;
            } else {
                ++pos_;
            }
        }
    }

    template <class F>
    void Format(State& state, F change)
    {
        // The gathered text must become a run before formatOf_ is overwritten: "a\b b" gives a
        // plain "a" and then a bold "b".
        Flush(state);
        change();
        formatOf_ = state;
    }

    // Fixes the run's format at its first character; further calls do nothing until Flush closes
    // the run.
    void Open(const State& state)
    {
        if (runOpen_) return;
        formatOf_ = state;
        runOpen_ = true;
    }

    void Byte(const State& state, char c)
    {
        // Control characters other than the tab and the paragraph end are no text (a raw NUL
        // would cut the line short on its way out).
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') return;
        Open(state);
        // Collected rather than converted one at a time, so that a character made of several
        // bytes, such as two \'hh in a row, reaches ToQ whole.
        bytes_ += c;
    }

    void Paragraph(const State& state) { Byte(state, '\n'); }

    void FlushBytes()
    {
        if (bytes_.empty()) return;
        pending_ += ToQ(bytes_);
        bytes_.clear();
    }

    void Flush(const State&)
    {
        FlushBytes();
        // Several format words in a row leave no empty runs behind.
        if (!pending_.isEmpty()) {
            runs_.push_back({pending_, formatOf_.color, formatOf_.style, formatOf_.halfPoints});
        }
        pending_.clear();
        runOpen_ = false;
    }

    void EndColor()
    {
        // The flag tells a blank entry from black: a lone ";" gives clNone, while
        // "\red0\green0\blue0;" gives 0.
        colors_.push_back(pendingColorEmpty_ ? clNone : pendingColor_);
        pendingColor_ = 0;
        pendingColorEmpty_ = true;
    }

    // Held by reference, so the string must outlive the reader.
    const AnsiString& in_;
    size_t pos_ = 0;
    std::vector<TColor> colors_;  // the colour table; clNone for a default entry
    TColor pendingColor_ = 0;
    bool pendingColorEmpty_ = true;
    std::string bytes_;
    QString pending_;
    bool runOpen_ = false;
    State formatOf_;
    std::vector<RtfRun> runs_;
};

}  // namespace

void TRichEdit::setRtfText(const AnsiString& rtf)
{
    const std::vector<RtfRun> runs = RtfReader(rtf).Read();
    QTextEdit* editor = Editor();
    if (!editor) return;
    editor->clear();
    QTextCursor c(editor->document());
    for (const RtfRun& run : runs) {
        QTextCharFormat f;
        // Only what the run states goes into the format. Unset properties follow the control's
        // font, and RtfText later writes them as defaults again.
        if (run.color != clNone) f.setForeground(detail::ToQColor(run.color));
        if (run.style & fsBold) f.setFontWeight(QFont::Bold);
        if (run.style & fsItalic) f.setFontItalic(true);
        if (run.style & fsUnderline) f.setFontUnderline(true);
        if (run.style & fsStrikeOut) f.setFontStrikeOut(true);
        // Dividing by 2.0 keeps the half: 21 becomes 10.5 points.
        if (run.halfPoints > 0) f.setFontPointSize(run.halfPoints / 2.0);
        // insertText starts a new paragraph at each '\n' in the run, so no separate paragraph
        // handling is needed.
        c.insertText(run.text, f);
    }
    editor->setTextCursor(c);
}

void TRichEditStrings::LoadFromFile(const AnsiString& fileName)
{
    const std::string bytes = rtl::ReadWholeFile(fileName);
    // The content decides, not the file name. A control in plain text mode shows an RTF file's
    // source, and a file shorter than the five-byte mark counts as text.
    if (!edit_->PlainText() && bytes.compare(0, 5, "{\\rtf") == 0) {
        edit_->setRtfText(bytes);
    } else {
        setText(bytes);
    }
}

}  // namespace vcl
