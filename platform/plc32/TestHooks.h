#pragma once
#include "platform/plc32/Image.h"

#include <functional>
#include <memory>

// Hooks for tests: which image the data-exchange calls of this process use. The fault knobs
// (link down, slow answers, a block unreadable, unwritable or short) are members of plc32::Image,
// so a test sets them on CurrentImage() and the simulator's control channel sets the same ones.
namespace plc32::test {

// Every call of this process goes to `image` while the guard lives, then back to what it used
// before (the soft PLC's shared memory when no other guard is active).
class ScopedImage {
public:
    explicit ScopedImage(std::shared_ptr<Image> image);
    ~ScopedImage();
    ScopedImage(const ScopedImage&) = delete;
    ScopedImage& operator=(const ScopedImage&) = delete;
    Image& image() const { return *image_; }

private:
    std::shared_ptr<Image> image_;
    std::shared_ptr<Image> previous_;
};

// The image the calls would use now, attaching to the shared one when needed; null when there is
// none (no soft PLC running).
std::shared_ptr<Image> CurrentImage();

// Which data-exchange call of this process has just returned.
enum class Call { Read, Write, ReadBlock, Masked };

// Runs `hook` after every data-exchange call of this process has returned (the image's lock
// released), so a test can let the soft PLC scan, or change a block, between two calls of one
// operation instead of sleeping into the gap. Calls the hook makes itself do not run it again.
// One hook at a time; the guard restores the one before it.
class ScopedCallHook {
public:
    using Hook = std::function<void(Call call, char area, int db)>;
    explicit ScopedCallHook(Hook hook);
    ~ScopedCallHook();
    ScopedCallHook(const ScopedCallHook&) = delete;
    ScopedCallHook& operator=(const ScopedCallHook&) = delete;

private:
    std::shared_ptr<Hook> previous_;
};

// Drops the attachment to the shared image, so the next call attaches afresh.
void Detach();

}  // namespace plc32::test
