#include "platform/rtl/StringList.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <exception>

namespace {

bool NeedsQuotes(std::string_view s, char quote, char delimiter)
{
    // A NUL byte is a control character like any other: an item holding one (a frame's bytes)
    // is quoted, or it would not read back whole.
    for (char c : s) {
        if (static_cast<unsigned char>(c) <= ' ' || c == quote || c == delimiter) return true;
    }
    return false;
}

bool IsSpace(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

}  // namespace

class TStringList::Batch {
public:
    explicit Batch(TStringList& list) : list_(list), exceptions_(std::uncaught_exceptions())
    {
        ++list_.batch_;
    }
    // A call that fails half way raises its own error; its changes are not announced on top.
    ~Batch() noexcept(false)
    {
        if (--list_.batch_ > 0 || !list_.pending_) return;
        list_.pending_ = false;
        if (std::uncaught_exceptions() == exceptions_) list_.Changed();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    TStringList& list_;
    int exceptions_;
};

TStringList::TStringList(const TStringList& other)
    : items_(other.items_),
      sorted_(other.sorted_),
      caseSensitive_(other.caseSensitive_),
      duplicates_(other.duplicates_),
      delimiter_(other.delimiter_),
      quote_(other.quote_)
{
}

TStringList::TStringList(TStringList&& other) noexcept
    : items_(std::move(other.items_)),
      sorted_(other.sorted_),
      caseSensitive_(other.caseSensitive_),
      duplicates_(other.duplicates_),
      delimiter_(other.delimiter_),
      quote_(other.quote_)
{
}

TStringList& TStringList::operator=(const TStringList& other)
{
    if (this != &other) *this = TStringList(other);
    return *this;
}

TStringList& TStringList::operator=(TStringList&& other)
{
    if (this == &other) return *this;
    items_ = std::move(other.items_);
    sorted_ = other.sorted_;
    caseSensitive_ = other.caseSensitive_;
    duplicates_ = other.duplicates_;
    delimiter_ = other.delimiter_;
    quote_ = other.quote_;
    Changed();
    return *this;
}

void TStringList::Changed()
{
    if (batch_ > 0) {
        pending_ = true;
    } else if (OnChange) {
        OnChange();
    }
}

int TStringList::Compare(std::string_view a, std::string_view b) const
{
    return caseSensitive_ ? a.compare(b) : AnsiCompareText(a, b);
}

void TStringList::Check(int index, int limit) const
{
    if (index < 0 || index >= limit) {
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

const AnsiString& TStringList::Strings(int index) const
{
    Check(index, Count());
    return items_[size_t(index)];
}

void TStringList::setStrings(int index, std::string_view s)
{
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    Check(index, Count());
    items_[size_t(index)] = AnsiString(s);
    Changed();
}

int TStringList::Add(std::string_view s)
{
    if (!sorted_) {
        items_.emplace_back(s);
        Changed();
        return Count() - 1;
    }
    int index;
    if (Find(s, index)) {
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError)
            throw EStringListError("String list does not allow duplicates");
    }
    items_.insert(items_.begin() + index, AnsiString(s));
    Changed();
    return index;
}

void TStringList::AddStrings(const TStringList& other)
{
    Batch batch(*this);
    // A copy first: `other` may be this list.
    const std::vector<AnsiString> items = other.items_;
    for (const AnsiString& s : items) Add(s);
}

void TStringList::Insert(int index, std::string_view s)
{
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    Check(index, Count() + 1);
    items_.insert(items_.begin() + index, AnsiString(s));
    Changed();
}

void TStringList::Delete(int index)
{
    Check(index, Count());
    items_.erase(items_.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (items_.empty()) return;
    items_.clear();
    Changed();
}

void TStringList::Exchange(int a, int b)
{
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    Check(a, Count());
    Check(b, Count());
    std::swap(items_[size_t(a)], items_[size_t(b)]);
    Changed();
}

int TStringList::IndexOf(std::string_view s) const
{
    if (sorted_) {
        int index;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i) {
        if (Compare(items_[size_t(i)], s) == 0) return i;
    }
    return -1;
}

AnsiString TStringList::Text() const
{
    AnsiString out;
    for (const AnsiString& s : items_) {
        out += s;
        out += "\r\n";
    }
    return out;
}

namespace rtl {

std::vector<AnsiString> SplitLines(std::string_view text)
{
    std::vector<AnsiString> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(i, end - i));
        i = end;
        if (i < text.size() && text[i] == '\r') {
            ++i;
            if (i < text.size() && text[i] == '\n') ++i;
        } else if (i < text.size()) {
            ++i;
        }
    }
    return lines;
}

}  // namespace rtl

void TStringList::setText(std::string_view text)
{
    Batch batch(*this);
    Clear();
    for (AnsiString& line : rtl::SplitLines(text)) Add(line);
}

AnsiString TStringList::Joined(char delimiter, char quote) const
{
    if (Count() == 1 && items_[0].empty()) return AnsiString(2, quote);
    AnsiString out;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) out += delimiter;
        const AnsiString& s = items_[i];
        if (!NeedsQuotes(s, quote, delimiter)) {
            out += s;
            continue;
        }
        out += AnsiQuotedStr(s, quote);
    }
    return out;
}

void TStringList::Parse(std::string_view text, char delimiter, char quote)
{
    Batch batch(*this);
    Clear();
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && IsSpace(text[i])) ++i;
    };
    skipSpaces();
    while (i < text.size()) {
        AnsiString item;
        if (text[i] == quote) {
            ++i;
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        item += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            size_t start = i;
            while (i < text.size() && !IsSpace(text[i]) && text[i] != delimiter) ++i;
            item.assign(text.substr(start, i - start));
        }
        Add(item);
        skipSpaces();
        if (i < text.size() && text[i] == delimiter) {
            if (i + 1 == text.size()) Add("");
            ++i;
            skipSpaces();
        }
    }
}

AnsiString TStringList::DelimitedText() const { return Joined(delimiter_, quote_); }
void TStringList::setDelimitedText(std::string_view text) { Parse(text, delimiter_, quote_); }
AnsiString TStringList::CommaText() const { return Joined(',', '"'); }
void TStringList::setCommaText(std::string_view text) { Parse(text, ',', '"'); }

AnsiString TStringList::Names(int index) const
{
    const AnsiString& s = Strings(index);
    size_t eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(0, eq);
}

AnsiString TStringList::ValueFromIndex(int index) const
{
    const AnsiString& s = Strings(index);
    size_t eq = s.find('=');
    return eq == AnsiString::npos ? AnsiString() : s.substr(eq + 1);
}

int TStringList::IndexOfName(std::string_view name) const
{
    for (int i = 0; i < Count(); ++i) {
        const AnsiString& s = items_[size_t(i)];
        size_t eq = s.find('=');
        if (eq != AnsiString::npos && Compare(std::string_view(s).substr(0, eq), name) == 0) {
            return i;
        }
    }
    return -1;
}

AnsiString TStringList::Values(std::string_view name) const
{
    int i = IndexOfName(name);
    return i < 0 ? AnsiString() : ValueFromIndex(i);
}

void TStringList::setValues(std::string_view name, std::string_view value)
{
    Batch batch(*this);
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    AnsiString line = AnsiString(name) + "=" + AnsiString(value);
    if (i < 0) {
        Add(line);
    } else if (sorted_) {
        Delete(i);
        Add(line);
    } else {
        items_[size_t(i)] = line;
        Changed();
    }
}

void TStringList::LoadFromFile(std::string_view path) { setText(rtl::ReadWholeFile(path)); }

void TStringList::SaveToFile(std::string_view path) const { rtl::WriteFileAtomic(path, Text()); }

void TStringList::setSorted(bool sorted)
{
    if (sorted && !sorted_) {
        sorted_ = true;
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::setCaseSensitive(bool on)
{
    caseSensitive_ = on;
    if (sorted_) Sort();
}

void TStringList::Sort()
{
    if (Count() < 2) return;
    std::stable_sort(
        items_.begin(), items_.end(),
        [this](const AnsiString& a, const AnsiString& b) { return Compare(a, b) < 0; });
    Changed();
}

bool TStringList::Find(std::string_view s, int& index) const
{
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = Compare(items_[size_t(mid)], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // The first of equal strings, unless duplicates are accepted (as the class
                // library's Find has it).
                if (duplicates_ != dupAccept) lo = mid;
            }
        }
    }
    index = lo;
    return found;
}
