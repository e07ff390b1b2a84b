#include "plc/HSOBuffer.h"

#include "core/Exception.h"
#include "platform/rtl/Strings.h"

namespace {

// The application-log code of an error number the queue could not take.
constexpr int kRefusedCode = 111;

}  // namespace

HSOBuffer::HSOBuffer() = default;
HSOBuffer::~HSOBuffer() = default;

bool HSOBuffer::PushMessage(AnsiString text)
{
    {
        std::lock_guard<rtl::PiMutex> guard(lock_);
        if (!Full_ && WriteCount_ - ReadCount_ >= SlotCount) Full_ = true;
        if (!Full_) {
            Slots[WriteIndex_] = std::move(text);
            ++WriteIndex_;
            ++WriteCount_;
            HasData_ = WriteCount_ > ReadCount_;
            if (WriteIndex_ == SlotCount) WriteIndex_ = 0;
            return true;
        }
    }
    // Outside the lock: the log is a file and the worker thread should not hold the queue for it.
    // Constructing the exception writes its line; nobody needs to catch it.
    EException(kRefusedCode, StrToIntDef(text, 0), "HSOBuffer.PushMessage.Full." + text, __FILE__,
               "HSOBuffer::PushMessage", __LINE__);
    return false;
}

AnsiString HSOBuffer::PopMessage()
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    if (!HasData_) return "0";
    AnsiString text = Slots[ReadIndex_];
    ++ReadIndex_;
    ++ReadCount_;
    HasData_ = WriteCount_ > ReadCount_;
    if (ReadIndex_ == SlotCount) {
        // The reader starts a new lap: the writer's position is counted from here on. The writer
        // is never more than one lap ahead, so nothing unread is forgotten.
        ReadIndex_ = 0;
        ReadCount_ = 0;
        WriteCount_ -= SlotCount;
    }
    return text;
}

void HSOBuffer::Clear()
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    WriteIndex_ = ReadIndex_ = WriteCount_ = ReadCount_ = 0;
    HasData_ = false;
    Full_ = false;
}

bool HSOBuffer::HasData() const
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    return HasData_;
}

bool HSOBuffer::Full() const
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    return Full_;
}

int HSOBuffer::WriteIndex() const
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    return WriteIndex_;
}

int HSOBuffer::ReadIndex() const
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    return ReadIndex_;
}

int HSOBuffer::WriteCount() const
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    return WriteCount_;
}

int HSOBuffer::ReadCount() const
{
    std::lock_guard<rtl::PiMutex> guard(lock_);
    return ReadCount_;
}
