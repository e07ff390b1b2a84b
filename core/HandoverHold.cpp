#include "core/HandoverHold.h"

std::atomic<bool> HandoverHold{true};
