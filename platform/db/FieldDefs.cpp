#include "platform/db/FieldDefs.h"

#include "platform/rtl/Strings.h"

namespace db {

TFieldDef* TFieldDefs::Add(const AnsiString& name, TFieldType type, int size, bool required)
{
    items_.push_back(std::make_unique<TFieldDef>(name, type, size, required));
    return items_.back().get();
}

int TFieldDefs::IndexOf(const AnsiString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (AnsiSameText(items_[i]->Name(), name)) return int(i);
    }
    return -1;
}

TFieldDef* TFieldDefs::Find(const AnsiString& name) const
{
    int i = IndexOf(name);
    if (i < 0) throw EDatabaseError("Field '" + name + "' not found");
    return items_[size_t(i)].get();
}

TIndexDef* TIndexDefs::Add(const AnsiString& name, const AnsiString& fields, TIndexOptions options)
{
    items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
    return items_.back().get();
}

int TIndexDefs::IndexOf(const AnsiString& name) const
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (AnsiSameText(items_[i]->Name(), name)) return int(i);
    }
    return -1;
}

}  // namespace db
