#pragma once
#include "platform/rtl/Types.h"

#include <cstddef>
#include <utility>
#include <vector>

// XML bodies of peers' frames, 8-bit text (ISO-8859-1). Reading goes through a real XML reader,
// so a body is either well-formed and split into its tokens, or refused with a reason; writing
// escapes every text that comes from outside.
namespace net {

struct XmlToken {
    enum Kind { kDeclaration, kStart, kEnd, kText };
    Kind kind = kText;
    AnsiString name;                                            // element name (kStart, kEnd)
    std::vector<std::pair<AnsiString, AnsiString>> attributes;  // kStart, as written
    // The token's bytes in the body: [begin, end). The end tag of an empty element
    // ("<Info Bin="3" />") has begin == end.
    std::size_t begin = 0;
    std::size_t end = 0;

    // The value of the attribute, nullptr when absent.
    const AnsiString* Attribute(const AnsiString& attributeName) const;
};

// Splits a whole XML document (declaration optional, one root element) into its tokens. False
// with the reader's reason when the text is not well-formed XML.
bool ReadXml(const AnsiString& body, std::vector<XmlToken>& tokens, AnsiString* error = nullptr);

// The text with &, <, >, " and ' written as entities: safe inside an attribute value or text. The
// control characters XML cannot carry (STX and ETX among them) are given as "?".
AnsiString XmlEscape(const AnsiString& text);

}  // namespace net
