#include "platform/vcl/Mask.h"

#include "platform/vcl/Convert.h"
#include "platform/vcl/Internal.h"
#include "platform/rtl/Strings.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

#include <cctype>

namespace vcl {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsRequired(char maskChar)
{
    return maskChar == '0' || maskChar == 'L' || maskChar == 'A' || maskChar == 'C';
}

}  // namespace

// --- TEditMask ---

TEditMask::TEditMask(const AnsiString& mask) : mask_(mask)
{
    CaseRule rule = keepCase;
    size_t i = 0;
    for (; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == ';') break;
        if (c == '\\') {
            if (i + 1 < mask.size()) slots_.push_back({true, mask[++i], keepCase});
            continue;
        }
        switch (c) {
            case '!':
                reverse_ = true;
                break;
            case '>':
                rule = upperCase;
                break;
            case '<':
                if (i + 1 < mask.size() && mask[i + 1] == '>') {
                    rule = keepCase;
                    ++i;
                } else {
                    rule = lowerCase;
                }
                break;
            case '0':
            case '9':
            case '#':
            case 'L':
            case 'l':
            case 'A':
            case 'a':
            case 'C':
            case 'c':
                slots_.push_back({false, c, rule});
                break;
            case '_':
                slots_.push_back({true, ' ', keepCase});
                break;
            default:
                slots_.push_back({true, c, keepCase});
                break;
        }
    }
    if (i < mask.size()) {
        const size_t second = mask.find(';', i + 1);
        const AnsiString save =
            mask.substr(i + 1, second == AnsiString::npos ? AnsiString::npos : second - i - 1);
        save_ = save.empty() || save[0] != '0';
        if (second != AnsiString::npos && second + 1 < mask.size()) blank_ = mask[second + 1];
    }
    cells_.resize(slots_.size());
}

bool TEditMask::IsLiteral(int pos) const
{
    return pos >= 0 && pos < Length() && slots_[size_t(pos)].literal;
}

bool TEditMask::Accepts(int pos, char c) const
{
    if (pos < 0 || pos >= Length() || slots_[size_t(pos)].literal) return false;
    const unsigned char u = static_cast<unsigned char>(c);
    switch (slots_[size_t(pos)].ch) {
        case '0':
        case '9':
            return IsDigit(c);
        case '#':
            return IsDigit(c) || c == '+' || c == '-';
        case 'L':
        case 'l':
            return detail::IsLetter(c);
        case 'A':
        case 'a':
            return detail::IsLetter(c) || IsDigit(c);
        default:
            return u >= 0x20 && u != 0x7F;  // C, c
    }
}

bool TEditMask::Fill(int pos, char c)
{
    if (!Accepts(pos, c)) return false;
    const Slot& s = slots_[size_t(pos)];
    if (s.caseRule == upperCase) c = rtl::UpperChar1252(c);
    if (s.caseRule == lowerCase) c = rtl::LowerChar1252(c);
    // A blank is no entry.
    cells_[size_t(pos)] = c == ' ' ? Cell{} : Cell{true, c};
    return true;
}

bool TEditMask::BlankIsValue(int pos) const
{
    return (IsDigit(blank_) || detail::IsLetter(blank_)) && Accepts(pos, blank_);
}

char TEditMask::Stored(int pos) const
{
    const Cell& cell = cells_[size_t(pos)];
    if (cell.filled) return cell.ch;
    return BlankIsValue(pos) ? blank_ : ' ';
}

AnsiString TEditMask::EditText() const
{
    AnsiString out;
    out.reserve(slots_.size());
    for (int pos = 0; pos < Length(); ++pos) {
        const Slot& s = slots_[size_t(pos)];
        const Cell& cell = cells_[size_t(pos)];
        out.push_back(s.literal ? s.ch : cell.filled ? cell.ch : blank_);
    }
    return out;
}

void TEditMask::setEditText(const AnsiString& text)
{
    for (Cell& cell : cells_) cell = Cell{};
    for (int pos = 0; pos < Length() && size_t(pos) < text.size(); ++pos) {
        const char c = text[size_t(pos)];
        if (IsLiteral(pos) || (c == blank_ && !BlankIsValue(pos))) continue;
        Fill(pos, c);
    }
}

AnsiString TEditMask::Text() const
{
    AnsiString out;
    if (save_) {
        for (int pos = 0; pos < Length(); ++pos) {
            out.push_back(IsLiteral(pos) ? slots_[size_t(pos)].ch : Stored(pos));
        }
        return out;
    }
    std::vector<bool> blank;
    for (int pos = 0; pos < Length(); ++pos) {
        if (IsLiteral(pos)) continue;
        out.push_back(Stored(pos));
        blank.push_back(!cells_[size_t(pos)].filled && out.back() == ' ');
    }
    if (reverse_) {
        size_t n = 0;
        while (n < blank.size() && blank[n]) ++n;
        out.erase(0, n);
    } else {
        size_t n = blank.size();
        while (n > 0 && blank[n - 1]) --n;
        out.resize(n);
    }
    return out;
}

void TEditMask::setText(const AnsiString& text)
{
    for (Cell& cell : cells_) cell = Cell{};
    if (save_) {
        // The text holds the literals. A literal met early (the "5/" of "1/5/2024") leaves the
        // rest of its field blank.
        size_t v = 0;
        for (int pos = 0; pos < Length() && v < text.size(); ++pos) {
            const char c = text[v];
            if (IsLiteral(pos)) {
                if (c == slots_[size_t(pos)].ch) ++v;
                continue;
            }
            if (!Accepts(pos, c)) {
                int next = pos + 1;
                while (next < Length() && !IsLiteral(next)) ++next;
                if (next < Length() && slots_[size_t(next)].ch == c) continue;
            }
            ++v;
            if (c == blank_ && !BlankIsValue(pos)) continue;
            Fill(pos, c);
        }
        return;
    }
    std::vector<int> inputs;
    for (int pos = 0; pos < Length(); ++pos) {
        if (!IsLiteral(pos)) inputs.push_back(pos);
    }
    size_t first = 0;
    if (reverse_ && text.size() < inputs.size()) first = inputs.size() - text.size();
    for (size_t k = 0; first + k < inputs.size() && k < text.size(); ++k) {
        const int pos = inputs[first + k];
        const char c = text[k];
        if (c == blank_ && !BlankIsValue(pos)) continue;
        Fill(pos, c);
    }
}

int TEditMask::NextInput(int pos) const
{
    if (pos < 0) pos = 0;
    while (pos < Length() && IsLiteral(pos)) ++pos;
    return pos;
}

int TEditMask::PrevInput(int pos) const
{
    for (--pos; pos >= 0; --pos) {
        if (!IsLiteral(pos)) return pos;
    }
    return -1;
}

bool TEditMask::Type(int pos, char c) { return !IsLiteral(pos) && Fill(pos, c); }

void TEditMask::Erase(int pos)
{
    if (pos >= 0 && pos < Length() && !IsLiteral(pos)) cells_[size_t(pos)] = Cell{};
}

bool TEditMask::IsNumberRun(int start, int end) const
{
    if (start < 0 || end > Length() || start >= end) return false;
    for (int pos = start; pos < end; ++pos) {
        const char m = slots_[size_t(pos)].ch;
        if (IsLiteral(pos) || (m != '0' && m != '9') || !BlankIsValue(pos)) return false;
    }
    return true;
}

bool TEditMask::ShiftIn(int start, int end, char c)
{
    if (!IsNumberRun(start, end) || !IsDigit(c) || cells_[size_t(start)].filled) return false;
    for (int pos = start; pos + 1 < end; ++pos) cells_[size_t(pos)] = cells_[size_t(pos + 1)];
    cells_[size_t(end - 1)] = Cell{true, c};
    return true;
}

bool TEditMask::Complete() const
{
    for (int pos = 0; pos < Length(); ++pos) {
        const Slot& s = slots_[size_t(pos)];
        if (s.literal || !IsRequired(s.ch)) continue;
        if (!cells_[size_t(pos)].filled && !BlankIsValue(pos)) return false;
    }
    return true;
}

// --- TMaskEdit ---

// Typing into a masked field: characters overwrite the input positions, literals are skipped,
// erasing leaves blanks. Whatever else the line edit does is read back through the mask. A
// number typed over a selection of digit positions whose blanks read as digits replaces it
// right-aligned ("0030" retyped as "45" reads "0045", not "4500"), the next digits shifting in
// while the cursor stays at the selection's end.
class MaskLineEdit : public QLineEdit {
public:
    TMaskEdit* owner = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!owner || !owner->mask_.IsMasked() || isReadOnly()) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        TEditMask& mask = owner->mask_;
        const QString typed = event->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (!printable) entryEnd_ = -1;
        if (event->matches(QKeySequence::Paste)) {
            TypeText(QGuiApplication::clipboard()->text());
            return;
        }
        if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) return;
        if (event->matches(QKeySequence::Cut)) {
            copy();
            if (hasSelectedText()) Changed(EraseSelection());
            return;
        }
        if (event->key() == Qt::Key_Backspace) {
            int pos = cursorPosition();
            if (hasSelectedText()) {
                pos = EraseSelection();
            } else {
                pos = mask.PrevInput(pos);
                if (pos < 0) return;
                mask.Erase(pos);
            }
            Changed(pos);
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            int pos = cursorPosition();
            if (hasSelectedText()) {
                pos = EraseSelection();
            } else {
                mask.Erase(mask.NextInput(pos));
            }
            Changed(pos);
            return;
        }
        if (printable) {
            TypeText(typed);
            return;
        }
        QLineEdit::keyPressEvent(event);
        if (FromQ(this->text()) != mask.EditText()) {
            const int pos = cursorPosition();
            mask.setEditText(FromQ(this->text()));
            Changed(pos);
        }
    }

    int EraseSelection()
    {
        const int start = selectionStart();
        const int end = start + int(selectedText().size());
        for (int p = start; p < end; ++p) owner->mask_.Erase(p);
        return start;
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        entryEnd_ = -1;
        QLineEdit::mousePressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        entryEnd_ = -1;
        QLineEdit::focusOutEvent(event);
    }

private:
    // A number typed over a selection of a number run, or its next digits: shifted in from the
    // right. False when this typing is not such an entry.
    bool ShiftInNumber(const QString& typed)
    {
        TEditMask& mask = owner->mask_;
        if (hasSelectedText()) {
            const int start = selectionStart();
            const int end = start + int(selectedText().size());
            entryEnd_ = -1;
            if (!mask.IsNumberRun(start, end)) return false;
            EraseSelection();
            entryStart_ = start;
            entryEnd_ = end;
        } else if (entryEnd_ < 0 || cursorPosition() != entryEnd_) {
            entryEnd_ = -1;
            return false;
        }
        for (char c : FromQ(typed)) {
            if (!mask.ShiftIn(entryStart_, entryEnd_, c)) {
                QApplication::beep();
                break;
            }
        }
        Changed(entryEnd_);
        return true;
    }

    void TypeText(const QString& typed)
    {
        if (ShiftInNumber(typed)) return;
        TEditMask& mask = owner->mask_;
        int pos = hasSelectedText() ? EraseSelection() : cursorPosition();
        const AnsiString shown = mask.EditText();
        for (char c : FromQ(typed)) {
            if (mask.IsLiteral(pos) && shown[size_t(pos)] == c) {
                ++pos;  // typing the separator steps over it
                continue;
            }
            const int at = mask.NextInput(pos);
            if (at >= mask.Length() || !mask.Type(at, c)) {
                QApplication::beep();
                break;
            }
            pos = at + 1;
        }
        Changed(pos);
    }

    void Changed(int cursor)
    {
        owner->Display(cursor);
        setModified(true);
    }

    // The run a number is being shifted into; entryEnd_ -1: none.
    int entryStart_ = 0;
    int entryEnd_ = -1;
};

TMaskEdit::TMaskEdit(TComponent* owner) : TCustomEdit(owner, new MaskLineEdit)
{
    auto* edit = static_cast<MaskLineEdit*>(Edit());
    edit->owner = this;
    edit->setAcceptDrops(false);
    AutoParent();
}

void TMaskEdit::setEditMask(const AnsiString& mask)
{
    const AnsiString text = Text();
    mask_ = TEditMask(mask);
    Edit()->setProperty(detail::kMaskedEditProperty, mask_.IsMasked());
    if (mask_.IsMasked()) {
        Edit()->setMaxLength(mask_.Length());
        mask_.setText(text);
        Display(0);
    } else {
        Edit()->setMaxLength(32767);
        TCustomEdit::setText(text);
    }
}

AnsiString TMaskEdit::EditText() const
{
    return mask_.IsMasked() ? mask_.EditText() : TCustomEdit::Text();
}

void TMaskEdit::setEditText(const AnsiString& text)
{
    if (!mask_.IsMasked()) {
        TCustomEdit::setText(text);
        return;
    }
    mask_.setEditText(text);
    Display(0);
}

AnsiString TMaskEdit::Text() const { return mask_.IsMasked() ? mask_.Text() : TCustomEdit::Text(); }

void TMaskEdit::setText(const AnsiString& text)
{
    if (!mask_.IsMasked()) {
        TCustomEdit::setText(text);
        return;
    }
    mask_.setText(text);
    Display(0);
}

void TMaskEdit::Display(int cursor)
{
    if (!Edit()) return;
    const QString shown = ToQ(mask_.EditText());
    if (Edit()->text() != shown) Edit()->setText(shown);  // fires OnChange
    Edit()->setCursorPosition(cursor);
}

}  // namespace vcl
