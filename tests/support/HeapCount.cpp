/*
 * Keeps a signed byte total for the counting thread, fed at build time either by a sanitizer's
 * hooks or by the malloc family defined here, which hands each call on to glibc. Two thread-local
 * variables tie those callbacks to ThreadHeapCount, which clears the total and switches the
 * counting. A count must therefore be made, read and ended on one thread.
 */
#include "tests/support/HeapCount.h"

#include <malloc.h>

#include <cerrno>
#include <cstddef>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KAVRON_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define KAVRON_SANITIZER_HEAP 1
#endif
#endif

namespace {

// Read inside malloc: the initial-exec model never allocates to reach them.
__attribute__((tls_model("initial-exec"))) thread_local bool tCounting = false;
__attribute__((tls_model("initial-exec"))) thread_local std::int64_t tBytes = 0;

}  // namespace

#ifdef KAVRON_SANITIZER_HEAP

extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void*);
}

namespace {

void Allocated(const volatile void*, std::size_t size)
{
    if (tCounting) tBytes += std::int64_t(size);
}

void Freed(const volatile void* p)
{
    // The hook runs before the block is let go, while its size is still known.
    if (tCounting && p) tBytes -= std::int64_t(__sanitizer_get_allocated_size(p));
}

void StartCounting()
{
    // Installed once per process, since a second pair of hooks would count each block twice. They
    // stay installed after a count ends and then do nothing while tCounting is false.
    static std::once_flag installed;
    std::call_once(installed, [] { __sanitizer_install_malloc_and_free_hooks(Allocated, Freed); });
}

}  // namespace

#else

// glibc's own entry points, which the program's malloc below hands every call to.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

void Allocated(void* p)
{
    // The usable size can exceed the request; Freeing reads the same measure, so a block's
    // allocation and free cancel out.
    if (tCounting && p) tBytes += std::int64_t(malloc_usable_size(p));
}

void Freeing(void* p)
{
    if (tCounting && p) tBytes -= std::int64_t(malloc_usable_size(p));
}

void StartCounting() {}

}  // namespace

// Defined in the program, these come before glibc's for every library it loads (Qt's included).
extern "C" {

void* malloc(std::size_t size)
{
    void* p = __libc_malloc(size);
    Allocated(p);
    return p;
}

void* calloc(std::size_t count, std::size_t size)
{
    void* p = __libc_calloc(count, size);
    Allocated(p);
    return p;
}

void* realloc(void* old, std::size_t size)
{
    // Read before the call, which may free the old block. Growing 24 usable bytes to 104 adds 80.
    // A failed call leaves block and total alone, while size 0 with a null result counts as a
    // free.
    const std::int64_t before = tCounting && old ? std::int64_t(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, size);
    if (tCounting && (p || size == 0))
        tBytes += (p ? std::int64_t(malloc_usable_size(p)) : 0) - before;
    return p;
}

void free(void* p)
{
    Freeing(p);
    __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    void* p = __libc_memalign(alignment, size);
    Allocated(p);
    return p;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    // With 8-byte pointers, 24 passes the first test but 24 & 23 is 16, so it is refused as no
    // power of two.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

}  // extern "C"

#endif

namespace kvtest {

ThreadHeapCount::ThreadHeapCount()
{
    StartCounting();
    tBytes = 0;
    tCounting = true;
}

ThreadHeapCount::~ThreadHeapCount() { tCounting = false; }

std::int64_t ThreadHeapCount::Bytes() const { return tBytes; }

}  // namespace kvtest
