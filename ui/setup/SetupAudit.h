#pragma once
#include "platform/rtl/Strings.h"

#include <vector>

// The change audit of the setup windows as data: each audited item is one descriptor, built from
// the controls and the value in force before anything is stored, so a field that does not
// convert stops the OK before the first line. The lines are then written in the items' order.
namespace setupaudit {

// How Before and After are compared: the numbers behind them (numbers, switches as 0 or 1,
// indices), or the texts exactly (case counts).
enum class Compare { Value, Text };

struct Item {
    int order;                 // place in the whole audit walk
    const char* pattern;       // six %s or %d slots: stamp, staff, operator, item, before, after
    AnsiString item;           // read from a caption at run time
    AnsiString before, after;  // as written into the line
    Compare compare = Compare::Value;
    long long beforeValue = 0, afterValue = 0;  // compared when compare is Value
    // A second line for a feature's own log, without stamp: staff, operator, item, before,
    // after; nullptr when the item has none.
    const char* sidePattern = nullptr;
    // A labelled item (a user word or bit) fills eight slots: stamp, staff, operator, item,
    // label before, label after, before, after; it differs when its label or its value does.
    bool labelled = false;
    AnsiString beforeLabel{}, afterLabel{};
};

// A number item, a switch item (written 0 or 1) and a text item.
Item Number(int order, const char* pattern, AnsiString item, long long before, long long after);
Item Switch(int order, const char* pattern, AnsiString item, bool before, bool after);
Item Text(int order, const char* pattern, AnsiString item, AnsiString before, AnsiString after);
// An item written with texts (a box's item captions) but compared by the values behind them.
Item Shown(int order, const char* pattern, AnsiString item, AnsiString before, AnsiString after,
           long long beforeValue, long long afterValue);
Item Labelled(int order, const char* pattern, AnsiString item, AnsiString beforeLabel,
              AnsiString afterLabel, long long before, long long after);

bool Differs(const Item& item);

// The pattern with its slots filled in turn by values; "%%" is one percent sign. Only the
// slots' places are taken from the pattern, never a conversion, so the texts cannot change
// what is formatted.
AnsiString Fill(const char* pattern, const std::vector<AnsiString>& values);

// The items in their walk order (a stable sort: items of one order stay as given).
std::vector<Item> Sorted(std::vector<Item> items);

// One item's audit line and its side line.
AnsiString Line(const Item& item, const AnsiString& stamp, const AnsiString& staff,
                const AnsiString& op);
AnsiString SideLine(const Item& item, const AnsiString& staff, const AnsiString& op);

// The lines of the changed items in their order (a stable sort: items of one order stay as
// given), each led by the stamp, staff ID and operator name.
std::vector<AnsiString> Lines(std::vector<Item> items, const AnsiString& stamp,
                              const AnsiString& staff, const AnsiString& op);

// The stamp of one run: short date, ", ", long time.
AnsiString Stamp();

// A whole number from an edit's text; a text that is not one raises the standard conversion
// error, with the field's name after it, so the box names what stopped the OK.
int ToInt(const AnsiString& text, const AnsiString& field);
// The same for a value that must lie from lo to hi (a field the soft PLC takes as one word): one
// outside them raises the conversion error "'<text>' is outside <lo> to <hi> (<field>)".
int ToIntIn(const AnsiString& text, const AnsiString& field, int lo, int hi);

// Whether the text is a whole number from lo to hi written in decimal digits only: "$10" or
// "0x10" would read as numbers and reach a link as a host name or another port.
bool IsDecimalIn(const AnsiString& text, int lo, int hi);

// The TCP ports the links take, for the port edits' exit checks and the OK alike: a client
// cannot connect to port 0, and a server on it listens where no tester looks.
inline constexpr int kPortMin = 1;
inline constexpr int kPortMax = 65535;
inline constexpr const char* kPortRangeBox = "Please insert value between 1 to 65535";

// An address text (a link's parts joined with ".") cut for four part edits: leading dots are
// skipped, a run of dots is one cut, a missing piece is empty and a fifth piece is dropped.
std::vector<AnsiString> AddressParts(const AnsiString& address);

}  // namespace setupaudit
