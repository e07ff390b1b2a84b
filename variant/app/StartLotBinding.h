#pragma once
#include "platform/rtl/Types.h"

// The lot start form bound to what the variant program has of its neighbours, once every form
// exists (the tape block of DB51 is made here for it).
void BindStartLot();
// The program's tape block of DB51 (the tape abort settings), made at the first call; the lot
// start and the module setup share it.
class CPLCTape;
CPLCTape* ProgramTape();
// The worker thread's questions to the lot start: whether a lot is active.
struct TMainThreadHost;
void BindStartLotThreadHooks(TMainThreadHost& host);
// The package type the lot start's control codes gave ("PKG0" .. "PKGJ", "PKGDEFAULT"); empty
// before the form is made.
AnsiString StartLotPackageType();
