#include "platform/db/FieldValue.h"

#include "platform/db/DateLiteral.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace db::detail {
namespace {

AnsiString Trimmed(const AnsiString& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == AnsiString::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

bool ParseInteger(const AnsiString& text, int64_t& out)
{
    AnsiString t = Trimmed(text);
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != 0) return false;
    out = v;
    return true;
}

bool ParseBoolean(const AnsiString& text, bool& out)
{
    AnsiString t = Trimmed(text);
    if (AnsiSameText(t, "TRUE") || AnsiSameText(t, "T") || AnsiSameText(t, "YES") ||
        AnsiSameText(t, "Y") || t == "1") {
        out = true;
        return true;
    }
    if (AnsiSameText(t, "FALSE") || AnsiSameText(t, "F") || AnsiSameText(t, "NO") ||
        AnsiSameText(t, "N") || t == "0") {
        out = false;
        return true;
    }
    return false;
}

void RangeCheck(TFieldType type, int64_t v, const AnsiString& name)
{
    int64_t lo = type == ftSmallint ? -32768 : std::numeric_limits<int32_t>::min();
    int64_t hi = type == ftSmallint ? 32767 : std::numeric_limits<int32_t>::max();
    if (v < lo || v > hi) {
        throw EDBConvertError("'" + std::to_string(v) + "' is not a valid value for field '" +
                              name + "'. The allowed range is " + std::to_string(lo) + " to " +
                              std::to_string(hi) + ".");
    }
}

bool IsIntegerType(TFieldType t) { return t == ftSmallint || t == ftInteger || t == ftAutoInc; }

double ShapeTime(TFieldType type, double v)
{
    if (type == ftDate) return std::trunc(v);
    if (type == ftTime) return std::fabs(v - std::trunc(v));
    return v;
}

[[noreturn]] void NotValid(const AnsiString& text, const char* what)
{
    throw EDBConvertError("'" + text + "' is not a valid " + what + ".");
}

}  // namespace

Variant ToFieldValue(TFieldType type, int size, const Variant& value, const AnsiString& name)
{
    using K = Variant::Kind;
    if (value.IsNull()) return value;
    switch (type) {
        case ftString:
        case ftUnknown: {
            AnsiString text;
            switch (value.kind()) {
                case K::Text:
                    text = value.AsText();
                    break;
                case K::Int:
                    text = std::to_string(value.AsInt());
                    break;
                case K::Float:
                    text = FloatToStr(value.AsFloat());
                    break;
                case K::Bool:
                    text = value.AsBool() ? "True" : "False";
                    break;
                case K::Null:
                    break;
            }
            if (size > 0 && text.size() > size_t(size)) text.resize(size_t(size));
            return text;
        }
        case ftSmallint:
        case ftInteger:
        case ftAutoInc: {
            int64_t v = 0;
            switch (value.kind()) {
                case K::Text:
                    if (Trimmed(value.AsText()).empty()) return Variant();
                    if (!ParseInteger(value.AsText(), v)) NotValid(value.AsText(), "integer value");
                    break;
                case K::Int:
                    v = value.AsInt();
                    break;
                case K::Float:
                    if (!std::isfinite(value.AsFloat()) || std::fabs(value.AsFloat()) > 9e18) {
                        NotValid(FloatToStr(value.AsFloat()), "integer value");
                    }
                    v = std::llround(value.AsFloat());
                    break;
                case K::Bool:
                    v = value.AsBool() ? 1 : 0;
                    break;
                case K::Null:
                    break;
            }
            RangeCheck(type, v, name);
            return Variant(static_cast<long long>(v));
        }
        case ftFloat:
        case ftDate:
        case ftTime:
        case ftDateTime: {
            double v = 0;
            switch (value.kind()) {
                case K::Text: {
                    if (Trimmed(value.AsText()).empty()) return Variant();
                    if (IsTimeType(type)) {
                        auto d = ParseDateTime(value.AsText());
                        if (!d) NotValid(value.AsText(), type == ftTime ? "time" : "date and time");
                        v = *d;
                    } else if (!TryStrToFloat(value.AsText(), v)) {
                        NotValid(value.AsText(), "floating point value");
                    }
                    break;
                }
                case K::Int:
                    v = double(value.AsInt());
                    break;
                case K::Float:
                    v = value.AsFloat();
                    break;
                case K::Bool:
                    v = value.AsBool() ? 1 : 0;
                    break;
                case K::Null:
                    break;
            }
            return Variant(ShapeTime(type, v));
        }
        case ftBoolean: {
            switch (value.kind()) {
                case K::Text: {
                    if (Trimmed(value.AsText()).empty()) return Variant();
                    bool b = false;
                    if (!ParseBoolean(value.AsText(), b)) NotValid(value.AsText(), "boolean value");
                    return Variant(b);
                }
                case K::Int:
                    return Variant(value.AsInt() != 0);
                case K::Float:
                    return Variant(value.AsFloat() != 0);
                case K::Bool:
                    return value;
                case K::Null:
                    break;
            }
            return Variant();
        }
    }
    return value;
}

Variant TextToFieldValue(TFieldType type, int size, const AnsiString& text, const AnsiString& name)
{
    return ToFieldValue(type, size, Variant(text), name);
}

AnsiString ValueAsString(TFieldType type, const Variant& value)
{
    using K = Variant::Kind;
    switch (value.kind()) {
        case K::Null:
            return "";
        case K::Text:
            return value.AsText();
        case K::Bool:
            return value.AsBool() ? "True" : "False";
        case K::Int:
            if (type == ftBoolean) return value.AsInt() ? "True" : "False";
            if (IsTimeType(type)) return ValueAsString(type, Variant(double(value.AsInt())));
            return std::to_string(value.AsInt());
        case K::Float:
            switch (type) {
                case ftDate:
                    return DateToStr(value.AsFloat());
                case ftTime:
                    return TimeToStr(value.AsFloat());
                case ftDateTime:
                    return DateTimeToStr(value.AsFloat());
                case ftBoolean:
                    return value.AsFloat() != 0 ? "True" : "False";
                default:
                    break;
            }
            if (IsIntegerType(type)) return std::to_string(std::llround(value.AsFloat()));
            return FloatToStr(value.AsFloat());
    }
    return "";
}

int64_t ValueAsInteger(TFieldType type, const Variant& value)
{
    using K = Variant::Kind;
    switch (value.kind()) {
        case K::Null:
            return 0;
        case K::Int:
            return value.AsInt();
        case K::Bool:
            return value.AsBool() ? 1 : 0;
        case K::Float:
            if (IsTimeType(type)) return static_cast<int64_t>(std::trunc(value.AsFloat()));
            return std::llround(value.AsFloat());
        case K::Text: {
            int64_t v = 0;
            if (!ParseInteger(value.AsText(), v)) NotValid(value.AsText(), "integer value");
            return v;
        }
    }
    return 0;
}

double ValueAsFloat(TFieldType type, const Variant& value)
{
    using K = Variant::Kind;
    switch (value.kind()) {
        case K::Null:
            return 0;
        case K::Int:
            return double(value.AsInt());
        case K::Bool:
            return value.AsBool() ? 1 : 0;
        case K::Float:
            return value.AsFloat();
        case K::Text: {
            double v = 0;
            if (IsTimeType(type)) {
                if (auto d = ParseDateTime(value.AsText())) return *d;
                NotValid(value.AsText(), "date and time");
            }
            if (!TryStrToFloat(value.AsText(), v)) NotValid(value.AsText(), "floating point value");
            return v;
        }
    }
    return 0;
}

bool ValueAsBoolean(TFieldType, const Variant& value)
{
    using K = Variant::Kind;
    switch (value.kind()) {
        case K::Null:
            return false;
        case K::Int:
            return value.AsInt() != 0;
        case K::Bool:
            return value.AsBool();
        case K::Float:
            return value.AsFloat() != 0;
        case K::Text: {
            bool b = false;
            if (!ParseBoolean(value.AsText(), b)) NotValid(value.AsText(), "boolean value");
            return b;
        }
    }
    return false;
}

void ShapeStored(TFieldType type, Variant& value)
{
    using K = Variant::Kind;
    // What the file holds in the form its type keeps needs no conversion; reading a result
    // does this once per value.
    switch (value.kind()) {
        case K::Null:
            return;
        case K::Text:
            if (type == ftString || type == ftUnknown) return;
            break;
        case K::Int:
            // An integer out of the type's range stays as it is either way.
            if (IsIntegerType(type)) return;
            break;
        case K::Float:
            if (type == ftFloat || IsTimeType(type)) {
                value = Variant(ShapeTime(type, value.AsFloat()));
                return;
            }
            break;
        default:
            break;
    }
    try {
        value = ToFieldValue(type, 0, value, "");
    } catch (const EDatabaseError&) {
        // A value another writer left in a form this type cannot hold stays as it is.
    }
}

Variant FromStorage(TFieldType type, const Variant& stored)
{
    Variant v = stored;
    ShapeStored(type, v);
    return v;
}

}  // namespace db::detail
