#pragma once
#include "sim/tcpcommon/TcpPeer.h"

#include <mutex>
#include <string>
#include <vector>

// The vision PC as the handler sees it: a server (default 127.0.0.1:3000) the handler connects
// to, speaking STX text ETX with TAB between items. The handler sends lot commands, retest
// notices and the bottom-vision switch; the vision PC answers the lot commands and sends, for
// every unit it inspects, one result frame per vision station.
namespace visionpcsim {

// One frame from the handler, read as the vision PC reads it.
struct Command {
    std::string raw;
    std::string word;  // "NEWLOT", "ENDLOT", "ENDLOT-InProgress", "BinSummary?", "Retest", ...
    std::vector<std::string> items;  // the TAB-separated items after the first
    std::string station;             // a retest's station as sent
    std::string bin, quantity;       // a retest's numbers (the values between the quotes)
    bool accepted = false;
    std::string fault;
};

Command ReadCommand(const std::string& raw);

// How the vision PC answers a lot command.
enum class Verdict { OK, NAK, Silent };

class VisionPC {
public:
    explicit VisionPC(std::string address = "127.0.0.1", int port = 3000);
    ~VisionPC();

    bool Start(std::string* error);
    void Stop();
    int Port() const { return peer_.Port(); }
    simtcp::TcpPeer& Peer() { return peer_; }
    bool HasHandler() const { return peer_.HasClient(); }

    // ---- Knobs ----
    // The answer to NEWLOT and to ENDLOT (default OK; an ENDLOT with no lot open is NAK all the
    // same, a NEWLOT whose lot number is missing too).
    void SetNewLotVerdict(Verdict v);
    void SetEndLotVerdict(Verdict v);
    // What follows "BinSummary?" in the answer to a bin-summary request; "" answers an empty
    // summary. Silent: no answer.
    void SetBinSummary(const std::string& text, bool silent = false);

    // ---- What the vision PC sends ----
    // A top vision's result frame (station "TopVisionA" or "TopVisionB"): VisionID,
    // Tr_DEVICE_DMC, Op_VI_DEFECT, Op_VI_RESULT, each ="value". Result "PASS" for defect 0,
    // "FAIL" otherwise. A defect code other than 0 to 25 or 99 is refused (false, nothing sent).
    static std::string TopResultFrame(const std::string& station, const std::string& unitId,
                                      int defect);
    // The 5S vision's: VisionID, Op_5S_VI_DEFECT, Op_5S_VI_RESULT.
    static std::string FiveSResultFrame(int defect);
    // A result frame with the values as given, empty ones included (a vision PC with a field it
    // could not fill).
    static std::string RawResultFrame(
        const std::vector<std::pair<std::string, std::string>>& items);
    bool SendTopResult(const std::string& station, const std::string& unitId, int defect);
    bool SendFiveSResult(int defect);
    // "<station>Retest" TAB Bin="n".
    bool SendRetestRequest(const std::string& station, int bin);
    // Bytes as they are, in one write.
    bool SendRaw(const std::string& bytes);
    void Drop() { peer_.Drop(); }
    bool SetRefusing(bool on) { return peer_.SetRefusing(on); }

    // ---- Record ----
    std::vector<Command> Commands() const;
    size_t CommandCount() const;
    bool WaitForCommands(size_t count, int timeoutMs = 5000);
    bool LotOpen() const;
    std::string Lot() const;

    static bool KnownDefect(int defect) { return (defect >= 0 && defect <= 25) || defect == 99; }

private:
    std::string Take(const std::string& frame);
    static std::string Verdicted(const std::string& word, Verdict v);

    std::string address_;
    int port_;
    mutable std::mutex mutex_;
    std::vector<Command> commands_;
    Verdict newLot_ = Verdict::OK, endLot_ = Verdict::OK;
    std::string summary_ = "Bin1=0";
    bool summarySilent_ = false;
    bool lotOpen_ = false;
    std::string lot_;
    simtcp::TcpPeer peer_;
};

}  // namespace visionpcsim
