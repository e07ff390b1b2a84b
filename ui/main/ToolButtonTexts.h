#pragma once
// The command buttons of the main window's tool strips both programs have: each one's design
// name, its short caption (the buttons carry no pictures) and its hint, the command's name. Each
// program places them and binds each to its menu item's handler.
#include <cstring>
#include <stdexcept>
#include <string>

namespace toolbuttons {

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
