#pragma once
// A trimmed diagnostic window pushed far past its bound through its own writer, as a long run
// does: the document of its log keeps only the lines the window shows. No undo step stays behind
// (each trim would otherwise keep the line it took), the blocks are the lines shown, what the
// writing thread takes from the heap grows by no more than a few lines' worth (counted the same
// in the sanitizer trees and a release build, see HeapCount.h), and the burst leaves no queued call
// per line behind while the event loop waits.
#include "tests/support/HeapCount.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace kvtest {

// The queued calls an object has waiting, run and counted.
class QueuedCallCount : public QObject {
public:
    explicit QueuedCallCount(QObject* target) : target_(target)
    {
        target->installEventFilter(this);
    }
    ~QueuedCallCount() override { target_->removeEventFilter(this); }
    int Run()
    {
        count_ = 0;
        QCoreApplication::sendPostedEvents(target_, QEvent::MetaCall);
        return count_;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        count_ += e->type() == QEvent::MetaCall;
        return false;
    }

private:
    QObject* target_;
    int count_ = 0;
};

// A count that cannot see the heap grow would pass every bound: it must see a block this thread
// holds.
inline void ExpectTheHeapCountSeesABlock(std::size_t bytes = std::size_t(2) << 20)
{
    ThreadHeapCount count;
    const std::unique_ptr<char[]> block(new char[bytes]);
    std::memset(block.get(), 1, bytes);
    asm volatile("" : : "r"(block.get()) : "memory");  // the block is held, not optimised away
    ASSERT_GE(count.Bytes(), std::int64_t(bytes))
        << "the heap count saw " << count.Bytes() << " bytes of a block of " << bytes;
}

// write(i) puts line i into the window by the window's own writer; `shown` is the window's
// bound of lines. Every line the window writes is a short diagnostic line.
inline void ExpectTrimmedLogStaysBounded(QTextDocument* doc, QObject* editor, int shown,
                                         const std::function<void(int)>& write, int count = 10000)
{
    ExpectTheHeapCountSeesABlock();
    QueuedCallCount queued(editor);
    for (int i = 0; i < shown + 100; ++i) write(i);  // the heap's own first growth
    queued.Run();
    std::int64_t grown = 0;
    {
        // What the writes themselves keep, on the thread that writes; the other threads' work
        // (the registry's flusher storing what the form wrote as it was made) is theirs.
        const ThreadHeapCount heap;
        for (int i = shown + 100; i < shown + 100 + count; ++i) write(i);
        grown = heap.Bytes();
    }
    EXPECT_EQ(doc->availableUndoSteps(), 0);
    EXPECT_LE(doc->blockCount(), shown + 1);
    EXPECT_LT(doc->characterCount(), (shown + 1) * 200);
    // Before, each trimmed line kept about 260 bytes on the undo stack.
    EXPECT_LT(grown, std::int64_t(1) << 20) << grown << " bytes for " << count << " lines";
    EXPECT_LE(queued.Run(), 4) << "a few queued calls for the whole burst, not one per line";
}

}  // namespace kvtest
