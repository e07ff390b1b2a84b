#pragma once
#include "platform/db/DbTypes.h"

// How a value of each field type is held, read and converted (shared by fields and
// parameters). Held forms: text for ftString, integers for the integer types, floats for
// numbers and date-times, logical for ftBoolean; null for a blank value.
namespace db::detail {

// A date, a time of day or both: held as days since 1899-12-30.
inline bool IsTimeType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

// `value` in the held form of `type`; texts of an alpha field are cut to `size` characters
// when `size` is set. Raises EDBConvertError when the value does not convert.
Variant ToFieldValue(TFieldType type, int size, const Variant& value, const AnsiString& name);

// A text typed for a field of `type`: "" is blank for every type but alpha.
Variant TextToFieldValue(TFieldType type, int size, const AnsiString& text, const AnsiString& name);

// Reading a held value as another type; a blank value reads as "", 0, 0.0, false.
AnsiString ValueAsString(TFieldType type, const Variant& value);
int64_t ValueAsInteger(TFieldType type, const Variant& value);
double ValueAsFloat(TFieldType type, const Variant& value);
bool ValueAsBoolean(TFieldType type, const Variant& value);

// A value read from the storage file, in the held form of `type` (the file may hold another
// storage class when it was written by other means).
Variant FromStorage(TFieldType type, const Variant& stored);
// The same in place.
void ShapeStored(TFieldType type, Variant& value);

}  // namespace db::detail
