#include "platform/db/SqlDialect.h"

#include "platform/db/DateLiteral.h"
#include "platform/db/FieldValue.h"
#include "platform/db/DbTypes.h"
#include "platform/db/Store.h"

#include "platform/rtl/Strings.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace db::detail {
namespace {

enum class Tok { Space, Comment, Ident, QuotedIdent, String, Number, Param, Op };

struct Token {
    Tok kind;
    std::string text;
    enum class Role { Other, Table, Alias } role = Role::Other;
};

bool IdentStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }

bool IdentChar(unsigned char c) { return IdentStart(c) || std::isdigit(c) || c == '$'; }

std::vector<Token> Tokenize(std::string_view s)
{
    std::vector<Token> out;
    size_t i = 0;
    auto push = [&](Tok k, size_t from) {
        out.push_back({k, std::string(s.substr(from, i - from))});
    };
    while (i < s.size()) {
        size_t start = i;
        unsigned char c = s[i];
        if (std::isspace(c)) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            push(Tok::Space, start);
        } else if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
            push(Tok::Comment, start);
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            auto end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? s.size() : end + 2;
            push(Tok::Comment, start);
        } else if (c == '\'' || c == '"' || c == '`') {
            char q = char(c);
            ++i;
            while (i < s.size()) {
                if (s[i] == q) {
                    if (i + 1 < s.size() && s[i + 1] == q) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            push(q == '\'' ? Tok::String : Tok::QuotedIdent, start);
        } else if (c == '[') {
            auto end = s.find(']', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
            push(Tok::QuotedIdent, start);
        } else if (std::isdigit(c) || (c == '.' && i + 1 < s.size() &&
                                       std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < s.size()) {
                unsigned char d = s[i];
                if (std::isalnum(d) || d == '.') {
                    ++i;
                } else if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E')) {
                    ++i;
                } else {
                    break;
                }
            }
            push(Tok::Number, start);
        } else if ((c == ':' || c == '@' || c == '$') && i + 1 < s.size() &&
                   IdentChar(static_cast<unsigned char>(s[i + 1]))) {
            ++i;
            while (i < s.size() && IdentChar(static_cast<unsigned char>(s[i]))) ++i;
            push(Tok::Param, start);
        } else if (IdentStart(c)) {
            while (i < s.size() && IdentChar(static_cast<unsigned char>(s[i]))) ++i;
            push(Tok::Ident, start);
        } else {
            static const char* const kTwo[] = {"<=", ">=", "<>", "!=", "==", "||"};
            ++i;
            for (const char* two : kTwo) {
                if (s.substr(start, 2) == two) {
                    i = start + 2;
                    break;
                }
            }
            push(Tok::Op, start);
        }
    }
    return out;
}

bool Significant(const Token& t) { return t.kind != Tok::Space && t.kind != Tok::Comment; }

// Indexes of the tokens that count (no blanks, comments or tokens merged away).
std::vector<size_t> SignificantIndexes(const std::vector<Token>& toks)
{
    std::vector<size_t> sig;
    for (size_t i = 0; i < toks.size(); ++i) {
        if (Significant(toks[i]) && !toks[i].text.empty()) sig.push_back(i);
    }
    return sig;
}

bool IsWord(const Token& t, const char* word)
{
    return t.kind == Tok::Ident && AnsiSameText(t.text, word);
}

bool IsOp(const Token* t, const char* op) { return t && t->kind == Tok::Op && t->text == op; }

bool IsComparison(const Token* t)
{
    if (!t || t->kind != Tok::Op) return false;
    static const char* const kOps[] = {"=", "==", "<>", "!=", "<", ">", "<=", ">="};
    for (const char* op : kOps) {
        if (t->text == op) return true;
    }
    return false;
}

bool EndsFromList(const Token& t)
{
    static const char* const kWords[] = {"WHERE",  "GROUP",     "ORDER",  "HAVING", "UNION",
                                         "EXCEPT", "INTERSECT", "LIMIT",  "ON",     "USING",
                                         "SET",    "VALUES",    "WINDOW", "SELECT", "RETURNING"};
    for (const char* w : kWords) {
        if (IsWord(t, w)) return true;
    }
    return false;
}

bool IsJoinWord(const Token& t)
{
    static const char* const kWords[] = {"JOIN", "INNER", "LEFT",  "RIGHT",
                                         "FULL", "OUTER", "CROSS", "NATURAL"};
    for (const char* w : kWords) {
        if (IsWord(t, w)) return true;
    }
    return false;
}

// The text inside quotes ("x", 'x', [x], `x`), inner doubled quotes made single.
std::string Unquote(const std::string& q)
{
    if (q.size() < 2) return q;
    char open = q.front();
    char close = open == '[' ? ']' : open;
    std::string out;
    for (size_t i = 1; i + 1 < q.size(); ++i) {
        out.push_back(q[i]);
        if (q[i] == close && q[i + 1] == close && i + 2 < q.size()) ++i;
    }
    return out;
}

bool HasDbExtension(const std::string& name)
{
    return name.size() > 3 && AnsiSameText(std::string_view(name).substr(name.size() - 3), ".db");
}

// Marks the tokens that name tables and their aliases in FROM lists and after JOIN, INTO,
// UPDATE; returns the tables in order. Indices are into `toks`.
struct FromEntry {
    size_t table;
    long alias;   // -1 when none
    bool inFrom;  // in a FROM list or after JOIN; false after INTO and UPDATE
};

std::vector<FromEntry> AnnotateTables(std::vector<Token>& toks)
{
    struct Level {
        bool inFrom = false;
        bool expectTable = false;
        bool functionCall = false;
    };
    std::vector<Level> levels(1);
    std::vector<FromEntry> entries;
    const Token* prevSig = nullptr;
    for (size_t i = 0; i < toks.size(); ++i) {
        Token& t = toks[i];
        if (!Significant(t) || t.text.empty()) continue;
        Level& lv = levels.back();
        if (IsOp(&t, "(")) {
            bool call = prevSig && (prevSig->kind == Tok::Ident) && !lv.expectTable &&
                        !IsWord(*prevSig, "IN") && !IsWord(*prevSig, "FROM") &&
                        !IsWord(*prevSig, "JOIN") && !IsWord(*prevSig, "EXISTS") &&
                        !IsWord(*prevSig, "AS");
            lv.expectTable = false;
            levels.push_back({false, false, call});
        } else if (IsOp(&t, ")")) {
            if (levels.size() > 1) levels.pop_back();
        } else if (IsWord(t, "FROM") && !lv.functionCall) {
            lv.inFrom = true;
            lv.expectTable = true;
        } else if (IsWord(t, "JOIN") || IsWord(t, "INTO") || IsWord(t, "UPDATE")) {
            lv.expectTable = true;
            if (IsWord(t, "JOIN")) lv.inFrom = true;
        } else if (IsOp(&t, ",") && lv.inFrom) {
            lv.expectTable = true;
        } else if (EndsFromList(t)) {
            lv.inFrom = false;
            lv.expectTable = false;
        } else if (lv.expectTable) {
            lv.expectTable = false;
            if (t.kind == Tok::Ident || t.kind == Tok::QuotedIdent || t.kind == Tok::String) {
                t.role = Token::Role::Table;
                FromEntry e{i, -1, lv.inFrom};
                // An alias: "AS name" or a bare name that starts no clause.
                size_t j = i + 1;
                auto nextSig = [&](size_t from) {
                    while (from < toks.size() && !Significant(toks[from])) ++from;
                    return from;
                };
                j = nextSig(j);
                // A bare name written with its extension: Chip_Type.DB
                if (t.kind == Tok::Ident && j < toks.size() && IsOp(&toks[j], ".")) {
                    size_t k = nextSig(j + 1);
                    if (k < toks.size() && IsWord(toks[k], "DB")) {
                        t.text += ".DB";
                        for (size_t m = i + 1; m <= k; ++m) toks[m].text.clear();
                        j = nextSig(k + 1);
                    }
                }
                if (j < toks.size() && IsWord(toks[j], "AS")) j = nextSig(j + 1);
                if (j < toks.size() &&
                    (toks[j].kind == Tok::Ident || toks[j].kind == Tok::QuotedIdent) &&
                    !EndsFromList(toks[j]) && !IsJoinWord(toks[j]) && !IsWord(toks[j], "AS")) {
                    toks[j].role = Token::Role::Alias;
                    e.alias = long(j);
                }
                entries.push_back(e);
            }
        }
        prevSig = &t;
    }
    return entries;
}

std::string TableNameOf(const Token& t)
{
    std::string name = t.kind == Tok::Ident ? t.text : Unquote(t.text);
    return TableBaseName(name);
}

std::string Join(const std::vector<Token>& toks)
{
    std::string out;
    for (const auto& t : toks) out += t.text;
    return out;
}

// A REAL literal that reads back as exactly `v`, with "." whatever the machine's locale says.
std::string FormatDays(double v)
{
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// Whether `left` written right before `right` would read as other tokens than the two: names and
// numbers run together, a colon makes a parameter, a division opens a comment, two quoted names
// become one.
bool Fuses(const std::string& left, const std::string& right)
{
    if (left.empty() || right.empty()) return false;
    const unsigned char a = left.back(), b = right.front();
    if ((IdentChar(a) || a == '.' || a == ':' || a == '@' || a == '$') &&
        (IdentChar(b) || b == '.')) {
        return true;
    }
    if (a == '/' && (b == '*' || b == '/')) return true;
    if (a == '-' && b == '-') return true;
    return (a == '"' || a == '\'' || a == '`') && a == b;
}

// Gives token i new text, with a blank on a side where it would otherwise run into its
// neighbour (":Lot'05-Mar-2024'" must not become the parameter ":Lot45356").
void Replace(std::vector<Token>& toks, size_t i, std::string text)
{
    if (i > 0 && Fuses(toks[i - 1].text, text)) text.insert(text.begin(), ' ');
    if (i + 1 < toks.size() && Fuses(text, toks[i + 1].text)) text.push_back(' ');
    toks[i].text = std::move(text);
}

// UPDATE ... SET assigns in order: an expression that names a column set earlier in the same
// list sees its new value ("EndTime = :EndTime, Duration = (EndTime - StartTime)"). SQLite
// evaluates every expression on the old row, so the earlier expression is put in its place.
void SequentialSet(std::vector<Token>& toks)
{
    std::vector<size_t> sig = SignificantIndexes(toks);
    if (sig.empty() || !IsWord(toks[sig[0]], "UPDATE")) return;
    size_t n = 1;
    while (n < sig.size() && !IsWord(toks[sig[n]], "SET")) ++n;
    if (n >= sig.size()) return;
    ++n;

    struct Item {
        size_t column;       // index into sig
        size_t first, last;  // expression, indices into sig
    };
    std::vector<Item> items;
    int depth = 0;
    size_t start = n;
    for (; n <= sig.size(); ++n) {
        const Token* t = n < sig.size() ? &toks[sig[n]] : nullptr;
        bool end = !t || (depth == 0 &&
                          (IsWord(*t, "WHERE") || IsWord(*t, "RETURNING") || IsWord(*t, "ORDER") ||
                           IsWord(*t, "LIMIT") || IsWord(*t, "FROM")));
        if (t && IsOp(t, "(")) ++depth;
        if (t && IsOp(t, ")")) --depth;
        if (end || (depth == 0 && IsOp(t, ","))) {
            // column = expression
            if (n >= start + 3 && IsOp(&toks[sig[start + 1]], "="))
                items.push_back({start, start + 2, n - 1});
            start = n + 1;
            if (end) break;
        }
    }
    std::vector<std::pair<std::string, std::string>> assigned;  // column, expression text
    // Each use of an earlier column copies its expression, so a list like "a = b + b, b = a + a,
    // a = b + b, ..." doubles with every item; a statement that grows beyond any the system
    // writes is refused instead of filling the memory.
    constexpr size_t kMaxExpression = 256 * 1024;
    for (const Item& it : items) {
        size_t grown = 0;
        for (size_t k = it.first; k <= it.last; ++k) {
            Token& t = toks[sig[k]];
            if (t.kind != Tok::Ident && t.kind != Tok::QuotedIdent) continue;
            const Token* prev = k > 0 ? &toks[sig[k - 1]] : nullptr;
            const Token* next = k + 1 < sig.size() ? &toks[sig[k + 1]] : nullptr;
            if (IsOp(prev, ".") || IsOp(next, ".") || IsOp(next, "(")) continue;
            std::string name = t.kind == Tok::Ident ? t.text : Unquote(t.text);
            for (auto it2 = assigned.rbegin(); it2 != assigned.rend(); ++it2) {
                if (AnsiSameText(it2->first, name)) {
                    grown += it2->second.size() + 2;
                    if (grown > kMaxExpression) {
                        throw EDatabaseError(
                            "The SET list of the statement grows too large to "
                            "translate: each item repeats the ones before it");
                    }
                    t.text = "(" + it2->second + ")";
                    break;
                }
            }
        }
        std::string expr;
        for (size_t i = sig[it.first]; i <= sig[it.last]; ++i) {
            expr += toks[i].kind == Tok::Comment ? " " : toks[i].text;
        }
        const Token& col = toks[sig[it.column]];
        assigned.emplace_back(col.kind == Tok::QuotedIdent ? Unquote(col.text) : col.text, expr);
    }
}

// A column named as an operand: its name and the qualifier written before it ("" when none).
struct ColumnRef {
    std::string qualifier;
    std::string name;
};

std::string NameOf(const Token& t) { return t.kind == Tok::QuotedIdent ? Unquote(t.text) : t.text; }

bool IsName(const Token* t) { return t && (t->kind == Tok::Ident || t->kind == Tok::QuotedIdent); }

// The operand that ends at significant token `last` when it is a plain column (c, T.c, "T"."c").
std::optional<ColumnRef> ColumnEndingAt(const std::vector<Token>& toks,
                                        const std::vector<size_t>& sig, long last)
{
    auto at = [&](long k) {
        return k >= 0 && size_t(k) < sig.size() ? &toks[sig[size_t(k)]] : nullptr;
    };
    if (!IsName(at(last))) return std::nullopt;
    if (IsOp(at(last - 1), ".")) {
        if (!IsName(at(last - 2)) || IsOp(at(last - 3), ".")) return std::nullopt;
        return ColumnRef{NameOf(*at(last - 2)), NameOf(*at(last))};
    }
    return ColumnRef{"", NameOf(*at(last))};
}

// The operand that starts at significant token `first` when it is a plain column.
std::optional<ColumnRef> ColumnStartingAt(const std::vector<Token>& toks,
                                          const std::vector<size_t>& sig, size_t first)
{
    auto at = [&](size_t k) { return k < sig.size() ? &toks[sig[k]] : nullptr; };
    if (!IsName(at(first))) return std::nullopt;
    if (IsOp(at(first + 1), ".")) {
        if (!IsName(at(first + 2)) || IsOp(at(first + 3), ".")) return std::nullopt;
        return ColumnRef{NameOf(*at(first)), NameOf(*at(first + 2))};
    }
    if (IsOp(at(first + 1), "(")) return std::nullopt;  // a function call
    return ColumnRef{"", NameOf(*at(first))};
}

// Whether a date literal compared with `column` is a date: false only for a column of the
// statement's tables whose type is not a date or time; an operand that is no known column keeps
// the literal a date.
bool ComparesAsDate(const std::optional<ColumnRef>& column, const std::vector<Token>& toks,
                    const std::vector<FromEntry>& entries, const ColumnTypeOf& columnType)
{
    if (!column || !columnType) return true;
    for (const FromEntry& e : entries) {
        const std::string table = TableNameOf(toks[e.table]);
        if (!column->qualifier.empty()) {
            const bool named = e.alias >= 0
                                   ? AnsiSameText(NameOf(toks[size_t(e.alias)]), column->qualifier)
                                   : AnsiSameText(table, TableBaseName(column->qualifier));
            if (!named) continue;
        }
        if (auto type = columnType(table, column->name)) {
            return IsTimeType(*type);
        }
        if (!column->qualifier.empty()) break;
    }
    return true;
}

}  // namespace

std::vector<AnsiString> StatementTables(std::string_view sql)
{
    std::vector<Token> toks = Tokenize(sql);
    std::vector<AnsiString> tables;
    for (const FromEntry& e : AnnotateTables(toks)) tables.push_back(TableNameOf(toks[e.table]));
    return tables;
}

TranslatedSql TranslateSql(std::string_view sql, const ColumnTypeOf& columnType)
{
    std::vector<Token> toks = Tokenize(sql);
    const std::vector<FromEntry> entries = AnnotateTables(toks);
    TranslatedSql out;

    std::vector<size_t> sig = SignificantIndexes(toks);
    bool betweenPending = false;
    std::optional<ColumnRef> betweenColumn;
    for (size_t n = 0; n < sig.size(); ++n) {
        Token& t = toks[sig[n]];
        const Token* prev = n > 0 ? &toks[sig[n - 1]] : nullptr;
        const Token* next = n + 1 < sig.size() ? &toks[sig[n + 1]] : nullptr;
        if (t.role == Token::Role::Table) {
            std::string name = TableNameOf(t);
            out.tables.push_back(name);
            if (t.kind != Tok::Ident || HasDbExtension(t.text))
                Replace(toks, sig[n], QuoteIdent(name));
            continue;
        }
        if (t.kind == Tok::QuotedIdent && IsOp(next, ".") && HasDbExtension(Unquote(t.text))) {
            Replace(toks, sig[n], QuoteIdent(TableBaseName(Unquote(t.text))));
        } else if (t.kind == Tok::Ident && (IsWord(t, "TRUE") || IsWord(t, "FALSE")) &&
                   !IsOp(prev, ".") && !IsOp(next, ".") && !IsOp(next, "(")) {
            Replace(toks, sig[n], IsWord(t, "TRUE") ? "1" : "0");
        } else if (t.kind == Tok::String) {
            const bool inBetween = (prev && IsWord(*prev, "BETWEEN")) ||
                                   (prev && IsWord(*prev, "AND") && betweenPending);
            std::optional<ColumnRef> column;
            if (inBetween) {
                column = betweenColumn;
            } else if (IsComparison(prev)) {
                column = ColumnEndingAt(toks, sig, long(n) - 2);
            } else if (IsComparison(next)) {
                column = ColumnStartingAt(toks, sig, n + 2);
            }
            const bool dateContext = inBetween || IsComparison(prev) || IsComparison(next);
            if (dateContext && ComparesAsDate(column, toks, entries, columnType)) {
                if (auto days = ParseMonthNameDate(Unquote(t.text)))
                    Replace(toks, sig[n], FormatDays(*days));
            }
            if (prev && IsWord(*prev, "AND")) betweenPending = false;
        } else if (IsOp(&t, "/")) {
            Replace(toks, sig[n], "* 1.0 /");
        }
        if (IsWord(t, "BETWEEN")) {
            betweenPending = true;
            const long before =
                n > 0 && IsWord(toks[sig[n - 1]], "NOT") ? long(n) - 2 : long(n) - 1;
            betweenColumn = ColumnEndingAt(toks, sig, before);
        }
    }
    SequentialSet(toks);
    out.text = Join(toks);
    return out;
}

bool QualifyAmbiguousColumn(
    std::string& sql, const AnsiString& column,
    const std::function<bool(const AnsiString&, const AnsiString&)>& hasColumn)
{
    std::vector<Token> toks = Tokenize(sql);
    std::vector<FromEntry> entries = AnnotateTables(toks);
    std::string qualifier;
    for (const FromEntry& e : entries) {
        if (e.inFrom && hasColumn(TableNameOf(toks[e.table]), column)) {
            qualifier = e.alias >= 0 ? toks[size_t(e.alias)].text : toks[e.table].text;
            if (toks[e.table].kind == Tok::String)
                qualifier = QuoteIdent(TableNameOf(toks[e.table]));
            break;
        }
    }
    if (qualifier.empty()) return false;

    std::vector<size_t> sig = SignificantIndexes(toks);
    bool changed = false;
    for (size_t n = 0; n < sig.size(); ++n) {
        Token& t = toks[sig[n]];
        if (t.role != Token::Role::Other) continue;
        if (t.kind != Tok::Ident && t.kind != Tok::QuotedIdent) continue;
        std::string name = t.kind == Tok::Ident ? t.text : Unquote(t.text);
        if (!AnsiSameText(name, column)) continue;
        const Token* prev = n > 0 ? &toks[sig[n - 1]] : nullptr;
        const Token* next = n + 1 < sig.size() ? &toks[sig[n + 1]] : nullptr;
        if (IsOp(prev, ".") || IsOp(next, ".") || IsOp(next, "(") ||
            (prev && IsWord(*prev, "AS"))) {
            continue;
        }
        t.text = qualifier + "." + t.text;
        changed = true;
    }
    if (changed) sql = Join(toks);
    return changed;
}

std::vector<AnsiString> ParameterNames(std::string_view sql)
{
    std::vector<AnsiString> names;
    for (const Token& t : Tokenize(sql)) {
        if (t.kind != Tok::Param || t.text[0] != ':') continue;
        AnsiString n = t.text.substr(1);
        bool seen = false;
        for (const auto& have : names) seen = seen || AnsiSameText(have, n);
        if (!seen) names.push_back(n);
    }
    return names;
}

AnsiString ParameterText(std::string_view sql)
{
    std::vector<Token> toks = Tokenize(sql);
    for (Token& t : toks) {
        if (t.kind == Tok::Param && t.text[0] == ':') t.text = "?";
    }
    return Join(toks);
}

}  // namespace db::detail
