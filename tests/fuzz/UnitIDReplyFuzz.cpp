// The unit-ID tester's reply stream against the link's reply framer. The port hands the link
// the bytes up to each NUL, in whatever pieces they arrived: cut at any chunk size, the stream
// must give the same replies and invalid reports as taken whole, each reply trimmed and without
// a NUL, and the text held for a reply under way never beyond the framer's limit. Input: one
// byte of chunk size (0 is 1), then the stream.
#include "links/tester/UnitIDReplyFramer.h"
#include "platform/rtl/Strings.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Result = CUnitIDReplyFramer::Result;

bool Same(const Result& a, const Result& b) { return a.Kind == b.Kind && a.Text == b.Text; }

// What a stream gives taken NUL to NUL, from the rule itself.
std::vector<Result> Expected(std::string_view stream)
{
    std::vector<Result> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t nul = stream.find('\0', at);
        const std::string_view text =
            stream.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at);
        if (text.size() > CUnitIDReplyFramer::MaxMessage)
            out.push_back({CUnitIDReplyFramer::rkOverlong,
                           Trim(text.substr(0, CUnitIDReplyFramer::QuotedHead))});
        else if (nul != std::string_view::npos)
            out.push_back({CUnitIDReplyFramer::rkMessage, Trim(text)});
        if (nul == std::string_view::npos) return out;
        at = nul + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input in(data, size);
    const std::size_t chunk = std::max<std::size_t>(in.Byte(), 1);
    const std::string_view stream = in.Rest();

    CUnitIDReplyFramer framer;
    std::vector<Result> got;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        std::string_view piece = stream.substr(at, chunk);
        // The port's read stops at each NUL.
        while (!piece.empty()) {
            const std::size_t nul = piece.find('\0');
            const bool ended = nul != std::string_view::npos;
            Result r = framer.Take(piece.substr(0, ended ? nul : piece.size()), ended);
            piece.remove_prefix(ended ? nul + 1 : piece.size());
            kvfuzz::Check(framer.Pending().size() <= CUnitIDReplyFramer::MaxMessage,
                          "the framer holds more than its limit");
            if (r.Kind == CUnitIDReplyFramer::rkNone) continue;
            kvfuzz::Check(r.Text.find('\0') == std::string::npos, "a reply holds a NUL", r.Text);
            kvfuzz::Check(r.Text == Trim(r.Text), "a reply is not trimmed", r.Text);
            got.push_back(std::move(r));
        }
    }
    const std::vector<Result> want = Expected(stream);
    kvfuzz::Check(
        got.size() == want.size() && std::equal(got.begin(), got.end(), want.begin(), Same),
        "the pieces give other replies than the whole stream");
    return 0;
}
