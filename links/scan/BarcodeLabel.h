#pragma once
#include "core/Observer.h"
#include "platform/rtl/Types.h"

// A reel-label layout: reads a scanned text into fields, builds a station's expected label from
// its components and compares two labels of its own layout. No operation raises an error; a text
// that does not fit gives an invalid label. Labels have no lock: their users order the calls.
class IBarcodeLabel : public ICloneable {
public:
    virtual bool operator==(const IBarcodeLabel& other) = 0;
    virtual bool operator!=(const IBarcodeLabel& other) = 0;
    virtual bool IsValid() const = 0;
    virtual AnsiString GetDebugString() const = 0;
    virtual AnsiString GetGroupingMark() const = 0;
    virtual AnsiString GetLabelString() const = 0;
    virtual void Parse(const AnsiString& barcodeString) = 0;
};

// The fields of a label, reached from an IBarcodeLabel by a dynamic cast.
class ILabelInfo {
public:
    virtual AnsiString GetProductNo() const = 0;
    virtual AnsiString GetQuantity() const = 0;
    virtual AnsiString GetGrouping() const = 0;
    virtual AnsiString GetSerialNo() const = 0;
    virtual AnsiString GetLotID() const = 0;
    virtual AnsiString GetBatchNo() const = 0;
    virtual AnsiString GetDateCode() const = 0;
    virtual void Compose(const AnsiString& productNo, const AnsiString& quantity,
                         const AnsiString& grouping, const AnsiString& lotID) = 0;
    virtual void Compose(const AnsiString& productNo, const AnsiString& quantity,
                         const AnsiString& grouping, const AnsiString& lotID,
                         const AnsiString& batchNo, const AnsiString& dateCode) = 0;
    virtual ~ILabelInfo() = default;
};

namespace labeltext {
// Positions count from 1; a start beyond the end or a negative length gives "".
AnsiString Sub(const AnsiString& s, long from, long length);
// Blanks and control characters (code 32 or lower) off both ends.
AnsiString Trim(const AnsiString& s);
// 1-based position of the first c, 0 when absent.
long Pos(const AnsiString& s, char c);
// The compare trace: the header, then "LEFT: " and "RIGHT: " lines of each caption and value.
AnsiString CompareTrace(const char* header, const char* const* captions, const AnsiString* left,
                        const AnsiString* right, int count);
}  // namespace labeltext

// Comma-separated tokens, the code token "X" product "Q" quantity "G" grouping "S" serial, then
// in the long form the lot ID and the batch number: X17Q500GA2S001,L42,B7.
class CBarcodeLabelQX : public IBarcodeLabel, public ILabelInfo {
public:
    ICloneable* Clone() const override;
    bool operator==(const IBarcodeLabel& other) override { return Compare(other, true); }
    bool operator!=(const IBarcodeLabel& other) override { return Compare(other, false); }
    bool IsValid() const override { return ValidLabel; }
    AnsiString GetDebugString() const override { return DebugString; }
    AnsiString GetGroupingMark() const override { return GroupingMark; }
    AnsiString GetLabelString() const override { return LabelString; }
    void Parse(const AnsiString& barcodeString) override;

    AnsiString GetProductNo() const override { return ProductNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return Grouping; }
    AnsiString GetSerialNo() const override { return SerialNo; }
    AnsiString GetLotID() const override { return LotID; }
    AnsiString GetBatchNo() const override { return BatchNo; }
    AnsiString GetDateCode() const override { return {}; }
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID, const AnsiString& batchNo,
                 const AnsiString& dateCode) override;

    bool ValidLabel = false;
    AnsiString DebugString, GroupingMark, LabelString, ProductNo, Quantity, Grouping, SerialNo,
        LotID, BatchNo;

private:
    bool Compare(const IBarcodeLabel& other, bool equal);
};

// Six fields separated by ";": product; batch; lot; quantity; grouping; serial of three digits.
class CBarcodeLabelQX2D : public IBarcodeLabel, public ILabelInfo {
public:
    ICloneable* Clone() const override;
    bool operator==(const IBarcodeLabel& other) override { return Compare(other, true); }
    bool operator!=(const IBarcodeLabel& other) override { return Compare(other, false); }
    bool IsValid() const override { return ValidLabel; }
    AnsiString GetDebugString() const override { return DebugString; }
    AnsiString GetGroupingMark() const override { return {}; }
    AnsiString GetLabelString() const override { return LabelString; }
    void Parse(const AnsiString& barcodeString) override;

    AnsiString GetProductNo() const override { return ProductNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return Grouping; }
    AnsiString GetSerialNo() const override { return SerialNo; }
    AnsiString GetLotID() const override { return {}; }
    AnsiString GetBatchNo() const override { return {}; }
    AnsiString GetDateCode() const override { return {}; }
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString&, const AnsiString&,
                 const AnsiString&) override
    {
        Compose(productNo, quantity, grouping, AnsiString());
    }

    bool ValidLabel = false;
    AnsiString DebugString, LabelString, ProductNo, Quantity, Grouping, SerialNo, BatchNo, LotNo;

private:
    bool Compare(const IBarcodeLabel& other, bool equal);
};
