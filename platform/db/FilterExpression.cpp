#include "platform/db/FilterExpression.h"

#include "platform/db/Collation.h"
#include "platform/db/DateLiteral.h"
#include "platform/db/FieldValue.h"

#include "platform/rtl/Strings.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace db::detail {

struct FilterNode {
    enum class Kind { And, Or, Not, Compare, IsNull } kind;
    std::unique_ptr<FilterNode> left, right;
    // Compare / IsNull
    struct Operand {
        enum class Kind { Field, Text, Number, Bool, Null } kind = Kind::Null;
        AnsiString text;  // field name or text literal
        double number = 0;
        bool flag = false;
    } a, b;
    std::string op;       // = <> < > <= >=
    bool negate = false;  // IS NOT NULL
};

namespace {

[[noreturn]] void Fail(const std::string& why)
{
    throw EDatabaseError("Invalid filter expression: " + why + ".");
}

class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    std::unique_ptr<FilterNode> Parse()
    {
        auto node = Or();
        Blanks();
        if (pos_ < s_.size()) Fail("unexpected '" + std::string(s_.substr(pos_)) + "'");
        return node;
    }

private:
    void Blanks()
    {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }

    bool Keyword(const char* word)
    {
        Blanks();
        size_t n = std::char_traits<char>::length(word);
        if (s_.size() - pos_ < n || !AnsiSameText(s_.substr(pos_, n), word)) return false;
        if (pos_ + n < s_.size()) {
            unsigned char after = s_[pos_ + n];
            if (std::isalnum(after) || after == '_') return false;
        }
        pos_ += n;
        return true;
    }

    // A number with a sign, a decimal point and an exponent, read with "." whatever the
    // machine's locale says.
    bool Number(double& out)
    {
        auto digit = [&](size_t i) { return i < s_.size() && s_[i] >= '0' && s_[i] <= '9'; };
        size_t i = pos_;
        if (i < s_.size() && (s_[i] == '-' || s_[i] == '+')) ++i;
        size_t digits = 0;
        for (; digit(i); ++i) ++digits;
        if (i < s_.size() && s_[i] == '.') {
            for (++i; digit(i); ++i) ++digits;
        }
        if (digits == 0) return false;
        if (i < s_.size() && (s_[i] == 'e' || s_[i] == 'E')) {
            size_t j = i + 1;
            if (j < s_.size() && (s_[j] == '-' || s_[j] == '+')) ++j;
            if (digit(j)) {
                while (digit(j)) ++j;
                i = j;
            }
        }
        if (!TryStrToFloat(s_.substr(pos_, i - pos_), out)) return false;
        pos_ = i;
        return true;
    }

    std::unique_ptr<FilterNode> Combine(FilterNode::Kind kind, std::unique_ptr<FilterNode> l,
                                        std::unique_ptr<FilterNode> r)
    {
        auto n = std::make_unique<FilterNode>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<FilterNode> Or()
    {
        auto node = And();
        while (Keyword("OR")) node = Combine(FilterNode::Kind::Or, std::move(node), And());
        return node;
    }

    std::unique_ptr<FilterNode> And()
    {
        auto node = Not();
        while (Keyword("AND")) node = Combine(FilterNode::Kind::And, std::move(node), Not());
        return node;
    }

    std::unique_ptr<FilterNode> Not()
    {
        if (Keyword("NOT")) return Combine(FilterNode::Kind::Not, Not(), nullptr);
        Blanks();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            auto node = Or();
            Blanks();
            if (pos_ >= s_.size() || s_[pos_] != ')') Fail("missing ')'");
            ++pos_;
            return node;
        }
        return Comparison();
    }

    std::unique_ptr<FilterNode> Comparison()
    {
        auto n = std::make_unique<FilterNode>();
        n->a = Operand();
        if (Keyword("IS")) {
            n->kind = FilterNode::Kind::IsNull;
            n->negate = Keyword("NOT");
            if (!Keyword("NULL")) Fail("NULL expected after IS");
            return n;
        }
        Blanks();
        static const char* const kOps[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
        for (const char* op : kOps) {
            size_t len = std::char_traits<char>::length(op);
            if (s_.substr(pos_, len) == op) {
                n->op = op == std::string("!=") ? "<>" : op;
                pos_ += len;
                break;
            }
        }
        if (n->op.empty()) Fail("comparison expected");
        n->kind = FilterNode::Kind::Compare;
        n->b = Operand();
        return n;
    }

    FilterNode::Operand Operand()
    {
        using K = FilterNode::Operand::Kind;
        FilterNode::Operand o;
        Blanks();
        if (pos_ >= s_.size()) Fail("value expected");
        char c = s_[pos_];
        if (c == '\'' || c == '"' || c == '[') {
            char close = c == '[' ? ']' : c;
            ++pos_;
            std::string text;
            bool closed = false;
            while (pos_ < s_.size()) {
                if (s_[pos_] == close) {
                    if (close != ']' && pos_ + 1 < s_.size() && s_[pos_ + 1] == close) {
                        text.push_back(close);
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    closed = true;
                    break;
                }
                text.push_back(s_[pos_++]);
            }
            if (!closed) Fail("unterminated text");
            o.kind = c == '\'' ? K::Text : K::Field;
            o.text = text;
            return o;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            if (!Number(o.number)) Fail("number expected");
            o.kind = K::Number;
            return o;
        }
        if (Keyword("NULL")) return {K::Null, "", 0, false};
        if (Keyword("TRUE")) return {K::Bool, "", 0, true};
        if (Keyword("FALSE")) return {K::Bool, "", 0, false};
        size_t start = pos_;
        while (pos_ < s_.size()) {
            unsigned char ch = s_[pos_];
            if (std::isalnum(ch) || ch == '_' || ch >= 0x80) {
                ++pos_;
            } else {
                break;
            }
        }
        if (pos_ == start) Fail("unexpected '" + std::string(1, c) + "'");
        o.kind = K::Field;
        o.text = std::string(s_.substr(start, pos_ - start));
        return o;
    }

    std::string_view s_;
    size_t pos_ = 0;
};

struct Value {
    Variant v;
    TFieldType type = ftUnknown;  // ftUnknown for literals
    bool literalText = false;
};

bool IsTextType(TFieldType t) { return t == ftString; }

Value Resolve(const FilterNode::Operand& o, const FilterExpression::FieldGetter& field)
{
    using K = FilterNode::Operand::Kind;
    Value val;
    switch (o.kind) {
        case K::Field:
            val.v = field(o.text, val.type);
            break;
        case K::Text:
            val.v = Variant(o.text);
            val.literalText = true;
            break;
        case K::Number:
            val.v = Variant(o.number);
            break;
        case K::Bool:
            val.v = Variant(o.flag);
            break;
        case K::Null:
            break;
    }
    return val;
}

bool AsNumber(const Value& x, TFieldType otherType, double& out)
{
    switch (x.v.kind()) {
        case Variant::Kind::Int:
            out = double(x.v.AsInt());
            return true;
        case Variant::Kind::Float:
            out = x.v.AsFloat();
            return true;
        case Variant::Kind::Bool:
            out = x.v.AsBool() ? 1 : 0;
            return true;
        case Variant::Kind::Text: {
            const std::string& t = x.v.AsText();
            if (otherType == ftBoolean) {
                if (AnsiSameText(t, "TRUE") || AnsiSameText(t, "T")) return out = 1, true;
                if (AnsiSameText(t, "FALSE") || AnsiSameText(t, "F")) return out = 0, true;
            }
            if (IsTimeType(otherType)) {
                if (auto d = ParseDateTime(t)) {
                    out = *d;
                    return true;
                }
                Fail("'" + t + "' is not a valid date and time");
            }
            return TryStrToFloat(t, out);
        }
        case Variant::Kind::Null:
            return false;
    }
    return false;
}

bool Ordered(int cmp, const std::string& op)
{
    if (op == "=") return cmp == 0;
    if (op == "<>") return cmp != 0;
    if (op == "<") return cmp < 0;
    if (op == ">") return cmp > 0;
    if (op == "<=") return cmp <= 0;
    return cmp >= 0;
}

bool Compare(const Value& a, const Value& b, const std::string& op, TFilterOptions options)
{
    bool ci = options.Contains(foCaseInsensitive);
    bool textA = IsTextType(a.type) || (a.type == ftUnknown && a.literalText);
    bool textB = IsTextType(b.type) || (b.type == ftUnknown && b.literalText);
    if (a.v.IsNull() && !textA && a.type == ftUnknown)
        return op == "=" ? b.v.IsNull() : !b.v.IsNull();
    if (b.v.IsNull() && !textB && b.type == ftUnknown)
        return op == "=" ? a.v.IsNull() : !a.v.IsNull();
    if (textA && textB) {
        // A blank text field reads as ''.
        std::string x = a.v.IsNull() ? "" : a.v.AsText();
        std::string y = b.v.IsNull() ? "" : b.v.AsText();
        if ((op == "=" || op == "<>") && b.literalText && !options.Contains(foNoPartialCompare) &&
            !y.empty() && y.back() == '*') {
            y.pop_back();
            std::string_view head = std::string_view(x).substr(0, std::min(x.size(), y.size()));
            bool match = x.size() >= y.size() && (ci ? AnsiSameText(head, y) : head == y);
            return op == "=" ? match : !match;
        }
        int cmp = ci ? CompareNoCase(x, y) : x.compare(y);
        return Ordered(cmp, op);
    }
    if (a.v.IsNull() || b.v.IsNull()) return op == "<>";
    double x = 0, y = 0;
    if (!AsNumber(a, b.type, x) || !AsNumber(b, a.type, y)) return op == "<>";
    return Ordered(x < y ? -1 : x > y ? 1 : 0, op);
}

bool Eval(const FilterNode& n, const FilterExpression::FieldGetter& field, TFilterOptions options)
{
    switch (n.kind) {
        case FilterNode::Kind::And:
            return Eval(*n.left, field, options) && Eval(*n.right, field, options);
        case FilterNode::Kind::Or:
            return Eval(*n.left, field, options) || Eval(*n.right, field, options);
        case FilterNode::Kind::Not:
            return !Eval(*n.left, field, options);
        case FilterNode::Kind::IsNull: {
            bool isNull = Resolve(n.a, field).v.IsNull();
            return n.negate ? !isNull : isNull;
        }
        case FilterNode::Kind::Compare:
            return Compare(Resolve(n.a, field), Resolve(n.b, field), n.op, options);
    }
    return false;
}

}  // namespace

FilterExpression::FilterExpression(std::string_view text) : root_(Parser(text).Parse()) {}
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

bool FilterExpression::Matches(const FieldGetter& field, TFilterOptions options) const
{
    return Eval(*root_, field, options);
}

}  // namespace db::detail
