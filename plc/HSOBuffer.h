#pragma once
#include "platform/rtl/PiMutex.h"
#include "platform/rtl/Types.h"

#include <array>
#include <mutex>

// The queue of PLC error numbers (as texts) between the error-block scan on the worker thread and
// the error window. A ring of 100 slots: while 100 numbers wait unread, a further push cannot be
// queued, so it sets the Full latch and goes to the application log instead; from then on every
// push is refused (and logged) until the operator's error reset calls Clear. Each queued text is
// popped exactly once, in the order it was pushed.
//
// Every operation holds the queue's own lock for its duration.
class HSOBuffer {
public:
    static constexpr int SlotCount = 100;

    HSOBuffer();
    ~HSOBuffer();
    HSOBuffer(const HSOBuffer&) = delete;
    HSOBuffer& operator=(const HSOBuffer&) = delete;

    // Queues the text; false, with a line in the application log, when it cannot be queued.
    bool PushMessage(AnsiString text);
    // The oldest unread text, or "0" when there is none.
    AnsiString PopMessage();
    // Empties the queue and releases the Full latch; the slots keep their old texts.
    void Clear();

    bool HasData() const;
    bool Full() const;

    // The ring's state: slots of the next push and pop (0 to 99), the writer's position counted
    // from the start of the reader's current lap, and the pops of that lap.
    int WriteIndex() const;
    int ReadIndex() const;
    int WriteCount() const;
    int ReadCount() const;

private:
    friend struct rtl::RealTimeLockAudit;
    mutable rtl::PiMutex lock_;
    std::array<AnsiString, SlotCount> Slots;
    int WriteIndex_ = 0;
    int ReadIndex_ = 0;
    int WriteCount_ = 0;
    int ReadCount_ = 0;
    bool HasData_ = false;
    bool Full_ = false;
};
