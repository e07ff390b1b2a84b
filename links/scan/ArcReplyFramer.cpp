#include "links/scan/ArcReplyFramer.h"

std::optional<std::string> CArcReplyFramer::Take(const std::string& piece, bool found)
{
    if (resync_) {
        if (found) resync_ = false;
        return std::nullopt;
    }
    buffer_ += piece;
    if (!found) {
        if (buffer_.size() > kCap) {
            buffer_.clear();
            resync_ = true;
        }
        return std::nullopt;
    }
    std::string reply = std::move(buffer_);
    buffer_.clear();
    return reply;
}

ArcReply CArcReplyFramer::Classify(const std::string& reply)
{
    static const struct {
        const char* word;
        ArcReplyKind kind;
    } words[] = {{"NewReel", ArcReplyKind::NewReel},
                 {"EndReel", ArcReplyKind::EndReel},
                 {"BarcodeInfo", ArcReplyKind::Barcode},
                 {"Summary", ArcReplyKind::Summary}};
    for (const auto& w : words) {
        const std::size_t at = reply.find(w.word);
        if (at == std::string::npos) continue;
        const std::size_t from = at + std::char_traits<char>::length(w.word) + 1;
        ArcReply r;
        r.kind = w.kind;
        r.value = from < reply.size() ? reply.substr(from) : "";
        r.ok = r.value == "00";
        return r;
    }
    return ArcReply{ArcReplyKind::Invalid, reply, false};
}
