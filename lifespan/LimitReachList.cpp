#include "lifespan/LimitReachList.h"

#include "lifespan/LifespanCatalogue.h"
#include "platform/registry/Registry.h"

#include <algorithm>

CLimitReachList::CLimitReachList()
{
    for (const structLifeSpanDetail& e : LifespanCatalogue()) {
        vectorLimitReachDetail d;
        d.ControlName = e.CheckBoxName;
        list_.push_back(d);
    }
}

namespace {

template <class List>
auto Find(List& list, const AnsiString& key)
{
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& d) { return d.ControlName == key; });
}

// The registry name of a counter's value of one family: "LifeSpan" + kind word + family + number.
AnsiString ValueName(const structLifeSpanDetail& e, const char* family)
{
    const char* kind = e.Kind == TLifespanKind::TestProbe     ? "TestProbe"
                       : e.Kind == TLifespanKind::SorterChute ? "SorterChute"
                                                              : "Other";
    return AnsiString("LifeSpan") + kind + family + std::to_string(e.Number);
}

}  // namespace

bool CLimitReachList::IsPercentReached(const AnsiString& key) const
{
    const auto it = Find(list_, key);
    return it != list_.end() && it->PercentReached;
}
bool CLimitReachList::IsLimitReached(const AnsiString& key) const
{
    const auto it = Find(list_, key);
    return it != list_.end() && it->LimitReached;
}
bool CLimitReachList::AnyLifespanLimitReached() const
{
    return std::any_of(list_.begin(), list_.end(), [](const auto& d) { return d.LimitReached; });
}
AnsiString CLimitReachList::GetLimitReachColour(const AnsiString& key) const
{
    const auto it = Find(list_, key);
    return it != list_.end() ? it->ColourName : AnsiString();
}
bool CLimitReachList::LimitReachListContains(const AnsiString& key) const
{
    return Find(list_, key) != list_.end();
}
void CLimitReachList::SetPercentReached(const AnsiString& key, bool flag)
{
    for (auto& d : list_)
        if (d.ControlName == key) d.PercentReached = flag;
}
void CLimitReachList::SetLimitReached(const AnsiString& key, bool flag)
{
    for (auto& d : list_)
        if (d.ControlName == key) d.LimitReached = flag;
}
void CLimitReachList::SetLimitReachColour(const AnsiString& key, const AnsiString& colour)
{
    for (auto& d : list_)
        if (d.ControlName == key) d.ColourName = colour;
}

void CLimitReachList::Mark(const AnsiString& key, const AnsiString& colour, bool limit)
{
    if (LimitReachListContains(key)) {
        SetLimitReachColour(key, colour);
        if (limit)
            SetLimitReached(key, true);
        else
            SetPercentReached(key, true);
        SaveLimitReachFlags();
    }
    if (Refresh) Refresh();
}
void CLimitReachList::MarkPercentReached(const AnsiString& key, const AnsiString& colour)
{
    Mark(key, colour, false);
}
void CLimitReachList::MarkLimitReached(const AnsiString& key, const AnsiString& colour)
{
    Mark(key, colour, true);
}

void CLimitReachList::Clear(const AnsiString& key)
{
    if (!LimitReachListContains(key)) return;
    SetPercentReached(key, false);
    SetLimitReached(key, false);
    SetLimitReachColour(key, "clGreen");
    SaveLimitReachFlags();
}

bool CLimitReachList::LoadLimitReachFlags()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LimitReachKey, true)) return false;
        const auto& catalogue = LifespanCatalogue();
        // A stored flag is taken; a missing one is written from the entry.
        const auto flags = [&](const char* family, auto isSet, auto set) {
            for (const structLifeSpanDetail& e : catalogue) {
                const AnsiString name = ValueName(e, family);
                if (reg.ValueExists(name))
                    (this->*set)(e.CheckBoxName, reg.ReadInteger(name) != 0);
                else
                    reg.WriteInteger(name, (this->*isSet)(e.CheckBoxName) ? 1 : 0);
            }
        };
        flags("PercentReach", &CLimitReachList::IsPercentReached,
              &CLimitReachList::SetPercentReached);
        flags("LimitReach", &CLimitReachList::IsLimitReached, &CLimitReachList::SetLimitReached);
        for (const structLifeSpanDetail& e : catalogue) {
            const AnsiString name = ValueName(e, "DisplayColor");
            if (reg.ValueExists(name))
                SetLimitReachColour(e.CheckBoxName, reg.ReadString(name));
            else
                reg.WriteString(name, GetLimitReachColour(e.CheckBoxName));
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CLimitReachList::SaveLimitReachFlags()
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(LimitReachKey, true)) return false;
        const auto& catalogue = LifespanCatalogue();
        for (const structLifeSpanDetail& e : catalogue)
            reg.WriteInteger(ValueName(e, "PercentReach"),
                             IsPercentReached(e.CheckBoxName) ? 1 : 0);
        for (const structLifeSpanDetail& e : catalogue)
            reg.WriteInteger(ValueName(e, "LimitReach"), IsLimitReached(e.CheckBoxName) ? 1 : 0);
        for (const structLifeSpanDetail& e : catalogue)
            reg.WriteString(ValueName(e, "DisplayColor"), GetLimitReachColour(e.CheckBoxName));
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
