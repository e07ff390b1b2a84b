#pragma once
#include <cstddef>
#include <optional>
#include <string>

// The reel changer's replies: runs of bytes each ended by a NUL. A reply that grows past the cap
// without its NUL is dropped, and the bytes up to the next NUL with it, so one broken reply
// costs one reply and the link finds its footing again at the next NUL.
enum class ArcReplyKind { NewReel, EndReel, Barcode, Summary, Invalid };

struct ArcReply {
    ArcReplyKind kind = ArcReplyKind::Invalid;
    std::string value;  // the status, barcode or summary text; the whole reply when invalid
    bool ok = false;    // a status of exactly "00"
};

class CArcReplyFramer {
public:
    static constexpr std::size_t kCap = 64 * 1024;

    // A piece read up to a NUL (found: the NUL ended it, cut off); the reply once complete.
    std::optional<std::string> Take(const std::string& piece, bool found);
    const std::string& Buffer() const { return buffer_; }
    bool Resyncing() const { return resync_; }

    static ArcReply Classify(const std::string& reply);

private:
    std::string buffer_;
    bool resync_ = false;
};
