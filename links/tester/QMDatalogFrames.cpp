#include "links/tester/QMDatalogFrames.h"

#include "links/tester/TcpFrames.h"
#include "platform/net/Xml.h"
#include "platform/rtl/Strings.h"

#include <cstdio>
#include <vector>

namespace qmdatalog {

namespace {

AnsiString Length8(size_t n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08zu", n);
    return buf;
}

// A stored "DATA" reply read back: its XML and the tokens of it; false when it has no
// well-formed body with a Data root.
struct StoredReply {
    AnsiString xml;
    std::vector<net::XmlToken> tokens;
    size_t rootStart = 0;  // index of the root's start tag in tokens
    size_t rootEnd = 0;    // index of the root's end tag

    bool Read(const AnsiString& raw)
    {
        if (!tcpframe::XmlBody(raw, xml) || !net::ReadXml(xml, tokens)) return false;
        int depth = 0;
        bool seenRoot = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i].kind == net::XmlToken::kStart && depth++ == 0) {
                rootStart = i;
                seenRoot = true;
            } else if (tokens[i].kind == net::XmlToken::kEnd && --depth == 0) {
                rootEnd = i;
            }
        }
        return seenRoot && tokens[rootStart].name == "Data";
    }
    AnsiString Raw(const net::XmlToken& t) const { return xml.substr(t.begin, t.end - t.begin); }
};

// The elements of one reply that the combined datalog carries (Info with a Bin, ProgramInfo
// with the station's name put first, VarList and Var), as they were written, with their end
// tags; every other element is dropped, its kept children stay.
AnsiString CombinedElements(const StoredReply& r, const AnsiString& station)
{
    AnsiString out;
    std::vector<bool> kept;  // per open element below the root
    for (size_t i = r.rootStart + 1; i < r.rootEnd; ++i) {
        const net::XmlToken& t = r.tokens[i];
        if (t.kind == net::XmlToken::kStart) {
            const bool program = t.name == "ProgramInfo";
            const bool keep = program || t.name == "VarList" || t.name == "Var" ||
                              (t.name == "Info" && t.Attribute("Bin"));
            kept.push_back(keep);
            if (!keep) continue;
            AnsiString raw = r.Raw(t);
            if (program && !t.Attribute("Station"))
                raw.insert(1 + t.name.size(), " Station=\"" + net::XmlEscape(station) + "\"");
            out += raw;
        } else if (t.kind == net::XmlToken::kEnd) {
            if (!kept.empty() && kept.back()) out += r.Raw(t);  // empty for "<x />"
            if (!kept.empty()) kept.pop_back();
        }
    }
    return out;
}

}  // namespace

AnsiString Frame::Whole() const
{
    return empty() ? AnsiString() : header + Length8(body.size()) + body;
}

Frame Single(const AnsiString& raw)
{
    StoredReply reply;
    if (raw.empty() || !reply.Read(raw)) return {};
    return {AnsiString(1, tcpframe::STX) + tcpframe::DatalogHeader(raw),
            reply.xml.substr(0, reply.tokens[reply.rootEnd].begin) + "</Data>" + tcpframe::ETX};
}

Frame Combined(const AnsiString& rawA, const AnsiString& nameA, const AnsiString& rawB,
               const AnsiString& nameB, int thBin)
{
    StoredReply ra, rb;
    if (rawA.empty() || !ra.Read(rawA)) return {};
    AnsiString body = ra.xml.substr(0, ra.tokens[ra.rootStart].end) + "<Info THBin=\"" +
                      IntToStr(thBin) + "\" />" + CombinedElements(ra, nameA);
    if (!rawB.empty() && rb.Read(rawB)) body += CombinedElements(rb, nameB);
    body += AnsiString("</Data>") + tcpframe::ETX;
    return {AnsiString(1, tcpframe::STX) + tcpframe::DatalogHeader(rawA), body};
}

}  // namespace qmdatalog
