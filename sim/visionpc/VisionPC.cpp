/*
 * Plays the vision PC on a TCP link whose frames run from STX to ETX with tab-separated items.
 * peer_ hands each frame to Take, which has ReadCommand parse it, picks an answer from the preset
 * verdicts, updates the lot state and records the command. The Send methods push results and
 * retest requests the other way, without a command to prompt them. mutex_ guards the verdicts, lot
 * state and recorded commands, which tests set and read while frames come in.
 */
#include "sim/visionpc/VisionPC.h"

#include <algorithm>

namespace visionpcsim {

namespace {

const char TAB = '\t';

// Empty items are kept: "a", two tabs and "b" give three. An empty string gives one empty item, so
// ReadCommand can take items[0] unchecked.
std::vector<std::string> SplitTabs(const std::string& s)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t tab = s.find(TAB, at);
        out.push_back(s.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return out;
        at = tab + 1;
    }
}

// At most nine digits, so the number fits a 32-bit int. A lone "-" has no digits and is refused.
bool Digits(const std::string& v, bool sign)
{
    const size_t from = sign && !v.empty() && v[0] == '-' ? 1 : 0;
    return v.size() > from && v.size() - from <= 9 &&
           std::all_of(v.begin() + long(from), v.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// name="value" with nothing around it; the value, or false.
bool Quoted(const std::string& item, const std::string& name, bool sign, std::string& value)
{
    // The head includes the opening quote, so the size test asks for one more byte; without it,
    // the single quote of Bin=" would pass as the closing one too. The value is filled in before
    // its digits are checked, so a refused command can still show the bad text.
    const std::string head = name + "=\"";
    if (item.size() < head.size() + 1 || item.compare(0, head.size(), head) != 0 ||
        item.back() != '"')
        return false;
    value = item.substr(head.size(), item.size() - head.size() - 1);
    return Digits(value, sign);
}

std::string Framed(const std::string& body)
{
    return std::string(1, simtcp::STX) + body + std::string(1, simtcp::ETX);
}

}  // namespace

// Never rejects by throwing or returning nothing: a bad frame comes back with accepted unset and a
// fault text, so it can be recorded like a good one.
Command ReadCommand(const std::string& raw)
{
    Command c;
    c.raw = raw;
    // The size test comes first, since front and back must not be called on an empty string.
    if (raw.size() < 2 || raw.front() != simtcp::STX || raw.back() != simtcp::ETX) {
        c.fault = "not framed by STX and ETX";
        return c;
    }
    const std::string body = raw.substr(1, raw.size() - 2);
    // The length 3 is given because the set ends in a NUL, which a plain C string would cut off.
    if (body.find_first_of(std::string("\x02\x03\0", 3)) != std::string::npos) {
        c.fault = "STX, ETX or NUL inside the frame";
        return c;
    }
    const std::vector<std::string> items = SplitTabs(body);
    c.word = items[0];
    c.items.assign(items.begin() + 1, items.end());
    if (body == "<ENDLOT=\"true\">") {
        c.word = "ENDLOT";
        c.accepted = true;
    } else if (body == "<ENDLOT=\"InProgress\">") {
        // A word of its own keeps this notice apart from a real end of lot: Take gives it no
        // answer and leaves the lot open.
        c.word = "ENDLOT-InProgress";
        c.accepted = true;
    } else if (body == "BinSummary?") {
        c.accepted = true;
    } else if (c.word == "NEWLOT") {
        // Since empty items are kept, a missing lot number still counts as an item and is caught
        // by the next test. Product and chip type may be empty.
        if (c.items.size() != 3)
            c.fault = "NEWLOT wants lot, product and chip type";
        else if (c.items[0].empty())
            c.fault = "NEWLOT without a lot number";
        else
            c.accepted = true;
    } else if (c.word == "BottomVision") {
        c.accepted = c.items.size() == 1 && (c.items[0] == "On" || c.items[0] == "Off");
        if (!c.accepted) c.fault = "BottomVision wants On or Off";
    } else if (c.word.size() > 6 && c.word.compare(c.word.size() - 6, 6, "Retest") == 0) {
        // The station name is what stands before the six letters of "Retest": "TopVisionARetest"
        // gives "TopVisionA". A bare "Retest" names no station and is an unknown command.
        c.station = c.word.substr(0, c.word.size() - 6);
        c.word = "Retest";
        c.accepted = c.items.size() == 2 && Quoted(c.items[0], "Bin", true, c.bin) &&
                     Quoted(c.items[1], "Quantity", false, c.quantity);
        if (!c.accepted) c.fault = "Retest wants Bin=\"n\" and Quantity=\"n\"";
    } else {
        c.fault = "unknown command";
    }
    return c;
}

VisionPC::VisionPC(std::string address, int port)
    : address_(std::move(address)),
      port_(port),
      peer_([this](const std::string& frame) { return Take(frame); })
{
}

VisionPC::~VisionPC() { Stop(); }

bool VisionPC::Start(std::string* error) { return peer_.Listen(address_, port_, error); }

void VisionPC::Stop() { peer_.Stop(); }

void VisionPC::SetNewLotVerdict(Verdict v)
{
    std::lock_guard<std::mutex> hold(mutex_);
    newLot_ = v;
}

void VisionPC::SetEndLotVerdict(Verdict v)
{
    std::lock_guard<std::mutex> hold(mutex_);
    endLot_ = v;
}

// The text follows "BinSummary?" directly in the answer, with no tab added, so any separator must
// be part of it.
void VisionPC::SetBinSummary(const std::string& text, bool silent)
{
    std::lock_guard<std::mutex> hold(mutex_);
    summary_ = text;
    summarySilent_ = silent;
}

std::string VisionPC::Verdicted(const std::string& word, Verdict v)
{
    if (v == Verdict::Silent) return "";
    return Framed(word + TAB + (v == Verdict::OK ? "OK" : "NAK"));
}

// The returned string is the answer, empty for none. Parsing needs no shared state and is done
// before the lock is taken.
std::string VisionPC::Take(const std::string& frame)
{
    Command c = ReadCommand(frame);
    std::lock_guard<std::mutex> hold(mutex_);
    std::string answer;
    if (c.word == "NEWLOT") {
        // A lot command the vision PC cannot read is refused with NAK.
        answer = Verdicted("NEWLOT", c.accepted ? newLot_ : Verdict::NAK);
        // A lot opens only if the answer was OK. A second NEWLOT replaces the open lot's number
        // without an ENDLOT between.
        if (c.accepted && newLot_ == Verdict::OK) {
            lotOpen_ = true;
            lot_ = c.items[0];
        }
    } else if (c.word == "ENDLOT") {
        // With no lot open the answer is NAK, even if the verdict is set to Silent.
        answer = Verdicted("ENDLOT", lotOpen_ ? endLot_ : Verdict::NAK);
        // lot_ is kept, so Lot() still names the last lot after it closes.
        if (lotOpen_ && endLot_ == Verdict::OK) lotOpen_ = false;
    } else if (c.accepted && c.word == "BinSummary?" && !summarySilent_) {
        answer = Framed("BinSummary?" + summary_);
    }
    // Comes last because it moves c away. Refused commands are recorded as well, so CommandCount
    // grows by one for every frame.
    commands_.push_back(std::move(c));
    return answer;
}

// Names and values go in unescaped, so a quote or tab in a value ends up in the frame as it is.
// This lets a test build odd frames.
std::string VisionPC::RawResultFrame(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string body;
    for (const auto& [name, value] : items) {
        if (!body.empty()) body += TAB;
        body += name + "=\"" + value + "\"";
    }
    return Framed(body);
}

std::string VisionPC::TopResultFrame(const std::string& station, const std::string& unitId,
                                     int defect)
{
    // The result follows from the defect code: 0 gives PASS, any other FAIL.
    return RawResultFrame({{"VisionID", station},
                           {"Tr_DEVICE_DMC", unitId},
                           {"Op_VI_DEFECT", std::to_string(defect)},
                           {"Op_VI_RESULT", defect == 0 ? "PASS" : "FAIL"}});
}

std::string VisionPC::FiveSResultFrame(int defect)
{
    return RawResultFrame({{"VisionID", "5SVision"},
                           {"Op_5S_VI_DEFECT", std::to_string(defect)},
                           {"Op_5S_VI_RESULT", defect == 0 ? "PASS" : "FAIL"}});
}

bool VisionPC::SendTopResult(const std::string& station, const std::string& unitId, int defect)
{
    // An unknown defect or station returns false before anything is sent; SendRaw is the way to
    // send such a frame.
    if (!KnownDefect(defect) || (station != "TopVisionA" && station != "TopVisionB")) return false;
    return peer_.Send(TopResultFrame(station, unitId, defect));
}

bool VisionPC::SendFiveSResult(int defect)
{
    if (!KnownDefect(defect)) return false;
    return peer_.Send(FiveSResultFrame(defect));
}

bool VisionPC::SendRetestRequest(const std::string& station, int bin)
{
    return peer_.Send(Framed(station + "Retest" + TAB + "Bin=\"" + std::to_string(bin) + "\""));
}

bool VisionPC::SendRaw(const std::string& bytes) { return peer_.Send(bytes); }

std::vector<Command> VisionPC::Commands() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return commands_;
}

size_t VisionPC::CommandCount() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return commands_.size();
}

bool VisionPC::WaitForCommands(size_t count, int timeoutMs)
{
    // The condition locks mutex_ through CommandCount, so the caller must not hold it.
    return peer_.WaitFor([&] { return CommandCount() >= count; }, timeoutMs);
}

bool VisionPC::LotOpen() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lotOpen_;
}

std::string VisionPC::Lot() const
{
    std::lock_guard<std::mutex> hold(mutex_);
    return lot_;
}

}  // namespace visionpcsim
