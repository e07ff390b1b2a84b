#pragma once
#include "sim/tcpcommon/TcpPeer.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A tester driven over TCP, as the handler's TCP tester links see it: a server (default port
// 8890) that takes the handler's frames (STX, "ZT01.000", time, counter, class, device, space,
// 8-character command, 8-digit length, XML, ETX), records them, answers "ACK" to each "SETVAR"
// and "SETSTR", "ACK", "EOM" and "EOT" to each trigger "TRG", a "DATA" reply (Info Bin,
// ProgramInfo, VarList) to each "DATA?", and sends "EOT" and "ERROR" when its script says so.
namespace tcptester {

// One frame from the handler, split into its fields.
struct Frame {
    std::string raw;
    std::string station, time, counter, cls, device, command, length, body;
    bool wellFormed = false;  // every field where the layout puts it, ending in ETX
};
Frame ParseFrame(const std::string& raw);

struct Options {
    std::string address = "127.0.0.1";
    int port = 8890;
    std::string device = "QM0001";
    int bin = 1;
    std::string program = "PRG_A";
    std::vector<std::pair<std::string, std::string>> vars{{"VF", "1.25"}};
    bool autoReply = true;  // ACK to SETVAR, DATA to DATA?
    int splitParts = 1;     // each reply written in this many pieces
    int splitDelayMs = 20;  // between the pieces (the program; tests step with SendRaw)
    int glue = 1;           // replies held until this many can go in one write
    int drop = 0;           // the next replies left unsent
    int garble = 0;         // the next replies sent with one bit flipped in the middle
    // The bins of the DATA replies in turn, from the first again after the last (empty: bin).
    std::vector<int> binSequence;
    // The next DATA replies each sent once more, late: ahead of the answer to the handler's next
    // frame, when the unit it gave is long taken.
    int repeat = 0;
};

class TcpTester {
public:
    explicit TcpTester(Options options = {});
    ~TcpTester();

    bool Start(std::string* error);
    void Stop();
    int Port() const { return peer_.Port(); }
    simtcp::TcpPeer& Peer() { return peer_; }

    std::vector<Frame> Frames() const;
    size_t FrameCount() const;
    bool WaitForFrames(size_t count, int timeoutMs = 5000);
    void ClearFrames();

    // Reply frames as this tester writes them.
    std::string ReplyFrame(const std::string& command8, const std::string& body);
    std::string Ack();
    std::string Eot();
    std::string Eom();
    // DATA replies sent so far (each is one unit's result); their bins in order, and how many
    // gave each bin.
    int Results() const;
    std::vector<int> ResultBins() const;
    std::map<int, int> ResultsByBin() const;
    void SetBinSequence(std::vector<int> bins);
    std::string Error(const std::string& text);
    // A "DATA" reply with the Info Bin value as given (a number, or anything, to test refusal).
    std::string Data(const std::string& binText);
    std::string Data(int bin) { return Data(std::to_string(bin)); }

    // Bytes to the handler in one write.
    bool SendRaw(const std::string& bytes) { return peer_.Send(bytes); }
    void SetBin(int bin);
    void SetAutoReply(bool on);
    // Leaves the next n replies unsent / flips a bit in the middle of the next n replies.
    void SetDrop(int n);
    void SetGarble(int n);
    // Sends each of the next n DATA replies a second time (Options::repeat); Repeated() counts
    // the second copies sent so far, which are no results of their own.
    void SetRepeat(int n);
    int Repeated() const;
    void Disconnect() { peer_.Drop(); }
    bool SetRefusing(bool on) { return peer_.SetRefusing(on); }

private:
    std::string Answer(const std::string& raw);
    std::string Deliver(const std::string& reply);
    int NextBin(int fixed);

    mutable std::mutex mutex_;
    Options options_;
    std::vector<Frame> frames_;
    std::string held_;
    int heldCount_ = 0;
    int counter_ = 0;
    int results_ = 0;
    std::vector<int> given_;  // the bins of the results, in order
    std::string again_;       // the DATA reply to send once more
    int repeated_ = 0;
    simtcp::TcpPeer peer_;
};

}  // namespace tcptester
