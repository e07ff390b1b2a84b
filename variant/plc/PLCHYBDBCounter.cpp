// The variant's main window resets a high-yield container's count once it has printed the
// container's label.
#include "plc/PLCHYBDB.h"

#include "plc/BlockMessage.h"
#include "plc/PCPLC.h"
#include "platform/rtl/DurableWrite.h"

#include <algorithm>
#include <cstdint>
#include <string>

bool CPLCHYBDB::SetDB84Word(int n, int value)
{
    ReadHYBBlocks();  // a failed read has shown its box; the reset goes on
    if (n < 0 || n >= Words) return false;
    const int cached = DB84Words[size_t(n)];
    DB84Words[size_t(n)] = value;
    if (!Activated) return true;
    const bool inBlock = 2 * n <= DB84->MaxWordIndex;
    const uint16_t held = inBlock ? DB84->GetDataWord(2 * n) : 0;
    // Only the container's word goes out: the soft PLC counts the other containers into DB84 all
    // the while, and a whole-block write would put back their counts as read a moment ago. A
    // block shorter than the container's word cannot take it; the write box says so.
    if (inBlock) DB84->SetDataWord(2 * n, uint16_t(value));
    if (DB84->WriteRange(2 * n, 2)) {
        // Emptied by the program: a soft PLC restarted before the next read, or started afresh
        // after a power cut, is not given the labelled bag's count again. Forgotten before the
        // reset is told as held, so no point after it gives the count back.
        if (link_ && value == 0) link_->ForgetHighYieldCount(n);
        // The soft PLC holds the reset from here: a kill before the caller's record of it is
        // a point the program must recover from, as after a mailbox clear.
        rtl::durable::Written("plc DB84.DBW" + std::to_string(2 * n) + " " + std::to_string(value));
        return true;
    }
    // The copy keeps what the soft PLC still holds: a scan after the failed reset sees the
    // container's count, not an empty container.
    DB84Words[size_t(n)] = cached;
    if (inBlock) DB84->SetDataWord(2 * n, held);
    plcmsg::ShowFailure("Unable to write HYB DB84. Size must > 32 words!",
                        "CPLCHYBDB - WriteCounter");
    return false;
}

bool CPLCHYBDB::TakeDB84Count(int n, int counted)
{
    // The container's word lowered by the bag's count alone: units the soft PLC put into the
    // container while its label printed stay there for the next bag. Without the link's read of
    // the word the reset is the plain one.
    std::uint32_t left = 0;
    if (!link_ || !Activated || n < 1 || n >= Words ||
        !link_->TakeBag(84, 2 * n, std::uint32_t(std::max(counted, 0)), left))
        return SetDB84Word(n, 0);
    DB84Words[size_t(n)] = int(left);
    if (2 * n <= DB84->MaxWordIndex) DB84->SetDataWord(2 * n, uint16_t(left));
    // As SetDB84Word's reset: a kill from here finds the soft PLC holding it.
    rtl::durable::Written("plc DB84.DBW" + std::to_string(2 * n) + " " + std::to_string(left));
    return true;
}
