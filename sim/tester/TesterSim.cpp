/*
 * Plays the tester on a line whose descriptor the caller supplies. A reader thread gathers
 * incoming bytes in received_, and Parse walks through them with pos_ and answers each whole
 * command through Answer and Send. Other threads send results, change knobs and wait for progress,
 * either by direct calls or by text commands through Execute. mutex_ guards the shared state and
 * changed_ signals progress, while writeMutex_ keeps frames from mixing on the line. Parse is
 * entered with mutex_ held and Answer lets go of it to write, so parser state must be up to date
 * before each answer.
 */
#include "sim/tester/TesterSim.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace testersim {
namespace {

constexpr char ESC = 0x1B;
constexpr char NUL = 0x00;
// A line quiet this long ends an upload whose size nobody announced.
constexpr auto kUploadQuiet = std::chrono::milliseconds(200);

// Pads to at least two characters: 0 gives "00", 12 stays "12" and -1 stays "-1".
std::string TwoDigits(int code)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", code);
    return buf;
}

// Unescapes \e \0 \r \n \t \\ and \xHH in a control-channel argument.
bool Unescape(const std::string& in, std::string& out)
{
    // On failure out may hold the part converted so far, so callers use it only when the result is
    // true.
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        // A lone backslash at the end has nothing to escape and is refused.
        if (++i >= in.size()) return false;
        switch (in[i]) {
            case 'e':
                out += ESC;
                break;
            case '0':
                out += NUL;
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 's':
                out += ' ';
                break;
            case '\\':
                out += '\\';
                break;
            case 'x': {
                // Both hex digits must be there: \x1B gives the single byte 0x1B. The index then
                // rests on the second digit, and the loop's own step moves past it.
                if (i + 2 >= in.size()) return false;
                const std::string hex = in.substr(i + 1, 2);
                if (hex.size() != 2) return false;
                char* end = nullptr;
                const long v = std::strtol(hex.c_str(), &end, 16);
                if (*end) return false;
                out += static_cast<char>(v);
                i += 2;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

// XOR of the characters with the top bit set: "1" gives 0xB1 and "12" gives 0x31 ^ 0x32 = 0x03,
// then 0x83. Because of the top bit the sum can never be NUL, which ends the digits before it.
unsigned char TesterSim::Checksum(const std::string& digits)
{
    unsigned char sum = 0;
    for (char c : digits) sum ^= static_cast<unsigned char>(c);
    return sum | 0x80;
}

std::string TesterSim::Printable(const std::string& bytes)
{
    std::string out;
    for (char ch : bytes) {
        // Made unsigned so that bytes from 0x80 up compare as large and not as negative values;
        // the checksum 0xB1 shows as "<xB1>".
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0x1B)
            out += "<ESC>";
        else if (c == 0)
            out += "<NUL>";
        else if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<x%02X>", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

// Borrows fd: the destructor does not close it, so the caller must keep it open for as long as
// this object lives.
TesterSim::TesterSim(int fd, int type) : fd_(fd), type_(type)
{
    // The pipe lets the destructor cut the reader's poll short. If it can't be made, the reader
    // polls the line alone and notices a stop at its next timeout.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    lastByte_ = std::chrono::steady_clock::now();
    // Started after the pipe and lastByte_ are set, since the reader uses both at once.
    reader_ = std::thread([this] { ReaderMain(); });
}

TesterSim::~TesterSim()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (wake_[1] >= 0) {
        // One byte is enough to wake the poll. A failed write does no harm, because the poll times
        // out after 20 ms and stop_ is already set.
        const char c = 1;
        if (write(wake_[1], &c, 1) < 0) {
        }
    }
    // The join must come before the pipe is closed, because the reader still polls it. An answer
    // in progress is finished first, so a long delay knob also holds up destruction.
    if (reader_.joinable()) reader_.join();
    if (wake_[0] >= 0) close(wake_[0]);
    if (wake_[1] >= 0) close(wake_[1]);
}

void TesterSim::ReaderMain()
{
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // The timeout keeps the loop turning on a silent line, which is what lets an upload of
        // unknown size end. mutex_ is taken only after the poll, so other threads are not shut out
        // while it waits.
        const int r = poll(fds, wake_[0] >= 0 ? 2 : 1, 20);
        std::unique_lock<std::mutex> lock(mutex_);
        if (stop_) return;
        if (r < 0 && errno != EINTR) return;
        bool got = false;
        if (r > 0 && (fds[0].revents & POLLIN)) {
            char buf[4096];
            // Reads until nothing is left, so the descriptor must be non-blocking. On a blocking
            // one the read after the last byte would wait with mutex_ held.
            for (;;) {
                const ssize_t n = read(fd_, buf, sizeof buf);
                if (n <= 0) break;
                received_.append(buf, static_cast<std::size_t>(n));
                got = true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (got) {
            lastByte_ = now;
            // Waiters are told before Parse runs, since an answer may be delayed and they may need
            // only the bytes.
            changed_.notify_all();
            Parse(lock);
        } else if (uploading_ && uploadSize_ == 0 && received_.size() > uploadStart_ &&
                   now - lastByte_ >= kUploadQuiet) {
            // Needs at least one byte of payload, so an upload just begun isn't ended by silence
            // alone.
            FinishUpload(lock);
        }
        // Poll reports a closed line at once on every call, so without the pause this loop would
        // spin.
        if (r > 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !got) {
            // The line's other side is closed for now; look again a little later.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
}

// Everything received so far counts as payload, so pos_ jumps to the end. Both fields are set
// before Answer, which releases the lock. Upload answer 0 goes out as ESC "I00" NUL.
void TesterSim::FinishUpload(std::unique_lock<std::mutex>& lock)
{
    uploading_ = false;
    pos_ = received_.size();
    Answer(lock, ESC + std::string("I") + TwoDigits(uploadAnswer_) + NUL);
}

// Acts on the commands that have come in whole since the last call.
void TesterSim::Parse(std::unique_lock<std::mutex>& lock)
{
    // Each turn handles one command. An incomplete one returns with pos_ still at its ESC, so the
    // next call reads it again with more bytes. Branches move pos_ before they answer, because
    // ClearReceived may set it to 0 while Answer has the lock released.
    for (;;) {
        if (uploading_) {
            const std::size_t got = received_.size() - uploadStart_;
            // An announced size wins: with the upload knob at 500 the upload ends once 500 bytes
            // have followed ESC P. Without one, type 1 ends at its closing record, and other types
            // wait for ReaderMain to see the line go quiet.
            const bool done = uploadSize_ > 0 ? got >= static_cast<std::size_t>(uploadSize_)
                              : type_ == 1
                                  ? received_.find(":00000001FF", uploadStart_) != std::string::npos
                                  : false;
            if (!done) return;
            FinishUpload(lock);
            continue;
        }
        const std::size_t esc = received_.find(ESC, pos_);
        if (esc == std::string::npos || esc + 1 >= received_.size()) {
            // Without an ESC the bytes belong to no command and are skipped. An ESC that came in
            // last is kept until its code arrives.
            if (esc == std::string::npos) pos_ = received_.size();
            return;
        }
        pos_ = esc;
        const char code = received_[esc + 1];
        if (code == 'C') {
            const std::size_t nul = received_.find(NUL, esc + 2);
            // The checksum follows the NUL, so the command is whole only one byte after it.
            if (nul == std::string::npos || nul + 1 >= received_.size()) return;
            const std::string digits = received_.substr(esc + 2, nul - esc - 2);
            const bool sumOk = static_cast<unsigned char>(received_[nul + 1]) == Checksum(digits);
            pos_ = nul + 2;
            // Any other setting swallows the command unanswered. A wrong checksum is answered with
            // -1 whatever the setting; a good one with setting 0 gives ESC "C0" NUL and 0xB0.
            if (fcAnswer_ == 0 || fcAnswer_ == -1) {
                const std::string n = sumOk ? std::to_string(fcAnswer_) : "-1";
                Answer(lock, ESC + std::string("C") + n + NUL + char(Checksum(n)));
            }
            continue;
        }
        if (code == 'P') {
            // For types 4 and 5 this code starts a single line ended by CR LF; for the others it
            // opens an upload of many bytes.
            if (type_ == 4 || type_ == 5) {
                const std::size_t eol = received_.find("\r\n", esc + 2);
                if (eol == std::string::npos) return;
                const std::string payload = received_.substr(esc + 2, eol - esc - 2);
                pos_ = eol + 2;
                if (type_ == 5) {
                    Answer(lock, ESC + std::string("I") + TwoDigits(uploadAnswer_) + NUL);
                    continue;
                }
                // Type 4 gets back what follows the semicolon: "ABC;3" in "ok" mode is answered
                // with ESC "#01;3" NUL. Without a semicolon the station is empty.
                const auto semi = payload.find(';');
                const std::string station =
                    semi == std::string::npos ? "" : payload.substr(semi + 1);
                if (aemulus_ == "ok")
                    Answer(lock, ESC + std::string("#01;") + station + NUL);
                else if (aemulus_ == "recipe")
                    Answer(lock, ESC + std::string("I01;") + station + NUL);
                else
                    Answer(lock, ESC + std::string("SSITE;") + site_ + NUL);
                continue;
            }
            // The loop goes on at once instead of returning, because the payload may already be in
            // the buffer.
            uploading_ = true;
            uploadStart_ = esc + 2;
            pos_ = esc + 2;
            continue;
        }
        if (code == 'J') {
            if (type_ == 5) {
                static const std::string kDadudo = "M213X\r\n";
                const std::string have = received_.substr(esc + 2, kDadudo.size());
                // A true beginning such as "M21" waits for the rest. Anything that differs is
                // passed over without an answer.
                if (have.size() < kDadudo.size() && kDadudo.compare(0, have.size(), have) == 0)
                    return;
                pos_ = esc + 2;
                if (have == kDadudo) {
                    pos_ += kDadudo.size();
                    Answer(lock, dadudo_ + NUL);
                }
                continue;
            }
            // The menu name has no end mark of its own, so it is acted on only when the next ESC
            // arrives. That ESC stays unread, since it opens the next command.
            const std::size_t next = received_.find(ESC, esc + 2);
            if (next == std::string::npos) return;
            const std::string menu = received_.substr(esc + 2, next - esc - 2);
            pos_ = next;
            if (menu == "M203")
                Answer(lock, summary_ + NUL);
            else if (menu == "M213")
                Answer(lock, dadudo_ + NUL);
            else if (menu == "M423")
                Answer(lock, header_ + NUL);
            continue;
        }
        if (type_ == 5 && (code == 'T' || code == 'D')) {
            // The QM host books a reel report ESC head station "," ... CR LF and answers ESC head
            // station "," status NUL.
            static const char* const kHeads[] = {"TCR,", "TAR,", "DTCR,", "DTAR,", "DDAR,"};
            // Five characters cover the longest head, and fewer may have come in so far.
            const std::string have = received_.substr(esc + 1, 5);
            std::string head;
            bool partial = false;
            for (const char* h : kHeads) {
                const std::string hs = h;
                if (have.compare(0, hs.size(), hs) == 0)
                    head = hs;
                else if (have.size() < hs.size() && hs.compare(0, have.size(), have) == 0)
                    partial = true;
            }
            // "DT" could still become a known head, so wait. Text that fits none falls through and
            // is skipped like an unknown code.
            if (head.empty() && partial) return;
            if (!head.empty()) {
                const std::size_t eol = received_.find("\r\n", esc + 1);
                if (eol == std::string::npos) return;
                const std::string fields =
                    received_.substr(esc + 1 + head.size(), eol - esc - 1 - head.size());
                pos_ = eol + 2;
                ++reelReports_;
                // A silent host still counts the report, but uses up neither a refusal nor a
                // repeat.
                if (reelSilent_) continue;
                const std::string status = reelRefuse_ > 0 ? "-1" : "00";
                if (reelRefuse_ > 0) --reelRefuse_;
                // Only the first field is echoed: "TCR,7,..." is answered with ESC "TCR,7,00" NUL,
                // or with -1 in place of 00 while refusals remain.
                const std::string answer =
                    ESC + head + fields.substr(0, fields.find(',')) + "," + status + NUL;
                Answer(lock, answer);
                // A host that answers a report twice: the copy follows the answer.
                if (reelRepeat_ > 0) {
                    --reelRepeat_;
                    Answer(lock, answer);
                }
                continue;
            }
        }
        // Steps over the ESC alone, because the byte after it may be another ESC that opens a real
        // command.
        pos_ = esc + 1;
    }
}

// An answer to the handler: the drop and delay knobs apply, then those of every frame.
void TesterSim::Answer(std::unique_lock<std::mutex>& lock, const std::string& bytes)
{
    if (drop_ > 0) {
        --drop_;
        // A dropped answer is counted as well, so a caller in WaitForAnswers is not left waiting
        // for it. The delay is skipped.
        ++answers_;
        changed_.notify_all();
        return;
    }
    const long delay = delayMs_;
    // Send locks mutex_ itself, so keeping it here would deadlock. Releasing it also leaves the
    // other calls free during the delay.
    lock.unlock();
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    Send(bytes);
    lock.lock();
    ++answers_;  // counted once it is on the line
    changed_.notify_all();
}

bool TesterSim::Send(const std::string& bytes)
{
    std::string out = bytes;
    long piece;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // All frames pass here, so garble counts results, records and answers alike.
        if (garble_ > 0 && !out.empty()) {
            --garble_;
            // A flipped bit in the middle of the frame, as line noise leaves it.
            out[out.size() / 2] = static_cast<char>(out[out.size() / 2] ^ 0x04);
        }
        piece = split_;
    }
    // Held over all the pieces, so a result from another thread can't land inside a split answer.
    // mutex_ is already free, as a write may take seconds.
    std::lock_guard<std::mutex> write(writeMutex_);
    if (piece <= 0) return WriteRaw(out);
    // split is the size of a piece and not their number: 10 bytes with split 4 go out as 4, 4 and
    // 2. At 0 the frame goes out whole.
    for (std::size_t i = 0; i < out.size(); i += static_cast<std::size_t>(piece)) {
        if (!WriteRaw(out.substr(i, static_cast<std::size_t>(piece)))) return false;
        // A gap between the pieces, so the handler's reader sees them apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Goes on after partial writes until all bytes are out. The five seconds cover the whole call, and
// a false result may leave part of the bytes on the line.
bool TesterSim::WriteRaw(const std::string& bytes)
{
    std::size_t done = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done < bytes.size()) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() > deadline) return false;
        // The line is full, so wait up to 10 ms for room instead of retrying in a tight loop.
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 10);
    }
    return true;
}

bool TesterSim::SendResult(int bin, Sum sum)
{
    const std::string digits = std::to_string(bin);
    std::string frame = ESC + std::string("C") + digits + NUL;
    // For bin 1 Good appends 0xB1, Bad 0xB1 ^ 0x07 = 0xB6, and Nul a zero byte. None appends
    // nothing, so the frame ends with the NUL after the digits.
    if (sum == Sum::Good)
        frame += char(Checksum(digits));
    else if (sum == Sum::Bad)
        frame += char(Checksum(digits) ^ 0x07);
    else if (sum == Sum::Nul)
        frame += NUL;
    {
        // A result the tester never sends: the handler sees nothing for this unit.
        std::lock_guard<std::mutex> lock(mutex_);
        // Reports success although nothing is written, so the caller carries on as if the result
        // had gone out.
        if (dropResult_ > 0) {
            --dropResult_;
            return true;
        }
    }
    return Send(frame);
}

bool TesterSim::SendFrame(char code, const std::string& body)
{
    return Send(ESC + std::string(1, code) + body + NUL);
}

bool TesterSim::SendRecord(const std::string& body)
{
    return Send(ESC + std::string("A") + body + ESC + "B" + NUL);
}

bool TesterSim::SendUnitRecord(long unit, const std::string& text)
{
    char number[32];
    // The number is right-aligned in 11 columns: 42 gets nine blanks in front. A longer number
    // would widen the record, so Execute allows no more than eleven digits.
    std::snprintf(number, sizeof number, "%11ld", unit);
    return SendRecord(" " + text + number + "\r\n");
}

// Used from the next menu request on. The text is kept without a closing NUL, which Parse adds
// when it answers.
void TesterSim::SetSummary(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    summary_ = text;
}
void TesterSim::SetDadudo(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    dadudo_ = text;
}
void TesterSim::SetHeader(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    header_ = text;
}
void TesterSim::SetUploadAnswer(int code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    uploadAnswer_ = code;
}
void TesterSim::SetFCAnswer(int code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    fcAnswer_ = code;
}

bool TesterSim::SetAemulusAnswer(const std::string& how, char site)
{
    // An unknown word is refused before anything changes. The site character is kept in all three
    // modes but sent only in "site" mode.
    if (how != "ok" && how != "recipe" && how != "site") return false;
    std::lock_guard<std::mutex> lock(mutex_);
    aemulus_ = how;
    site_ = site;
    return true;
}

bool TesterSim::SetKnob(const std::string& name, long value, std::string* error)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller may pass a null error when the reason doesn't matter.
    auto bad = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (value < 0) return bad("knob " + name + " takes no negative value");
    if (name == "type") {
        if (value > 5) return bad("tester type must be 0 to 5");
        // Bytes not yet parsed are read by the rules of the new type, so switch while no command
        // is half received.
        type_ = static_cast<int>(value);
    } else if (name == "garble")
        garble_ = value;
    else if (name == "split")
        split_ = value;
    else if (name == "drop")
        drop_ = value;
    else if (name == "dropresult")
        dropResult_ = value;
    else if (name == "delay")
        delayMs_ = value;
    else if (name == "upload")
        uploadSize_ = value;
    else if (name == "reelrefuse")
        reelRefuse_ = value;
    else if (name == "reelsilent")
        reelSilent_ = value != 0;
    else if (name == "reelrepeat")
        reelRepeat_ = value;
    else
        return bad("unknown knob \"" + name + "\"");
    return true;
}

std::string TesterSim::Received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::size_t TesterSim::ReceivedSize() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_.size();
}

void TesterSim::ClearReceived()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // pos_ and the upload start are indexes into received_, so the scan position and the upload
    // are reset with it. The answer and report counts carry on.
    received_.clear();
    pos_ = 0;
    uploading_ = false;
}

bool TesterSim::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts all bytes since the last clear and not just new ones, so it returns at once if enough
    // are already there.
    return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

bool TesterSim::WaitForTail(const std::string& tail, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The buffer must end with the tail at the moment of the check; bytes that arrive after it
    // make the match fail.
    return changed_.wait_for(lock, timeout, [&] {
        return received_.size() >= tail.size() &&
               received_.compare(received_.size() - tail.size(), tail.size(), tail) == 0;
    });
}

int TesterSim::ReelReports() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reelReports_;
}

bool TesterSim::WaitForReelReports(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return reelReports_ >= count; });
}

int TesterSim::Answers() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return answers_;
}

bool TesterSim::WaitForAnswers(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The count runs from construction and includes dropped answers, so to wait for one more, pass
    // an earlier Answers() plus 1.
    return changed_.wait_for(lock, timeout, [&] { return answers_ >= count; });
}

std::vector<std::string> TesterSim::Log() const
{
    // Works on a copy, so the reader isn't held up while the lines are formatted.
    const std::string bytes = Received();
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // An ESC opens a new line, and LF or a CR without LF closes one. CR LF stays together:
        // "AB", CR, LF, "CD" gives "AB<CR><LF>" and "CD".
        if (bytes[i] == ESC && !line.empty()) {
            lines.push_back(Printable(line));
            line.clear();
        }
        line += bytes[i];
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            lines.push_back(Printable(line));
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(Printable(line));
    return lines;
}

std::string TesterSim::Execute(const std::string& line)
{
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    std::string rest;
    std::getline(in, rest);
    // Takes off just the one separating blank, so text can begin with blanks of its own. Commands
    // with numbers or words read args instead, which skips them.
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::istringstream args(rest);
    auto text = [&](std::string& out) { return Unescape(rest, out); };

    if (cmd == "PING") return "OK pong";
    if (cmd == "RESULT") {
        int bin = 0;
        std::string how = "GOOD";
        if (!(args >> bin)) return "ERR RESULT <bin> [GOOD|BAD|NONE|NUL]";
        // Without a second word the read leaves how untouched, so "RESULT 5" sends a good
        // checksum.
        args >> how;
        static const std::pair<const char*, Sum> kSums[] = {
            {"GOOD", Sum::Good}, {"BAD", Sum::Bad}, {"NONE", Sum::None}, {"NUL", Sum::Nul}};
        for (const auto& [name, sum] : kSums)
            if (how == name) return SendResult(bin, sum) ? "OK" : "ERR write failed";
        return "ERR unknown checksum kind \"" + how + "\"";
    }
    if (cmd == "HRESULT") {
        std::string kind;
        int bin = 0;
        if (!(args >> kind >> bin) || (kind != "G" && kind != "R")) return "ERR HRESULT G|R <bin>";
        return SendFrame('H', kind + std::to_string(bin)) ? "OK" : "ERR write failed";
    }
    if (cmd == "REMOTE" || cmd == "LOTFN") {
        std::string body;
        // Two characters at least: one for the command and one for its data.
        if (rest.size() < 2 || !text(body)) return "ERR " + cmd + " <cmd><data>";
        return SendFrame(cmd == "REMOTE" ? 'R' : 'L', body) ? "OK" : "ERR write failed";
    }
    if (cmd == "RECORD") {
        std::string body;
        if (rest.empty() || !text(body)) return "ERR RECORD <text>";
        return SendRecord(body) ? "OK" : "ERR write failed";
    }
    if (cmd == "UNIT") {
        long unit = 0;
        if (!(args >> unit) || unit < 0 || unit > 99999999999L) return "ERR UNIT <number> <text>";
        // Takes what follows the first blank: "42 PASS" leaves "PASS", and a number alone leaves
        // an empty text.
        std::string body =
            rest.substr(rest.find_first_of(' ') == std::string::npos ? rest.size()
                                                                     : rest.find_first_of(' ') + 1);
        std::string unescaped;
        if (!Unescape(body, unescaped)) return "ERR bad escape";
        return SendUnitRecord(unit, unescaped) ? "OK" : "ERR write failed";
    }
    if (cmd == "SEND") {
        std::string bytes;
        if (rest.empty() || !text(bytes)) return "ERR SEND <bytes, \\e \\0 \\r \\n \\xHH>";
        return Send(bytes) ? "OK" : "ERR write failed";
    }
    if (cmd == "SUMMARY" || cmd == "DADUDO" || cmd == "HEADER") {
        std::string body;
        // An empty text is allowed here and makes the reply a bare NUL.
        if (!text(body)) return "ERR bad escape";
        if (cmd == "SUMMARY")
            SetSummary(body);
        else if (cmd == "DADUDO")
            SetDadudo(body);
        else
            SetHeader(body);
        return "OK";
    }
    if (cmd == "UPLOADANSWER" || cmd == "FCANSWER") {
        int code = 0;
        if (!(args >> code)) return "ERR " + cmd + " <code>";
        if (cmd == "FCANSWER")
            SetFCAnswer(code);
        else
            SetUploadAnswer(code);
        return "OK";
    }
    if (cmd == "AEMULUS") {
        std::string how, site = "0";
        // Leaves site at "0" when the line names none.
        args >> how >> site;
        return SetAemulusAnswer(how, site.empty() ? '0' : site[0])
                   ? "OK"
                   : "ERR AEMULUS ok|recipe|site [c]";
    }
    if (cmd == "SET") {
        const auto eq = rest.find('=');
        if (eq == std::string::npos) return "ERR SET <knob>=<value>";
        char* end = nullptr;
        const std::string value = rest.substr(eq + 1);
        const long v = std::strtol(value.c_str(), &end, 10);
        // The value must be a number to its last character, so "split=4x" is refused before
        // SetKnob sees it.
        if (value.empty() || *end) return "ERR value of " + rest.substr(0, eq) + " is no number";
        std::string error;
        return SetKnob(rest.substr(0, eq), v, &error) ? "OK" : "ERR " + error;
    }
    if (cmd == "LOG") {
        std::string out;
        for (const auto& l : Log()) out += l + "\n";
        // Printable turns CR and LF into marks, so each entry takes one line and the closing OK
        // shows where the log ends.
        return out + "OK";
    }
    if (cmd == "CLEAR") {
        ClearReceived();
        return "OK";
    }
    return "ERR unknown command \"" + cmd + "\"";
}

}  // namespace testersim
