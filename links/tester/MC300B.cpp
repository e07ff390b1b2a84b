/*
 * Drives a tester over a serial line: builds the command frames, sends them, and turns what comes
 * back into events for the owner. Senders on different threads share one recursive write lock, so
 * a command made of several writes stays in one piece, while a second lock guards the
 * acknowledgement flags and the queue of expected answers. Received bytes pass from the port
 * through FUnframed into FReceiveBuffer, one NUL-ended message at a time; a message with an ESC is
 * dispatched by its code letter, and plain text goes to the oldest open request. A sender that
 * needs an answer clears its flag pair, sends, and then polls the pair, which the parser sets.
 */
#include "links/tester/MC300B.h"

#include "core/BuildTraits.h"
#include "platform/rtl/DurableWrite.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Threads.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>

namespace {

constexpr char ESC = 0x1B;
constexpr char NUL = 0x00;
const AnsiString CRLF = "\r\n";
constexpr std::size_t kMaxProgramSize = 500000;
// A type 2 program of at least this size goes out in pieces of kZTChunk bytes; a smaller one is
// offered to the port in one write.
constexpr std::size_t kZTChunkFrom = 20000;
constexpr std::size_t kZTChunk = 8192;

// A decimal integer, optionally signed and led by blanks; false for anything else or an
// overflow.
bool ParseNumber(const AnsiString& text, int& value)
{
    // The result parameter is written only on success, so a caller's preset value survives a
    // failed conversion. Blanks are accepted in front only: " 12" gives 12, "12 " fails.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // An empty or blank text, or a sign with nothing behind it, is not a number.
    if (i >= text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Checked after each digit, so the 64-bit sum itself can never overflow. One more than
        // INT_MAX passes here because "-2147483648" is valid; the range check after the sign is
        // applied rejects the same digits without the minus.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

// The field at a 0-based position, cut at the message's end; empty when it starts behind it.
AnsiString Field(const AnsiString& text, std::size_t pos, std::size_t len = AnsiString::npos)
{
    // substr throws when the start lies behind the end, so short frames are caught here and the
    // parsers can ask for fixed positions without checking lengths first.
    return pos < text.size() ? text.substr(pos, len) : AnsiString();
}

// The one character after the frame's first ';' (empty without one).
AnsiString SiteOf(const AnsiString& frame)
{
    const auto semi = frame.find(';');
    return semi == AnsiString::npos ? AnsiString() : Field(frame, semi + 1, 1);
}

// XOR of the digit characters with bit 7 forced on. For "12": 0x31 ^ 0x32 = 0x03, and with the top
// bit 0x83. The set bit keeps a checksum apart from NUL, ESC and plain ASCII, which the receive
// side relies on to tell whether the byte was sent at all.
unsigned char Checksum(const AnsiString& digits)
{
    unsigned char sum = 0;
    for (char c : digits) sum ^= static_cast<unsigned char>(c);
    return sum | 0x80;
}

// A byte that can be the checksum behind ESC "C": the XOR of the digits always has bit 7 set;
// a NUL is taken as well (an empty checksum).
bool CanBeChecksum(unsigned char byte) { return byte == 0 || (byte & 0x80) != 0; }

}  // namespace

TMC300B::TMC300B(vcl::TComponent* owner) : CommDeviceRS232::TCommRS232(owner) {}

TMC300B::~TMC300B()
{
    // Waits for a write in progress on another thread to finish before the port is closed.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    if (Connected()) TCommRS232::CloseConnection();
}

bool TMC300B::IsType(unsigned char t) const { return TesterType.load() == t; }

// ---------------------------------------------------------------------------------------------
// Port

bool TMC300B::OpenConnection(unsigned port, const AnsiString& settings,
                             CommDeviceRS232::EnumFlowControl flow)
{
    // Opening and closing take the write lock, so the port cannot change in the middle of another
    // thread's frame. The lock is recursive: a thread that already holds it can call these methods
    // and the send methods freely.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    return TCommRS232::OpenConnection(port, settings, flow);
}

bool TMC300B::OpenConnection(unsigned port)
{
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    return TCommRS232::OpenConnection(port);
}

bool TMC300B::CloseConnection()
{
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    return TCommRS232::CloseConnection();
}

// ---------------------------------------------------------------------------------------------
// Triggers

void TMC300B::TriggerEventOnTesterTypeChange()
{
    // An event without a handler is dropped. A handler runs at once on the thread that raises the
    // event, so it delays the parser or the sender that called it; the other triggers work the
    // same way.
    if (OnTesterTypeChange) OnTesterTypeChange(this);
}
void TMC300B::TriggerEventOnZU300BResponse(EnumMCResponse code)
{
    if (OnZU300BResponse) OnZU300BResponse(this, code);
}
void TMC300B::TriggerEventOnBinResult(bool result, int bin)
{
    if (OnBinResult) OnBinResult(this, result, bin);
}
void TMC300B::TriggerEventOnRS232BinResult(int bin, unsigned char checksum, int size)
{
    // The size tells what followed the result: 1 for a real checksum byte, 0 for none, -1 for a
    // NUL in its place. Only a real byte can make the result valid, and it must equal the checksum
    // recomputed from the number: bin 12 needs 0x83.
    const bool valid = size > 0 && Checksum(std::to_string(bin)) == checksum;
    if (OnRS232BinResult) OnRS232BinResult(this, bin, checksum, size, valid);
}
void TMC300B::TriggerEventOnRecordData(const AnsiString& s)
{
    if (OnRecordData) OnRecordData(this, s);
}
void TMC300B::TriggerEventOnRecordHeader(const AnsiString& s)
{
    if (OnRecordHeader) OnRecordHeader(this, s);
}
void TMC300B::TriggerEventOnDadudoSummaryData(const AnsiString& s)
{
    if (OnDadudoSummaryData) OnDadudoSummaryData(this, s);
}
void TMC300B::TriggerEventOnBinQtySummaryData(const AnsiString& s)
{
    if (OnBinQtySummaryData) OnBinQtySummaryData(this, s);
}
void TMC300B::TriggerEventOnDatalogHeaderData(const AnsiString& s)
{
    if (OnDatalogHeaderData) OnDatalogHeaderData(this, s);
}
void TMC300B::TriggerEventOnUnknownEscData(const AnsiString& s)
{
    if (OnUnknownEscData) OnUnknownEscData(this, s);
}
void TMC300B::TriggerEventOnRemoteControl(const AnsiString& cmd, const AnsiString& data)
{
    if (OnRemoteControl) OnRemoteControl(this, cmd, data);
}
void TMC300B::TriggerEventOnLotFunction(const AnsiString& cmd, const AnsiString& data,
                                        const AnsiString& chipType)
{
    if (OnLotFunction) OnLotFunction(this, cmd, data, chipType);
}
void TMC300B::TriggerEventOnTapeReelData(const AnsiString& cmd, int tapeId, const AnsiString& data)
{
    if (OnTapeReelData) OnTapeReelData(this, cmd, tapeId, data);
}
void TMC300B::TriggerEventOnDetapeTapeReelData(const AnsiString& cmd, int tapeId,
                                               const AnsiString& data)
{
    if (OnDetapeTapeReelData) OnDetapeTapeReelData(this, cmd, tapeId, data);
}
void TMC300B::TriggerEventOnDetapeReelData(const AnsiString& cmd, int tapeId,
                                           const AnsiString& data)
{
    if (OnDetapeReelData) OnDetapeReelData(this, cmd, tapeId, data);
}
void TMC300B::TriggerEventOnTestLowYieldLimitTrigger(const AnsiString& s)
{
    if (OnTestLowYieldLimitTrigger) OnTestLowYieldLimitTrigger(this, s);
}
void TMC300B::TriggerEventOnConsecutiveTestFailTrigger(const AnsiString& s)
{
    if (OnConsecutiveTestFailTrigger) OnConsecutiveTestFailTrigger(this, s);
}
void TMC300B::TriggerEventOnAemulusResponse(EnumMCResponse code, const AnsiString& site)
{
    if (OnAemulusResponse) OnAemulusResponse(this, code, site);
}

bool TMC300B::PurgeQueues()
{
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    return ClearCommBuffer(true, true);
}

// ---------------------------------------------------------------------------------------------
// Writes

bool TMC300B::WriteAll(const AnsiString& text, const std::function<void()>& out)
{
    // A partial write counts as a failure, and so does an empty text. The callback runs only once
    // the port has taken the whole text, before the caller sends anything further.
    const bool sent = !text.empty() && WriteComm(text) == text.size();
    if (sent && out) out();
    // Lot commands and the QM host's answers on the tester's line are told once each; a unit's
    // start of test is the result exchange.
    if (sent && text != AnsiString(1, ESC) + "G")
        rtl::durable::Sent("tester" + std::to_string(StationID), text);
    return sent;
}

bool TMC300B::WriteFrame(const AnsiString& text, bool pause, const std::function<void()>& out)
{
    // The pause is spent with the lock held, so no other thread's frame can follow within those 10
    // ms. The callback also runs under the lock and should be short.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    const bool ok = WriteAll(text, out);
    if (pause) WaitDelay(10);
    return ok;
}

void TMC300B::WaitDelay(long ms) { rtl::CurrentClock().SleepFor(std::chrono::milliseconds(ms)); }

bool TMC300B::SendCmdESC(const AnsiString& cmd) { return WriteFrame(ESC + cmd, true); }

bool TMC300B::SendCmdNonESC(const AnsiString& cmd) { return WriteFrame(cmd, true); }

bool TMC300B::SendPieces(const std::vector<AnsiString>& pieces)
{
    // One lock over the whole list keeps the pieces together on the line. The first failure stops
    // the rest, but the pieces before it have already gone out. An empty list reports false.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    for (const AnsiString& piece : pieces)
        if (!WriteAll(piece)) return false;
    return !pieces.empty();
}

bool TMC300B::KeyboardEmulate(bool on)
{
    // On a QM tester the keyboard and menu commands do not apply: they send nothing and report
    // success, so callers can run the same sequence on every tester type.
    if (IsQM()) return true;
    return SendCmdESC(on ? "J" : "X");
}

bool TMC300B::SendCmdMenue(const AnsiString& cmd)
{
    // The three steps are one command to the tester: nothing of another thread goes between.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    if (!KeyboardEmulate(true)) return false;
    if (!WriteAll(cmd)) return false;
    WaitDelay(10);
    if (!KeyboardEmulate(false)) return false;
    // Type 1 gets a carriage return after keyboard emulation has been switched off, as a plain
    // write without ESC or pause.
    if (IsType(1)) return WriteAll("\r");
    return true;
}

bool TMC300B::KeyboardLock(bool lock) { return IsQM() || SendCmdESC(lock ? "R1" : "R0"); }
bool TMC300B::ScreenUpdate() { return IsQM() || SendCmdESC("M"); }
bool TMC300B::CountersRestore() { return IsQM() || SendCmdESC("K"); }
bool TMC300B::CountersReset() { return IsQM() || SendCmdMenue("M232"); }
// This exact frame, ESC "G", is the one WriteAll leaves out of its record of sent texts; a change
// to the command here must be made there too.
bool TMC300B::StartOfTest() { return IsQM() || SendCmdESC("G"); }
bool TMC300B::ResetSerialConnection() { return IsQM() || SendCmdESC("Y"); }

bool TMC300B::TestProgramSelect(unsigned n)
{
    // The number follows the menu path directly, so program 1 is typed as "M31" and a carriage
    // return.
    return IsQM() || SendCmdMenue("M3" + std::to_string(n) + "\r");
}

bool TMC300B::SetSampleSize(unsigned n)
{
    return IsQM() || SendCmdESC("NW" + std::to_string(n) + CRLF);
}

bool TMC300B::SetSampleDistance(unsigned n)
{
    return IsQM() || SendCmdESC("NZ" + std::to_string(n) + CRLF);
}

bool TMC300B::CASBkgndMeasurement()
{
    if (IsQM()) return true;
    // Holds the lock over all three commands, so another thread cannot select a different program
    // between the selection and the start of test. Each step runs only if the one before it was
    // sent.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    return TestProgramSelect(1) && StartOfTest() && CountersRestore();
}

bool TMC300B::DatalogOn(EnumOutputDevice dev)
{
    // The enumerator's value is itself the character typed into the menu as the output device.
    return IsQM() || SendCmdMenue(AnsiString("M411") + char(dev));
}
bool TMC300B::DatalogOff() { return IsQM() || SendCmdMenue("M40"); }
bool TMC300B::RecordOn(EnumOutputDevice dev)
{
    return IsQM() || SendCmdMenue(AnsiString("M43") + char(dev));
}
bool TMC300B::RecordOff() { return IsQM() || SendCmdMenue("M44"); }
bool TMC300B::RecordHeader(EnumOutputDevice dev)
{
    return IsQM() || SendCmdMenue(AnsiString("M45") + char(dev));
}

bool TMC300B::SendMenuToHandler(const AnsiString& cmd, EnumOutputDevice dev, EnumDataOrigin origin)
{
    if (IsQM()) return true;
    // The request is queued under the write lock, so two threads' requests queue in the order
    // their commands went out.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    const bool sent = SendCmdMenue(cmd + char(dev));
    // Only output directed to the handler comes back on this line, so only then is an answer
    // expected. An entry for any other device would claim the next plain text that arrives.
    if (sent && dev == odHandler) PushOrigin(origin);
    return sent;
}

bool TMC300B::DatalogHeader(EnumOutputDevice dev)
{
    return SendMenuToHandler("M42", dev, doDatalogHeader);
}

bool TMC300B::BinQtySummary(EnumOutputDevice dev)
{
    return SendMenuToHandler("M20", dev, doBinQtySummary);
}

bool TMC300B::BinDadudoSummary(EnumOutputDevice dev)
{
    // A QM tester has no menu and gets one ESC command instead; the device argument is then
    // ignored, and the answer is always expected here.
    if (!IsQM()) return SendMenuToHandler("M21", dev, doDadudoSummary);
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    const bool sent = SendCmdESC("JM213X" + CRLF);
    if (sent) PushOrigin(doDadudoSummary);
    return sent;
}

// Types 3, 4 and 5 have an end-of-lot command, and the callback runs only once it has been
// written. For the others there is nothing to send, so the callback runs at once and the step
// counts as done.
bool TMC300B::EndLot(const std::function<void()>& out)
{
    if (IsType(3)) return WriteFrame(":S \"Off\"\r", false, out);
    if (IsType(4) || IsType(5)) return WriteFrame(AnsiString(1, ESC) + "LE" + CRLF, true, out);
    if (out) out();
    return true;
}

bool TMC300B::CombineLot() { return !IsQM() || SendCmdESC("LM" + CRLF); }

bool TMC300B::LotInformationUpload(const AnsiString& lot, bool withStation)
{
    // The lock covers the purge and the command, so no other thread's frame goes out between them.
    // Lot "A1" at station 2 is sent as ESC "PA1;2" and a line end.
    std::lock_guard<std::recursive_mutex> lock(FWriteLock);
    if (!Connected()) return false;
    ClearCommBuffer(true, true);
    AnsiString cmd = "P" + lot;
    if (withStation) cmd += ";" + std::to_string(StationID);
    return SendCmdESC(cmd + CRLF);
}

bool TMC300B::SendHandlerData(const AnsiString& data, const AnsiString& pre, const AnsiString& post,
                              bool escPost)
{
    // The frame goes out in one write or not at all: an empty data sends nothing rather than a
    // head without its body.
    if (data.empty()) return false;
    // The head always gets an ESC, the tail only when escPost is set, and an empty head or tail is
    // left out with its ESC. Head "RMF", data "1" and a line end as tail give ESC "RMF1" CR LF.
    AnsiString frame;
    if (!pre.empty()) frame += ESC + pre;
    frame += data;
    if (!post.empty()) frame += (escPost ? AnsiString(1, ESC) : AnsiString()) + post;
    return WriteFrame(frame, !post.empty() && escPost);
}

bool TMC300B::SendReplyNoData(const AnsiString& pre, const AnsiString& post, bool escPost)
{
    AnsiString frame;
    if (!pre.empty()) frame += ESC + pre;
    if (!post.empty()) frame += (escPost ? AnsiString(1, ESC) : AnsiString()) + post;
    // With neither head nor tail there is nothing to answer, and that counts as success, unlike an
    // empty text in WriteAll.
    if (frame.empty()) return true;
    return WriteFrame(frame, !pre.empty() || escPost);
}

bool TMC300B::AckRemoteControlCmd(const AnsiString& cmd, const AnsiString& data)
{
    // Without data the host still gets a whole answer: the frame of the no-data reply.
    if (data.empty()) return AckRemoteControlCmdNoData(cmd);
    return SendHandlerData(data, "R" + cmd, CRLF, false);
}

bool TMC300B::AckRemoteControlCmdNoData(const AnsiString& cmd)
{
    return SendReplyNoData("R" + cmd, CRLF, false);
}

bool TMC300B::AckLotFunctionCmd(const AnsiString& cmd, const AnsiString& data)
{
    if (data.empty()) return SendReplyNoData("L" + cmd, CRLF, false);
    return SendHandlerData(data, "L" + cmd, CRLF, false);
}

bool TMC300B::SendBinFullReachCmd(const AnsiString& cmd, const AnsiString& data)
{
    return AckLotFunctionCmd(cmd, data);
}

bool TMC300B::SendQMErrorNo(const AnsiString& prefix, int errNo)
{
    // Reports false on a tester that is not QM, where the keyboard commands report true on a
    // tester they do not apply to: an error number that was not sent must not look delivered.
    return IsQM() && SendCmdESC(prefix + std::to_string(errNo) + CRLF);
}

// Joins the fields with commas behind the head. An empty field still gets its comma, so later
// fields keep their position: "TCR," with "a", "" and "c" becomes "TCR,a,,c". The list holds
// pointers to the caller's strings, which must live until the call returns.
bool TMC300B::SendQMFields(const AnsiString& head, std::initializer_list<const AnsiString*> fields)
{
    if (!IsQM()) return false;
    AnsiString frame = head;
    bool first = true;
    for (const AnsiString* f : fields) {
        if (!first) frame += ",";
        frame += *f;
        first = false;
    }
    return SendCmdESC(frame + CRLF);
}

bool TMC300B::SendQMTapeCompleteReelInfo(const AnsiString& f1, const AnsiString& f2,
                                         const AnsiString& f3, const AnsiString& f4,
                                         const AnsiString& f5)
{
    return SendQMFields("TCR,", {&f1, &f2, &f3, &f4, &f5});
}

bool TMC300B::SendQMTapeInCompleteReelInfo(const AnsiString& f1, const AnsiString& f2,
                                           const AnsiString& f3, const AnsiString& f4,
                                           const AnsiString& f5)
{
    return SendQMFields("TAR,", {&f1, &f2, &f3, &f4, &f5});
}

bool TMC300B::SendQMTapeCompleteReelInfoWithDetapeInfo(const AnsiString& f1, const AnsiString& f2,
                                                       const AnsiString& f3, const AnsiString& f4,
                                                       const AnsiString& f5, const AnsiString& f6)
{
    return SendQMFields("DTCR,", {&f1, &f2, &f3, &f4, &f5, &f6});
}

bool TMC300B::SendQMTapeInCompleteReelInfoWithDetapeInfo(const AnsiString& f1, const AnsiString& f2,
                                                         const AnsiString& f3, const AnsiString& f4,
                                                         const AnsiString& f5, const AnsiString& f6)
{
    return SendQMFields("DTAR,", {&f1, &f2, &f3, &f4, &f5, &f6});
}

bool TMC300B::SendQMDetapeAbortReelInfo(const AnsiString& f1, const AnsiString& f2,
                                        const AnsiString& f3, const AnsiString& f4,
                                        const AnsiString& f5, const AnsiString& f6,
                                        const AnsiString& f7)
{
    return SendQMFields("DDAR,", {&f1, &f2, &f3, &f4, &f5, &f6, &f7});
}

// ---------------------------------------------------------------------------------------------
// Acknowledgement waits

void TMC300B::ResetPair(AckPair& pair)
{
    // Must run before the command is sent. Done afterwards, it could wipe an answer that has
    // already been parsed and leave the sender waiting for the full time.
    std::lock_guard<std::mutex> lock(FStateLock);
    pair = AckPair{};
}

void TMC300B::SetPair(AckPair& pair, bool ack)
{
    {
        std::lock_guard<std::mutex> lock(FStateLock);
        (ack ? pair.ack : pair.nak) = true;
    }
    FStateChanged.notify_all();
}

bool TMC300B::funcAckReceived(EnumMCResponse code)
{
    // Any code other than mcOK counts as a rejection, which ends the wait just as an acceptance
    // does.
    SetPair(FAck, code == mcOK);
    return true;
}

bool TMC300B::funcEscCAckReceived(int code)
{
    // Zero is the acceptance; HandleC passes zero or a negative number here, never a bin.
    SetPair(FEscCAck, code == 0);
    return true;
}

// Returns 0 for accepted, 1 for rejected and 2 when no answer came within slices times slice; 20
// slices of 1500 ms make 30 seconds. The pair must have been reset before sending. If both flags
// are set, the acceptance wins.
int TMC300B::WaitForAnswer(AckPair& pair, int slices, std::chrono::milliseconds slice)
{
    rtl::Clock& clock = rtl::CurrentClock();
    const bool gui = vcl::IsGuiThread();
    auto answered = [&](int& state) {
        std::lock_guard<std::mutex> lock(FStateLock);
        if (pair.ack)
            state = 0;
        else if (pair.nak)
            state = 1;
        return pair.ack || pair.nak;
    };
    // Each slice ends at its deadline on the program's clock; within it the answer is looked for
    // every millisecond (on the GUI thread after running the parser over what has arrived).
    for (int i = 0; i < slices; ++i) {
        const rtl::MonoTime end = clock.Monotonic() + slice;
        for (;;) {
            // While this loop runs, the GUI thread cannot get back to its own message handling, so
            // the answer would stay unparsed unless the parser is driven from here.
            if (gui) CheckDataBuffer();
            int state = 2;
            if (answered(state)) return state;
            const rtl::MonoTime now = clock.Monotonic();
            if (now >= end) break;
            clock.SleepUntil(std::min(end, now + std::chrono::milliseconds(1)));
        }
    }
    // One last look after the final deadline, for an answer set between the last check and the
    // reading of the clock.
    int state = 2;
    answered(state);
    return state;
}

// Returns 0 when the tester accepts the bin. Otherwise the code names the step: 1 not connected, 2
// bin above 9999, 3 to 5 a failed write of the command, the NUL or the checksum, 6 no answer in
// time, 7 rejected. Bin 12 goes out as ESC "C12", a NUL and 0x83.
int TMC300B::SendFCBin(int bin)
{
    if (!Connected()) return 1;
    if (bin > 9999) return 2;
    ResetPair(FEscCAck);
    const AnsiString digits = std::to_string(bin);
    {
        // The three writes form one frame, so the lock spans them all. It is released before the
        // wait, so other threads can send while the answer is outstanding.
        std::lock_guard<std::recursive_mutex> lock(FWriteLock);
        ClearCommBuffer(true, true);
        if (!SendCmdESC("C" + digits)) return 3;
        if (!WriteComm(NUL, true)) return 4;
        if (!WriteComm(static_cast<char>(Checksum(digits)), true)) return 5;
    }
    switch (WaitForAnswer(FEscCAck, 20, std::chrono::milliseconds(1))) {
        case 0:
            return 0;
        case 2:
            return 6;
        default:
            return 7;
    }
}

bool TMC300B::TestProgramUpload(const AnsiString& fileName, const AnsiString& chipType)
{
    if (!Connected()) return false;
    // Type 3 loads the program itself: it is given the file name and lot and is then switched on.
    // No file is read here and no answer awaited, so true means only that both lines were written.
    if (IsType(3)) {
        std::lock_guard<std::recursive_mutex> lock(FWriteLock);
        ClearCommBuffer(true, true);
        if (!WriteAll(":K \"" + fileName + "," + LotID + "\"\r")) return false;
        return WriteAll(":S \"On\"\r");
    }
    // The file is read and checked, and its events raised, before the write lock is taken.
    AnsiString file;
    if (!IsQM()) {
        std::ifstream in(rtl::NativePath(fileName), std::ios::binary);
        if (!in) return false;
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        if (size < 0 || static_cast<std::size_t>(size) > kMaxProgramSize) return false;
        in.seekg(0);
        file.assign(static_cast<std::size_t>(size), '\0');
        if (!in.read(file.data(), size) || in.gcount() != size) return false;
        // The text checks look only at the part before the first NUL; the upload still sends the
        // whole file.
        const AnsiString text = file.substr(0, file.find('\0'));
        // This is the end-of-file record of an Intel HEX file, so a program containing it switches
        // the device to type 1. The checks and the choice of piece size below then use the new
        // type.
        if (text.find(":00000001FF") != AnsiString::npos && !IsType(1)) {
            TesterType = 1;
            TriggerEventOnTesterTypeChange();
        }
        // Refused before anything is sent, so the tester keeps the program it has. The caller gets
        // false, and the event carries the reason.
        if (IsType(2) && !DualPolarityTestProgram &&
            text.find("PolarityVar=\"\"") != AnsiString::npos) {
            TriggerEventOnZU300BResponse(mcNotSingleBiasTestprogram);
            return false;
        }
    }
    // Reset before sending: an answer parsed on the GUI thread while a sender of another thread
    // is still writing is kept.
    ResetPair(FAck);
    {
        std::lock_guard<std::recursive_mutex> lock(FWriteLock);
        ClearCommBuffer(true, true);
        if (IsQM()) {
            if (!SendCmdESC("P" + chipType + CRLF)) return false;
        } else {
            if (!SendCmdESC("P")) return false;
            std::size_t written = 0;
            // A type 2 file of 20000 bytes goes out as 8192, 8192 and 3616 bytes, while one of
            // 19999 bytes is a single piece.
            const std::size_t piece =
                IsType(2) && file.size() >= kZTChunkFrom ? kZTChunk : file.size();
            while (written < file.size()) {
                const std::size_t n = std::min(piece, file.size() - written);
                const unsigned long put =
                    WriteComm(reinterpret_cast<const unsigned char*>(file.data()) + written, n);
                // The port may take fewer bytes than offered, and the loop then goes on from the
                // first unsent byte. A write that takes nothing ends it, as it would otherwise
                // spin forever; the length check below turns that into a failure.
                if (put == 0) break;
                written += put;
            }
            if (written != file.size()) return false;
        }
    }
    // The answer is awaited without the write lock: another thread may send meanwhile.
    const int answer = WaitForAnswer(FAck, 20, std::chrono::milliseconds(1500));
    // An accepted program still has to be selected, and type 1 also gets a screen update. A QM
    // tester needs neither.
    if (answer == 0) {
        if (IsQM()) return true;
        if (!TestProgramSelect(1)) return false;
        return IsType(1) ? ScreenUpdate() : true;
    }
    // Only silence raises the timeout event. A rejection has already been reported through the
    // response event when its frame was parsed.
    if (answer == 2) TriggerEventOnCommTimeout();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Data origin

void TMC300B::PushOrigin(EnumDataOrigin origin)
{
    std::lock_guard<std::mutex> lock(FStateLock);
    // The time stamp lets HandleData drop a request whose answer never came. Entries are added in
    // time order, so the oldest is always at the front.
    FDataOrigin.push_back({origin, rtl::CurrentClock().Monotonic()});
}

EnumDataOrigin TMC300B::GetDataOrigin()
{
    std::lock_guard<std::mutex> lock(FStateLock);
    // Looks at the oldest request without removing it; an expired one is still returned until the
    // next plain text arrives.
    return FDataOrigin.empty() ? doNone : FDataOrigin.front().origin;
}

void TMC300B::CheckDataBuffer() { TriggerDataProcessed(); }

// ---------------------------------------------------------------------------------------------
// Receive side

AnsiString TMC300B::ReadComm()
{
    AnsiString text;
    // Hands over the collected text and leaves the buffer empty, so each message is taken once.
    // This is also how a data-available handler fetches its text; what it does not take stays in
    // the buffer.
    text.swap(FReceiveBuffer);
    return text;
}

void TMC300B::TriggerEventOnDataAvailable()
{
    if (!Connected()) return;
    // Take what the port holds, up to one input buffer; a read ends at a NUL, which is put back
    // between reads. What is left is offered again by TriggerDataProcessed.
    AnsiString bytes;
    while (Connected() && bytes.size() < ReadCap()) {
        unsigned long consumed = 0;
        const AnsiString part = TCommRS232::ReadComm(0, consumed);
        if (consumed == 0) break;
        bytes += part;
        // The consumed count includes the NUL but the returned text does not, so a larger count
        // shows that one was read. It is restored because ReceiveBytes needs it to find the end of
        // the message.
        if (consumed > part.size()) bytes += NUL;
    }
    if (!bytes.empty()) ReceiveBytes(bytes);
    TriggerDataProcessed();
}

bool TMC300B::SettleChecksum()
{
    // Pending means a bin result waits for its checksum byte; owed means an acknowledgement's byte
    // is merely to be thrown away. With neither set, framing can go on at once.
    if (!FChecksumPending && !FChecksumOwed) return true;
    // The byte may arrive in a later read. Framing stops until it does, and the timer limits the
    // wait so that a result without a checksum is still reported.
    if (FUnframed.empty()) {
        StartChecksumTimer();
        return false;
    }
    // The byte behind the NUL of ESC "C" is its checksum when it can be one; anything else
    // already belongs to the next message.
    const auto byte = static_cast<unsigned char>(FUnframed[0]);
    // A byte such as 0x83 is removed as the checksum. An ESC (0x1B) has bit 7 clear, so it stays
    // in place as the start of the next message, and the result is reported as having no checksum.
    const bool isChecksum = CanBeChecksum(byte);
    if (isChecksum) FUnframed.erase(0, 1);
    FChecksumOwed = false;
    if (FChecksumPending) ResolvePendingChecksum(isChecksum, byte);
    return true;
}

// Cuts the byte stream into messages regardless of how the reads split it. For ESC "C12" NUL 0x83,
// the first round ends at the NUL and HandleC notes bin 12; the next check for a checksum takes
// 0x83 and reports the result before any further text is framed.
void TMC300B::ReceiveBytes(const AnsiString& bytes)
{
    FUnframed += bytes;
    const std::size_t cap = ReadCap();
    while (SettleChecksum()) {
        // A message ends at its NUL, or when it fills the input buffer (then it is taken whole,
        // cut at the same byte however the reads split it).
        const std::size_t room = cap > FReceiveBuffer.size() ? cap - FReceiveBuffer.size() : 0;
        // The search must come after the checksum has been settled: a checksum byte may itself be
        // NUL and would otherwise be taken for the end of an empty message.
        const std::size_t nul = FUnframed.find(NUL);
        const std::size_t take = std::min(nul == AnsiString::npos ? FUnframed.size() : nul, room);
        FReceiveBuffer.append(FUnframed, 0, take);
        const bool ended = take == nul;
        FUnframed.erase(0, ended ? take + 1 : take);
        // Without a NUL and with space left, the message is incomplete: its text waits in
        // FReceiveBuffer for the next bytes.
        if (!ended && FReceiveBuffer.size() < cap) return;
        ProcessMessage();
    }
}

void TMC300B::ProcessMessage()
{
    // An ESC anywhere makes the whole buffer a frame, including text left over from an earlier
    // message. The buffer is emptied before the frame is handled, so a handler that runs the
    // parser again does not meet the same frame twice.
    if (FReceiveBuffer.find(ESC) != AnsiString::npos) {
        HandleFrame(ReadComm());
        return;
    }
    HandleData();
    // Text nobody took stays ahead of the next message, but never beyond one input buffer.
    if (FReceiveBuffer.size() >= ReadCap()) FReceiveBuffer.clear();
}

void TMC300B::HandleData()
{
    EnumDataOrigin origin = doNone;
    {
        std::lock_guard<std::mutex> lock(FStateLock);
        // A request whose answer never came is given up, so the next answer goes to its own
        // request and not to the lost one's.
        const rtl::MonoTime now = rtl::CurrentClock().Monotonic();
        // The queue is sorted by age, so the search can stop at the first request that is still
        // young enough.
        while (!FDataOrigin.empty() && now - FDataOrigin.front().queued > DataOriginTimeout)
            FDataOrigin.pop_front();
        if (!FDataOrigin.empty()) {
            origin = FDataOrigin.front().origin;
            FDataOrigin.pop_front();
        }
    }
    // The lock has been released by now, so a handler can queue a new request or ask for the
    // origin without blocking itself. With no request open, the text stays in the buffer for the
    // handler to fetch.
    if (origin == doNone) {
        if (OnDataAvailable) OnDataAvailable(this);
        return;
    }
    const AnsiString text = ReadComm();
    if (origin == doBinQtySummary)
        TriggerEventOnBinQtySummaryData(text);
    else if (origin == doDadudoSummary)
        TriggerEventOnDadudoSummaryData(text);
    else
        TriggerEventOnDatalogHeaderData(text);
}

void TMC300B::HandleFrame(const AnsiString& frame)
{
    const std::size_t p = frame.find(ESC);
    if (p + 1 >= frame.size()) return;  // an ESC with no code: nothing to act on
    const char code = frame[p + 1];
    // Needs both the build option and tester type 4; the same code letters mean something else on
    // other testers, as with '#', 'C' and 'I' below.
    const bool aemulus = build::kTesterAemulusCodes && IsType(4);
    if (!build::kTesterAemulusCodes && (code == 'S' || code == 'Y')) {
        TriggerEventOnUnknownEscData(frame);
        return;
    }
    switch (code) {
        case '#':
            // Only request "01" is answered. Type 4 passes it on as an event with the site; any
            // other tester is sent the lot ID directly.
            if (Field(frame, p + 2, 2) != "01") return;
            if (aemulus)
                TriggerEventOnAemulusResponse(mcOK, SiteOf(frame));
            else
                SendCmdESC("L" + LotID + CRLF);
            return;
        case 'A':
            HandleRecords(frame);
            return;
        case 'C':
            if (aemulus)
                TriggerEventOnConsecutiveTestFailTrigger("Consecutive Test Failure Trigger !");
            else
                HandleC(frame, p);
            return;
        case 'D':
            HandleReel(frame, p, true);
            return;
        case 'H': {
            const char kind = p + 2 < frame.size() ? frame[p + 2] : '\0';
            int number = 0;
            // A kind other than G or R, or a number that does not convert, drops the frame without
            // an event. "HG12" reports true with bin 12, "HR12" false with the same bin.
            if ((kind != 'G' && kind != 'R') || !ParseNumber(Field(frame, p + 3), number)) return;
            TriggerEventOnBinResult(kind == 'G', number);
            return;
        }
        case 'I': {
            const AnsiString digits = Field(frame, p + 2, 2);
            if (aemulus && digits == "01") {
                TriggerEventOnAemulusResponse(mcAemulusRecipeFailed, SiteOf(frame));
                return;
            }
            int number = 0;
            if (!ParseNumber(digits, number)) return;
            // Keeps the code within one byte, so a negative number wraps: "-1" becomes 255.
            const auto response = static_cast<EnumMCResponse>(number & 0xFF);
            if (aemulus) {
                TriggerEventOnAemulusResponse(response, "");
                return;
            }
            // The waiting sender's flags are set before the event is raised, so a slow handler
            // does not hold up a wait on another thread.
            funcAckReceived(response);
            TriggerEventOnZU300BResponse(response);
            return;
        }
        case 'L':
            HandleLotOrRemote(frame, p, true);
            return;
        case 'R':
            HandleLotOrRemote(frame, p, false);
            return;
        case 'S':
            if (frame.find(';') != AnsiString::npos)
                TriggerEventOnAemulusResponse(mcAemulusSiteMismatch, SiteOf(frame));
            return;
        case 'T':
            HandleReel(frame, p, false);
            return;
        case 'Y':
            TriggerEventOnTestLowYieldLimitTrigger("Test Low Yield Limit Trigger !");
            return;
        default:
            TriggerEventOnUnknownEscData(frame);
            return;
    }
}

// Splits the frame into records between ESC "A" and ESC "B". A record that starts with a blank is
// data and is reported at once; the others are joined and reported as one header after the loop.
// So a header record "Lot" followed by " 1 2" raises the data event first and the header event
// second.
void TMC300B::HandleRecords(AnsiString text)
{
    AnsiString header;
    while (!text.empty()) {
        // The literal is split because a hex escape takes every hex digit that follows: written
        // together, the "A" would become part of the escape.
        const std::size_t a = text.find(
            "\x1b"
            "A");
        if (a == AnsiString::npos) break;
        // The end marker is looked for behind the start, so a stray ESC "B" ahead ends nothing.
        const std::size_t b = text.find(
            "\x1b"
            "B",
            a + 2);
        // A record without its end marker is dropped, while the complete ones before it have
        // already been handled.
        if (b == AnsiString::npos) break;
        const AnsiString record = text.substr(a + 2, b - a - 2);
        if (!record.empty()) {
            if (record[0] == ' ')
                TriggerEventOnRecordData(record);
            else
                header += record;
        }
        text.erase(a, b + 2 - a);
    }
    if (!header.empty()) TriggerEventOnRecordHeader(header);
}

// The sign of the number decides the meaning: "C0" accepts a bin sent by SendFCBin, "C-3" rejects
// it, and "C12" is a test result for bin 12. In each case a checksum byte may follow the frame's
// NUL, so this method only records what is due and SettleChecksum finishes the job.
void TMC300B::HandleC(const AnsiString& frame, std::size_t p)
{
    int number = 0;
    const bool parsed = ParseNumber(Field(frame, p + 2), number);
    if (parsed && number < 1) {
        // An acknowledgement (0) or a rejection (negative) of an FC bin, never a bin result; its
        // checksum byte is swallowed when it comes.
        funcEscCAckReceived(number);
        FChecksumOwed = true;
        return;
    }
    // The checksum byte is taken (or found missing) before the result is reported; a frame whose
    // number does not convert still owns it.
    FChecksumPending = true;
    // The value -1 marks a number that could not be read: its checksum byte is still removed from
    // the stream, but no result is reported.
    FPendingBin = parsed ? number : -1;
}

void TMC300B::ResolvePendingChecksum(bool byteFollows, unsigned char byte)
{
    // The state is cleared and the bin copied before the event is raised, so a handler that runs
    // the parser again cannot report the same result twice.
    FChecksumPending = false;
    if (FChecksumTimer) FChecksumTimer->setEnabled(false);
    const int bin = FPendingBin;
    if (bin < 1) return;  // a number that did not convert: nothing to report
    if (!byteFollows)
        TriggerEventOnRS232BinResult(bin, 0, 0);
    else if (byte == 0)
        TriggerEventOnRS232BinResult(bin, 0, -1);
    else
        TriggerEventOnRS232BinResult(bin, byte, 1);
}

// Called when the wait for the byte has run out. An acknowledgement's missing byte is simply
// forgotten, while a waiting bin result is reported with size 0 and so as not valid.
void TMC300B::FlushPendingChecksum()
{
    FChecksumOwed = false;
    if (FChecksumPending) ResolvePendingChecksum(false, 0);
}

void TMC300B::StartChecksumTimer()
{
    // A closed port receives nothing more: a waiting result is then reported by a flush.
    if (!Connected() || !vcl::IsGuiThread()) return;
    // Created on first use and then kept. Its handler uses this object, which owns the timer
    // through FChecksumTimer.
    if (!FChecksumTimer) {
        FChecksumTimer = std::make_unique<vcl::TTimer>(nullptr);
        FChecksumTimer->setEnabled(false);
        FChecksumTimer->OnTimer = [this](vcl::TObject*) { FlushPendingChecksum(); };
    }
    FChecksumTimer->setInterval(ChecksumWaitMs);
    // Switching the timer off and on again restarts the full interval, even if it was already
    // running.
    FChecksumTimer->setEnabled(false);
    FChecksumTimer->setEnabled(true);
}

void TMC300B::HandleLotOrRemote(const AnsiString& frame, std::size_t p, bool lot)
{
    const std::size_t len = frame.size();
    AnsiString data, d1, rest;
    // p is the ESC's index: "at least two characters behind the command" reads p + 5 < len.
    if (p + 5 < len) {
        data = frame.substr(p + 4);
        if (p + 6 < len) {
            d1 = frame.substr(p + 4, 1);
            rest = frame.substr(p + 5);
        } else {
            d1 = "Data lenght < 6 " + std::to_string(len);
        }
    }
    if (data.empty()) data = "No data, strLength = " + std::to_string(len);
    const AnsiString cmd = Field(frame, p + 2, 2);
    // Remote commands other than these four are dropped without an event.
    if (!lot) {
        if (cmd == "MF" || cmd == "MS" || cmd == "AL" || cmd == "ES")
            TriggerEventOnRemoteControl(cmd, data);
        return;
    }
    // Only this command passes the first character apart from the rest, which goes to the handler
    // as the chip type.
    if (cmd == "PB")
        TriggerEventOnLotFunction(cmd, d1, rest);
    else if (cmd == "PE")
        TriggerEventOnLotFunction(cmd, "", "");
    else if (cmd == "NP" || cmd == "CP" || cmd == "RR")
        TriggerEventOnLotFunction(cmd, data, "");
    else if (Field(frame, p + 2, 8) == "PROTOCOL")
        TriggerEventOnLotFunction("PROTOCOL", "", "");
    else if (Field(frame, p + 2, 10) == "DTPROTOCOL")
        TriggerEventOnLotFunction("DTPROTOCOL", "", "");
}

// Positions are fixed, and the separators are skipped without being checked. In ESC "TCR;1;05" the
// command "CR" stands at 2, the id at 5 and the data "05" at 7; the detape form has one more
// command letter, which moves the id and data by one.
void TMC300B::HandleReel(const AnsiString& frame, std::size_t p, bool detape)
{
    // ESC "D" cmd(3) sep id sep data(2); ESC "T" cmd(2) sep id sep data(2).
    const std::size_t cmdLen = detape ? 3 : 2;
    const AnsiString cmd = Field(frame, p + 2, cmdLen);
    int tapeId = 0;
    // The id is a single character; if it is not a digit, or the frame ends before it, the report
    // is dropped.
    if (!ParseNumber(Field(frame, p + 3 + cmdLen, 1), tapeId)) return;
    const AnsiString data = Field(frame, p + 5 + cmdLen, 2);
    if (detape) {
        if (cmd == "TCR" || cmd == "TAR")
            TriggerEventOnDetapeTapeReelData(cmd, tapeId, data);
        else if (cmd == "DAR")
            TriggerEventOnDetapeReelData(cmd, tapeId, data);
    } else if (cmd == "CR" || cmd == "AR") {
        TriggerEventOnTapeReelData(cmd, tapeId, data);
    }
}
