/*
 * Answers a handler on two TCP channels, one for lot messages and one for XML datalog records. A
 * frame arrives on a peer's thread in TakeLot or TakeRecord, which picks a verdict, stores what
 * came in and returns the framed answer, or an empty string for silence. Verdicts come from
 * scripts filled beforehand; without one, lot requests are judged by whether the host holds a lot.
 * mutex_ covers the scripts, the lot state, the stored frames and the counters, as callers read
 * them from other threads.
 */
#include "sim/qmhost/QmHost.h"

#include <QString>
#include <QXmlStreamReader>

#include <cctype>
#include <utility>

namespace qmhostsim {

namespace {

std::string Framed(const std::string& payload)
{
    return std::string(1, simtcp::STX) + payload + std::string(1, simtcp::ETX);
}

// Keeps empty pieces, so n separators give n + 1 fields: "TCR;1;;;;5" has six. At the last piece,
// at is npos and the oversized length is cut at the end of the text.
std::vector<std::string> Split(const std::string& text, char sep)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

// Takes digits only, so a sign, a decimal point or an empty string is no number. The cast matters
// because isdigit is undefined for negative char values.
bool IsNumber(const std::string& s)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// Sets parsed only after the last check. A record that fails later keeps the fields read before
// the fault, so test parsed before relying on them.
Record ParseRecord(const std::string& frame)
{
    Record r;
    r.raw = frame;
    if (frame.size() < 2 || frame.front() != simtcp::STX || frame.back() != simtcp::ETX) {
        r.fault = "not framed";
        return r;
    }
    const std::string xml = frame.substr(1, frame.size() - 2);
    QXmlStreamReader reader(QString::fromStdString(xml));
    std::string station;
    bool root = false;
    // An XML error also makes atEnd true, so broken input leaves the loop and is reported by the
    // hasError test below.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        const std::string name = reader.name().toString().toStdString();
        const auto attr = [&](const char* a) {
            return reader.attributes().value(QString::fromLatin1(a)).toString().toStdString();
        };
        if (!root) {
            if (name != "CDATALOG") {
                r.fault = "root is not CDATALOG";
                return r;
            }
            root = true;
        } else if (name == "Info" && station.empty()) {
            // The unit's bin stands before the stations; a test block's own "Info Bin" is the
            // tester's.
            r.thBin = attr("THBin");
        } else if (name == "THTurnTable") {
            r.tableNo = attr("THTableNo");
        } else if (name == "Station") {
            // Stays set until the next Station starts, so a Var belongs to the latest station.
            // After Station ID="3", a Var named "Angle" is stored under "3/Angle"; one before any
            // station gets "/Angle", and a repeated name overwrites the earlier value.
            station = attr("ID");
            r.stations.push_back(station);
        } else if (name == "Var") {
            r.values[station + "/" + attr("Name")] = attr("Value");
        }
    }
    // Comes before the THBin test: a document cut off after a good THBin still fails, with the
    // parser's own message.
    if (reader.hasError()) {
        r.fault = reader.errorString().toStdString();
        return r;
    }
    // A THBin that is present but not all digits gives this fault too.
    if (!root || r.thBin.empty() || !IsNumber(r.thBin)) {
        r.fault = "no THBin";
        return r;
    }
    r.parsed = true;
    return r;
}

QmHost::QmHost(std::string address, int lotPort, int datalogPort)
    : address_(std::move(address)),
      lotPort_(lotPort),
      datalogPort_(datalogPort),
      lot_([this](const std::string& f) { return TakeLot(f); }),
      datalog_([this](const std::string& f) { return TakeRecord(f); })
{
}

QmHost::~QmHost() { Stop(); }

bool QmHost::Start(std::string* error)
{
    // The datalog port is tried only once the lot port listens, so after a failure there error
    // still holds the first reason.
    return lot_.Listen(address_, lotPort_, error) && datalog_.Listen(address_, datalogPort_, error);
}

void QmHost::Stop()
{
    lot_.Stop();
    datalog_.Stop();
}

void QmHost::Script(const std::string& kind, std::vector<Verdict> verdicts)
{
    std::lock_guard<std::mutex> hold(mutex_);
    auto& q = scripts_[kind];
    q.assign(verdicts.begin(), verdicts.end());
}

void QmHost::ScriptDatalog(std::vector<Verdict> verdicts)
{
    std::lock_guard<std::mutex> hold(mutex_);
    datalogScript_.assign(verdicts.begin(), verdicts.end());
}

// The caller must hold mutex_. A scripted verdict goes before the lot state: after an acknowledged
// "LE", a second one is refused, unless the script still holds an Ack for it.
Verdict QmHost::Next(const std::string& kind)
{
    auto& q = scripts_[kind];
    if (q.empty()) {
        // Unscripted, the host answers from what it holds: the payloads name no lot, so once it
        // has ended or aborted its lot, a further end, abort or combine has none to act on.
        const bool lotRequest = kind == "LA" || kind == "LE" || kind == "LM";
        return lotRequest && lotClosed_ ? Verdict::Nak : Verdict::Ack;
    }
    const Verdict v = q.front();
    q.pop_front();
    return v;
}

bool QmHost::LotClosed() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lotClosed_;
}

bool QmHost::SendOrder(const std::string& payload) { return lot_.Send(Framed(payload)); }

bool QmHost::SendRaw(const std::string& bytes) { return lot_.Send(bytes); }

std::string QmHost::TakeLot(const std::string& frame)
{
    LotFrame f;
    f.payload = frame.substr(1, frame.size() - 2);
    // Refers into f, so f may be moved into lotFrames_ only after the last use of p.
    const std::string& p = f.payload;
    std::string answer;
    std::lock_guard<std::mutex> hold(mutex_);
    // Changes the lot state only on Ack; a refusal or silence leaves it alone. "LM" opens and
    // closes nothing, so the lot stays open after a combine.
    const auto verdict = [&](const std::string& kind, const std::string& ack,
                             const std::string& nak) {
        switch (Next(kind)) {
            case Verdict::Ack:
                answer = Framed(ack);
                if (kind == "HLNP") lotClosed_ = false;
                if (kind == "LA" || kind == "LE") lotClosed_ = true;
                break;
            case Verdict::Nak:
                answer = Framed(nak);
                break;
            case Verdict::Silent:
                break;
        }
    };
    if (StartsWith(p, "HLNP;")) {
        verdict("HLNP", "HLNP;0;Lot created;" + ChipType, "HLNP;" + NakCode + ";Lot not found;");
    } else if (p == "LA" || p == "LE" || p == "LM") {
        verdict(p, p + ";0;OK", p + ";" + NakCode + ";Refused");
    } else if (p == "DUNMIR?") {
        verdict("DUNMIR", "DUNMIR;" + DunmirTable, "DUNMIR;");
    } else if (p == "DADUDO?") {
        // Takes no verdict, so this request can't be scripted to fail or stay silent.
        answer = Framed("DADUDO;" + DadudoDefinitions);
    } else if (StartsWith(p, "TCR;") || StartsWith(p, "TAR;")) {
        const std::vector<std::string> fields = Split(p, ';');
        // "TCR;2;a;b;c;10" splits into six fields and passes, giving "TCR;2;00" or, when refused,
        // "TCR;2;05". A malformed report never reaches Next and so uses up no "REEL" verdict.
        if (fields.size() != 6 || fields[1].size() != 1 || fields[1][0] < '1' ||
            fields[1][0] > '6' || !IsNumber(fields[5])) {
            f.accepted = false;
            f.fault = "reel report fields";
        } else {
            verdict("REEL", fields[0] + ";" + fields[1] + ";00",
                    fields[0] + ";" + fields[1] + ";05");
        }
    } else if (StartsWith(p, "LNP;") && Split(p, ';').size() >= 6) {
        // The handler's notice of a lot started (its own, or the one the host ordered): the
        // host holds that lot from here. Its shorter "LNP;" frames are refusals of an order.
        lotClosed_ = false;
    } else if (StartsWith(p, "LNP;") || StartsWith(p, "LPB;") || StartsWith(p, "LPE;") ||
               StartsWith(p, "RMF;") || StartsWith(p, "RMS;") || StartsWith(p, "PR") ||
               StartsWith(p, "LFR;") || StartsWith(p, "E;") || StartsWith(p, "W;") ||
               StartsWith(p, "PROTOCOL;") || StartsWith(p, "DTPROTOCOL;") || p == "REQRMF") {
        // Answers and notices: taken, not answered.
    } else {
        f.accepted = false;
        f.fault = "unknown message";
    }
    if (!f.accepted) answer = Framed("ERROR;" + f.fault);
    // Refused frames are stored as well, with their fault. This happens before the answer is
    // returned, so a waiter may see the frame before the handler has its reply.
    lotFrames_.push_back(std::move(f));
    return answer;
}

std::string QmHost::TakeRecord(const std::string& frame)
{
    Record r = ParseRecord(frame);
    std::lock_guard<std::mutex> hold(mutex_);
    Verdict v = Verdict::Ack;
    // The verdict is used up even when the record turns out unparsed; an Ack then becomes a Nak,
    // while silence stays silence.
    if (!datalogScript_.empty()) {
        v = datalogScript_.front();
        datalogScript_.pop_front();
    }
    if (!r.parsed) {
        ++unparsed_;
        v = v == Verdict::Silent ? v : Verdict::Nak;
    }
    // Copied out before r is moved away. A record naming table 2 is answered "ACK;2" or "NAK;2".
    const std::string table = r.tableNo.empty() ? "" : ";" + r.tableNo;
    records_.push_back(std::move(r));
    if (v == Verdict::Silent) return "";
    // Counts both ACK and NAK, so RecordCount less Answered is the number met with silence.
    ++answered_;
    return Framed((v == Verdict::Ack ? "ACK" : "NAK") + table);
}

std::vector<LotFrame> QmHost::LotFrames() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lotFrames_;
}

size_t QmHost::LotFrameCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lotFrames_.size();
}

bool QmHost::WaitForLotFrames(size_t count, int timeoutMs)
{
    // The condition takes mutex_ through LotFrameCount, so don't call this while holding it. It
    // counts the frames now stored, which start from zero again after ClearLotFrames.
    return lot_.WaitFor([&] { return LotFrameCount() >= count; }, timeoutMs);
}

void QmHost::ClearLotFrames()
{
    // Drops the stored frames only; the scripts and the lot state carry on.
    std::lock_guard<std::mutex> hold(mutex_);
    lotFrames_.clear();
}

std::vector<Record> QmHost::Records() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return records_;
}

size_t QmHost::RecordCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return records_.size();
}

size_t QmHost::Unparsed() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return unparsed_;
}

size_t QmHost::Answered() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return answered_;
}

bool QmHost::WaitForRecords(size_t count, int timeoutMs)
{
    // Unparsed and unanswered records count towards the total too.
    return datalog_.WaitFor([&] { return RecordCount() >= count; }, timeoutMs);
}

}  // namespace qmhostsim
