#pragma once
#include "platform/db/DbTypes.h"

#include <functional>

namespace db {

class TDataSet;

// One field of a dataset's current row. Reading a blank (null) field gives "", 0, 0.0, false;
// `IsNull` tells a blank field from empty text. Writing needs the dataset in edit or insert
// state; an alpha text longer than the field is cut to its width.
class TField {
public:
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const AnsiString& FieldName() const { return name_; }
    TFieldType DataType() const { return type_; }
    int Size() const { return size_; }
    bool Required() const { return required_; }
    int Index() const { return index_; }
    int FieldNo() const { return index_ + 1; }
    TDataSet* DataSet() const { return dataSet_; }

    const AnsiString& DisplayLabel() const { return label_; }
    void setDisplayLabel(const AnsiString& label) { label_ = label; }
    int DisplayWidth() const;
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool v) { readOnly_ = v; }

    bool IsNull() const;
    Variant Value() const;
    AnsiString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    AnsiString Text() const { return AsString(); }
    AnsiString DisplayText() const { return AsString(); }

    void setValue(const Variant& v);
    void setAsString(const AnsiString& v);
    void setAsInteger(int v);
    void setAsFloat(double v);
    void setAsDateTime(TDateTime v);
    void setAsBoolean(bool v);
    void setText(const AnsiString& v) { setAsString(v); }
    void Clear();

    // After a new value is stored in the field.
    std::function<void(TField* sender)> OnChange;

private:
    friend class TDataSet;
    TField(TDataSet* dataSet, int index, AnsiString name, TFieldType type, int size, bool required);
    void Store(const Variant& held);

    TDataSet* dataSet_;
    int index_;
    AnsiString name_;
    TFieldType type_;
    int size_;
    bool required_;
    AnsiString label_;
    bool visible_ = true;
    bool readOnly_ = false;
};

}  // namespace db
