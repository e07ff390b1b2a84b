// The variant program's own texts: the lot start's missing chip type, the end-lot question, the
// vision polarity and orientation retests, and the QA bins' retests it does not have.
#include "tests/core/OwnMessages.h"

namespace kvtest {

const std::set<int>& OwnMessageNumbers()
{
    static const std::set<int> numbers = {310, 521, 3015, 3089, 3090, 3289, 3290};
    return numbers;
}

}  // namespace kvtest
