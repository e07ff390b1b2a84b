/*
 * Plays a vision system on a serial line, in one of two protocols picked by kind_. The thread
 * started by the constructor runs Loop, which cuts the incoming bytes into frames and hands them
 * to Received; that makes an answer under mutex_ and passes it to Reply, which applies the fault
 * knobs and writes. Execute works from other threads on the same state, so mutex_ guards the
 * knobs, lot and framing state, while writeMutex_ keeps one message's bytes together on the line.
 * Where both are needed, writeMutex_ is taken first and mutex_ second; the reverse order could
 * deadlock.
 */
#include "sim/vision/VisionSim.h"

#include "sim/softplc/SimProgram.h"
#include "sim/unitid/LineSimSupport.h"
#include "sim/unitid/UnitIdTester.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include <poll.h>
#include <unistd.h>

namespace visionsim {
namespace {

constexpr char SOH = 0x01;
constexpr char STX = 0x02;

using softplc::ParseCount;

std::string Upper(std::string s) { return softplc::UpperAscii(std::move(s)); }

std::string Escape(const std::string& bytes) { return unitidsim::UnitIdTester::Escape(bytes); }

// Empty fields are kept, so the count shows a frame's shape: "END,,0," gives four fields, "END",
// "", "0" and "". Empty input gives one empty field, so f[0] exists for the caller.
std::vector<std::string> Fields(const std::string& inner)
{
    std::vector<std::string> out(1);
    for (const char c : inner) {
        if (c == ',')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

}  // namespace

VisionSim::VisionSim(int farFd, Kind kind, Knobs knobs, std::function<void()> hangUp)
    : fd_(farFd), kind_(kind), hangUp_(std::move(hangUp)), knobs_(std::move(knobs))
{
    // The wake descriptor must exist before the thread starts, since Loop polls and reads with it
    // at once.
    wakeFd_ = softplc::OpenWakeFd();
    thread_ = std::thread([this] { Loop(); });
}

// The thread has to end before the members go, because Loop uses them until stop_ is seen.
VisionSim::~VisionSim() { softplc::StopLineThread(stop_, wakeFd_, thread_); }

// A bad value matches none of the later names, so it falls through to the final false and leaves
// knobs untouched. Execute relies on this when it changes the live knobs.
bool VisionSim::SetKnob(Knobs& knobs, const std::string& name, const std::string& value)
{
    long n = 0;
    if (name == "delay-ms" && ParseCount(value, 0, 600000, n)) {
        knobs.delayMs = int(n);
        return true;
    }
    if (name == "split" && ParseCount(value, 0, long(MaxFrame), n)) {
        knobs.split = std::size_t(n);
        return true;
    }
    if (name == "hangup-after" && ParseCount(value, -1, 1000000, n)) {
        knobs.hangupAfter = n;
        return true;
    }
    // Words add up over repeated calls instead of replacing the last one. They are stored in upper
    // case because the answer code looks them up that way.
    if ((name == "drop" || name == "nak") && !value.empty()) {
        (name == "drop" ? knobs.drop : knobs.nak).insert(Upper(value));
        return true;
    }
    if ((name == "garble" || name == "glue") && (value == "on" || value == "off")) {
        (name == "garble" ? knobs.garble : knobs.glue) = value == "on";
        return true;
    }
    return false;
}

void VisionSim::AddLogLocked(const std::string& entry) { log_.Add(entry); }

std::vector<std::string> VisionSim::Log() const { return log_.Entries(); }

// Waits without holding mutex_: entries are added by code that holds it, so a wait under the lock
// would keep the awaited entry from arriving.
bool VisionSim::WaitForLog(std::size_t count, std::chrono::milliseconds timeout) const
{
    return log_.WaitFor(count, timeout);
}

bool VisionSim::WaitForLog(const std::string& entry, std::size_t count,
                           std::chrono::milliseconds timeout) const
{
    return log_.WaitFor(entry, count, timeout);
}

void VisionSim::Loop()
{
    while (!stop_) {
        if (hungUp_) {
            // Once hung up, the line is no longer read. The poll on wakeFd_ keeps this from being
            // a busy loop and looks at stop_ again after 200 ms at the latest.
            pollfd wake{wakeFd_, POLLIN, 0};
            poll(&wake, 1, 200);
            continue;
        }
        const std::string bytes = softplc::ReadLineBytes(fd_, wakeFd_);
        if (bytes.empty()) continue;
        std::vector<std::string> frames;
        {
            // Held only while cutting frames. Received locks mutex_ itself, and a std::mutex must
            // not be locked twice by one thread.
            std::lock_guard<std::mutex> lock(mutex_);
            for (const char c : bytes) {
                const bool start = kind_ == Kind::Vitrox ? c == '<' : c == SOH;
                const bool end = kind_ == Kind::Vitrox ? c == '>' : c == STX;
                // A start byte drops whatever was gathered before it, so a frame cut short doesn't
                // spoil the next: "<NEW,L<END,,0,>" yields just "<END,,0,>". It also ends the
                // skipping of an overlong frame.
                if (start) {
                    pending_.clear();
                    overlong_ = false;
                }
                if (overlong_) {
                    if (end) overlong_ = false;
                    continue;
                }
                pending_.push_back(c);
                if (end) {
                    // A read may hold several frames or part of one; pending_ carries an
                    // unfinished frame over to the next read.
                    frames.push_back(pending_);
                    pending_.clear();
                } else if (pending_.size() > MaxFrame) {
                    // Reached when byte 4097 arrives and is not the end byte. The log gets the
                    // first 40 bytes, and the rest is skipped up to the next end or start byte.
                    AddLogLocked("OVERLONG " + Escape(pending_.substr(0, 40)));
                    pending_.clear();
                    overlong_ = true;
                }
            }
        }
        for (const auto& f : frames) Received(f);
    }
}

// The commands as the vision PC takes them: an upper-case word and, for every word but
// LDBARCODE, exactly three fields ("0" where the station sends it). A frame that breaks that
// shape, and an end lot with no lot open, are answered NG; an unknown word is not answered.
std::vector<std::string> VisionSim::AnswerVitrox(const std::string& frame, std::string& word)
{
    // The frame holds at least its end byte, so position 1 is in range. A lone ">" gives an empty
    // word, which ends up logged as UNKNOWN.
    const std::vector<std::string> f = Fields(frame.substr(1, frame.size() - 2));
    word = f[0];
    const bool nak = knobs_.nak.count(word) > 0;
    // Four counts the word itself plus its three fields.
    const bool threeFields = f.size() == 4 && f[2] == "0";
    const auto refuse = [&](const std::string& reply, const char* why) {
        AddLogLocked(std::string("REFUSED ") + why);
        return std::vector<std::string>{reply};
    };
    if (word == "LD") {
        if (!threeFields || f[1].empty()) return refuse("<LDRP,NG>", "LD takes file,0,prefix");
        // A prefix set by the PREFIX command wins over the one sent. "<LD,file,0,AB>" is answered
        // "<LDRP,OK,AB>", or "<LDRP,OK>" if both prefixes are empty.
        const std::string prefix = !loadPrefix_.empty() ? loadPrefix_ : f[3];
        return {"<LDRP," + std::string(nak ? "NG" : "OK") + (prefix.empty() ? "" : "," + prefix) +
                ">"};
    }
    if (word == "NEW") {
        if (!threeFields || f[1].empty() || f[3] != "0")
            return refuse("<NEWRP,NG>", "NEW takes lot,0,0");
        // Checked before lot_ is set, so a lot answered NG is not opened. END does the same and
        // leaves its lot open.
        if (nak) return {"<NEWRP,NG>"};
        lot_ = f[1];
        return {"<NEWRP,OK>"};
    }
    if (word == "RUN" || word == "STOP") {
        const std::string reply = "<" + word + "RP,";
        if (!threeFields || !f[1].empty() || !f[3].empty())
            return refuse(reply + "NG>", "RUN and STOP take ,0,");
        return {reply + (nak ? "NG>" : "OK>")};
    }
    if (word == "END") {
        if (!threeFields || !f[1].empty() || !f[3].empty())
            return refuse("<ENDRP,NG>", "END takes ,0,");
        if (lot_.empty()) return refuse("<ENDRP,NG>", "END with no lot open");
        if (nak) return {"<ENDRP,NG>"};
        lot_.clear();
        // SUMMARY is no command from the station but a drop word for the second frame of this
        // answer: the end lot is still confirmed, the summary stays away.
        if (knobs_.drop.count("SUMMARY")) return {"<ENDRP,OK>"};
        return {"<ENDRP,OK>", std::string(1, SOH) + summary_ + std::string(1, STX)};
    }
    if (word == "LDBARCODE") {
        if (f.size() != 1) return refuse("<LDBARCODERP,X>", "LDBARCODE takes no field");
        return {"<LDBARCODERP," + std::string(1, nak ? 'X' : barcodeInspection_) + ">"};
    }
    AddLogLocked("UNKNOWN " + Escape(word));
    return {};
}

// Just the first letter after the start byte decides, in either case: "\x01QR1LOT7\x02" has the
// word "Q" and gets "QS". A nak word applies to letters that normally get no answer too, so T gets
// "TN".
std::vector<std::string> VisionSim::AnswerVisdynamic(const std::string& frame, std::string& word)
{
    const std::string body = frame.size() >= 2 ? frame.substr(1, frame.size() - 2) : "";
    word = body.empty() ? "" : Upper(body.substr(0, 1));
    if (knobs_.nak.count(word)) return {std::string(1, SOH) + word + "N" + std::string(1, STX)};
    if (word == "Q") return {std::string(1, SOH) + "QS" + std::string(1, STX)};
    if (word == "Y") return {std::string(1, SOH) + "YS" + std::string(1, STX)};
    return {};  // T, S and the inspect letters need no answer
}

void VisionSim::Received(const std::string& frame)
{
    std::vector<std::string> answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        AddLogLocked(Escape(frame));
        std::string word;
        answer = kind_ == Kind::Vitrox ? AnswerVitrox(frame, word) : AnswerVisdynamic(frame, word);
        // The drop comes after the answer is made, so its effects stay: with NEW dropped, lot_ is
        // set although the station hears nothing.
        if (!answer.empty() && knobs_.drop.count(word)) {
            AddLogLocked("DROPPED " + word);
            return;
        }
    }
    // Called with mutex_ released, because Reply locks it again and may sleep for the whole delay;
    // Execute can go on meanwhile.
    if (!answer.empty()) Reply(std::move(answer));
}

void VisionSim::Reply(std::vector<std::string> frames)
{
    Knobs k;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy, so that a FAULT command arriving during the delay changes the next answer and
        // not this one.
        k = knobs_;
    }
    if (k.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(k.delayMs));
    if (k.garble)
        for (auto& f : frames)
            if (f.size() > 1) f[1] = '?';
    // Joining comes after garbling, so the second byte of each single frame is spoilt. A split
    // then cuts the joined bytes.
    if (k.glue) {
        std::string all;
        for (const auto& f : frames) all += f;
        frames = {all};
    }
    // Held over all frames and the pauses between pieces, so that a message from Execute can't
    // land inside an answer.
    std::lock_guard<std::mutex> lock(writeMutex_);
    if (hungUp_) return;
    for (const auto& f : frames) {
        // With split 4, "<NEWRP,OK>" goes out as 4, 4 and 2 bytes, 5 ms apart. With 0 the piece is
        // the whole frame.
        const std::size_t piece = k.split ? k.split : f.size();
        for (std::size_t at = 0; at < f.size(); at += piece) {
            if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            WriteAll(f.data() + at, std::min(piece, f.size() - at));
        }
    }
    bool hangUp = false;
    {
        std::lock_guard<std::mutex> state(mutex_);
        // Counts answers, not frames: an end lot and its summary are one reply.
        ++replies_;
        if (k.hangupAfter >= 0 && long(replies_) >= k.hangupAfter && hangUp_) {
            AddLogLocked("HANGUP");
            hangUp = true;
        }
    }
    if (hangUp) {
        // Set before the callback, so that no later write touches the descriptor it closes. The
        // check and this store both happen under writeMutex_, here and in Execute, which keeps
        // hangUp_ to a single call.
        hungUp_ = true;
        hangUp_();
    }
}

// The caller holds writeMutex_.
bool VisionSim::WriteAll(const char* data, std::size_t size)
{
    return !hungUp_ && softplc::WriteAllNonBlocking(fd_, data, size, stop_);
}

// Tries the messages to the station first, then HANGUP, then the commands that read or change
// state under mutex_. A known verb with the wrong arguments matches no branch and mostly ends as
// an unknown command.
std::string VisionSim::Execute(const std::string& line)
{
    const unitidsim::ControlCommand command = unitidsim::SplitCommand(line);
    const std::string& verb = command.verb;
    const std::vector<std::string>& args = command.args;
    const std::string& rest = command.rest;
    const bool vitrox = kind_ == Kind::Vitrox;
    const auto frame = [](const std::string& body) {
        return std::string(1, SOH) + body + std::string(1, STX);
    };

    // Messages the vision sends by itself.
    std::string unsolicited;
    if (verb == "SEND") {
        // The callback just keeps the decoded bytes, so SEND shares the locked write below with
        // the other messages. If none were kept, the reply of SendBytes is the answer.
        const std::string refused = unitidsim::SendBytes(rest, [&](const std::string& bytes) {
            unsolicited = bytes;
            return true;
        });
        if (unsolicited.empty()) return refused;
    } else if (vitrox && verb == "BARCODE" && args.size() == 1) {
        unsolicited = "<BARCODE," + args[0] + ">";
    } else if (vitrox && verb == "YL" && !rest.empty()) {
        unsolicited = "<YL," + rest + ">";
    } else if (vitrox && verb == "LYRP" && args.size() == 2) {
        unsolicited = "<LYRP," + args[0] + "," + args[1] + ",x>";
    } else if (!vitrox && (verb == "VT" || verb == "VS") && args.empty()) {
        unsolicited = frame(verb);
    }
    if (!unsolicited.empty()) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        if (hungUp_) return "ERR the line is hung up";
        return WriteAll(unsolicited.data(), unsolicited.size())
                   ? "OK " + std::to_string(unsolicited.size())
                   : "ERR the line did not take the bytes";
    }
    if (verb == "HANGUP" && args.empty()) {
        // Waits for an answer under way to go out before the line is closed.
        std::lock_guard<std::mutex> writing(writeMutex_);
        if (hungUp_ || !hangUp_) return "ERR no line to hang up";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            AddLogLocked("HANGUP");
        }
        hungUp_ = true;
        hangUp_();
        return "OK";
    }

    std::lock_guard<std::mutex> lock(mutex_);
    const std::string common =
        unitidsim::ExecuteHousekeeping(command, vitrox ? "vitrox" : "visdynamic", quit_, log_);
    // An empty string means the verb was not a housekeeping one, and the search goes on.
    if (!common.empty()) return common;
    if (verb == "SUMMARY" && !rest.empty()) {
        std::string bytes;
        if (!unitidsim::UnitIdTester::Unescape(rest, bytes)) return "ERR bad escape";
        summary_ = bytes;
        return "OK";
    }
    // PREFIX without an argument clears the override, and LD echoes the prefix sent again.
    if (vitrox && verb == "PREFIX" && args.size() <= 1) {
        loadPrefix_ = args.empty() ? "" : args[0];
        return "OK";
    }
    if (vitrox && verb == "LOT" && args.empty()) return "OK " + (lot_.empty() ? "none" : lot_);
    if (vitrox && verb == "LOT" && args.size() == 2 && Upper(args[0]) == "OPEN") {
        // Opens a lot without a NEW from the station, so that an END can be tried by itself.
        lot_ = args[1];
        return "OK";
    }
    if (vitrox && verb == "LOT" && args.size() == 1 && Upper(args[0]) == "CLOSE") {
        lot_.clear();
        return "OK";
    }
    if (vitrox && verb == "INSPECTION" && args.size() == 1 && (args[0] == "0" || args[0] == "1")) {
        barcodeInspection_ = args[0][0];
        return "OK";
    }
    if (verb == "FAULT" && !args.empty()) {
        const std::string what = Upper(args[0]);
        if (what == "CLEAR" && args.size() == 1) {
            // Also resets the knobs given to the constructor, not just those set by FAULT.
            knobs_ = Knobs{};
            return "OK";
        }
        if ((what == "GARBLE" || what == "GLUE") && args.size() == 2) {
            const std::string v = Upper(args[1]);
            if (v != "ON" && v != "OFF") return "ERR ON or OFF";
            (what == "GARBLE" ? knobs_.garble : knobs_.glue) = v == "ON";
            return "OK";
        }
        std::string name = what;
        // Turns the verb's spelling into a SetKnob name: "HANGUP_AFTER" becomes "hangup-after".
        // GARBLE and GLUE are handled above because SetKnob takes "on" and "off" in lower case
        // only.
        for (char& c : name) c = c == '_' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
        if (args.size() == 2 && SetKnob(knobs_, name, args[1])) return "OK";
        return "ERR FAULT takes CLEAR, GARBLE|GLUE ON|OFF, DELAY-MS n, SPLIT n, DROP w, NAK w, "
               "HANGUP-AFTER n";
    }
    if (verb == "STATUS" && args.empty())
        return "OK replies=" + std::to_string(replies_) + " hungup=" + (hungUp_ ? "yes" : "no");
    return "ERR unknown command " + verb;
}

}  // namespace visionsim
