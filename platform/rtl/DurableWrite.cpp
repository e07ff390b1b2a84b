#include "platform/rtl/DurableWrite.h"

#include <atomic>

namespace rtl::durable {

namespace {
std::atomic<Observer> observer{nullptr};
}  // namespace

void SetObserver(Observer o) { observer.store(o); }

void Written(const std::string& what)
{
    if (const Observer o = observer.load()) o(what);
}

}  // namespace rtl::durable
