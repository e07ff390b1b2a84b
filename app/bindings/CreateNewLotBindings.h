#pragma once

class TfrmCreateNewLot;

// The program's parts of the dialog (main window, module setup, machine data, host link, master
// data), looked up at each call.
void BindCreateNewLotLinks(TfrmCreateNewLot& form);

// The lot start's and the sub-chip type editor's reading of the module setup's "MC Result".
void BindMCResultChoice();
