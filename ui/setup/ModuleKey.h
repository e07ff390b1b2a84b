#pragma once
#include "platform/rtl/Strings.h"

#include <string>
#include <vector>

namespace registry {
class TRegistry;
}
using registry::TRegistry;

// The module switches' registry key ("Software\KAVRON\Modules" under HKEY_CURRENT_USER) as one
// table: each value's name, its control, what a fresh key holds and what the loader does when
// the value is missing. The module setup window loads and saves its controls through it; the
// rules live here, apart from the forms, so they can be driven with any key's contents.
namespace modulekey {

enum class Kind { Bool, Int, Text };

// What the loader does with a missing value: raise (the load stops there), or write a default
// and leave the control as it is.
enum class Missing { Fails, Written };

// As a missing default: the control's current index is written.
inline constexpr int kCurrent = -100;

struct Value {
    std::string value;    // registry value name
    std::string control;  // design name of its control
    Kind kind;
    Missing missing;
    bool fresh;              // written by a fresh key
    int missingDefault = 0;  // Int values only; kCurrent: the control's index
};

// In the order the saver writes them and the loader reads them (the vision descriptions are
// not among them: they have loaders of their own).
const std::vector<Value>& Values();

// The controls behind the values, by the value's row.
class Controls {
public:
    virtual ~Controls() = default;
    virtual bool Checked(const Value& v) const = 0;
    virtual void SetChecked(const Value& v, bool on) = 0;
    virtual int Index(const Value& v) const = 0;
    virtual void SetIndex(const Value& v, int index) = 0;
    virtual AnsiString Text(const Value& v) const = 0;
    virtual void SetText(const Value& v, const AnsiString& text) = 0;
};

// Writes the fresh-key values into the open key.
void WriteDefaults(TRegistry& key);
// One pass in the table's order: each value read into its control, or, when missing, written
// with its default or (Missing::Fails) raising ERegistryException, the controls not yet reached
// keeping their states. A value of another type raises too.
void Load(TRegistry& key, Controls& controls);
// Every value from its control.
void Save(TRegistry& key, const Controls& controls);

}  // namespace modulekey
