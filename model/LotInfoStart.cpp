// How the lot's input quantities come back at a start.
#include "model/LotInfo.h"

CLotInfo::CLotInfo() { Load(); }
