#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/db/FieldValue.h"

namespace db {

using namespace detail;

TField::TField(TDataSet* dataSet, int index, AnsiString name, TFieldType type, int size,
               bool required)
    : dataSet_(dataSet),
      index_(index),
      name_(std::move(name)),
      type_(type),
      size_(size),
      required_(required),
      label_(name_)
{
}

int TField::DisplayWidth() const
{
    switch (type_) {
        case ftString:
            return size_ > 0 ? size_ : 20;
        case ftSmallint:
            return 6;
        case ftInteger:
        case ftAutoInc:
            return 11;
        case ftBoolean:
            return 5;
        case ftDate:
            return 10;
        case ftTime:
            return 8;
        case ftDateTime:
            return 19;
        default:
            return 10;
    }
}

Variant TField::Value() const { return dataSet_->GetFieldValue(index_); }

// The readers look at the held value in place: a walk over many rows copies no texts it only
// converts.
bool TField::IsNull() const { return dataSet_->FieldValueRef(index_).IsNull(); }

AnsiString TField::AsString() const
{
    return ValueAsString(type_, dataSet_->FieldValueRef(index_));
}

int TField::AsInteger() const
{
    return static_cast<int>(ValueAsInteger(type_, dataSet_->FieldValueRef(index_)));
}

double TField::AsFloat() const { return ValueAsFloat(type_, dataSet_->FieldValueRef(index_)); }

TDateTime TField::AsDateTime() const
{
    return ValueAsFloat(type_ == ftString ? ftDateTime : type_, dataSet_->FieldValueRef(index_));
}

bool TField::AsBoolean() const { return ValueAsBoolean(type_, dataSet_->FieldValueRef(index_)); }

void TField::Store(const Variant& held) { dataSet_->SetFieldValue(index_, held); }

void TField::setValue(const Variant& v) { Store(ToFieldValue(type_, size_, v, name_)); }

void TField::setAsString(const AnsiString& v) { Store(TextToFieldValue(type_, size_, v, name_)); }

void TField::setAsInteger(int v) { Store(ToFieldValue(type_, size_, Variant(v), name_)); }

void TField::setAsFloat(double v) { Store(ToFieldValue(type_, size_, Variant(v), name_)); }

void TField::setAsDateTime(TDateTime v)
{
    // Into an alpha field a date-time goes as its text, as the class library writes it.
    if (type_ == ftString) {
        Store(ToFieldValue(type_, size_, Variant(ValueAsString(ftDateTime, Variant(v))), name_));
        return;
    }
    Store(ToFieldValue(type_, size_, Variant(v), name_));
}

void TField::setAsBoolean(bool v) { Store(ToFieldValue(type_, size_, Variant(v), name_)); }

void TField::Clear() { Store(Variant()); }

}  // namespace db
