#include "core/Variant.h"

#include "platform/rtl/Strings.h"

#include <cmath>

AnsiString Variant::AsString() const
{
    switch (VarType()) {
        case varEmpty:
            return "";
        case varBoolean:
            return std::get<bool>(value_) ? "True" : "False";
        case varInteger:
            return IntToStr(std::get<std::int64_t>(value_));
        case varDouble:
            return FloatToStr(std::get<double>(value_));
        case varString:
            break;
    }
    return std::get<AnsiString>(value_);
}

std::int64_t Variant::AsInteger() const
{
    switch (VarType()) {
        case varEmpty:
            return 0;
        case varBoolean:
            return std::get<bool>(value_) ? -1 : 0;
        case varInteger:
            return std::get<std::int64_t>(value_);
        case varDouble: {
            // Rounded, as the class library converts a floating variant; out of range refused.
            const double d = std::nearbyint(std::get<double>(value_));
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw EConvertError("Invalid variant type conversion");
            return std::int64_t(d);
        }
        case varString:
            break;
    }
    return StrToInt64(std::get<AnsiString>(value_));
}

double Variant::AsFloat() const
{
    switch (VarType()) {
        case varEmpty:
            return 0.0;
        case varBoolean:
            return std::get<bool>(value_) ? -1.0 : 0.0;
        case varInteger:
            return double(std::get<std::int64_t>(value_));
        case varDouble:
            return std::get<double>(value_);
        case varString:
            break;
    }
    return StrToFloat(std::get<AnsiString>(value_));
}

bool Variant::AsBoolean() const
{
    switch (VarType()) {
        case varEmpty:
            return false;
        case varBoolean:
            return std::get<bool>(value_);
        case varInteger:
            return std::get<std::int64_t>(value_) != 0;
        case varDouble:
            return std::get<double>(value_) != 0.0;
        case varString:
            break;
    }
    const AnsiString& s = std::get<AnsiString>(value_);
    if (SameText(Trim(s), "True")) return true;
    if (SameText(Trim(s), "False")) return false;
    return AsFloat() != 0.0;
}
