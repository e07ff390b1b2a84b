#pragma once
#include "sim/tcpcommon/TcpPeer.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The customer's QM host as the handler sees it: two servers the handler connects to.
//
// Lot channel (default port 8891), STX payload ETX, fields separated by ";". The handler's
// requests are answered by script: "HLNP;<items>" with "HLNP;<code>;<message>;<chip type>",
// "LA", "LE", "LM" with "<code>;<response code>;<message>" (0 success; unscripted, refused once
// the host has acknowledged the end or abort of its lot, until the handler's "LNP;" notice of a
// lot started or an accepted "HLNP;" gives it a lot again), "DUNMIR?" with
// "DUNMIR;<table>", "DADUDO?" with "DADUDO;<definitions>", and the reel reports
// "TCR|TAR;<station>;<p3>;<p2>;<p1>;<qty>" with "<code>;<station>;00" (acknowledged) or another
// code. A verdict may also be silence. The host pushes its orders whenever a test says so.
// Frames that are no message of the handler's (an unknown code, a reel report without its six
// fields or with a station outside 1 to 6 or a quantity that is no number) are refused with
// "ERROR;<reason>".
//
// Combined-datalog channel (default port 8895): each frame is one XML document <CDATALOG>,
// parsed as XML; a record that parses is answered "ACK" (with ";<THTableNo>" when it names its
// turn table), one that does not is counted and answered "NAK", unless the script says NAK or
// silence.
namespace qmhostsim {

enum class Verdict { Ack, Nak, Silent };

struct LotFrame {
    std::string payload;
    bool accepted = true;
    std::string fault;
};

struct Record {
    std::string raw;
    bool parsed = false;
    std::string fault;
    std::string thBin;
    std::string tableNo;                // "" without a turn-table element
    std::vector<std::string> stations;  // the Station IDs in order
    // "station/variable" -> value, for the vision and tape blocks.
    std::map<std::string, std::string> values;
};

// Reads a combined-datalog frame (STX XML ETX) as the host does.
Record ParseRecord(const std::string& frame);

class QmHost {
public:
    explicit QmHost(std::string address = "127.0.0.1", int lotPort = 8891, int datalogPort = 8895);
    ~QmHost();

    bool Start(std::string* error);
    void Stop();
    int LotPort() const { return lot_.Port(); }
    int DatalogPort() const { return datalog_.Port(); }
    simtcp::TcpPeer& Lot() { return lot_; }
    simtcp::TcpPeer& Datalog() { return datalog_; }

    // ---- Lot channel ----
    // The verdicts of the next requests of one kind ("HLNP", "LA", "LE", "LM", "DUNMIR",
    // "REEL"); once used up, the host's own answer: Ack, but a refusal of "LA", "LE" and "LM"
    // while it holds no lot.
    void Script(const std::string& kind, std::vector<Verdict> verdicts);
    // True while the host holds no lot: it has acknowledged the end or abort of its last one.
    bool LotClosed() const;
    std::string ChipType = "CHIP-A";
    std::string NakCode = "5";
    std::string DunmirTable = "BIN,NAME;1,PASS";
    std::string DadudoDefinitions = "1,PASS;2,FAIL";
    // A host order (framed as the host sends it) or bytes as they are.
    bool SendOrder(const std::string& payload);
    bool SendRaw(const std::string& bytes);
    std::vector<LotFrame> LotFrames() const;
    size_t LotFrameCount() const;
    bool WaitForLotFrames(size_t count, int timeoutMs = 5000);
    void ClearLotFrames();
    void DropLot() { lot_.Drop(); }

    // ---- Combined-datalog channel ----
    void ScriptDatalog(std::vector<Verdict> verdicts);
    std::vector<Record> Records() const;
    size_t RecordCount() const;
    size_t Unparsed() const;
    size_t Answered() const;
    bool WaitForRecords(size_t count, int timeoutMs = 5000);
    void DropDatalog() { datalog_.Drop(); }

private:
    std::string TakeLot(const std::string& frame);
    std::string TakeRecord(const std::string& frame);
    Verdict Next(const std::string& kind);

    std::string address_;
    int lotPort_, datalogPort_;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Verdict>> scripts_;
    std::deque<Verdict> datalogScript_;
    std::vector<LotFrame> lotFrames_;
    std::vector<Record> records_;
    size_t unparsed_ = 0, answered_ = 0;
    bool lotClosed_ = false;
    simtcp::TcpPeer lot_;
    simtcp::TcpPeer datalog_;
};

}  // namespace qmhostsim
