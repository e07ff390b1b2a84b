#pragma once
#include "hostlink/HostTesterCommands.h"
#include "hostlink/HostTesterLink.h"
#include "model/QMHostLink.h"
#include "core/CommRS232.h"
#include "platform/rtl/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace vcl {
class TTimer;
}

// Answers of a tester to a command (ESC "I" codes 0 to 9) and the Aemulus and link failures.
enum EnumMCResponse : std::uint8_t {
    mcOK = 0,
    mcTransmissionCharFailed = 1,
    mcFileTooLong = 2,
    mcChecksumError = 3,
    mcProgramFunctionFailed = 4,
    mcTransmissionTimeout = 5,
    mcFileNotExist = 6,
    mcSyntaxError = 7,
    mcWrongCommand = 8,
    mcNotSingleBiasTestprogram = 9,
    mcAemulusSiteMismatch = 252,
    mcAemulusRecipeFailed = 253,
    mcQMConnectionFailed = 254,
    mcZTUploadFailed = 255,
};

// Where a menu command sends its output; appended unchanged to the command.
enum EnumOutputDevice : char {
    odPrinter = '0',
    odScreen = '1',
    odTerminal = '2',
    odHandler = '3',  // back over this link: the answer arrives as data and is routed by origin
};

// Which request the next data message (one without an ESC) answers.
enum EnumDataOrigin : std::uint8_t {
    doNone = 0,
    doBinQtySummary = 1,
    doDadudoSummary = 2,
    doDatalogHeader = 3,
};

// The serial tester link of one test station: the escape-sequence protocol spoken by the
// ZU300B-family testers, the Intel-HEX tester, the text-command tester, the Aemulus tester and
// the QM host, chosen by TesterType (0 "Def", 1 "MC", 2 "ZT", 3 "IS", 4 "Ae", 5 "QM"; above 5
// behaves as 0).
//
// Threads: received bytes are parsed and every event is raised on the GUI thread (the port's
// reader hands over to it). The send operations may also be called from another thread (the
// result hand-over thread sends the QM reel messages and may send results): each operation
// holds the component's write lock for all the writes of its frame, so frames of two threads
// never interleave and a close waits for a send in progress; the data-origin queue and the
// acknowledgement events have their own lock. The acknowledgement waits of SendFCBin and
// TestProgramUpload run the parser between their slices only on the GUI thread; called from
// another thread they wait for the GUI thread's parser to set the events.
class TMC300B : public CommDeviceRS232::TCommRS232,
                public IQMHostLink,
                public IHostTesterLink,
                public IHostTesterCommands {
public:
    using TZU300BResponseEvent =
        std::function<void(vcl::TObject* Sender, EnumMCResponse intErrorCode)>;
    using TBinResultEvent =
        std::function<void(vcl::TObject* Sender, bool vTestResult, int vBinNumber)>;
    using TRS232BinResultEvent =
        std::function<void(vcl::TObject* Sender, int BinResultNumber, int CheckSumValue,
                           int CheckSumSize, bool ValidCheckSum)>;
    using TStringEvent = std::function<void(vcl::TObject* Sender, const AnsiString& vString)>;
    using TRemoteControlEvent = std::function<void(vcl::TObject* Sender, const AnsiString& strCmd,
                                                   const AnsiString& strData)>;
    using TLotFunctionEvent =
        std::function<void(vcl::TObject* Sender, const AnsiString& strCmd,
                           const AnsiString& strData, const AnsiString& strChipType)>;
    using TTapeReelEvent = std::function<void(vcl::TObject* Sender, const AnsiString& strCmd,
                                              int TapeID, const AnsiString& strData)>;
    using TAemulusResponseEvent = std::function<void(
        vcl::TObject* Sender, EnumMCResponse intErrorCode, const AnsiString& StationID)>;

    explicit TMC300B(vcl::TComponent* owner);
    ~TMC300B() override;

    // ---- published ----
    AnsiString LotID;
    int StationID = 0;

    // ---- data ----
    AnsiString FReceiveBuffer;
    std::atomic<unsigned char> TesterType{0};
    std::atomic<bool> DualPolarityTestProgram{false};

    vcl::TNotifyEvent OnTesterTypeChange;
    TZU300BResponseEvent OnZU300BResponse;
    TBinResultEvent OnBinResult;
    TRS232BinResultEvent OnRS232BinResult;
    TStringEvent OnRecordData;
    TStringEvent OnRecordHeader;
    TStringEvent OnDadudoSummaryData;
    TStringEvent OnBinQtySummaryData;
    TStringEvent OnDatalogHeaderData;
    TStringEvent OnUnknownEscData;
    TRemoteControlEvent OnRemoteControl;
    TLotFunctionEvent OnLotFunction;
    TTapeReelEvent OnTapeReelData;
    TTapeReelEvent OnDetapeTapeReelData;
    TTapeReelEvent OnDetapeReelData;
    TStringEvent OnTestLowYieldLimitTrigger;
    TStringEvent OnConsecutiveTestFailTrigger;
    TAemulusResponseEvent OnAemulusResponse;

    // A request whose answer has not come within this time is dropped from the data-origin
    // queue when the next data arrives, so one lost answer does not shift every later one.
    std::chrono::milliseconds DataOriginTimeout{30000};
    // How long a bin result waits for its checksum byte when the byte comes in a later read.
    unsigned ChecksumWaitMs = 50;

    // ---- port ----
    // Both take the write lock, so a send of another thread is never cut by a close.
    bool OpenConnection(unsigned port, const AnsiString& settings,
                        CommDeviceRS232::EnumFlowControl flow);
    bool OpenConnection(unsigned port);
    bool CloseConnection();
    // Purges both queues between two frames (under the write lock, so never inside another
    // thread's frame); false when the purge fails.
    bool PurgeQueues();

    // ---- virtual slots ----
    void TriggerEventOnDataAvailable() override;
    AnsiString ReadComm() override;

    void TriggerEventOnTesterTypeChange();
    virtual void TriggerEventOnZU300BResponse(EnumMCResponse code);
    virtual void TriggerEventOnBinResult(bool result, int bin);
    virtual void TriggerEventOnRS232BinResult(int bin, unsigned char checksum, int size);
    virtual void TriggerEventOnRecordData(const AnsiString& s);
    virtual void TriggerEventOnRecordHeader(const AnsiString& s);
    virtual void TriggerEventOnDadudoSummaryData(const AnsiString& s);
    virtual void TriggerEventOnBinQtySummaryData(const AnsiString& s);
    virtual void TriggerEventOnDatalogHeaderData(const AnsiString& s);
    virtual void TriggerEventOnUnknownEscData(const AnsiString& s);
    virtual void TriggerEventOnRemoteControl(const AnsiString& cmd, const AnsiString& data);
    virtual void TriggerEventOnLotFunction(const AnsiString& cmd, const AnsiString& data,
                                           const AnsiString& chipType);
    virtual void TriggerEventOnTapeReelData(const AnsiString& cmd, int tapeId,
                                            const AnsiString& data);
    virtual void TriggerEventOnDetapeTapeReelData(const AnsiString& cmd, int tapeId,
                                                  const AnsiString& data);
    virtual void TriggerEventOnDetapeReelData(const AnsiString& cmd, int tapeId,
                                              const AnsiString& data);
    virtual void TriggerEventOnTestLowYieldLimitTrigger(const AnsiString& s);
    virtual void TriggerEventOnConsecutiveTestFailTrigger(const AnsiString& s);
    virtual void TriggerEventOnAemulusResponse(EnumMCResponse code, const AnsiString& site);

    // ---- the host file link's menu commands (MC300BHostCommands.cpp) ----
    bool HostCommand(Command command, char device) override;

    // ---- commands ----
    bool SendCmdESC(const AnsiString& cmd);
    bool SendCmdNonESC(const AnsiString& cmd);
    // The pieces one after the other under the write lock, so no frame of another thread goes
    // between them, and without purging the queues; true when every piece went out whole.
    bool SendPieces(const std::vector<AnsiString>& pieces);
    bool KeyboardEmulate(bool on);
    bool SendCmdMenue(const AnsiString& cmd);
    bool KeyboardLock(bool lock);
    bool ScreenUpdate() override;
    bool CountersRestore();
    bool CountersReset() override;
    bool StartOfTest();
    bool ResetSerialConnection();
    bool TestProgramSelect(unsigned n) override;
    bool SetSampleSize(unsigned n);
    bool SetSampleDistance(unsigned n);
    bool CASBkgndMeasurement();
    bool DatalogOn(EnumOutputDevice dev);
    bool DatalogOff() override;
    bool DatalogHeader(EnumOutputDevice dev);
    bool RecordOn(EnumOutputDevice dev);
    bool RecordOff() override;
    bool RecordHeader(EnumOutputDevice dev);
    bool BinQtySummary(EnumOutputDevice dev);
    bool BinDadudoSummary(EnumOutputDevice dev);
    bool HandlerBinDadudoSummary() override { return BinDadudoSummary(odHandler); }
    bool HandlerBinQtySummary() override { return BinQtySummary(odHandler); }
    bool HandlerRecordOn() override { return RecordOn(odHandler); }
    unsigned HostTesterType() const override { return TesterType.load(); }
    unsigned BytesInInputBuffer() override { return TCommRS232::BytesInInputBuffer(); }
    bool EndLot(const std::function<void()>& out = {}) override;
    bool CombineLot() override;
    // The QM master host reaches its lot commands through this link.
    bool IsPortOpen() const override { return Connected(); }
    bool LotInformationUpload(const AnsiString& lot, bool withStation);
    // 0 acknowledged, 1 port closed, 2 bin above 9999, 3 to 5 a write failed, 6 no answer,
    // 7 rejected.
    int SendFCBin(int bin);
    bool TestProgramUpload(const AnsiString& fileName, const AnsiString& chipType);
    bool SendHandlerData(const AnsiString& data, const AnsiString& pre, const AnsiString& post,
                         bool escPost) override;
    bool SendReplyNoData(const AnsiString& pre, const AnsiString& post, bool escPost);
    bool AckRemoteControlCmd(const AnsiString& cmd, const AnsiString& data);
    bool AckRemoteControlCmdNoData(const AnsiString& cmd);
    bool AckLotFunctionCmd(const AnsiString& cmd, const AnsiString& data);
    bool SendBinFullReachCmd(const AnsiString& cmd, const AnsiString& data);
    bool SendQMErrorNo(const AnsiString& prefix, int errNo);
    bool SendQMTapeCompleteReelInfo(const AnsiString& f1, const AnsiString& f2,
                                    const AnsiString& f3, const AnsiString& f4,
                                    const AnsiString& f5);
    bool SendQMTapeInCompleteReelInfo(const AnsiString& f1, const AnsiString& f2,
                                      const AnsiString& f3, const AnsiString& f4,
                                      const AnsiString& f5);
    bool SendQMTapeCompleteReelInfoWithDetapeInfo(const AnsiString& f1, const AnsiString& f2,
                                                  const AnsiString& f3, const AnsiString& f4,
                                                  const AnsiString& f5, const AnsiString& f6);
    bool SendQMTapeInCompleteReelInfoWithDetapeInfo(const AnsiString& f1, const AnsiString& f2,
                                                    const AnsiString& f3, const AnsiString& f4,
                                                    const AnsiString& f5, const AnsiString& f6);
    bool SendQMDetapeAbortReelInfo(const AnsiString& f1, const AnsiString& f2, const AnsiString& f3,
                                   const AnsiString& f4, const AnsiString& f5, const AnsiString& f6,
                                   const AnsiString& f7);

    bool funcAckReceived(EnumMCResponse code);
    bool funcEscCAckReceived(int code);
    EnumDataOrigin GetDataOrigin();
    void WaitDelay(long ms);
    void CheckDataBuffer() override;

    // The receive side as the port hands it over: bytes as read, NUL bytes included. The port's
    // notice calls it; tests and the fuzz target feed it directly.
    void ReceiveBytes(const AnsiString& bytes);
    // Reports a bin result still waiting for its checksum byte as received without one.
    void FlushPendingChecksum();

private:
    struct AckPair {
        bool ack = false;
        bool nak = false;
    };
    struct Origin {
        EnumDataOrigin origin;
        rtl::MonoTime queued;
    };

    bool IsType(unsigned char t) const;
    bool IsQM() const { return IsType(5); }
    // Writes the whole text in one write; true when all of it went out. `out`, when given, runs
    // once all of it went out, before the write is told as sent.
    bool WriteAll(const AnsiString& text, const std::function<void()>& out = {});
    bool WriteFrame(const AnsiString& text, bool pause, const std::function<void()>& out = {});
    bool SendMenuToHandler(const AnsiString& cmd, EnumOutputDevice dev, EnumDataOrigin origin);
    bool SendQMFields(const AnsiString& head, std::initializer_list<const AnsiString*> fields);
    void PushOrigin(EnumDataOrigin origin);
    // Waits up to `slices` slices of `slice` for either flag of `pair`; on the GUI thread the
    // parser runs before each check. 0 acknowledged, 1 rejected, 2 timed out.
    int WaitForAnswer(AckPair& pair, int slices, std::chrono::milliseconds slice);
    void ResetPair(AckPair& pair);
    void SetPair(AckPair& pair, bool ack);

    bool SettleChecksum();
    void ProcessMessage();
    void HandleData();
    void HandleFrame(const AnsiString& frame);
    void HandleRecords(AnsiString text);
    void HandleC(const AnsiString& frame, std::size_t p);
    void HandleLotOrRemote(const AnsiString& frame, std::size_t p, bool lot);
    void HandleReel(const AnsiString& frame, std::size_t p, bool detape);
    void ResolvePendingChecksum(bool byteFollows, unsigned char byte);
    void StartChecksumTimer();

    std::recursive_mutex FWriteLock;
    std::mutex FStateLock;
    std::condition_variable FStateChanged;
    AckPair FAck;      // FAckEvent / FNakEvent
    AckPair FEscCAck;  // FEscCAckEvent / FEscCNakEvent
    std::deque<Origin> FDataOrigin;

    // Bytes read from the port and not yet framed (what follows a NUL waits for its turn).
    AnsiString FUnframed;
    // A bin result whose checksum byte has not been read yet; an ESC C acknowledgement whose
    // checksum byte is still to come and is to be swallowed.
    bool FChecksumPending = false;
    int FPendingBin = 0;
    bool FChecksumOwed = false;
    std::unique_ptr<vcl::TTimer> FChecksumTimer;
};
