#pragma once
#include "model/BinCounter.h"
#include "model/BinGroupings.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <utility>

// What every counted bin class of the model shares besides the counter rule: its number, name,
// caption, bag number and five groupings, and its persistence. Derived names its registry values
// in Record(forLoad), a CRegistryRecord in the order of a load or of a save; Load and Save walk
// it, and a bin with number 0 is neither loaded nor saved. Every setter saves at once on the
// calling thread; "saves without name" leaves the registry's name and kind as they are.
template <class Derived>
class CCountedBin : public CBinCounter {
public:
    bool Save(bool withName) { return Number == 0 || self().Record(false).Save(withName); }
    bool Load() { return Number == 0 || self().Record(true).Load(); }

    // The counter rule, then a save without name on every call that is not ignored.
    void SetCurrentCounter(std::uint32_t value)
    {
        if (ApplyCounter(value)) Save(false);
    }
    // A different bag number is stored and the bin saved without name.
    void SetBagNo(int bagNo)
    {
        if (bagNo == BagNo) return;
        BagNo = bagNo;
        Save(false);
    }
    // "" for an index above 4.
    AnsiString GetBinGrouping(unsigned index) const { return groupings_.Get(index); }
    // A different text at index 0 to 4 is stored and the bin saved without name.
    void SetBinGrouping(unsigned index, const AnsiString& text)
    {
        if (groupings_.Set(index, text)) Save(false);
    }
    // All five become the text; saved without name on every call.
    bool SetAllBinGroupings(const AnsiString& text)
    {
        groupings_.SetAll(text);
        return Save(false);
    }

    const int Number;
    AnsiString BinName;
    int BagNo = 0;
    AnsiString BinCaption;

protected:
    CCountedBin(int number, AnsiString name, AnsiString caption)
        : Number(number), BinName(std::move(name)), BinCaption(std::move(caption))
    {
    }

    // A different name is stored and the bin saved, with or without name as the class has it.
    void Rename(const AnsiString& name, bool withName)
    {
        if (name == BinName) return;
        BinName = name;
        Save(withName);
    }
    // Retest units: ignored while frozen; else added and the bin saved without name.
    void AddRetest(std::int32_t& counter, int units)
    {
        if (IsFrozen()) return;
        counter = std::int32_t(std::uint32_t(counter) + std::uint32_t(units));
        Save(false);
    }
    // Counts, groupings and bag number back to 0 or "", for the classes' own clears.
    void ClearCountsAndGroupings()
    {
        ClearCounters();
        groupings_.Clear();
        BagNo = 0;
    }

    CBinGroupings groupings_;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};
