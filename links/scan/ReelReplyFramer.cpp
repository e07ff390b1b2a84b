/*
 * Gathers the pieces of a reader's reply in one buffer until it is complete, then hands it over
 * with a kind found from its text.
 */
#include "links/scan/ReelReplyFramer.h"

ReelReplyKind CReelReplyFramer::Classify(const std::string& reply, bool honeywell)
{
    if (reply.find(honeywell ? "NoRead" : "NOREAD") != std::string::npos)
        return ReelReplyKind::NoRead;
    if (reply.find(honeywell ? "TRGSTO" : "<#a/") != std::string::npos)
        return ReelReplyKind::Status;
    return ReelReplyKind::Label;
}

std::optional<ReelReply> CReelReplyFramer::Take(const std::string& piece, bool found)
{
    buffer_ += piece;
    if (!found && buffer_.size() < kLimit) return std::nullopt;
    // Braced initialisers run left to right, so Classify reads the buffer before the move.
    ReelReply reply{Classify(buffer_, honeywell_), std::move(buffer_)};
    buffer_.clear();
    return reply;
}
