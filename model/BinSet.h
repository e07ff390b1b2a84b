#pragma once
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

// What every sorter of the bin model does alike over its bins, whatever their class: owns them
// (bin n at position n - 1), finds them, freezes and clears them, names them by a label pattern,
// sums them, and keeps its settings in Derived::SettingsRecord(). Used on the GUI thread only.
template <class Derived, class Bin>
class CBinSet {
public:
    CBinSet(const CBinSet&) = delete;
    CBinSet& operator=(const CBinSet&) = delete;

    // Bin n, or null for 0 and numbers above the bin count.
    Bin* GetBin(unsigned n) const
    {
        return n >= 1 && n <= bins_.size() ? bins_[n - 1].get() : nullptr;
    }
    unsigned GetBinCount() const { return unsigned(bins_.size()); }

    // Every bin cleared in number order.
    void ClearAll()
    {
        for (const auto& bin : bins_) bin->Clear();
    }
    // Freezes or releases every bin; writes nothing.
    void SetAllFrozen(bool frozen)
    {
        for (const auto& bin : bins_) bin->SetFrozen(frozen);
    }

    bool LoadSettings() { return self().SettingsRecord().Load(); }
    bool SaveSettings() { return self().SettingsRecord().Save(); }

protected:
    CBinSet() = default;
    ~CBinSet() = default;

    // Bins 1 to count, built in number order; each loads itself as it is built. `more` goes to
    // every bin's constructor after its number.
    template <class Number = int, class... More>
    void BuildBins(unsigned count, const More&... more)
    {
        bins_.reserve(count);
        for (unsigned n = 1; n <= count; ++n)
            bins_.push_back(std::make_unique<Bin>(Number(n), more...));
    }

    // A different value is stored and the settings saved; an equal one writes nothing.
    template <class T>
    void ChangeSetting(T& field, const T& value)
    {
        if (field == value) return;
        field = value;
        SaveSettings();
    }

    // A label is written into a bin as all five of its groupings, then as its name.
    static void WriteLabel(Bin& bin, const AnsiString& label)
    {
        bin.SetAllBinGroupings(label);
        bin.SetBinName(label);
    }
    // Every bin i gets the label Format(pattern, i).
    void NameAll(const char* pattern)
    {
        for (unsigned i = 1; i <= GetBinCount(); ++i) WriteLabel(*GetBin(i), Format(pattern, i));
    }
    // Bin n gets its label Format(pattern, n); any other n changes nothing.
    void ResetLabel(int n, const char* pattern)
    {
        if (Bin* bin = Find(n)) WriteLabel(*bin, Format(pattern, n));
    }
    // One grouping of bin n, after which the bin's name follows its first grouping.
    static void GroupAndName(Bin& bin, unsigned index, const AnsiString& text)
    {
        bin.SetBinGrouping(index, text);
        bin.SetBinName(bin.GetBinGrouping(0));
    }
    void GroupAndName(int n, unsigned index, const AnsiString& text)
    {
        if (Bin* bin = Find(n)) GroupAndName(*bin, index, text);
    }
    Bin* Find(int n) const { return n >= 1 ? GetBin(unsigned(n)) : nullptr; }

    // The sum of value(bin) over bins first to first + count - 1, 32-bit wrapping; numbers
    // outside the bins add nothing and a count of 0 or less gives 0.
    template <class Value>
    int SumRange(unsigned first, int count, Value value) const
    {
        if (count <= 0) return 0;
        const std::uint64_t last = std::uint64_t(first) + std::uint64_t(count) - 1;
        std::uint32_t sum = 0;
        for (std::uint64_t n = first < 1 ? 1 : first; n <= last && n <= bins_.size(); ++n) {
            sum += std::uint32_t(value(*bins_[n - 1]));
        }
        return int(sum);
    }
    int RangeTotal(unsigned first, int count) const
    {
        return SumRange(first, count, [](const Bin& b) { return b.GetTotal(); });
    }
    int RangeRetest(unsigned first, int count) const
    {
        return SumRange(first, count, [](const Bin& b) { return b.RetestAccumulatedCounter; });
    }

    std::vector<std::unique_ptr<Bin>> bins_;

private:
    Derived& self() { return static_cast<Derived&>(*this); }
};
