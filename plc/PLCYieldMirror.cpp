// The primary program keeps its yield counter in DB3 only.
#include "plc/PCPLC.h"

bool TPCPLC::MirrorYieldCountersAtStart() { return true; }

void TPCPLC::YieldCountersRead() {}

void TPCPLC::YieldCountersCleared(std::span<const int>) {}
