#pragma once
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Strings.h"

#include <string>

// The module switches' registry key ("Software\KAVRON\Modules" under HKEY_CURRENT_USER) as one
// table of rows: each value's name, its control, what a fresh key holds and what the loader does
// when the value is missing (raise, the load stopping there; or write a default and leave the
// control as it is). The module setup window loads and saves its controls through it; the rules
// live here, apart from the forms, so they can be driven with any key's contents.
namespace modulekey {

// The controls behind the values, by their design names.
class Controls {
public:
    virtual ~Controls() = default;
    virtual bool Checked(const std::string& control) const = 0;
    virtual void SetChecked(const std::string& control, bool on) = 0;
    virtual int Index(const std::string& control) const = 0;
    virtual void SetIndex(const std::string& control, int index) = 0;
    virtual AnsiString Text(const std::string& control) const = 0;
    virtual void SetText(const std::string& control, const AnsiString& text) = 0;
};

using Row = registry::Row<Controls>;
using Rows = registry::Rows<Controls>;

// In the order the saver writes them and the loader reads them (the vision descriptions are
// not among them: they have loaders of their own).
const Rows& Values();

// Writes the fresh-key values into the open key.
void WriteDefaults(TRegistry& key);
// One pass in the table's order: each value read into its control, or, when missing, written
// with its default or raising ERegistryException, the controls not yet reached keeping their
// states. A value of another type raises too.
void Load(TRegistry& key, Controls& controls);
// Every value from its control.
void Save(TRegistry& key, const Controls& controls);

}  // namespace modulekey
