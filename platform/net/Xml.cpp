#include "platform/net/Xml.h"

#include <QXmlStreamReader>

namespace net {

namespace {
AnsiString Bytes(QStringView text) { return text.toString().toLatin1().toStdString(); }
}  // namespace

const AnsiString* XmlToken::Attribute(const AnsiString& attributeName) const
{
    for (const auto& [n, v] : attributes)
        if (n == attributeName) return &v;
    return nullptr;
}

bool ReadXml(const AnsiString& body, std::vector<XmlToken>& tokens, AnsiString* error)
{
    tokens.clear();
    // Latin-1 maps each byte to one character, so the reader's offsets are byte offsets.
    const QString text = QString::fromLatin1(body.data(), qsizetype(body.size()));
    QXmlStreamReader reader(text);
    std::size_t last = 0;
    while (!reader.atEnd()) {
        const auto type = reader.readNext();
        if (reader.hasError()) break;
        if (type == QXmlStreamReader::StartDocument && reader.documentVersion().isEmpty())
            continue;  // no declaration: nothing of the text was read as one
        const auto now = std::size_t(reader.characterOffset());
        XmlToken t;
        t.begin = last;
        t.end = now;
        last = now;
        switch (type) {
            case QXmlStreamReader::StartDocument:
                t.kind = XmlToken::kDeclaration;
                break;
            case QXmlStreamReader::StartElement:
                t.kind = XmlToken::kStart;
                t.name = Bytes(reader.name());
                for (const auto& a : reader.attributes())
                    t.attributes.emplace_back(Bytes(a.name()), Bytes(a.value()));
                break;
            case QXmlStreamReader::EndElement:
                t.kind = XmlToken::kEnd;
                t.name = Bytes(reader.name());
                break;
            case QXmlStreamReader::Characters:
                t.kind = XmlToken::kText;
                break;
            case QXmlStreamReader::EndDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
            case QXmlStreamReader::NoToken:
            case QXmlStreamReader::Invalid:
                continue;
        }
        tokens.push_back(std::move(t));
    }
    if (reader.hasError()) {
        if (error) *error = reader.errorString().toStdString();
        tokens.clear();
        return false;
    }
    // The reader's offset after text may already include the "<" of the tag after it. A tag
    // starts at the last "<" before its end (a "<" cannot stand inside one), and the token
    // before it ends there.
    for (size_t i = 0; i < tokens.size(); ++i) {
        XmlToken& t = tokens[i];
        if ((t.kind != XmlToken::kStart && t.kind != XmlToken::kEnd) || t.end == t.begin) continue;
        const auto lt = body.rfind('<', t.end - 1);
        if (lt != AnsiString::npos) t.begin = lt;
        if (i > 0 && tokens[i - 1].end > t.begin) tokens[i - 1].end = t.begin;
    }
    return true;
}

AnsiString XmlEscape(const AnsiString& text)
{
    AnsiString out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                // XML has no form for most control characters, and STX or ETX would cut a frame.
                out += (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                           ? '?'
                           : c;
        }
    }
    return out;
}

}  // namespace net
