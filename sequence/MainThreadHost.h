#pragma once
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <functional>

class CBinSorter;
class CCFTVarianceCount;
class CHandlerBinSorter;
class CLotInfo;
class COtherRejectBinSorter;
class CPLCHYBDB;
class CPLCReadDB53;
class CPLCSeqResetButton;
class CPLCUserSettings;
class CVisionRejectBinSorter;
class TGlobalVariable;
class TPCPLC;

// Everything the machine cycle reaches besides itself: the PLC link and parameter blocks, the
// bin model, the count engine, and the operations of other windows and of the lot model as
// callbacks. The main window fills it before it starts the thread. A null pointer or an empty
// callback stands for a part that does not exist (yet): the cycle skips what needs it, and a
// question it cannot ask is answered "no".
//
// The pointers and flags are read on the worker thread as they stand (each a plain switch set on
// the GUI thread); the objects behind them are used only inside the calls handed to the GUI thread,
// except the PLC link, whose counter and handshake calls are the worker's.
struct TMainThreadHost {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "sequence/MainThreadHost.def"
#undef KV_HOOK
#undef KV_FIELD
};
