// The XML reader of the testers' and the QM host's bodies: any bytes are either refused or give
// tokens that lie in order inside the body, whose start tags begin with their names; and any
// text, escaped, reads back as itself.
#include "platform/net/Xml.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body = kvfuzz::Text(data, size);
    std::vector<net::XmlToken> tokens;
    AnsiString error;
    if (net::ReadXml(body, tokens, &error)) {
        size_t last = 0;
        for (const auto& t : tokens) {
            kvfuzz::Check(t.begin <= t.end && t.end <= body.size(), "a token outside the body");
            kvfuzz::Check(t.begin >= last, "tokens out of order");
            last = t.end;
            if (t.kind == net::XmlToken::kStart)
                kvfuzz::Check(body.compare(t.begin, 1 + t.name.size(), "<" + t.name) == 0 &&
                                  body[t.end - 1] == '>',
                              "a start tag that is not its bytes",
                              body.substr(t.begin, t.end - t.begin));
        }
    } else {
        kvfuzz::Check(tokens.empty(), "a refused body left tokens");
        kvfuzz::Check(!error.empty(), "a refused body gives no reason");
    }

    // Round trip of printable text through an attribute.
    std::string text;
    for (char c : body)
        if (static_cast<unsigned char>(c) >= 0x20) text += c;
    std::vector<net::XmlToken> one;
    kvfuzz::Check(net::ReadXml("<Var Name=\"" + net::XmlEscape(text) + "\" />", one),
                  "an escaped text broke the element", text);
    kvfuzz::Check(one.size() == 2 && one[0].Attribute("Name") && *one[0].Attribute("Name") == text,
                  "an escaped text did not read back", text);
    return 0;
}
