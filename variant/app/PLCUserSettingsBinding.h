#pragma once

// Once the main window has made its blocks: the PLC user settings window's links, the main
// window's DB52, DB53 and high-yield block, its login and machine state, the user panel's staff
// and operator texts, the machine data's good-bin range.
void BindPLCUserSettings();
