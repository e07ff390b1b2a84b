// The primary program keeps its yield counter in DB3 only.
#include "plc/PCPLC.h"

void TPCPLC::MirrorYieldCountersAtStart() {}

void TPCPLC::YieldCountersRead() {}
