#pragma once
// A trimmed diagnostic window pushed far past its bound through its own writer, as a long run
// does: the document of its log keeps only the lines the window shows. No undo step stays behind
// (each trim would otherwise keep the line it took), the blocks are the lines shown, the heap
// grows by no more than a few lines' worth, and the burst leaves no queued call per line behind
// while the event loop waits.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>

#include <malloc.h>

#include <cstddef>
#include <functional>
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

// The bytes the heap has handed out and not had back.
inline std::size_t HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// write(i) puts line i into the window by the window's own writer; `shown` is the window's
// bound of lines. Every line the window writes is a short diagnostic line.
inline void ExpectTrimmedLogStaysBounded(QTextDocument* doc, QObject* editor, int shown,
                                         const std::function<void(int)>& write, int count = 10000)
{
    QueuedCallCount queued(editor);
    for (int i = 0; i < shown + 100; ++i) write(i);  // the heap's own first growth
    queued.Run();
    const std::size_t before = HeapInUse();
    for (int i = shown + 100; i < shown + 100 + count; ++i) write(i);
    const std::size_t after = HeapInUse();
    const std::size_t grown = after > before ? after - before : 0;
    EXPECT_EQ(doc->availableUndoSteps(), 0);
    EXPECT_LE(doc->blockCount(), shown + 1);
    EXPECT_LT(doc->characterCount(), (shown + 1) * 200);
    // Before, each trimmed line kept about 260 bytes on the undo stack.
    EXPECT_LT(grown, std::size_t(1) << 20) << grown << " bytes for " << count << " lines";
    EXPECT_LE(queued.Run(), 4) << "a few queued calls for the whole burst, not one per line";
}

}  // namespace kvtest
