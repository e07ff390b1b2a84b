#include "platform/rtl/RealTimeThread.h"

namespace rtl {
namespace {
thread_local bool t_realTime = false;
}

void MarkThisThreadRealTime() { t_realTime = true; }
bool ThisThreadIsRealTime() { return t_realTime; }

}  // namespace rtl
