#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testersim {

// The far end of a serial tester link (tester types 0 to 5 of the handler's tester component):
// reads what the handler sends on a pty, answers FC bins, program uploads, summary and header
// requests and Aemulus lot information as a tester does, and sends what a test or the control
// channel scripts (results, summaries, remote-control and lot-function frames of the QM host).
//
// Fault knobs (SetKnob): "garble" n garbles the next n frames sent, "split" n writes every frame
// in pieces of n bytes, "drop" n drops the next n answers, "dropresult" n leaves the next n
// results unsent (a unit the tester never answers), "delay" ms holds every answer back,
// "type" 0..5 the tester type, "upload" n the size of an upload to expect (0: an Intel-HEX end
// record for type 1, else the line going quiet), "reelrefuse" n refuses the next n reel reports
// ("-1"), "reelsilent" 1 leaves reel reports unanswered, "reelrepeat" n answers the next n twice.
// Unknown knobs and commands are refused.
//
// Thread-safe: its reader thread answers while tests and the control channel script.
class TesterSim {
public:
    // Holds `fd` (the far end of the line, not owned) from construction to destruction.
    explicit TesterSim(int fd, int type = 0);
    ~TesterSim();
    TesterSim(const TesterSim&) = delete;
    TesterSim& operator=(const TesterSim&) = delete;

    // ---- scripting ----
    enum class Sum { Good, Bad, None, Nul };
    // Sends bytes as they are, through the garble and split knobs.
    bool Send(const std::string& bytes);
    // ESC "C" bin NUL and the checksum byte (XOR of the digits OR 0x80) as `sum` says.
    bool SendResult(int bin, Sum sum = Sum::Good);
    // ESC code body NUL.
    bool SendFrame(char code, const std::string& body);
    // A datalog record block: ESC "A" body ESC "B" NUL. A body that begins with a blank is a
    // unit record, any other the datalog header.
    bool SendRecord(const std::string& body);
    // A unit record: a blank, the text, the unit number right-aligned in 11 characters, CR LF.
    bool SendUnitRecord(long unit, const std::string& text);
    // The replies to the summary, Dadudo and header requests (without their NUL).
    void SetSummary(const std::string& text);
    void SetDadudo(const std::string& text);
    void SetHeader(const std::string& text);
    // Answer code of an upload (ESC "I" and two digits); FC answer 0 acknowledges, -1 rejects,
    // anything else leaves the FC bin unanswered.
    void SetUploadAnswer(int code);
    void SetFCAnswer(int code);
    // The Aemulus answer to lot information: "ok" ESC "#01;" station, "recipe" ESC "I01;"
    // station, "site" ESC "S" ... ";" site.
    bool SetAemulusAnswer(const std::string& how, char site = '0');
    bool SetKnob(const std::string& name, long value, std::string* error = nullptr);

    // ---- what came ----
    std::string Received() const;
    std::size_t ReceivedSize() const;
    void ClearReceived();
    bool WaitForReceived(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Waits until the received bytes end with `tail`.
    bool WaitForTail(const std::string& tail,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Reel reports (TCR, TAR, DTCR, DTAR, DDAR) received whole, answered or not.
    int ReelReports() const;
    bool WaitForReelReports(int count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Answers on the line (dropped ones count as given).
    int Answers() const;
    bool WaitForAnswers(int count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The received stream, one command a line, control bytes as <ESC>, <NUL>, <CR>, <LF>, <xHH>.
    std::vector<std::string> Log() const;

    // The control channel's commands (sim/tester/README.md).
    std::string Execute(const std::string& line);

    // Printable form of bytes, as the log writes them.
    static std::string Printable(const std::string& bytes);
    static unsigned char Checksum(const std::string& digits);

private:
    void ReaderMain();
    void Parse(std::unique_lock<std::mutex>& lock);
    void FinishUpload(std::unique_lock<std::mutex>& lock);
    void Answer(std::unique_lock<std::mutex>& lock, const std::string& bytes);
    bool WriteRaw(const std::string& bytes);

    int fd_;
    int wake_[2] = {-1, -1};
    std::thread reader_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::mutex writeMutex_;
    bool stop_ = false;
    std::string received_;
    std::size_t pos_ = 0;  // parse cursor into received_
    int answers_ = 0;
    bool uploading_ = false;
    std::size_t uploadStart_ = 0;
    std::chrono::steady_clock::time_point lastByte_;

    int type_ = 0;
    long garble_ = 0;
    long split_ = 0;
    long drop_ = 0;
    long dropResult_ = 0;
    long delayMs_ = 0;
    long uploadSize_ = 0;
    int uploadAnswer_ = 0;
    int fcAnswer_ = 0;
    long reelRefuse_ = 0;
    bool reelSilent_ = false;
    long reelRepeat_ = 0;
    int reelReports_ = 0;
    std::string aemulus_ = "ok";
    char site_ = '0';
    std::string summary_ = "BIN1 0";
    std::string dadudo_ = "DADUDO 0";
    std::string header_ = "HEADER";
};

}  // namespace testersim
