#include "platform/registry/Store.h"

#include "platform/registry/StoreTree.h"

namespace registry {

using detail::Tree;

bool Store::Flush() { return Tree::Instance().Flush(); }
bool Store::MakeDurable()
{
    if (Tree::Instance().Flush()) return true;
    return CurrentStatus().mode != Mode::ReadWrite;
}
void Store::Shutdown() { Tree::Instance().Shutdown(); }
std::string Store::FileName() { return Tree::Get().FileName(); }
Store::Status Store::CurrentStatus() { return Tree::Get().Status(); }
void Store::ResetForTests() { Tree::Instance().ResetForTests(); }
void Store::HoldFlusherForTests(bool hold) { Tree::Instance().HoldFlusher(hold); }

}  // namespace registry
