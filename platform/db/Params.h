#pragma once
#include "platform/db/DbTypes.h"

#include <memory>
#include <vector>

namespace db {

// A :name parameter of a query. Its value is always bound, never written into the statement.
class TParam {
public:
    explicit TParam(AnsiString name) : name_(std::move(name)) {}

    const AnsiString& Name() const { return name_; }
    TFieldType DataType() const { return type_; }
    void setDataType(TFieldType type) { type_ = type; }
    bool Bound() const { return bound_; }
    bool IsNull() const { return value_.IsNull(); }
    const Variant& Value() const { return value_; }

    void setValue(const Variant& v);
    void setAsString(const AnsiString& v) { Set(ftString, Variant(v)); }
    void setAsInteger(int v) { Set(ftInteger, Variant(v)); }
    void setAsSmallInt(int v) { Set(ftSmallint, Variant(v)); }
    void setAsFloat(double v) { Set(ftFloat, Variant(v)); }
    void setAsCurrency(double v) { Set(ftFloat, Variant(v)); }
    void setAsDateTime(TDateTime v) { Set(ftDateTime, Variant(v)); }
    void setAsDate(TDateTime v);
    void setAsTime(TDateTime v);
    void setAsBoolean(bool v) { Set(ftBoolean, Variant(v)); }
    void Clear() { Set(type_, Variant()); }  // binds NULL

    AnsiString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;

private:
    void Set(TFieldType type, Variant v);

    AnsiString name_;
    TFieldType type_ = ftUnknown;
    Variant value_;
    bool bound_ = false;
};

class TParams {
public:
    int Count() const { return int(items_.size()); }
    TParam* Items(int index) const { return items_.at(size_t(index)).get(); }
    TParam* FindParam(const AnsiString& name) const;    // without case; nullptr when missing
    TParam* ParamByName(const AnsiString& name) const;  // raises "Parameter 'x' not found"

    // The parameters of a new statement text; values of names kept from before stay.
    void Rebuild(const std::vector<AnsiString>& names);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

}  // namespace db
