#pragma once
#include "sequence/MainThreadHost.h"

#include <functional>

class CFlexiBin;

// The machine cycle's hooks of the tester form's flexible bin assignment, the same in both
// programs: the bin-full threshold (compared without sign: a negative setting is a very large
// threshold), each sort bin's sent flag, the free location bins of drawer A and the program bin
// of a location bin. `flexiBin` is asked at each call; nullptr answers "no" and 0.
void BindFlexiBinHost(TMainThreadHost& host, std::function<CFlexiBin*()> flexiBin);
