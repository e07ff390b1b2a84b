#include "platform/net/FrameSplitter.h"

#include <string>
#include <utility>

namespace net {

void CFrameSplitter::Reset()
{
    held_.clear();
    hunting_ = false;
}

CFrameSplitter::Read CFrameSplitter::Split(const AnsiString& bytes)
{
    Read r;
    // A read that gives nothing before a zero byte begins no frame either.
    if (bytes.empty() && held_.empty() && !hunting_) r.NotSTX = hunting_ = true;
    for (std::size_t at = 0; at < bytes.size();) {
        if (held_.empty() && bytes[at] != kSTX) {
            const std::size_t stx = bytes.find(kSTX, at);
            const std::size_t skip = (stx == std::string::npos ? bytes.size() : stx) - at;
            if (!hunting_) r.NotSTX = hunting_ = true;
            faults_.Dropped(skip);
            if (stx == std::string::npos) break;
            at = stx;
        }
        if (held_.empty()) {
            hunting_ = false;
            r.Begun = true;
        }
        const std::size_t etx = bytes.find(kETX, at);
        const std::size_t end = etx == std::string::npos ? bytes.size() : etx + 1;
        const std::size_t restart = bytes.rfind(kSTX, end - 1);
        if (restart != std::string::npos && restart >= at && (restart > at || !held_.empty())) {
            r.Incomplete = true;
            faults_.Dropped(held_.size() + (restart - at));
            held_ = bytes.substr(restart, end - restart);
            r.Begun = true;
        } else {
            held_.append(bytes, at, end - at);
        }
        at = end;
        if (etx != std::string::npos) {
            r.Frames.push_back(std::move(held_));
            held_.clear();
        } else if (held_.size() > maxHeld_) {
            r.Incomplete = hunting_ = true;
            faults_.Dropped(held_.size());
            held_.clear();
        }
    }
    r.TooMany = r.Frames.size() > maxFrames_;
    return r;
}

}  // namespace net
