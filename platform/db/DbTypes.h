#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

// Vocabulary shared by the table engine: field types, dataset states, option sets, the value
// type that crosses the engine's interface, and its errors.
namespace db {

enum class TFieldType {
    ftUnknown,
    ftString,    // alpha with a width in characters
    ftSmallint,  // 16-bit integer
    ftInteger,   // 32-bit integer
    ftAutoInc,   // 32-bit integer the table numbers itself
    ftFloat,     // number (double)
    ftBoolean,   // logical
    ftDate,      // days since 1899-12-30, no fraction
    ftTime,      // fraction of a day
    ftDateTime,  // timestamp: days since 1899-12-30 with the time as fraction
};
using enum TFieldType;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
using enum TDataSetState;

// A small set of enum flags, as the class library's option sets are used: `{loCaseInsensitive}`.
template <typename E>
class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<E> items)
    {
        for (E e : items) bits_ |= Bit(e);
    }
    bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
    TSet& operator<<(E e)
    {
        bits_ |= Bit(e);
        return *this;
    }
    TSet& operator>>(E e)
    {
        bits_ &= ~Bit(e);
        return *this;
    }
    bool Empty() const { return bits_ == 0; }
    bool operator==(const TSet&) const = default;

private:
    static unsigned Bit(E e) { return 1u << static_cast<unsigned>(e); }
    unsigned bits_ = 0;
};

enum class TLocateOption { loCaseInsensitive, loPartialKey };
using enum TLocateOption;
using TLocateOptions = TSet<TLocateOption>;

enum class TFilterOption { foCaseInsensitive, foNoPartialCompare };
using enum TFilterOption;
using TFilterOptions = TSet<TFilterOption>;

enum class TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive };
using enum TIndexOption;
using TIndexOptions = TSet<TIndexOption>;

enum class TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };
using enum TTransIsolation;

// See TDatabase::TableStamp.
struct TTableStamp {
    std::uint64_t writes = 0;     // rows written to the table through this program's connection
    long long dataVersion = 0;    // moves when another connection commits to the file
    long long schemaVersion = 0;  // moves when any table, index or column is made or removed
    bool operator==(const TTableStamp&) const = default;
};

// A field value, a parameter value or a search value: null, integer, float, logical or text.
// A TDateTime travels as a float.
class Variant {
public:
    enum class Kind { Null, Int, Float, Bool, Text };

    Variant() = default;
    Variant(int v) : v_(int64_t(v)) {}
    Variant(long v) : v_(int64_t(v)) {}
    Variant(long long v) : v_(int64_t(v)) {}
    Variant(unsigned v) : v_(int64_t(v)) {}
    Variant(unsigned long v) : v_(int64_t(v)) {}
    Variant(double v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(const char* v) : v_(AnsiString(v)) {}
    Variant(AnsiString v) : v_(std::move(v)) {}

    static Variant Null() { return Variant(); }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool IsNull() const { return kind() == Kind::Null; }
    int64_t AsInt() const { return std::get<int64_t>(v_); }
    double AsFloat() const { return std::get<double>(v_); }
    bool AsBool() const { return std::get<bool>(v_); }
    const AnsiString& AsText() const { return std::get<AnsiString>(v_); }

    bool operator==(const Variant&) const = default;

private:
    std::variant<std::monostate, int64_t, double, bool, AnsiString> v_;
};

// The engine's errors, in the class library's exception family. Messages are the system's 8-bit
// text.
class EDatabaseError : public virtual Exception {
public:
    explicit EDatabaseError(const AnsiString& message) : Exception(message) {}
};

// An error the storage engine reported (a key violation, a refused statement). `ErrorCode` is
// the storage engine's extended result code, 0 when the layer itself refused.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(const AnsiString& message, int code)
        : Exception(message), EDatabaseError(message), code_(code)
    {
    }
    int ErrorCode() const { return code_; }

private:
    int code_;
};

// A value that cannot be read or stored as the type asked for ("'abc' is not a valid integer
// value"): an engine error and the text layer's EConvertError at once, so a handler of either
// catches it.
class EDBConvertError : public EDatabaseError, public ::EConvertError {
public:
    explicit EDBConvertError(const AnsiString& message)
        : Exception(message), EDatabaseError(message), ::EConvertError(message)
    {
    }
};

}  // namespace db
