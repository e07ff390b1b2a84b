// The primary program's message table is the shared one throughout.
#include "tests/core/OwnMessages.h"

namespace kvtest {

const std::set<int>& OwnMessageNumbers()
{
    static const std::set<int> none;
    return none;
}

}  // namespace kvtest
