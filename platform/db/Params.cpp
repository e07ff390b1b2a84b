#include "platform/db/Params.h"

#include "platform/db/FieldValue.h"

#include "platform/rtl/Strings.h"

#include <cmath>

namespace db {

using namespace detail;

void TParam::Set(TFieldType type, Variant v)
{
    type_ = type;
    value_ = std::move(v);
    bound_ = true;
}

void TParam::setValue(const Variant& v)
{
    TFieldType t = type_;
    if (t == ftUnknown) {
        switch (v.kind()) {
            case Variant::Kind::Int:
                t = ftInteger;
                break;
            case Variant::Kind::Float:
                t = ftFloat;
                break;
            case Variant::Kind::Bool:
                t = ftBoolean;
                break;
            case Variant::Kind::Text:
                t = ftString;
                break;
            case Variant::Kind::Null:
                break;
        }
    }
    Set(t, t == ftUnknown ? v : ToFieldValue(t, 0, v, name_));
}

void TParam::setAsDate(TDateTime v) { Set(ftDate, Variant(std::trunc(v))); }

void TParam::setAsTime(TDateTime v) { Set(ftTime, Variant(std::fabs(v - std::trunc(v)))); }

AnsiString TParam::AsString() const { return ValueAsString(type_, value_); }

int TParam::AsInteger() const { return static_cast<int>(ValueAsInteger(type_, value_)); }

double TParam::AsFloat() const { return ValueAsFloat(type_, value_); }

TDateTime TParam::AsDateTime() const { return ValueAsFloat(ftDateTime, value_); }

bool TParam::AsBoolean() const { return ValueAsBoolean(type_, value_); }

TParam* TParams::FindParam(const AnsiString& name) const
{
    for (const auto& p : items_) {
        if (AnsiSameText(p->Name(), name)) return p.get();
    }
    return nullptr;
}

TParam* TParams::ParamByName(const AnsiString& name) const
{
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError("Parameter '" + name + "' not found");
    return p;
}

void TParams::Rebuild(const std::vector<AnsiString>& names)
{
    std::vector<std::unique_ptr<TParam>> next;
    for (const auto& n : names) {
        std::unique_ptr<TParam> p;
        for (auto& old : items_) {
            if (old && AnsiSameText(old->Name(), n)) p = std::move(old);
        }
        if (!p) p = std::make_unique<TParam>(n);
        next.push_back(std::move(p));
    }
    items_ = std::move(next);
}

}  // namespace db
