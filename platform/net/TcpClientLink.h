#pragma once
#include "platform/net/FrameSplitter.h"
#include "platform/net/ReceiveFaults.h"
#include "platform/net/ScktComp.h"
#include "platform/rtl/Types.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace vcl {
class TTimer;
}

// The client design the variant program's TCP links share (the SECS/GEM converter, the QM host's
// two channels, the vision PC): a non-blocking socket to a peer named by four address parts and
// a port, a 1000 ms reconnect timer that makes a bounded number of attempts, messages framed as
// STX text ETX, one send rule, and one form of log line. A frame is handed on as soon as its ETX
// is read, whatever else the read holds; what is held without a frame end is bounded in bytes
// (the 64 reads of 1024 bytes the design allows a message), and after a give-up or bytes outside
// a frame the link takes up again at the next STX (CFrameSplitter). A peer's fault is reported
// once and the repeats counted (CReceiveFaults) until a good frame comes. What a frame means and
// which settings a link stores are the link's own: it binds the hooks below and keeps its
// settings in its own registry key.
//
// Threads. The socket, the timer and every event run on the GUI thread, which owns the link.
// SendFrame may be called from any thread: a frame goes to the socket in one write on the GUI
// thread, its log lines are written whole under the link's send lock, and frames never
// interleave.
namespace net {

// The reconnect timer as the link sees it; the program's is a GUI timer of 1000 ms, a test's
// advances with a fake clock.
class ILinkTimer {
public:
    virtual ~ILinkTimer() = default;
    virtual bool Enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // Set by the link: one tick.
    std::function<void()> OnTick;
};

// The GUI timer the program runs the link on.
std::unique_ptr<ILinkTimer> MakeGuiLinkTimer(unsigned intervalMs);

// "YYYYMMDD hh:nn:ss.zzz" of a time.
AnsiString LinkLogTime(TDateTime when);

class TTcpClientLink {
public:
    static constexpr int MaxReadsPerMessage = 64;
    static constexpr int MaxFrames = 5;
    static constexpr int ReadSize = 1024;
    // The most held of a frame whose ETX has not come: more is given up.
    static constexpr int MaxHeldBytes = MaxReadsPerMessage * ReadSize;
    static constexpr unsigned ReconnectIntervalMs = 1000;

    // linkName: the first word of the status texts and of the receive reports ("SECSGEM");
    // peerName: the peer in the send lines ("VelmSecsGEM"); numberOfRetry: the attempts, a value
    // the link's class shares among its objects; timer: nullptr for the GUI timer.
    TTcpClientLink(AnsiString linkName, AnsiString peerName, int defaultPort,
                   const std::atomic<int>& numberOfRetry,
                   std::unique_ptr<ILinkTimer> timer = nullptr);
    ~TTcpClientLink();
    TTcpClientLink(const TTcpClientLink&) = delete;
    TTcpClientLink& operator=(const TTcpClientLink&) = delete;

    // ---- State (GUI thread) ----
    AnsiString IPAddressA = "127", IPAddressB = "0", IPAddressC = "0", IPAddressD = "1";
    AnsiString Host;
    std::array<AnsiString, MaxFrames> RxFrames;
    const AnsiString LinkName;
    const AnsiString PeerName;
    // The peer's one-word name in the announcement of each frame sent (rtl/DurableWrite.h), for a
    // peer that records or counts what it is told; empty (a vision PC's link) announces nothing.
    std::string AnnouncedAs;
    int LinkState = 0;  // 0 never connected, 1 connected, 2 disconnected, 3 connecting or given up
    int RetryCount = 0;
    int IPPort;
    int ReadLoopCount = 0;  // reads of the frame held (RxBuffer())
    std::atomic<bool> Connected{false};
    std::atomic<bool> Activate{false};
    std::atomic<bool> ActivateDatalog{false};
    bool ReconnectPending = false;
    bool StatusChanged = false;
    // A link whose receive reports read otherwise than the shared wording sets its own; an empty
    // text keeps the shared one.
    struct ReceiveTexts {
        AnsiString NoDataLine;   // a data event with nothing read: the window line
        AnsiString NoDataError;  // ... and the error window's text
        AnsiString NotSTX;       // a message that does not begin with STX
        AnsiString TooManyFrames;
        AnsiString Incomplete;  // more held than 64 reads bring, without ETX
        // ... and its datalog line after the time when it reads otherwise: it then follows
        // " RX: Loop:<reads>--"; empty: " RX:--" and the window's text
        AnsiString IncompleteFile;
    } Texts;
    // The peer's receive faults and its reads of more than five frames, each told once a run.
    CReceiveFaults Faults;
    CReceiveFaults Bursts;
    AnsiString StatusText = "Disabled";
    TDateTime LastLogTime = 0;

    // ---- Hooks, bound by the link that owns this client ----
    // A complete frame (STX and ETX included) of receive slot 0 to 4; false ends the round:
    // the frames after it are not handled and the receive state is reset.
    std::function<bool(int slot, const AnsiString& frame)> OnFrame;
    // The PLC's stop request: every loss of the connection.
    std::function<void()> OnStopRequest;
    // A receive failure for the error window, with alarm and stop request.
    std::function<void(const AnsiString& text)> OnTcpIpError;
    // Window lines: always shown, and the traffic trace (shown while diagnostics are on).
    std::function<void(const AnsiString& text)> OnLogLine;
    std::function<void(const AnsiString& text)> OnDiagnosticLine;
    // A file line, time stamp and CR LF included; only called while ActivateDatalog is set.
    std::function<void(const AnsiString& line)> OnFileLine;
    // A line for the application log: the count of the faults not reported.
    std::function<void(const AnsiString& line)> OnAppLogLine;
    // The connection is up (each time it comes up): what the peer is still owed can go now.
    std::function<void()> OnConnected;

    // ---- Connection (GUI thread) ----
    bool Connect();
    bool Disconnect();
    void SetIPAddress(const AnsiString& address);
    AnsiString GetIPAddress();
    // From Connect until the socket is closed (an attempt under way counts); any thread.
    bool SocketActive() const { return socketActive_; }

    // ---- Sending (any thread) ----
    // STX body ETX to the peer; label (a station name) gives " TX: Send <label> data (" in the
    // lines. Nothing is queued, retried or reconnected when the socket is not active.
    // True when the socket was active (the frame is on its way).
    bool SendFrame(const AnsiString& body, const AnsiString& label = "");
    // As SendFrame, on the GUI thread only and on a connected socket only, and the frame handed
    // to the system at once rather than at the next turn of the event loop: true once every byte
    // of it has left the program, so that a kill from then on cannot lose it. False (the frame
    // not sent, or only partly, the rest still on its way) otherwise. `out`, when given, runs
    // once every byte has left and before the frame is told as sent (rtl::durable::Sent): what
    // the program stores of the frame having gone (its owed mark forgotten) is stored by then.
    bool SendFrameNow(const AnsiString& body, const AnsiString& label = "",
                      const std::function<void()>& out = {});
    // A whole frame as it is, with no window or file line of its own; true when the socket was
    // active. For a link that logs its sends in its own words.
    bool SendQuiet(const AnsiString& frame);
    // A file line now: the time stamp, the text and CR LF (only while ActivateDatalog is set).
    void FileLine(const AnsiString& text);

    // ---- Receive state (GUI thread) ----
    // The beginning of a frame whose ETX has not come.
    const AnsiString& RxBuffer() const { return splitter_.Held(); }
    void ResetReceiveState();
    void MarkDisconnected();

    // ---- Socket events and the timer (GUI thread) ----
    void ClientSocketConnecting(vcl::TObject* Sender, TCustomWinSocket* Socket);
    void ClientSocketConnect(vcl::TObject* Sender, TCustomWinSocket* Socket);
    void ClientSocketDisconnect(vcl::TObject* Sender, TCustomWinSocket* Socket);
    void ClientSocketError(vcl::TObject* Sender, TCustomWinSocket* Socket, TErrorEvent event,
                           int& errorCode);
    void ClientSocketRead(vcl::TObject* Sender, TCustomWinSocket* Socket);
    void ReconnectTimerTimer();

    TClientSocket* ClientSocket() { return socket_.get(); }
    ILinkTimer& ReconnectTimer() { return *timer_; }

private:
    void SetStatus(const AnsiString& text);
    void ReceiveFailure(const AnsiString& text, const AnsiString& errorText = "");
    // The first fault since a good frame is reported, the rest counted.
    void ReceiveFault(const AnsiString& text, const AnsiString& errorText = "");
    void ReportIncomplete(int loop);
    // The connection began or ended: counts told, the next fault reported again.
    void EndFaultRuns();
    AnsiString NotSTXText() const;
    AnsiString IncompleteText() const;
    // The datalog line of a message given up as incomplete (`text` its window's text) at the
    // link's `loop`th read of it.
    void IncompleteFileLine(const AnsiString& text, int loop);
    void StopRequest();
    void Write(const AnsiString& frame);
    void Announce(const AnsiString& frame) const;
    void Post(const AnsiString& frame);
    // SendFrame's lines and send, under the send lock; `now`: SendFrameNow's.
    bool SendLogged(const AnsiString& body, const AnsiString& label, bool now,
                    const std::function<void()>& out = {});

    const std::atomic<int>& numberOfRetry_;
    std::unique_ptr<TClientSocket> socket_;
    std::unique_ptr<ILinkTimer> timer_;
    std::atomic<bool> socketActive_{false};
    CFrameSplitter splitter_;  // counts into Faults, declared before it
    std::mutex sendLock_;
    std::mutex fileLock_;  // a file line and LastLogTime, from either thread
    // Gone with the link: writes still queued find it and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace net
