/*
 * Collects the datalog frames that reach a TCP peer and answers them from a queue of scripted
 * verdicts. The peer passes a raw frame to Take on its own thread; Take parses and stores it,
 * picks the verdict and has Frame build the reply. Other threads set the script and read copies of
 * the results, so mutex_ guards the script, the records and the frame counter.
 */
#include "sim/qmclient/QmClient.h"

#include <cstdio>

namespace qmclient {

namespace {
constexpr size_t kHeader = 40;

// The values of every `attribute="..."` in text after each `<element `.
std::vector<std::string> Values(const std::string& text, const std::string& element,
                                const std::string& attribute)
{
    std::vector<std::string> out;
    const std::string open = "<" + element + " ", key = attribute + "=\"";
    for (auto at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
        const auto close = text.find('>', at);
        const auto k = text.find(key, at);
        // The attribute has to stand before the tag's own ">": in <Info Bin="1"><X THBin="2"> the
        // match lies in the next element, so this Info gives no value.
        if (k == std::string::npos || k > close) continue;
        const auto end = text.find('"', k + key.size());
        if (end == std::string::npos) continue;
        out.push_back(text.substr(k + key.size(), end - k - key.size()));
    }
    return out;
}
}  // namespace

Datalog ParseDatalog(const std::string& raw)
{
    Datalog d;
    d.raw = raw;
    // The shortest frame is 1 + 40 + 8 + 1 = 50 characters. Anything less keeps only raw, and the
    // substr calls below stay in range.
    if (raw.size() < 1 + kHeader + 8 + 1 || raw.front() != simtcp::STX || raw.back() != simtcp::ETX)
        return d;
    d.header = raw.substr(1, kHeader);
    d.length = raw.substr(1 + kHeader, 8);
    d.body = raw.substr(1 + kHeader + 8);
    bool digits = true;
    for (char c : d.length) digits = digits && c >= '0' && c <= '9';
    // The digit test comes first because stoul throws on text without a number.
    d.wellFormed = digits && std::stoul(d.length) == d.body.size();
    const auto th = Values(d.body, "Info", "THBin");
    d.combined = !th.empty();
    if (d.combined) d.thBin = th.front();
    d.stations = Values(d.body, "ProgramInfo", "Station");
    return d;
}

// peer_ is declared last, so the members Take uses are built before it and destroyed after it.
QmClient::QmClient() : peer_([this](const std::string& raw) { return Take(raw); }) {}

QmClient::~QmClient() { Stop(); }

bool QmClient::Connect(const std::string& address, int port, std::string* error)
{
    return peer_.ConnectTo(address, port, error);
}

void QmClient::Stop() { peer_.Stop(); }

void QmClient::Script(const std::vector<Answer>& answers)
{
    std::lock_guard<std::mutex> lock(mutex_);
    script_.assign(answers.begin(), answers.end());
}

void QmClient::SetDefault(Answer answer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    default_ = answer;
}

std::vector<Datalog> QmClient::Datalogs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return datalogs_;
}

size_t QmClient::Count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return datalogs_.size();
}

bool QmClient::WaitForDatalogs(size_t count, int timeoutMs)
{
    return peer_.WaitFor([this, count] { return Count() >= count; }, timeoutMs);
}

std::string QmClient::Frame(const std::string& command8)
{
    std::lock_guard<std::mutex> lock(mutex_);
    char counter[8];
    // Six digits at most: the first frame carries 000001, and 999999 is followed by 000000.
    counter_ = counter_ >= 999999 ? 0 : counter_ + 1;
    std::snprintf(counter, sizeof counter, "%06d", counter_);
    return std::string(1, simtcp::STX) + "ZT01.000" + simtcp::TimeField() + counter + "CD" +
           "QMHOST" + " " + command8 + "00000000" + simtcp::ETX;
}

// Runs on the peer's thread for every datalog.
std::string QmClient::Take(const std::string& raw)
{
    Answer answer;
    {
        // The lock ends with this block because Frame takes the same mutex, which is not
        // recursive; calling it inside would deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        datalogs_.push_back(ParseDatalog(raw));
        answer = default_;
        if (!script_.empty()) {
            answer = script_.front();
            script_.pop_front();
        }
    }
    if (answer == kSilent) return "";
    return Frame(answer == kAck ? "ACK     " : "NAK     ");
}

}  // namespace qmclient
