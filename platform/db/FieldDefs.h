#pragma once
#include "platform/db/DbTypes.h"

#include <memory>
#include <vector>

namespace db {

// The definition of one field for creating a table, or of an open table's field.
class TFieldDef {
public:
    TFieldDef(AnsiString name, TFieldType type, int size, bool required)
        : name_(std::move(name)), type_(type), size_(size), required_(required)
    {
    }
    const AnsiString& Name() const { return name_; }
    void setName(const AnsiString& v) { name_ = v; }
    TFieldType DataType() const { return type_; }
    void setDataType(TFieldType v) { type_ = v; }
    int Size() const { return size_; }
    void setSize(int v) { size_ = v; }
    bool Required() const { return required_; }
    void setRequired(bool v) { required_ = v; }

private:
    AnsiString name_;
    TFieldType type_;
    int size_;
    bool required_;
};

class TFieldDefs {
public:
    void Clear() { items_.clear(); }
    TFieldDef* Add(const AnsiString& name, TFieldType type, int size = 0, bool required = false);
    int Count() const { return int(items_.size()); }
    TFieldDef* Items(int index) const { return items_.at(size_t(index)).get(); }
    int IndexOf(const AnsiString& name) const;      // -1 when missing; without case
    TFieldDef* Find(const AnsiString& name) const;  // raises when missing

private:
    std::vector<std::unique_ptr<TFieldDef>> items_;
};

// The definition of an index: its fields "A;B" and options (ixPrimary for the key).
class TIndexDef {
public:
    TIndexDef(AnsiString name, AnsiString fields, TIndexOptions options)
        : name_(std::move(name)), fields_(std::move(fields)), options_(options)
    {
    }
    const AnsiString& Name() const { return name_; }
    const AnsiString& Fields() const { return fields_; }
    TIndexOptions Options() const { return options_; }

private:
    AnsiString name_;
    AnsiString fields_;
    TIndexOptions options_;
};

class TIndexDefs {
public:
    void Clear() { items_.clear(); }
    TIndexDef* Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options);
    int Count() const { return int(items_.size()); }
    TIndexDef* Items(int index) const { return items_.at(size_t(index)).get(); }
    int IndexOf(const AnsiString& name) const;

private:
    std::vector<std::unique_ptr<TIndexDef>> items_;
};

}  // namespace db
