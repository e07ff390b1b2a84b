#pragma once
#include <cstddef>
#include <optional>
#include <string>

// How a fixed reel-label reader's replies are cut and told apart. The reader hands over each
// piece it read up to its terminator; a reply is complete at the terminator, or unchanged once
// it has grown to the input queue's size without one.
enum class ReelReplyKind { Label, NoRead, Status };

struct ReelReply {
    ReelReplyKind kind = ReelReplyKind::Label;
    std::string text;
};

class CReelReplyFramer {
public:
    static constexpr std::size_t kLimit = 8192;

    // honeywell: "NoRead" and "TRGSTO" replies; otherwise the Microscan's "NOREAD" and "<#a/".
    explicit CReelReplyFramer(bool honeywell) : honeywell_(honeywell) {}

    // Adds a piece (found: it ended at the terminator); the reply once it is complete.
    std::optional<ReelReply> Take(const std::string& piece, bool found);
    void Clear() { buffer_.clear(); }
    const std::string& Buffer() const { return buffer_; }

    static ReelReplyKind Classify(const std::string& reply, bool honeywell);

private:
    bool honeywell_;
    std::string buffer_;
};
