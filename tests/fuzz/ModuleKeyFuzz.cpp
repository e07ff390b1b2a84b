// The module switches' key as any registry file may leave it (a backup restored, a hand-edited
// export): the loader either reads every value or stops with the registry error at a value the
// key must have, never with anything else; after a full load every value is in the key; what
// the controls then hold saves and loads back unchanged. Input: a registry file's text.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "ui/setup/ModuleKey.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

namespace {

constexpr const char* kKey = "Software\\KAVRON\\Modules";

// Controls that keep what they are given, by design name.
class Controls : public modulekey::Controls {
public:
    bool Checked(const std::string& c) const override { return Get(checked_, c); }
    void SetChecked(const std::string& c, bool on) override { checked_[c] = on; }
    int Index(const std::string& c) const override { return Get(index_, c); }
    void SetIndex(const std::string& c, int index) override { index_[c] = index; }
    AnsiString Text(const std::string& c) const override { return Get(text_, c); }
    void SetText(const std::string& c, const AnsiString& t) override { text_[c] = t; }
    // What each control shows (one never set shows its empty state).
    bool SameAs(const Controls& o) const
    {
        return Same(checked_, o.checked_) && Same(index_, o.index_) && Same(text_, o.text_);
    }

private:
    template <class M>
    static typename M::mapped_type Get(const M& m, const std::string& c)
    {
        const auto it = m.find(c);
        return it == m.end() ? typename M::mapped_type{} : it->second;
    }
    template <class M>
    static bool Same(const M& a, const M& b)
    {
        for (const auto& [c, v] : a)
            if (Get(b, c) != v) return false;
        for (const auto& [c, v] : b)
            if (Get(a, c) != v) return false;
        return true;
    }
    std::map<std::string, bool> checked_;
    std::map<std::string, int> index_;
    std::map<std::string, AnsiString> text_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::ClearRegistry();
    try {
        registry::ImportRegText(kvfuzz::Text(data, size));
    } catch (const ERegistryException&) {
        return 0;
    }
    TRegistry reg;
    if (!reg.OpenKey(kKey, true)) kvfuzz::Fail("the key cannot be opened");
    Controls controls;
    try {
        modulekey::Load(reg, controls);
    } catch (const ERegistryException&) {
        return 0;  // a value the key must have is missing or of another type
    } catch (const std::exception& e) {
        kvfuzz::Fail("the load failed otherwise", e.what());
    }
    for (const modulekey::Row& v : modulekey::Values())
        kvfuzz::Check(reg.ValueExists(v.Name), "a value missing after a full load", v.Name);
    modulekey::Save(reg, controls);
    Controls again;
    modulekey::Load(reg, again);
    kvfuzz::Check(again.SameAs(controls), "saved controls load back otherwise");
    return 0;
}
