#include "platform/plc32/Plc32.h"

#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/rtl/PiMutex.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace {

using plc32::Image;
using plc32::test::Call;
using plc32::test::ScopedCallHook;

// How often an attachment is checked against a restarted or vanished soft PLC. A closed image
// (the soft PLC exited cleanly) is noticed on the very next call.
constexpr int64_t kRecheckNs = 100'000'000;

struct Link {
    // Taken by every data-exchange call: the real-time hand-over and worker threads' and the GUI
    // thread's alike, so it lends a waiting real-time caller's priority to the holder.
    rtl::PiMutex mutex;
    std::shared_ptr<Image> attached;
    std::shared_ptr<Image> forced;  // a test's image
    int64_t nextCheckNs = 0;
    std::shared_ptr<ScopedCallHook::Hook> hook;
    std::atomic<bool> hooked{false};  // read without the mutex on every call
};

Link& TheLink()
{
    static Link link;
    return link;
}

int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string ShmName()
{
    const char* name = std::getenv("KAVRON_SOFTPLC_SHM");
    return name && *name ? name : "/kavron-softplc";
}

// The image a call goes to: attached lazily, re-attached when the soft PLC has been restarted
// (its image then carries another generation), none while no soft PLC is running.
std::shared_ptr<Image> Current()
{
    Link& link = TheLink();
    std::lock_guard<rtl::PiMutex> guard(link.mutex);
    if (link.forced) return link.forced;
    const int64_t now = NowNs();
    if (link.attached) {
        bool stale = link.attached->Closed();
        if (!stale && now >= link.nextCheckNs) {
            stale = !link.attached->StillPublished();
            link.nextCheckNs = now + kRecheckNs;
        }
        if (stale) link.attached.reset();
    }
    if (!link.attached) {
        link.attached = Image::AttachShared(ShmName(), nullptr);
        link.nextCheckNs = now + kRecheckNs;
    }
    return link.attached;
}

// The test's hook after a call; costs one relaxed load when there is none.
int AfterCall(int result, Call call, char area, int db)
{
    Link& link = TheLink();
    if (!link.hooked.load(std::memory_order_relaxed)) return result;
    thread_local bool inHook = false;
    if (inHook) return result;
    std::shared_ptr<ScopedCallHook::Hook> hook;
    {
        std::lock_guard<rtl::PiMutex> guard(link.mutex);
        hook = link.hook;
    }
    if (hook && *hook) {
        inHook = true;
        (*hook)(call, area, db);
        inHook = false;
    }
    return result;
}

}  // namespace

int ReadVals(char area, int start, int db, int count, void* buffer)
{
    auto image = Current();
    const int ok = image && image->ReadVals(area, start, db, count, buffer) ? 1 : 0;
    return AfterCall(ok, Call::Read, area, db);
}

int WriteVals(char area, int start, int db, int count, const void* buffer)
{
    auto image = Current();
    const int ok = image && image->WriteVals(area, start, db, count, buffer) ? 1 : 0;
    return AfterCall(ok, Call::Write, area, db);
}

int WriteMasked(char area, int start, int db, int count, const void* values, const void* mask)
{
    auto image = Current();
    const int ok = image && image->WriteMasked(area, start, db, count, values, mask) ? 1 : 0;
    return AfterCall(ok, Call::Masked, area, db);
}

int ReadAndClear(char area, int start, int db, int count, void* buffer)
{
    auto image = Current();
    const int ok = image && image->ReadAndClear(area, start, db, count, buffer) ? 1 : 0;
    return AfterCall(ok, Call::Masked, area, db);
}

int SetBits(char area, int start, int db, int count, const void* mask)
{
    return WriteMasked(area, start, db, count, mask, mask);
}

int ClearBits(char area, int start, int db, int count, const void* mask)
{
    return WriteMasked(area, start, db, count, nullptr, mask);
}

int AddDword(int db, int address, unsigned addend, unsigned* result)
{
    auto image = Current();
    const int ok = image && image->AddDword(db, address, addend, result) ? 1 : 0;
    return AfterCall(ok, Call::Masked, 'D', db);
}

unsigned long long ImageGeneration()
{
    auto image = Current();
    return image ? image->Generation() : 0;
}

int ReadDB(int db, void* buffer, int* length, int /*reserved*/)
{
    auto image = Current();
    if (!image) {
        if (length) *length = 0;
        return AfterCall(0, Call::ReadBlock, 'D', db);
    }
    return AfterCall(image->ReadDB(db, buffer, length) ? 1 : 0, Call::ReadBlock, 'D', db);
}

namespace plc32::test {

ScopedImage::ScopedImage(std::shared_ptr<Image> image) : image_(std::move(image))
{
    Link& link = TheLink();
    std::lock_guard<rtl::PiMutex> guard(link.mutex);
    previous_ = link.forced;
    link.forced = image_;
}

ScopedImage::~ScopedImage()
{
    Link& link = TheLink();
    std::lock_guard<rtl::PiMutex> guard(link.mutex);
    link.forced = previous_;
}

ScopedCallHook::ScopedCallHook(Hook hook)
{
    Link& link = TheLink();
    std::lock_guard<rtl::PiMutex> guard(link.mutex);
    previous_ = link.hook;
    link.hook = std::make_shared<Hook>(std::move(hook));
    link.hooked = true;
}

ScopedCallHook::~ScopedCallHook()
{
    Link& link = TheLink();
    std::lock_guard<rtl::PiMutex> guard(link.mutex);
    link.hook = previous_;
    link.hooked = previous_ != nullptr;
}

std::shared_ptr<Image> CurrentImage() { return Current(); }

void Detach()
{
    Link& link = TheLink();
    std::lock_guard<rtl::PiMutex> guard(link.mutex);
    link.attached.reset();
}

}  // namespace plc32::test
