#pragma once
// The command buttons of the main window's tool strips both programs have: each one's design
// name, its short caption (the buttons carry no pictures) and its hint, the command's name. Each
// program places them and binds each to its menu item's handler.
#include <cstring>
#include <stdexcept>
#include <string>

namespace vcl {
class TObject;
}

namespace toolbuttons {

// A main window's tool button: its member, its design name and the handler of its menu item.
// KV_TOOL_BUTTON(member, handler) writes one of a window F's, the name written once.
template <class Form, class Button>
struct Binding {
    Button* Form::*member;
    const char* name;
    void (Form::*handler)(vcl::TObject*);
};
#define KV_TOOL_BUTTON(member, handler) {&F::member, #member, &F::handler},

struct Text {
    const char* name;
    const char* caption;
    const char* hint;
};

inline constexpr Text kTexts[] = {
    {"btnPassword", "Login", "Login or Logout"},
    {"btnExit", "Exit", "Exit Application"},
    {"btnStartLot", "Start Lot", "Start New Production Lot"},
    {"btnBinSorter", "Bins", "Bin Sorter/ Tubes Information"},
    {"btnMachineSetup", "Machine", "Machine Setup"},
    {"btnManualMode", "Manual", "Manual Mode Control"},
    {"btnErrMsgHistory", "History", "View Error Message History"},
    {"btnTester", "Tester", "Tester Diagnostic Mode"},
    {"btnBarcode", "Scanner", "Barcode Diagnostic Mode"},
    {"btnDetape", "Detape", "View Detape Information"},
    {"btnProductDirectory", "Product", "Chip Type Setup"},
    {"btnBinDef", "Bin Def", "Bin No Defination Setup"},
    {"btnReelType", "Reel", "Reel Type Setup"},
    {"btnShiftSetup", "Shift", "Shift Information Setup"},
    {"btnLotControl", "Lot Ctrl", "Production Lot Control "},
    {"btnEditErrMsg", "Errors", "Error Code / Message Setup"},
    {"btnSysSetup", "System", "System Application Setup"},
    {"btnSysPwdSetup", "Users", "System Password Setup"},
};

inline const Text& Of(const char* name)
{
    for (const Text& t : kTexts)
        if (std::strcmp(t.name, name) == 0) return t;
    throw std::logic_error(std::string("no tool button ") + name);
}

}  // namespace toolbuttons
