#pragma once
#include "core/Exception.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Types.h"

#include <map>

// A map from a text key to a pointer. Keys are trimmed and upper-cased (Windows-1252 letters)
// before they are stored or looked up, so " machineReport " and "MACHINEREPORT" name one entry.
// The map does not own what its values point to.
template <typename T>
class TDataMap {
public:
    // A key made only of blanks is ignored; a key already present raises code 7.
    void Add(AnsiString key, T value)
    {
        const AnsiString k = Normalise(key);
        if (data_.count(k) != 0) {
            throw EException(7, 0, "TDataMap.Add." + k, __FILE__, "TDataMap<T>::Add", __LINE__);
        }
        if (k.empty()) return;
        data_.emplace(k, value);
    }

    // A key that is not present raises code 8.
    T GetData(AnsiString key) const
    {
        const AnsiString k = Normalise(key);
        const auto it = data_.find(k);
        if (it == data_.end()) {
            throw EException(8, 0, "TDataMap.GetData." + k, __FILE__, "TDataMap<T>::GetData",
                             __LINE__);
        }
        return it->second;
    }

    int Count() const { return int(data_.size()); }

private:
    static AnsiString Normalise(const AnsiString& key) { return AnsiUpperCase(Trim(key)); }

    std::map<AnsiString, T> data_;
};
