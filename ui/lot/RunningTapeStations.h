#pragma once
// Where each tape station's running-lot setup lives in the settings object: the reel on it
// (product number, group, required quantity), its tape size, leader and trailer, its ten MC
// result bins, its activation, and the taped quantity and tape lengths its main-window panel
// shows. Index 0 is station 1. The lot start forms of both programs and the main window's tape
// panels read and write the stations through this one table.
#include "core/GlobalVariable.h"

namespace tapestations {

struct RunningStation {
    AnsiString TGlobalVariable::*BauNo;
    AnsiString TGlobalVariable::*Group;
    AnsiString TGlobalVariable::*Qty;
    int TGlobalVariable::*Size;
    int TGlobalVariable::*Leader;
    int TGlobalVariable::*Trailer;
    int TGlobalVariable::*MCResult[10];
    bool TGlobalVariable::*Activated;
    AnsiString TGlobalVariable::*DisplayTapeQty;
    int TGlobalVariable::*TapeLength;
    int TGlobalVariable::*CTapeLength;
};

#define KV_RUNNING_STATION(N)                                                            \
    RunningStation                                                                       \
    {                                                                                    \
        &TGlobalVariable::Tape##N##ScanLotNo, &TGlobalVariable::Tape##N##ScanGroup,      \
            &TGlobalVariable::Tape##N##ScanQty, &TGlobalVariable::Tape##N##SizeSet,      \
            &TGlobalVariable::Tape##N##LeaderSet, &TGlobalVariable::Tape##N##TrailerSet, \
            {&TGlobalVariable::MCBinForTape##N##MCResult1,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult2,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult3,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult4,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult5,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult6,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult7,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult8,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult9,                               \
             &TGlobalVariable::MCBinForTape##N##MCResult10},                             \
            &TGlobalVariable::ActivatedTS##N, &TGlobalVariable::Tape##N##DisplayTapeQty, \
            &TGlobalVariable::TapeLengthTS##N, &TGlobalVariable::CTapeLengthTS##N        \
    }
inline constexpr RunningStation kRunning[6] = {KV_RUNNING_STATION(1), KV_RUNNING_STATION(2),
                                               KV_RUNNING_STATION(3), KV_RUNNING_STATION(4),
                                               KV_RUNNING_STATION(5), KV_RUNNING_STATION(6)};
#undef KV_RUNNING_STATION

}  // namespace tapestations
