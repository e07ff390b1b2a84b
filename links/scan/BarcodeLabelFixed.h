#pragma once
#include "links/scan/BarcodeLabel.h"

// The reel-label layouts read by character position.

// What the fixed-position layouts share: the label text, its validity, the trace of the last
// comparison, the clone without that trace, and empty answers for the fields a layout lacks.
// Self gives Compare and the four-text Compose.
template <class Self>
class CFixedPositionLabel : public IBarcodeLabel, public ILabelInfo {
public:
    ICloneable* Clone() const override
    {
        auto* copy = new Self(static_cast<const Self&>(*this));
        copy->DebugString.clear();
        return copy;
    }
    bool operator==(const IBarcodeLabel& other) override { return Me().Compare(other, true); }
    bool operator!=(const IBarcodeLabel& other) override { return Me().Compare(other, false); }
    bool IsValid() const override { return ValidLabel; }
    AnsiString GetDebugString() const override { return DebugString; }
    AnsiString GetGroupingMark() const override { return {}; }
    AnsiString GetLabelString() const override { return LabelString; }
    AnsiString GetSerialNo() const override { return {}; }
    AnsiString GetLotID() const override { return {}; }
    AnsiString GetBatchNo() const override { return {}; }
    AnsiString GetDateCode() const override { return {}; }
    using ILabelInfo::Compose;
    // Batch number and date code are not part of the record.
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID, const AnsiString&,
                 const AnsiString&) override
    {
        Compose(productNo, quantity, grouping, lotID);
    }

    bool ValidLabel = false;
    AnsiString DebugString, LabelString;

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

// 45 characters: product 1-10, lot ID 11-21, grouping 22-33, quantity 34-38, serial 39-41, date
// code 42-45, each taken as it stands. The label of the tape stations with Honeywell readers.
class CBarcodeLabelDO : public CFixedPositionLabel<CBarcodeLabelDO> {
public:
    void Parse(const AnsiString& barcodeString) override;
    AnsiString GetProductNo() const override { return ProductNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return Grouping; }
    AnsiString GetSerialNo() const override { return SerialNo; }
    AnsiString GetLotID() const override { return LotID; }
    AnsiString GetDateCode() const override { return DateCode; }
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID, const AnsiString& batchNo,
                 const AnsiString& dateCode) override;
    bool Compare(const IBarcodeLabel& other, bool equal);

    AnsiString ProductNo, Quantity, Grouping, SerialNo, LotID, DateCode;
};

// A record of 325 characters: part number 1-18, texts 19-28 and 37-46, selection code 55-69,
// quantity 100-112 (its whole part), serial 316-325. No tape-station set-up selects it.
class CBarcodeLabelVS : public CFixedPositionLabel<CBarcodeLabelVS> {
public:
    void Parse(const AnsiString& barcodeString) override;
    AnsiString GetProductNo() const override { return PartNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return SelCode; }
    AnsiString GetSerialNo() const override { return SerialNo; }
    using CFixedPositionLabel::Compose;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    bool Compare(const IBarcodeLabel& other, bool equal);

    AnsiString PartNo, Text19To28, Text37To46, SelCode, SerialNo, Quantity;
};

// A record of 324 characters: part number 1-18 (also the grouping), lot ID 19-26 "." 27-28,
// quantity 100-112 (its whole part). No tape-station set-up selects it. Its parses and composes
// leave their trace too.
class CBarcodeLabelVSMLK : public CFixedPositionLabel<CBarcodeLabelVSMLK> {
public:
    void Parse(const AnsiString& barcodeString) override;
    AnsiString GetProductNo() const override { return PartNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return Grouping; }
    AnsiString GetLotID() const override { return LotID; }
    using CFixedPositionLabel::Compose;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    bool Compare(const IBarcodeLabel& other, bool equal);

    AnsiString PartNo, LotID, Grouping, Quantity;

private:
    void AppendUpdateLines();
};
