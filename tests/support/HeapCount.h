#pragma once
// The heap bytes one thread takes while a count runs, the same in every build. A process-wide
// measure sees the other threads too (the registry's flusher writing what a form just stored,
// a link's thread), and glibc's mallinfo2() sees nothing at all under a sanitizer, whose own
// allocator serves every malloc and new. The count sees each allocation and free this thread
// makes: through the sanitizer's allocation hooks in a sanitizer build, through the test
// program's own malloc in front of glibc's in any other.
#include <cstdint>

namespace kvtest {

class ThreadHeapCount {
public:
    ThreadHeapCount();
    ~ThreadHeapCount();
    ThreadHeapCount(const ThreadHeapCount&) = delete;
    ThreadHeapCount& operator=(const ThreadHeapCount&) = delete;
    // What this thread allocated since the count began less what it freed (negative when it
    // freed more than it took).
    std::int64_t Bytes() const;
};

}  // namespace kvtest
