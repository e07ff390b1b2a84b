#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <string_view>
#include <vector>

enum TDuplicates { dupIgnore, dupAccept, dupError };

namespace rtl {
// Splits text into lines at CR LF, LF or CR; a final line break does not start another line.
std::vector<AnsiString> SplitLines(std::string_view text);
}  // namespace rtl

// The class library's string list. Comparisons ignore letter case (Windows-1252 letters) unless
// CaseSensitive is set. A bad index raises EStringListError.
class TStringList {
public:
    TStringList() = default;
    // Copies take the strings and settings but not OnChange, which belongs to its owner (a
    // query's statement lines); assigning to a list fires its own OnChange.
    TStringList(const TStringList& other);
    TStringList(TStringList&& other) noexcept;
    TStringList& operator=(const TStringList& other);
    TStringList& operator=(TStringList&& other);

    // Fires after a call that changed the strings, once for a call that changes many (setText,
    // setCommaText, AddStrings); Clear of an empty list and Add of an ignored duplicate do not
    // fire. Assigning always fires.
    std::function<void()> OnChange;

    int Count() const { return int(items_.size()); }
    const AnsiString& Strings(int index) const;
    const AnsiString& operator[](int index) const { return Strings(index); }
    // Refused on a sorted list, whose order it would break.
    void setStrings(int index, std::string_view s);

    // Returns the index the string went to; on a sorted list that is its place in the order, and
    // with dupIgnore the index of the string already there.
    int Add(std::string_view s);
    void AddStrings(const TStringList& other);
    // Refused on a sorted list.
    void Insert(int index, std::string_view s);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    int IndexOf(std::string_view s) const;

    // Lines each ending in CR LF; setting splits on CR LF, LF or CR.
    AnsiString Text() const;
    void setText(std::string_view text);

    // Items joined by Delimiter; an item holding a blank, a control character, the quote or the
    // delimiter is quoted, its quotes doubled. Setting parses that form (unquoted blanks also
    // separate items, as the class library's parser has it).
    AnsiString DelimitedText() const;
    void setDelimitedText(std::string_view text);
    char Delimiter() const { return delimiter_; }
    void setDelimiter(char c) { delimiter_ = c; }
    char QuoteChar() const { return quote_; }
    void setQuoteChar(char c) { quote_ = c; }
    // DelimitedText with ',' and '"'.
    AnsiString CommaText() const;
    void setCommaText(std::string_view text);

    // "name=value" lines.
    AnsiString Names(int index) const;
    AnsiString ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    AnsiString Values(std::string_view name) const;
    // Replaces the first line of that name or adds one; an empty value deletes the line.
    void setValues(std::string_view name, std::string_view value);

    // System-style paths. Bytes are kept as they are; saving writes CR LF line ends and replaces
    // the file atomically. Failures raise EFOpenError / EFCreateError.
    void LoadFromFile(std::string_view path);
    void SaveToFile(std::string_view path) const;

    bool Sorted() const { return sorted_; }
    void setSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void setDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool on);
    void Sort();
    // Binary search of a sorted list: true and the index when found, else false and the index
    // where it would go.
    bool Find(std::string_view s, int& index) const;

    std::vector<AnsiString>::const_iterator begin() const { return items_.begin(); }
    std::vector<AnsiString>::const_iterator end() const { return items_.end(); }

private:
    // Holds back OnChange while one call makes several changes, firing once at the end.
    class Batch;
    void Changed();
    int Compare(std::string_view a, std::string_view b) const;
    AnsiString Joined(char delimiter, char quote) const;
    void Parse(std::string_view text, char delimiter, char quote);
    void Check(int index, int limit) const;

    std::vector<AnsiString> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = dupIgnore;
    char delimiter_ = ',';
    char quote_ = '"';
    int batch_ = 0;
    bool pending_ = false;
};
