/*
 * Forwards Store's static calls to the one process-wide Tree, announcing each flush only after it
 * succeeded.
 */
#include "platform/registry/Store.h"

#include "platform/registry/StoreTree.h"
#include "platform/rtl/DurableWrite.h"

#include <string>

namespace registry {

using detail::Tree;

namespace {
bool FlushAs(const char* step)
{
    if (!Tree::Instance().Flush()) return false;
    rtl::durable::Written(step ? std::string("store flush ") + step : std::string("store flush"));
    return true;
}
}  // namespace

bool Store::Flush() { return FlushAs(nullptr); }
bool Store::MakeDurable(const char* step)
{
    if (FlushAs(step)) return true;
    // Reached only when the flush failed: a ReadOnly or MemoryOnly session has no file to bring up
    // to date, so it still answers true.
    return CurrentStatus().mode != Mode::ReadWrite;
}
void Store::Shutdown() { Tree::Instance().Shutdown(); }
std::string Store::FileName() { return Tree::Get().FileName(); }
Store::Status Store::CurrentStatus() { return Tree::Get().Status(); }
void Store::ResetForTests() { Tree::Instance().ResetForTests(); }
void Store::HoldFlusherForTests(bool hold) { Tree::Instance().HoldFlusher(hold); }

}  // namespace registry
