#pragma once
#include "links/scan/BarcodeLabel.h"

// The reel-label layouts read by character position.

// 45 characters: product 1-10, lot ID 11-21, grouping 22-33, quantity 34-38, serial 39-41, date
// code 42-45, each taken as it stands. The label of the tape stations with Honeywell readers.
class CBarcodeLabelDO : public IBarcodeLabel, public ILabelInfo {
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
    AnsiString GetLotID() const override { return LotID; }
    AnsiString GetBatchNo() const override { return {}; }
    AnsiString GetDateCode() const override { return DateCode; }
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID, const AnsiString& batchNo,
                 const AnsiString& dateCode) override;

    bool ValidLabel = false;
    AnsiString DebugString, LabelString, ProductNo, Quantity, Grouping, SerialNo, LotID, DateCode;

private:
    bool Compare(const IBarcodeLabel& other, bool equal);
};

// A record of 325 characters: part number 1-18, texts 19-28 and 37-46, selection code 55-69,
// quantity 100-112 (its whole part), serial 316-325. No tape-station set-up selects it.
class CBarcodeLabelVS : public IBarcodeLabel, public ILabelInfo {
public:
    ICloneable* Clone() const override;
    bool operator==(const IBarcodeLabel& other) override { return Compare(other, true); }
    bool operator!=(const IBarcodeLabel& other) override { return Compare(other, false); }
    bool IsValid() const override { return ValidLabel; }
    AnsiString GetDebugString() const override { return DebugString; }
    AnsiString GetGroupingMark() const override { return {}; }
    AnsiString GetLabelString() const override { return LabelString; }
    void Parse(const AnsiString& barcodeString) override;

    AnsiString GetProductNo() const override { return PartNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return SelCode; }
    AnsiString GetSerialNo() const override { return SerialNo; }
    AnsiString GetLotID() const override { return {}; }
    AnsiString GetBatchNo() const override { return {}; }
    AnsiString GetDateCode() const override { return {}; }
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID, const AnsiString&,
                 const AnsiString&) override
    {
        Compose(productNo, quantity, grouping, lotID);
    }

    bool ValidLabel = false;
    AnsiString DebugString, LabelString, PartNo, Text19To28, Text37To46, SelCode, SerialNo,
        Quantity;

private:
    bool Compare(const IBarcodeLabel& other, bool equal);
};

// A record of 324 characters: part number 1-18 (also the grouping), lot ID 19-26 "." 27-28,
// quantity 100-112 (its whole part). No tape-station set-up selects it.
class CBarcodeLabelVSMLK : public IBarcodeLabel, public ILabelInfo {
public:
    ICloneable* Clone() const override;
    bool operator==(const IBarcodeLabel& other) override { return Compare(other, true); }
    bool operator!=(const IBarcodeLabel& other) override { return Compare(other, false); }
    bool IsValid() const override { return ValidLabel; }
    AnsiString GetDebugString() const override { return DebugString; }
    AnsiString GetGroupingMark() const override { return {}; }
    AnsiString GetLabelString() const override { return LabelString; }
    void Parse(const AnsiString& barcodeString) override;

    AnsiString GetProductNo() const override { return PartNo; }
    AnsiString GetQuantity() const override { return Quantity; }
    AnsiString GetGrouping() const override { return Grouping; }
    AnsiString GetSerialNo() const override { return {}; }
    AnsiString GetLotID() const override { return LotID; }
    AnsiString GetBatchNo() const override { return {}; }
    AnsiString GetDateCode() const override { return {}; }
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID) override;
    void Compose(const AnsiString& productNo, const AnsiString& quantity,
                 const AnsiString& grouping, const AnsiString& lotID, const AnsiString&,
                 const AnsiString&) override
    {
        Compose(productNo, quantity, grouping, lotID);
    }

    bool ValidLabel = false;
    AnsiString DebugString, LabelString, PartNo, LotID, Grouping, Quantity;

private:
    bool Compare(const IBarcodeLabel& other, bool equal);
    void AppendUpdateLines();
};
