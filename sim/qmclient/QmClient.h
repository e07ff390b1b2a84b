#pragma once
#include "sim/tcpcommon/TcpPeer.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The customer's QM host as the handler's datalog server sees it: a TCP client (default port
// 8910) that takes datalog frames (STX, a 40-character header from the tester's reply, an 8-digit
// length that counts the closing ETX, the XML body and ETX), tells single from combined frames
// (an Info THBin element), and answers each with "ACK" or "NAK" as scripted (ACK when the
// script is empty).
namespace qmclient {

struct Datalog {
    std::string raw;
    std::string header;                 // the 40 characters after STX
    std::string length;                 // the 8 digits
    std::string body;                   // XML and ETX, what the length counts
    bool wellFormed = false;            // length digits equal to the body's size, ETX last
    bool combined = false;              // carries <Info THBin=...>
    std::string thBin;                  // its value
    std::vector<std::string> stations;  // Station of each ProgramInfo, in order
};
Datalog ParseDatalog(const std::string& raw);

class QmClient {
public:
    enum Answer { kAck, kNak, kSilent };

    QmClient();
    ~QmClient();

    bool Connect(const std::string& address, int port, std::string* error);
    void Stop();
    bool Connected() const { return peer_.HasClient(); }
    simtcp::TcpPeer& Peer() { return peer_; }

    // Answers for the next datalogs, in order; after them, the default.
    void Script(const std::vector<Answer>& answers);
    void SetDefault(Answer answer);

    std::vector<Datalog> Datalogs() const;
    size_t Count() const;
    bool WaitForDatalogs(size_t count, int timeoutMs = 5000);

    std::string Frame(const std::string& command8);
    bool SendRaw(const std::string& bytes) { return peer_.Send(bytes); }
    void Disconnect() { peer_.Drop(); }

private:
    std::string Take(const std::string& raw);

    mutable std::mutex mutex_;
    std::deque<Answer> script_;
    Answer default_ = kAck;
    std::vector<Datalog> datalogs_;
    int counter_ = 0;
    simtcp::TcpPeer peer_;
};

}  // namespace qmclient
