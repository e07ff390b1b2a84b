// The shared TCP client link's read event (the SECS/GEM converter, the QM host's channels, the
// vision PC): any bytes, arriving in pieces of any sizes, through the data events a socket
// raises. Every frame handed out runs from one STX to the only ETX in it and is a piece the peer
// sent, each of its ETX bytes ending at most one frame; what is held of a frame never passes the
// byte bound, every data event with bytes waiting reads them, and a fault of the peer is reported
// once until a frame comes (the rest only counted). The data events also come while a frame is
// being handled (a handler's modal box lets them through) and when nothing is left to read.
// Input: a byte that seeds the piece sizes and the events' timing, then the stream.
#include "platform/net/ScktComp.h"
#include "platform/net/TcpClientLink.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"
#include "tests/support/FakeLinkTimer.h"

#include <QTcpSocket>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using net::kETX;
using net::kSTX;
using net::TTcpClientLink;

const std::string kTooMany = "SECSGEM raw data contain more than 5 replies !";

// One data event under way (events nest while a frame is handled).
struct Event {
    std::size_t floor = 0;  // bytes of `taken` before it that its frames may not hold
    int frames = 0;
    int reads = 0;
    bool ended = false;  // a handler returned false
    std::vector<std::string> logs;
};

// What the peer has sent and the link has not read yet; each read hands out the front. The
// socket is opened unbuffered, so every read of the link comes here.
class PeerBytes final : public QTcpSocket {
public:
    PeerBytes() { QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    qint64 bytesAvailable() const override { return qint64(pending.size()); }

    std::string pending;
    std::string taken;  // every byte the link took in, in order (a read's bytes up to its zero)
    std::vector<Event*> events;  // the data events under way, innermost last

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        kvfuzz::Check(maxSize <= TTcpClientLink::ReadSize, "a read larger than the link's buffer");
        const std::size_t n = std::min(pending.size(), std::size_t(maxSize));
        std::memcpy(data, pending.data(), n);
        const std::string got = pending.substr(0, n);
        pending.erase(0, n);
        if (!events.empty()) ++events.back()->reads;
        taken += got.substr(0, got.find('\0'));
        return qint64(n);
    }
};

struct State {
    std::unique_ptr<TTcpClientLink> link;
    PeerBytes* peer = nullptr;
    net::TCustomWinSocket* socket = nullptr;
    std::vector<bool> claimed;  // per byte of `taken`: an ETX that ended a handed-out frame
    std::size_t floor = 0;      // `taken` before the stream began
    int faultsSinceFrame = 0;   // fault reports since the last frame handed out
    std::uint32_t rng = 1;
    std::string_view stream;  // what the peer sends
    std::size_t at = 0;       // ... of which this much has arrived

    std::uint32_t Next()
    {
        rng = rng * 1103515245u + 12345u;
        return rng >> 8;
    }
};

State& S()
{
    static State* s = [] {
        static std::atomic<int> retries{10};
        auto* st = new State;
        st->link = std::make_unique<TTcpClientLink>("SECSGEM", "VelmSecsGEM", 5000, retries,
                                                    std::make_unique<kvtest::FakeLinkTimer>());
        // Kept for the process: the socket wrapper hands its Qt socket to the event loop on
        // destruction, and a fuzz run has none.
        st->peer = new PeerBytes;
        st->socket = new net::TCustomWinSocket(st->peer);
        return st;
    }();
    return *s;
}

void DataEvent();

// The peer's next piece reaches the socket; false when the peer has sent everything.
bool Arrive()
{
    State& s = S();
    if (s.at >= s.stream.size()) return false;
    // Mostly pieces of a few bytes (so that a message may run into the read limit), now and then
    // one larger than a read takes.
    const std::uint32_t r = s.Next();
    const std::size_t n = r % 64 == 0 ? 1 + (r >> 6) % 2100 : 1 + (r >> 6) % 32;
    const std::string_view piece = s.stream.substr(s.at, n);
    s.at += piece.size();
    s.peer->pending += piece;
    return true;
}

// The ETX ending the frame in the bytes taken since `floor`, not yet claimed by another frame.
// A frame holds one STX, so each ETX can end one frame only: the first free match is the one.
void Claim(const std::string& frame, std::size_t floor)
{
    State& s = S();
    s.claimed.resize(s.peer->taken.size(), false);
    for (std::size_t at = s.peer->taken.find(frame, floor); at != std::string::npos;
         at = s.peer->taken.find(frame, at + 1)) {
        const std::size_t end = at + frame.size() - 1;
        if (s.claimed[end]) continue;
        s.claimed[end] = true;
        return;
    }
    kvfuzz::Check(false, "a frame handed out twice, or one the peer never sent whole", frame);
}

bool OnFrame(int slot, const AnsiString& frame)
{
    State& s = S();
    kvfuzz::Check(!s.peer->events.empty(), "a frame handed out outside a data event", frame);
    Event& e = *s.peer->events.back();
    kvfuzz::Check(!e.ended, "a frame handed out after its handler ended the round", frame);
    kvfuzz::Check(slot == e.frames % TTcpClientLink::MaxFrames, "a frame in the wrong slot", frame);
    ++e.frames;
    s.faultsSinceFrame = 0;
    kvfuzz::Check(frame.size() >= 2 && frame.front() == kSTX && frame.back() == kETX,
                  "a frame without its STX and ETX", frame);
    kvfuzz::Check(frame.find(kETX) == frame.size() - 1, "a frame holding two ETX", frame);
    kvfuzz::Check(frame.find(kSTX, 1) == std::string::npos,
                  "a frame glued to a piece that never ended", frame);
    kvfuzz::Check(frame.find('\0') == std::string::npos, "a zero byte reached a frame", frame);
    Claim(frame, e.floor);
    // A handler's modal box lets the next bytes and their data event in.
    const std::uint32_t r = s.Next();
    if (s.peer->events.size() < 3 && r % 5 == 0 && (!s.peer->pending.empty() || Arrive()))
        DataEvent();
    if (r % 11 == 0) {
        e.ended = true;
        return false;
    }
    return true;
}

void DataEvent()
{
    State& s = S();
    TTcpClientLink& link = *s.link;
    Event e;
    e.floor = s.floor;
    const int loopsBefore = link.ReadLoopCount;
    const bool waiting = !s.peer->pending.empty();
    s.peer->events.push_back(&e);
    link.ClientSocketRead(nullptr, s.socket);
    s.peer->events.pop_back();
    const bool read = e.reads != 0;
    kvfuzz::Check(e.reads <= 1, "one data event read twice");

    if (!waiting) {
        kvfuzz::Check(!read && e.logs.empty() && link.ReadLoopCount == loopsBefore,
                      "a data event with nothing to read was counted or reported");
    } else {
        kvfuzz::Check(read, "a data event with bytes waiting read nothing");
    }
    kvfuzz::Check(link.RxBuffer().size() <= std::size_t(TTcpClientLink::MaxHeldBytes),
                  "a frame held past its byte bound");
    kvfuzz::Check(link.RxBuffer().empty() || link.RxBuffer()[0] == kSTX,
                  "the held text does not begin a frame");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    State& s = S();
    TTcpClientLink& link = *s.link;
    link.ActivateDatalog = true;
    link.OnFrame = OnFrame;
    link.OnLogLine = [](const AnsiString& text) {
        State& s = S();
        if (!s.peer->events.empty()) s.peer->events.back()->logs.push_back(text);
        if (text == kTooMany) return;
        kvfuzz::Check(++s.faultsSinceFrame <= 1, "a fault reported again before a frame came",
                      text);
    };
    link.OnFileLine = [](const AnsiString& line) {
        kvfuzz::Check(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0,
                      "a file line without its CR LF", line);
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    State& s = S();
    kvfuzz::Input in(data, size);
    s.rng = 2654435761u * (1u + in.Byte());
    s.link->ResetReceiveState();
    // Each input is a connection of its own.
    s.link->Faults.Good();
    s.link->Bursts.Good();
    s.faultsSinceFrame = 0;
    s.peer->pending.clear();
    s.peer->taken.clear();
    s.claimed.clear();
    s.floor = 0;
    s.stream = in.Rest();
    s.at = 0;
    while (Arrive()) {
        // The socket raises data events while bytes are left unread.
        for (int guard = 0; !s.peer->pending.empty(); ++guard) {
            kvfuzz::Check(guard < 10000, "the link stopped reading the bytes waiting");
            DataEvent();
        }
        // ... and sometimes one more for bytes an earlier event read.
        if (s.Next() % 4 == 0) DataEvent();
    }
    return 0;
}
