/*
 * Runs the lot channel to the QM host on top of a TCP client link. Incoming frames reach
 * HandleFrame, which picks a handler by message code; the handlers call the machine through the
 * callbacks in links_, answer the host and write window and datalog lines. Requests of the
 * operator go out through RequestWithWait, which shows a modal box while a timer polls the
 * accepted and refused flags that the reply handlers set. Reel reports use one flag per station
 * instead, where false means a report is still unanswered. The answer to a lot start is kept as an
 * owed frame, so that it can still go out on a later connection.
 */
#include "qmhost/QMTCPIP.h"

#include "core/Exception.h"
#include "model/LotID.h"
#include "platform/net/LinkSettings.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/UITypes.h"
#include "qmhost/QMFrames.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Both values are static, so every TQMTCPIP object uses the same numbers and a change made through
// one object holds for the others as well. The time-out is in milliseconds, because the reply wait
// takes 1000 off it at each tick.
std::atomic<int> TQMTCPIP::NumberOfRetry{10};
std::atomic<int> TQMTCPIP::TCPMessageTimeout{180000};

using qmhost::Code;

namespace {

constexpr off_t kDatalogLimit = 1048576;
// Used in place of TCPMessageTimeout for the Dunmir request. The box counts 4s, 3s, 2s, 1s, and
// the fifth tick reaches 0 and ends the wait.
constexpr int kDunmirWaitMs = 5000;
// CopyProductDB treats these six as one set: if one of them cannot be copied, none of them is
// replaced.
constexpr const char* kProductDBFiles[] = {"CHIP_TYPE.DB", "CHIP_TYPE.PX", "CHIP_TYPE.VAL",
                                           "SUB_TYPE.DB",  "SUB_TYPE.PX",  "SUB_TYPE.VAL"};

}  // namespace

// Without a timer from the caller a GUI timer with a period of 1000 is made. ReplyWaitTimerTick
// takes off 1000 ms per tick whatever the real period is, so a timer passed in has to fire once a
// second for the displayed seconds to be true.
TQMTCPIP::TQMTCPIP(const AnsiString& linkName, TQMLinks links,
                   std::unique_ptr<net::ILinkTimer> reconnectTimer,
                   std::unique_ptr<net::ILinkTimer> waitTimer)
    : Link(linkName, linkName, 8891, NumberOfRetry, std::move(reconnectTimer)),
      Connected(Link.Connected),
      Activate(Link.Activate),
      ActivateQMTcpIpLogOption(Link.ActivateDatalog),
      LinkState(Link.LinkState),
      StatusText(Link.StatusText),
      LinkName(Link.LinkName),
      links_(std::move(links)),
      waitTimer_(waitTimer ? std::move(waitTimer) : net::MakeGuiLinkTimer(1000)),
      datalog_(
          DatalogDir, kDatalogLimit,
          {QMTcpIpDatalogFileName, LastFileIndexNo, [this] { SaveToRegistry(); },
           [this] { return Text(links_.LotStartTime); }, [this] { return Text(links_.LotNo); }})
{
    // The QM host records each lot and reel message it is told.
    Link.AnnouncedAs = "qmhost-" + std::string(linkName);
    // A link name with blanks is announced in one piece: "Lot 1" becomes "qmhost-Lot-1".
    for (char& c : Link.AnnouncedAs)
        if (c == ' ') c = '-';
    // True means that no report is outstanding. Starting this way makes ReelAck ignore
    // acknowledgements until a report has really been sent. Stations count from 1, so element 0 is
    // set here but never reached through the accessors.
    for (auto& f : tapeAck_) f = true;
    for (auto& f : detapeAck_) f = true;
    LoadFromRegistry();
    const AnsiString incomplete = " client raw data incomplete after maximum recursive loop (" +
                                  IntToStr(net::TTcpClientLink::MaxReadsPerMessage) +
                                  ") or no ETX!";
    Link.Texts.Incomplete = LinkName + incomplete;
    // The datalog names the channel more fully than the window does.
    Link.Texts.IncompleteFile = LinkName + " TcpIp" + incomplete;
    Link.Texts.NoDataLine = Link.Texts.NoDataError =
        LinkName + " client raw data event triggered but no data read, bytesRead = -1 !";
    Link.Texts.NotSTX = "Received " + LinkName + " client raw data dont begin with STX!";
    Link.Texts.TooManyFrames = LinkName + " client raw data contain more than 5 replies!";
    Link.OnFrame = [this](int slot, const AnsiString& frame) { return HandleFrame(slot, frame); };
    Link.OnStopRequest = [this] { Call(links_.SetAlarm); };
    Link.OnTcpIpError = [this](const AnsiString& text) { TcpIpError(text); };
    Link.OnLogLine = [this](const AnsiString& text) { Log(text); };
    Link.OnDiagnosticLine = [this](const AnsiString& text) { Diagnostic(text); };
    Link.OnFileLine = [this](const AnsiString& line) { WriteDatalog(line); };
    Link.OnAppLogLine = KV_APP_LOG_LINES();
    // Each new connection first gets the chance to deliver an owed "LNP;" that an earlier
    // connection could not take.
    Link.OnConnected = [this] { SendOwedFrames(); };
    waitTimer_->setEnabled(false);
    waitTimer_->OnTick = [this] { ReplyWaitTimerTick(); };
    // A directory that cannot be made is reported in a message box, but the object is still built
    // and the link stays usable.
    if (!DirectoryExists("Datalog") && !ForceDirectories("Datalog"))
        vcl::Dialogs::MessageBox("Fail to create Datalog directory !!", "QM - TcpIp Log",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    if (!DirectoryExists(DatalogDir) && !ForceDirectories(DatalogDir))
        vcl::Dialogs::MessageBox("Fail to create QM TcpIp Datalog directory !!", "QM - TcpIp Log",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

TQMTCPIP::~TQMTCPIP()
{
    *alive_ = false;
    // Dropping the pointer makes token.lock() fail in the lines that WindowLine has queued, so
    // none of them touches this object after it is gone. That has to come before the rest is taken
    // down.
    alive_.reset();
    SaveToRegistry();
    Link.Disconnect();
    waitTimer_->setEnabled(false);
    // The handler captures this, so it is removed as well as the timer being stopped.
    waitTimer_->OnTick = nullptr;
}

// ---- Settings ----

bool TQMTCPIP::LoadFromRegistry()
{
    // The settings include the datalog's file name and file index, which datalog_ also works with,
    // so loading and saving both run under its lock.
    return datalog_.Locked([this] { return SyncSettings(false); });
}

bool TQMTCPIP::SaveToRegistry()
{
    return datalog_.Locked([this] { return SyncSettings(true); });
}

// One list of rows serves both directions, so a value is read back under the name it was saved
// under. The numbers and switches pass through local copies and are applied only after a load; the
// datalog's file name and index are bound directly, so a load writes straight into them.
bool TQMTCPIP::SyncSettings(bool save)
{
    // The copies start from the values in force. A row that the load does not fill therefore puts
    // back what was there already.
    bool activate = Activate, logOption = ActivateQMTcpIpLogOption;
    int retry = NumberOfRetry, timeout = TCPMessageTimeout, port = Link.IPPort;
    CRegistryRecord r(RegistryKey());
    net::AddressRows(r, Link, "PortNo", port)
        .Bool("Activate", activate)
        .Integer("NumberOfRetry", retry)
        .Integer("TCPMessageTimeout", timeout)
        .Bool("ActivateQMTcpIpLogOption", logOption)
        .String("QMTcpIpDatalogFileName", QMTcpIpDatalogFileName)
        .Integer("LastFileIndexNo", LastFileIndexNo);
    const bool ok = save ? r.Save() : r.Load();
    // A save ends here, before the part that writes the settings back.
    if (save) return ok;
    // A stored value outside its range keeps the default.
    net::TakeLoadedNumbers(Link, port, NumberOfRetry, retry, TCPMessageTimeout, timeout);
    // File indexes count from 1, so a stored 0 or negative index is raised to 1.
    if (LastFileIndexNo < 1) LastFileIndexNo = 1;
    Activate = activate;
    ActivateQMTcpIpLogOption = logOption;
    return ok;
}

bool TQMTCPIP::SetPortNo(int port)
{
    return net::StorePort(Link.IPPort, port, [this] { SaveToRegistry(); });
}

bool TQMTCPIP::SetNumberOfRetry(int value)
{
    // The number is shared by all objects of the class, while the save goes through this object's
    // own registry key.
    return net::StoreCount(NumberOfRetry, value, [this] { SaveToRegistry(); });
}

void TQMTCPIP::SetActivate(bool value)
{
    rtl::StoreIfChanged(Activate, value, [this] { SaveToRegistry(); });
}

bool TQMTCPIP::SetTCPMessageTimeout(int value)
{
    return net::StoreCount(TCPMessageTimeout, value, [this] { SaveToRegistry(); });
}

void TQMTCPIP::SetActivateQMTcpIpLogOption(bool value)
{
    rtl::StoreIfChanged(ActivateQMTcpIpLogOption, value, [this] { SaveToRegistry(); });
}

// ---- Datalog ----

bool TQMTCPIP::WriteDatalog(const AnsiString& text) { return datalog_.Write(text); }

bool TQMTCPIP::StartNewDatalogFile(const AnsiString& timeStamp, const AnsiString& lotNo)
{
    // Old files are purged only once the new file has been started. When that fails, the caller
    // gets false and no old file is removed.
    if (!datalog_.StartNew(
            timeStamp, lotNo, [this](const AnsiString& t) { Log(t); },
            "Fail to create QM TcpIP Log directory !!", "Fail to create QM TcpIp Log directory !!"))
        return false;
    PurgeOldDatalogFiles();
    return true;
}

void TQMTCPIP::CloseDatalogFile() { datalog_.Close(); }

void TQMTCPIP::CloseDatalogHandle() { datalog_.CloseHandle(); }

void TQMTCPIP::PurgeOldDatalogFiles()
{
    // With the log option off, or without a callback that tells the number of days, nothing is
    // deleted.
    if (!ActivateQMTcpIpLogOption || !links_.AutoPurgeAfterDays) return;
    datalog_.Purge(links_.AutoPurgeAfterDays());
}

// ---- Lines ----

// Window lines are written on the GUI thread; a line of the hand-over thread's reel report is
// queued there, and dropped should the link be gone by then.
void TQMTCPIP::WindowLine(const std::function<void(const AnsiString&, const AnsiString&)>& add,
                          const AnsiString& text)
{
    if (!add) return;
    if (vcl::IsGuiThread()) {
        add(LinkName, text);
        return;
    }
    std::weak_ptr<bool> token = alive_;
    // The queued call holds add by reference, so add has to be a member of links_, as it is in Log
    // and Diagnostic; a temporary would be gone by the time the call runs. The token is tested
    // first, before this or add is used, and the text is copied.
    vcl::Queue([this, token, &add, text] {
        if (token.lock()) add(LinkName, text);
    });
}

void TQMTCPIP::Log(const AnsiString& text) { WindowLine(links_.AddLogLine, text); }

void TQMTCPIP::Diagnostic(const AnsiString& text) { WindowLine(links_.AddDiagnosticLine, text); }

void TQMTCPIP::TcpIpError(const AnsiString& text, bool alarm, bool stopRequest)
{
    if (links_.PostTcpIpError) links_.PostTcpIpError(text, "", alarm, stopRequest);
}

// A datalog line of its own: the time, the text, CR LF (only with the log option).
void TQMTCPIP::FileMessage(const AnsiString& text) { Link.FileLine(text); }

// ---- Sending ----

bool TQMTCPIP::Send(const AnsiString& payload, bool doubleBlank)
{
    if (qmhost::HoldsForeignControl(payload)) {
        // An entry typed or scanned with a control character: sent, it would cut the frame or
        // reach the host as an item it cannot read, so nothing of it goes out.
        AnsiString shown;
        // The refused payload is shown with its control characters as hex, so an STX appears as
        // "<02>". CR, LF and tab do not cause a refusal themselves, but they are shown as hex too
        // once another character has caused one.
        for (const char c : payload) {
            const auto u = static_cast<unsigned char>(c);
            shown += u < 0x20 || u == 0x7f ? "<" + IntToHex(u, 2) + ">" : AnsiString(1, c);
        }
        const AnsiString text = " TX: Refused to send (" + shown + ") to " + LinkName +
                                ": it holds a control character !";
        Log(text);
        FileMessage(text);
        return false;
    }
    // Link.SendFrame gets the bare payload. Only an end-lot request on an inactive socket goes
    // past this line, and its two error lines are then written here, with STX and ETX put round
    // the payload so that the text shows a whole frame.
    if (!doubleBlank || Link.SocketActive()) return Link.SendFrame(payload);
    // The end-lot request's window line alone has two blanks before its "!".
    const AnsiString frame = AnsiString(1, net::kSTX) + payload + AnsiString(1, net::kETX);
    Log(" TX: Error in send (" + frame + ") to " + LinkName + " due to TCP socket not active  !");
    FileMessage(" TX: Error in send (" + frame + ") to " + LinkName +
                " due to TCP socket not active !");
    return false;
}

bool TQMTCPIP::SendCommand(const AnsiString& code, const AnsiString& data)
{
    // The ";" is sent even when data is empty: code "PROTOCOL" without a summary goes out as
    // "PROTOCOL;".
    return Send(code + ";" + data);
}

bool TQMTCPIP::SendReply(const AnsiString& code, const AnsiString& data)
{
    return Send(code + ";" + data);
}

bool TQMTCPIP::SendBinMapReply(const AnsiString& code, const AnsiString& data)
{
    // With an empty code the data goes out as it stands, without a leading ";".
    return Send(code.empty() ? data : code + ";" + data);
}

void TQMTCPIP::SendBinFullReachCmd(const AnsiString& code, const AnsiString& data)
{
    Send(code + ";" + data);
}

void TQMTCPIP::SendErrorMsg(const AnsiString& type, const AnsiString& code, const AnsiString& text)
{
    Send(type + ";" + code + ";" + text);
}

bool TQMTCPIP::SendLotNewProcess(const AnsiString& lotId, const AnsiString& chipType,
                                 const AnsiString& operatorId, const AnsiString& productNo,
                                 const AnsiString& grouping)
{
    // The order of the fields is the one ProcessLotNewProcess reads from a host order: lot, chip
    // type, operator, product, grouping. OweLotNewProcess builds the same text, so a change to one
    // has to be made in all three.
    return Send("LNP;" + lotId + ";" + chipType + ";" + operatorId + ";" + productNo + ";" +
                grouping);
}

bool TQMTCPIP::SendLotNewProcessError(const AnsiString& code, const AnsiString& text)
{
    // A start that failed uses the same "LNP;" code but carries an error code and a text where the
    // lot ID and chip type would be.
    return Send("LNP;" + code + ";" + text);
}

void TQMTCPIP::SendRemoteFullBinMapRequest() { Send("REQRMF"); }

namespace {

// The lot start's "LNP;" owed to the host, under the link's key.
constexpr const char* kOwedLotNewProcess = "OwedLotNewProcess";

}  // namespace

// Owed frames leave through Owed().Send and not through this class's Send, so the control
// character check has to be made before a payload is stored. Returns true only if the payload is
// now owed.
bool TQMTCPIP::OweChecked(const AnsiString& payload)
{
    if (qmhost::HoldsForeignControl(payload)) {
        // Sent, it would cut the frame: Send refuses it with its lines and nothing is owed.
        Send(payload);
        return false;
    }
    Owed().Owe(kOwedLotNewProcess, payload);
    return true;
}

void TQMTCPIP::OweLotNewProcess(const AnsiString& lotId, const AnsiString& chipType,
                                const AnsiString& operatorId, const AnsiString& productNo,
                                const AnsiString& grouping)
{
    OweChecked("LNP;" + lotId + ";" + chipType + ";" + operatorId + ";" + productNo + ";" +
               grouping);
}

void TQMTCPIP::OweOrderAnswer()
{
    // order_ is filled only while ProcessLotNewProcess carries out a host order. For a lot started
    // at the machine it is empty and nothing is owed here. An order "LNP;L1;C1" leaves "L1;C1" in
    // order_, and the echo is again "LNP;L1;C1".
    if (!order_.empty()) OweChecked("LNP;" + order_);
}

void TQMTCPIP::ForgiveLotNewProcess()
{
    // Called when a lot start has failed, so that the host is not sent a success echo later for a
    // lot that does not exist.
    if (LotNewProcessOwed()) Owed().ForgiveNow(kOwedLotNewProcess);
}

bool TQMTCPIP::LotNewProcessOwed() const { return Owed().IsOwed(kOwedLotNewProcess); }

// Runs at each new connection and at the end of a successful host order. What cannot be sent now
// is left for the next call.
bool TQMTCPIP::SendOwedFrames() { return Owed().Send({kOwedLotNewProcess}); }

void TQMTCPIP::SendDadudoRequest() { Send("DADUDO?"); }

// ---- Requests with a reply wait ----

void TQMTCPIP::PrepareReplyWait(int countdown)
{
    // The timer is stopped first, so no tick counts down or paints while the box is being reset.
    waitTimer_->setEnabled(false);
    box_.Caption.clear();
    box_.Message.clear();
    box_.MessageColour = TQMReplyWaitBox::Black;
    box_.OKVisible = box_.CancelVisible = false;
    box_.Result = TQMReplyWaitBox::Open;
    WaitCountdown = countdown;
    LastResponseText.clear();
}

// Sends a request and stays in the modal box until it closes. Meanwhile the reply arrives through
// HandleFrame and sets a flag, which ReplyWaitTimerTick turns into the result. True means the host
// accepted; a failed send, a refusal, a time-out and a closed box all give false.
bool TQMTCPIP::RequestWithWait(const AnsiString& payload, int kind, const AnsiString& caption,
                               bool dunmir)
{
    if (waiting_) {
        // The box is modal; a second request (from a nested event) is never entered.
        Log("QM: " + caption + " refused, as a QM request is still waiting for its reply !");
        return false;
    }
    // The flags of this kind are cleared before the send. Cleared afterwards, a quick reply could
    // be wiped out, and left uncleared, the answer to an earlier request would end this wait at
    // once.
    switch (kind) {
        case 1:
            NewLotAccepted = NewLotRefused = ProductDBCopyFailed = false;
            break;
        case 2:
            AbortLotAccepted = AbortLotRefused = false;
            break;
        case 3:
            EndLotAccepted = EndLotRefused = false;
            break;
        case 4:
            DunmirAccepted = DunmirRefused = false;
            break;
        case 5:
            CombineLotAccepted = CombineLotRefused = false;
            break;
    }
    // A request that did not go out opens no box. Only the end-lot request, kind 3, asks for the
    // separate wording of the inactive socket lines.
    if (!Send(payload, kind == 3)) return false;
    PrepareReplyWait(dunmir ? kDunmirWaitMs : TCPMessageTimeout.load());
    // The kind is also the position, counted from 1, in the table of ReplyWaitTimerTick.
    WaitKind = kind;
    box_.Caption = caption;
    waiting_ = true;
    waitTimer_->setEnabled(true);
    box_.Changed();
    // This call blocks until the box is closed, so the timer has to be running and waiting_ has to
    // be set before it. Without a ShowReplyWait callback the request has been sent but counts as
    // failed.
    const bool ok = links_.ShowReplyWait && links_.ShowReplyWait(box_);
    waitTimer_->setEnabled(false);
    waiting_ = false;
    return ok && box_.Result == TQMReplyWaitBox::OK;
}

bool TQMTCPIP::SendNewLotRequest(const AnsiString& parameters)
{
    return RequestWithWait("HLNP;" + parameters, 1, "QM - New Lot", false);
}

bool TQMTCPIP::SendAbortLot() { return RequestWithWait("LA", 2, "QM - Abort Lot", false); }

bool TQMTCPIP::SendEndLot() { return RequestWithWait("LE", 3, "QM - End Lot", false); }

bool TQMTCPIP::SendCombineLot() { return RequestWithWait("LM", 5, "QM - Combine Lot", false); }

bool TQMTCPIP::SendDunmirRequest()
{
    return RequestWithWait("DUNMIR?", 4, "QM - Request Dunmir Information", true);
}

// Polls the flags once per tick and updates the box. It decides in a fixed order: success, then
// the failures, then the time-out, so a reply that has arrived by the last tick still counts.
void TQMTCPIP::ReplyWaitTimerTick()
{
    struct Failure {
        const bool* flag;
        AnsiString text;
    };
    // The flags are held as pointers, so one piece of code can read the flags of whichever request
    // is running.
    struct Kind {
        const char* prefix;
        const bool* success;
        const char* successText;
        std::vector<Failure> failures;
        const char* timeoutText;
    };
    box_.MessageColour = TQMReplyWaitBox::Black;
    // With the default of 180000 ms the first tick leaves 179000 and the box shows "179s".
    WaitCountdown -= 1000;
    // The rows have to stay in the order of the kinds 1 to 5 used by RequestWithWait. The table is
    // built anew at each tick, which is what puts the current LastResponseText into the Dunmir
    // failure text.
    const Kind kinds[] = {
        {"Wait for QM New Lot response... ",
         &NewLotAccepted,
         "Success New Lot by QM !",
         {{&NewLotRefused, "Received NAK from QM for New Lot Process !"},
          {&ProductDBCopyFailed,
           "Fail to copy Product DB from QM Product Directory, please check for network shared "
           "folder connectivity !"}},
         "No response from QM for New Lot Process !"},
        {"Wait for QM Abort Lot response... ",
         &AbortLotAccepted,
         "Success Abort Lot by QM !",
         {{&AbortLotRefused, "Received NAK from QM for Abort Lot Process !"}},
         "No response from QM for Abort Lot Process !"},
        {"Wait for QM End Lot response... ",
         &EndLotAccepted,
         "Success End Lot by QM !",
         {{&EndLotRefused, "Received NAK from QM for End Lot Process !"}},
         "No response from QM for End Lot Process !"},
        {"Wait for Dunmir Processing... ",
         &DunmirAccepted,
         "Success received and processed Dunmir !",
         {{&DunmirRefused, "Incorrect Dunmir data !\r\nMessage: " + LastResponseText}},
         "No response for Dunmir Data Request !"},
        {"Wait for QM Combine Lot response... ",
         &CombineLotAccepted,
         "Success Combine Lot by QM !",
         {{&CombineLotRefused, "Received NAK from QM for Combine Lot Process !"}},
         "No response from QM for Combine Lot Process !"},
    };
    // Another kind has no row in the table; only the box is refreshed, and no result is ever set
    // for it here.
    if (WaitKind < 1 || WaitKind > 5) {
        box_.Changed();
        return;
    }
    const Kind& k = kinds[WaitKind - 1];
    box_.Message = k.prefix + IntToStr(WaitCountdown / 1000) + "s";
    // Ends the wait: the final text replaces the countdown, and the stopped timer keeps a later
    // tick from overwriting it.
    auto end = [this](TQMReplyWaitBox::Colour colour, const AnsiString& text) {
        box_.MessageColour = colour;
        box_.Message = text;
        waitTimer_->setEnabled(false);
    };
    if (*k.success) {
        end(TQMReplyWaitBox::Green, k.successText);
        box_.OKVisible = true;
        // The result is set here without the operator pressing a button. RequestWithWait returns
        // true only when it finds this value.
        box_.Result = TQMReplyWaitBox::OK;  // PressOK
        box_.Changed();
        return;
    }
    // The first flag that is set supplies the text, so for a new lot a refusal is shown before a
    // failed product database copy. Result stays Open, which RequestWithWait takes as no success.
    for (const Failure& f : k.failures) {
        if (!*f.flag) continue;
        end(TQMReplyWaitBox::Red, f.text);
        box_.CancelVisible = true;
        box_.Changed();
        return;
    }
    if (WaitCountdown <= 0) {
        end(TQMReplyWaitBox::Red, k.timeoutText);
        box_.CancelVisible = true;
    }
    box_.Changed();
}

// ---- Reel reports ----

bool TQMTCPIP::GetTapeAckReceived(int station) const
{
    // A station outside 1 to 6 also reads as false, the same as an unanswered report, so false
    // alone does not prove that a report is open for it.
    return station >= 1 && station <= 6 && tapeAck_[size_t(station)];
}

void TQMTCPIP::SetTapeAckReceived(int station, bool value)
{
    if (station >= 1 && station <= 6) tapeAck_[size_t(station)] = value;
}

bool TQMTCPIP::GetDetapeAckReceived(int station) const
{
    return station >= 1 && station <= 3 && detapeAck_[size_t(station)];
}

void TQMTCPIP::SetDetapeAckReceived(int station, bool value)
{
    // A station outside 1 to 3 is ignored without a message, which keeps the write inside the
    // array.
    if (station >= 1 && station <= 3) detapeAck_[size_t(station)] = value;
}

void TQMTCPIP::SendTapeReport(int station, bool, bool)
{
    if (station < 1 || station > 6) return;
    const TQMTapeReportInputs in =
        links_.TapeReportInputs ? links_.TapeReportInputs(station) : TQMTapeReportInputs{};
    // Without a lot number, or with the scanner or the scan option off, no report is due. The flag
    // is set to acknowledged, so nothing waits for a reply that cannot come.
    if (in.BauNo.empty() || !in.ScannerOn || !in.ScanOption) {
        SetTapeAckReceived(station, true);
        return;
    }
    // Without DB12 there is no quantity to report: nothing goes out and the flag stays as it
    // is not acknowledged, so the tape job ends by its time-out.
    if (!in.TapedQty) {
        SetTapeAckReceived(station, false);
        return;
    }
    // The label is cut at its first two commas, and further commas stay in the third part:
    // "A,B,C,D" gives "A", "B" and "C,D". Missing parts are empty, so parts[0] to parts[2] can
    // always be read.
    const std::vector<AnsiString> parts = [&] {
        const AnsiString& l = in.ReelLabel;
        const size_t c1 = l.find(',');
        if (c1 == AnsiString::npos) return std::vector<AnsiString>{l, "", ""};
        const size_t c2 = l.find(',', c1 + 1);
        if (c2 == AnsiString::npos)
            return std::vector<AnsiString>{l.substr(0, c1), l.substr(c1 + 1), ""};
        return std::vector<AnsiString>{l.substr(0, c1), l.substr(c1 + 1, c2 - c1 - 1),
                                       l.substr(c2 + 1)};
    }();
    const AnsiString taped = IntToStr(int(*in.TapedQty));
    // The flag is cleared before the report goes out. Were it still true when the host answers,
    // ReelAck would take the acknowledgement for a stray one and drop it.
    SetTapeAckReceived(station, false);
    // The quantities are compared as text, so a required "0500" does not equal a taped "500" and
    // the reel is reported with "TAR" instead of "TCR".
    SendTapeReelReport(taped == in.RequiredQty, IntToStr(station), parts[0], parts[1], parts[2],
                       taped);
}

void TQMTCPIP::SendTapeReelReport(bool complete, const AnsiString& station, const AnsiString& part1,
                                  const AnsiString& part2, const AnsiString& part3,
                                  const AnsiString& tapedQty)
{
    // The label parts go out in reverse order. Label "A,B,C" at station 2 with all 500 pieces
    // taped is sent as "TCR;2;C;B;A;500".
    Send(AnsiString(complete ? "TCR" : "TAR") + ";" + station + ";" + part3 + ";" + part2 + ";" +
         part1 + ";" + tapedQty);
}

// ---- The host's messages ----

bool TQMTCPIP::HandleFrame(int slot, const AnsiString& frame)
{
    // The switch works on the payload without STX and ETX, while the error and unknown lines show
    // the frame as it was received.
    const AnsiString payload = qmhost::PayloadOf(frame);
    switch (qmhost::CodeOf(payload)) {
        case Code::HostAlarmOn:
            if (links_.HostAlarm) links_.HostAlarm(true);
            if (links_.ShowQMAlert) links_.ShowQMAlert(true);
            break;
        case Code::HostAlarmOff:
            if (links_.HostAlarm) links_.HostAlarm(false);
            if (links_.ShowQMAlert) links_.ShowQMAlert(false);
            break;
        case Code::Dadudo:
            // Both "DADUDO;" and "DUNMIR;" are seven characters long, so 7 skips exactly the code
            // and its delimiter.
            if (links_.ParseBinDefinition) links_.ParseBinDefinition(payload.substr(7));
            break;
        case Code::Dunmir:
            Dunmir(payload.substr(7));
            break;
        case Code::NewLotReply:
            ProcessNewLotReply(payload);
            break;
        case Code::DetapeAck:
            // The numbers are the length of the code without its ";" and the highest station that
            // may answer.
            ReelAck(payload, 4, 3, true);
            break;
        case Code::DetapeTapeAck:
        case Code::DetapeAbortAck:
            // These two codes settle the tape flags, not the detape flags, and only for stations 1
            // and 2.
            ReelAck(payload, 4, 2, false);
            break;
        case Code::TapeCompleteAck:
        case Code::TapeAbortAck:
            ReelAck(payload, 3, 6, false);
            break;
        case Code::LotProtocol:
            LotProtocol(false);
            break;
        case Code::DetapeProtocol:
            LotProtocol(true);
            break;
        case Code::PreRunBegin:
            ProcessPreRunBegin(payload);
            break;
        case Code::PreRunEnd:
            ProcessPreRunEnd(payload);
            break;
        case Code::LotNewProcess:
            ProcessLotNewProcess(payload);
            break;
        case Code::AbortLotReply:
        case Code::EndLotReply:
        case Code::CombineLotReply:
            LotCommandReply(payload);
            break;
        case Code::RemoteFullBinMap:
            ProcessRemoteFullBinMap(payload);
            break;
        case Code::RemoteSingleBinMap:
            ProcessRemoteSingleBinMap(payload);
            break;
        case Code::Error:
            Log("Error: " + frame);
            TcpIpError("Error: " + frame);
            break;
        case Code::Unknown:
            Diagnostic("Unknown Reply " + IntToStr(slot) + ": " + frame);
            break;
    }
    // Every frame counts as handled, including an unknown one or one whose handler refused it.
    return true;
}

void TQMTCPIP::Dunmir(const AnsiString& table)
{
    // Without a loader the table counts as refused with reason 1, so the host still gets an
    // answer.
    const int r = links_.LoadDunmirBinTable
                      ? links_.LoadDunmirBinTable(table, Flag(links_.SecsGemActivated))
                      : 1;
    static const char* const kReasons[] = {
        "Response Code: No column exist in Dunmir !",
        "Response Code: Basic info column not exist in Dunmir content !",
        "Response Code: Wendix bin column not exist in Dunmir content !",
        "Response Code: SAP Human bin column not exist in Dunmir content !",
    };
    if (r == 0) {
        DunmirAccepted = true;
        return;
    }
    DunmirRefused = true;
    // Reasons 1 to 4 pick their own text; any other non-zero result falls back to the first one.
    // The text is kept because the waiting box shows it after "Message:".
    LastResponseText = r >= 1 && r <= 4 ? kReasons[r - 1] : kReasons[0];
    Log(LastResponseText);
    SendErrorMsg("E", "1676", LastResponseText);
}

void TQMTCPIP::ReelAck(const AnsiString& payload, int codeLength, int maxStation, bool detape)
{
    // "TCR;4;00" with code length 3 leaves "4;00", which is station 4 and an acknowledgement. The
    // payload has to begin with the code and its ";", as CodeOf has already established, because
    // substr throws when it starts beyond the end.
    const qmhost::ReelAck a =
        qmhost::ReadReelAck(payload.substr(size_t(codeLength) + 1), maxStation);
    // A station that is no number in the allowed range is dropped without a line or an answer.
    if (a.station == 0) return;
    const AnsiString code = payload.substr(0, size_t(codeLength));
    const AnsiString who = AnsiString(detape ? "Detape" : "Tape") + IntToStr(a.station);
    // A reply counts only while its report is outstanding: a repeated acknowledgement or a
    // stray refusal settles nothing, is filed nowhere and leaves the next report's flag alone.
    if (detape ? GetDetapeAckReceived(a.station) : GetTapeAckReceived(a.station)) {
        Diagnostic("Received " + who + " " + code + (a.acknowledged ? " ACK" : " NAK") +
                   " command from QM with no report outstanding, ignored !");
        return;
    }
    if (a.acknowledged) {
        if (detape)
            SetDetapeAckReceived(a.station, true);
        else
            SetTapeAckReceived(a.station, true);
        Diagnostic("Received " + who + " " + code + " ACK command from QM !");
        return;
    }
    // A refusal leaves the flag false, so the report stays outstanding and a later acknowledgement
    // can still settle it.
    const AnsiString text = "Received " + who + " " + code + " NAK command from QM !";
    // Only the window line has its own wording for a "DTAR" refusal of station 2; the datalog line
    // below keeps the common text.
    Log(code == "DTAR" && a.station == 2 ? AnsiString("Received Tape2 DTAR DNAK command from QM !")
                                         : text);
    FileMessage(" Message: " + text);
}

void TQMTCPIP::LotProtocol(bool detape)
{
    // With the detape unit not active the request gets no answer at all.
    if (detape && !Flag(links_.DetapeActivated)) return;
    // A machine that is still running is first brought to an alarm, and only then is the summary
    // collected.
    if (!Flag(links_.MachineStopped)) Call(links_.SetAlarm);
    AnsiString summary;
    if (detape) {
        if (links_.DetapeSummary) summary = links_.DetapeSummary();
    } else {
        // The vision summary is optional: without a callback or a value the protocol is built with
        // an empty text.
        AnsiString vision;
        if (links_.VisionBinSummary)
            if (const auto v = links_.VisionBinSummary()) vision = *v;
        if (links_.BuildProtocolSummary) summary = links_.BuildProtocolSummary(vision);
    }
    if (SendCommand(detape ? "DTPROTOCOL" : "PROTOCOL", summary)) return;
    Log(detape ? "Unable to send Detape Protocol Summary to QM !!"
               : "Unable to send Protocol Summary to QM !!");
    FileMessage(" Message: Unable to send Protocol Summary to QM!");
}

void TQMTCPIP::LotCommandReply(const AnsiString& payload)
{
    const std::vector<AnsiString> f = qmhost::SplitFields(payload, 3);
    // A code that is not a number becomes 99, so it is handled as a refusal and never as a
    // success. "00" and "0" both read as 0.
    const int rc = qmhost::ReadCode(f[1], 99);
    struct Texts {
        const char* success;
        const char* failure;
        bool* accepted;
        bool* refused;
    };
    const Code code = qmhost::CodeOf(payload);
    // HandleFrame passes in only the three lot replies, so what is neither abort nor end is the
    // combine reply. The pointers choose the pair of flags that the waiting box of that request
    // polls.
    const Texts t =
        code == Code::AbortLotReply
            ? Texts{"Lot Abort success with QM !! ResponseCode: ",
                    "Unable to Abort Lot !! ResponseCode: ", &AbortLotAccepted, &AbortLotRefused}
        : code == Code::EndLotReply
            ? Texts{"Lot End success with QM !! ResponseCode: ",
                    "Unable to End Lot !! ResponseCode: ", &EndLotAccepted, &EndLotRefused}
            : Texts{"Combine Lot success with QM !! ResponseCode: ",
                    "Unable to combine lot !! ResponseCode: ", &CombineLotAccepted,
                    &CombineLotRefused};
    if (rc == 0) {
        Diagnostic(t.success + f[1] + " Message: " + f[2]);
        *t.accepted = true;
        return;
    }
    const AnsiString text = t.failure + f[1] + " Message: " + f[2];
    Log(text);
    FileMessage(" Message: " + text);
    *t.refused = true;
}

// ---- New lots ----

bool TQMTCPIP::CopyProductDB(const AnsiString& source, const AnsiString& destination)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dest = rtl::NativePath(destination);
    // A destination "DB/" has an empty last part. Without this step ".incoming" and ".previous"
    // would be made inside the directory instead of as "DB.incoming" and "DB.previous" beside it.
    if (dest.filename().empty()) dest = dest.parent_path();
    fs::create_directories(dest, ec);
    // The set is gathered beside the destination first, so a copy that fails half-way leaves
    // the chip-type and sub-type tables as they were, in step with each other.
    const fs::path staging = dest.parent_path() / (dest.filename().string() + ".incoming");
    fs::remove_all(staging, ec);
    // create_directories returns false for a directory that is already there, so a staging
    // directory that could not be removed stops the copy before the destination is touched.
    if (!fs::create_directories(staging, ec)) return false;
    const AnsiString stagingText = staging.string() + "/";
    for (const char* name : kProductDBFiles) {
        // The path is made by plain joining, so source has to end with a separator.
        if (!CopyFile(source + name, stagingText + name, false)) {
            fs::remove_all(staging, ec);
            return false;
        }
    }
    // The old set steps aside before the new one moves in, and comes back should a move fail.
    const fs::path previous = dest.parent_path() / (dest.filename().string() + ".previous");
    fs::remove_all(previous, ec);
    fs::create_directories(previous, ec);
    std::vector<const char*> asideNames, inNames;
    bool ok = true;
    for (const char* name : kProductDBFiles) {
        // A table that the destination does not have yet is skipped, which lets the first copy
        // into an empty directory succeed.
        if (!fs::exists(dest / name, ec)) continue;
        fs::rename(dest / name, previous / name, ec);
        if (ec) {
            ok = false;
            break;
        }
        // Only names that were really moved are noted, so the way back handles exactly these files
        // and no others.
        asideNames.push_back(name);
    }
    for (const char* name : kProductDBFiles) {
        if (!ok) break;
        // The staging directory stands beside the destination, so each file is moved by a rename
        // and not copied a second time.
        fs::rename(staging / name, dest / name, ec);
        if (ec)
            ok = false;
        else
            inNames.push_back(name);
    }
    bool restored = true;
    if (!ok) {
        // The new files already moved in are taken out first, which clears the names for the old
        // ones. The function still returns false after a full restore, since the new set was not
        // taken.
        for (const char* name : inNames) fs::remove(dest / name, ec);
        for (const char* name : asideNames) {
            fs::rename(previous / name, dest / name, ec);
            if (ec) restored = false;
        }
    }
    // An old set that could not be put back stays beside "DB\" rather than being lost.
    if (restored) fs::remove_all(previous, ec);
    fs::remove_all(staging, ec);
    return ok;
}

void TQMTCPIP::ProcessNewLotReply(const AnsiString& payload)
{
    const std::vector<AnsiString> f = qmhost::SplitFields(payload, 4);
    const int rc = qmhost::ReadCode(f[1], 0);
    if (rc != 0) {
        const AnsiString text = "Unable to New Lot !! ResponseCode: " + f[1] + " Message: " + f[2] +
                                " TestProgram: " + f[3];
        Log(text);
        FileMessage(" Message: " + text);
        NewLotRefused = true;
        return;
    }
    Diagnostic("New Lot Success with QM !! ResponseCode: " + f[1] + " Message: " + f[2] +
               " ChipType: " + f[3]);
    // An empty chip type passes this test and is handed on as it is; only a text that is there but
    // cannot name a file refuses the lot.
    if (!f[3].empty() && !qmhost::IsSafeHostName(f[3])) {
        // A chip type that cannot name a file is not taken: the lot is refused.
        Log("Unable to New Lot !! Chip type from QM is not valid: " + f[3]);
        NewLotRefused = true;
        return;
    }
    if (links_.SetSecsGemChipType) links_.SetSecsGemChipType(f[3]);
    const AnsiString from = links_.ProductDirectoryPath ? links_.ProductDirectoryPath() : "";
    // The lot counts as accepted only when the tables have been copied too. An empty product
    // directory path is treated like a failed copy, and the box shows its own message for it.
    if (!from.empty() && CopyProductDB(from, ProductDBDir)) {
        NewLotAccepted = true;
        return;
    }
    Log("TH unable to copy Product DB file from QM Product Directory !!");
    FileMessage(" Message: TH unable to copy Product DB file from QM Product Directory!");
    ProductDBCopyFailed = true;
}

void TQMTCPIP::ProcessLotNewProcess(const AnsiString& payload)
{
    const int check = qmhost::CheckLotNewProcess(payload);
    if (check != 0) {
        static const char* const kWindow[] = {
            "LNP: Data string is too small, error code: 21 !",
            "LNP: Not have 2nd delimiter, error code: 22 !",
            "LNP: 2nd delimiter pos >= data length, error code: 23 !"};
        static const char* const kFile[] = {
            " LNP: Data string is too small, error code: 21 !",
            " LNP: Not have 2nd delimiter, error code: 22 !",
            " LNP: command 2nd delimiter pos >= data length, error code: 23 !"};
        // The check returns 21, 22 or 23 here, so subtracting 21 gives the index 0 to 2 in both
        // text tables. The host is sent only the number.
        Log(kWindow[check - 21]);
        FileMessage(kFile[check - 21]);
        SendReply("LNP", IntToStr(check));
        return;
    }
    const std::vector<AnsiString> f = qmhost::SplitFields(payload, 6);
    Diagnostic("LNP: LotID:" + f[1] + ",ChipType:" + f[2] + ",EmployeeID:" + f[3] +
               ",ProductNo:" + f[4] + ",Grouping:" + f[5]);
    FileMessage(" LNP: LotID:" + f[1] + ", ChipType:" + f[2] + ", EmployeeID:" + f[3] +
                ", ProductNo:" + f[4] + ", Grouping:" + f[5] + "!");
    if (!CLotID::HasOnlyValidChars(f[1]) || !qmhost::IsSafeHostName(f[1]) ||
        !qmhost::IsSafeHostName(f[2])) {
        // Lot files are named after both: a lot ID the operator's dialogs would refuse, or a
        // name that is no plain file name, creates nothing.
        Log("LNP: Lot ID or chip type is not valid, error code: 21 !");
        FileMessage(" LNP: Lot ID or chip type is not valid, error code: 21 !");
        SendReply("LNP", "21");
        return;
    }
    // Used for refusals once the fields have passed their checks: the host gets the code, the
    // window and the datalog get the same number in a sentence.
    auto refused = [this](int code) {
        SendReply("LNP", IntToStr(code));
        Log("LNP: Lot creation with error code: " + IntToStr(code));
        FileMessage(" LNP: Lot creation with error code: " + IntToStr(code) + "!");
    };
    if (links_.LotOpen && links_.LotOpen()) {
        // Refused before the product database the running lot works with is replaced.
        refused(2);
        return;
    }
    const AnsiString from = links_.ProductDirectoryPath ? links_.ProductDirectoryPath() : "";
    // The tables are replaced before the lot is created. If that fails, RemoteNewLot is not called
    // and the host is answered with 98.
    if (from.empty() || !CopyProductDB(from, ProductDBDir)) {
        TcpIpError("TH unable to copy Product DB file from QM Product Directory!", false, false);
        Log("LNP: TH unable to copy Product DB file from QM Product Directory !!");
        FileMessage(" TH: Unable to copy Product DB file from QM Product Directory!");
        ProductDBCopyFailed = true;
        SendReply("LNP", "98");
        return;
    }
    // The lot start owes the echo with the store's flush that stores the lot (OweOrderAnswer),
    // so that a kill before it has gone leaves it to the next connection.
    order_ = payload.substr(4);
    int n = 99;
    try {
        // The callback takes the chip type before the lot ID, the reverse of their order in the
        // message. Without a callback the result is 99 and the order is refused.
        n = links_.RemoteNewLot ? links_.RemoteNewLot(f[2], f[1], "", f[3], f[4], f[5]) : 99;
    } catch (...) {
        // A start that throws may already have owed its echo. Both the order and the debt are
        // removed before the exception goes on, or the next connection would confirm the lot.
        order_.clear();
        ForgiveLotNewProcess();
        throw;
    }
    if (n != 0) {
        order_.clear();
        // The debt has to go before the refusal is sent, so that the host does not get a success
        // echo after the error code.
        ForgiveLotNewProcess();
        refused(n);
        return;
    }
    // A start that stored its lot without owing the echo owes it now.
    if (!LotNewProcessOwed()) OweOrderAnswer();
    // The owed frame has its own text by now. Clearing order_ keeps a lot started later at the
    // machine from owing this order's echo again.
    order_.clear();
    // Tried at once on the present connection; the host's answer to a good order is the echo of
    // its own fields, not a response code.
    SendOwedFrames();
}

// ---- Pre-runs and bin maps ----

void TQMTCPIP::ProcessPreRunBegin(const AnsiString& payload)
{
    // The pre-run is marked active before the lot is started; a failed start takes the
    // ClearLotData path below.
    Call(links_.SetLotPrerunActive);
    const AnsiString chip = payload.substr(4);
    // A chip type that cannot name a file gives 21 without calling the machine, and a missing
    // callback gives 99.
    const int n = qmhost::IsSafeHostName(chip)
                      ? (links_.RemotePreRunBeginLot ? links_.RemotePreRunBeginLot(chip) : 99)
                      : 21;
    if (n == 0) {
        SendReply("LPB", "00");
        if (links_.WritePreRunBits) links_.WritePreRunBits(true);
        return;
    }
    Call(links_.ClearLotData);
    // Every failure is answered with "02"; the actual number appears only in the window and the
    // datalog.
    SendReply("LPB", "02");
    // The bits follow whatever the pre-run flag says after the lot data has been cleared, instead
    // of being set to a fixed value.
    if (links_.WritePreRunBits) links_.WritePreRunBits(Flag(links_.LotPrerunActive));
    Log("PreRun Begin Failed with Error Code: " + IntToStr(n) + "!");
    FileMessage(" Message: PreRun Begin Failed with Error Code: " + IntToStr(n) + "!");
}

void TQMTCPIP::ProcessPreRunEnd(const AnsiString&)
{
    // An end without a running pre-run only resets the bits and writes a warning; no reply goes to
    // the host.
    if (!Flag(links_.LotPrerunActive)) {
        if (links_.WritePreRunBits) links_.WritePreRunBits(false);
        Log("Warning: Prerun mode not activated previously, ignore PBE Command !");
        FileMessage(
            " Message: Warning, Prerun mode not activated previously, ignore PBE Command !");
        return;
    }
    if (Flag(links_.PreRunEndWtZNStartLot)) {
        // The next lot is started from the host file before the lot data is cleared; swapping the
        // two calls would clear the data ahead of the start.
        Call(links_.StartHostFileLot);
        Call(links_.ClearLotData);
    } else {
        Call(links_.ResetTesterCounters);
    }
    // With the handler clear routine no "LPE" reply is sent here; the reference is requested
    // instead. Only the other branch confirms the end at once with "00".
    if (Flag(links_.PreRunEndHandlerClear)) {
        Diagnostic("Initiating Prerun End with Handler Clear Routine !");
        FileMessage(" Message: Initiating Prerun End with Handler Clear Routine !");
        Call(links_.RequestQmReference);
    } else {
        SendReply("LPE", "00");
    }
    if (links_.WritePreRunBits) links_.WritePreRunBits(false);
}

void TQMTCPIP::ProcessRemoteFullBinMap(const AnsiString& payload)
{
    if (payload.size() < 2) {
        SendBinMapReply("RMF", "");
        Log("RMF: Not have data !");
        FileMessage(" RMF: Not have data !");
        return;
    }
    // Machine types 1 and 2 work with drawers A and B. Any other type, or a missing callback, is
    // handled as a single map.
    const bool drawers =
        links_.MachineType && (links_.MachineType() == 1 || links_.MachineType() == 2);
    const bool smart = Flag(links_.SmartBinActivated);
    const QMBinMapOp op = drawers ? (smart ? QMBinMapOp::DrawerABSmartBin : QMBinMapOp::DrawerAB)
                                  : (smart ? QMBinMapOp::SingleSmartBin : QMBinMapOp::Single);
    const size_t at = payload.find("RMF;");
    // Adding 3 keeps the ";" in front of the records, while the echo below adds 4 to leave it out.
    // For "RMF;X" the records are ";X" and the reply is "RMF;X".
    const AnsiString records = at == AnsiString::npos ? AnsiString() : payload.substr(at + 3);
    const int n = links_.ProcessRMF ? links_.ProcessRMF(op, records, ";PB") : 99;
    if (n != 0) {
        // After a failed full map the location map is cleared before the host gets the error
        // number.
        Call(links_.ClearLocationMap);
        SendBinMapReply("RMF", IntToStr(n));
        Log(" RMF: Process with error code: " + IntToStr(n));
        FileMessage("  RMF: Process with error code: " + IntToStr(n) + " !");
        return;
    }
    SendBinMapReply("RMF", at == AnsiString::npos ? AnsiString() : payload.substr(at + 4));
}

void TQMTCPIP::ProcessRemoteSingleBinMap(const AnsiString& payload)
{
    const bool drawers =
        links_.MachineType && (links_.MachineType() == 1 || links_.MachineType() == 2);
    const bool smart = Flag(links_.SmartBinActivated);
    auto visible = [this](int drawer) {
        return links_.ReassignDialogVisible && links_.ReassignDialogVisible(drawer);
    };
    // One open reassignment dialog is enough to refuse, even if the new records concern the other
    // drawer.
    if (drawers && (visible(0) || visible(1))) {
        SendBinMapReply("RMS", "20");
        Log("RMS: Process with error code: 20, as Reassignment form for drawer A or B still "
            "visible !");
        FileMessage(
            " RMS: Process with error code: 20, as Reassigment form for drawer A or B "
            "still visible !");
        return;
    }
    // On a machine without drawers an open dialog means the command is only logged; unlike in the
    // drawer case above, no code 20 is sent.
    if (!drawers && visible(0)) {
        const AnsiString text =
            "LNP: RMS process with error code: 20, as Reassignment form still visible, command "
            "ignored until user assist !";
        Log(text);
        FileMessage(" " + text);
        return;
    }
    const QMBinMapOp op = drawers ? (smart ? QMBinMapOp::DrawerABSmartBin : QMBinMapOp::DrawerAB)
                                  : (smart ? QMBinMapOp::SingleSmartBin : QMBinMapOp::Single);
    const size_t at = payload.find("RMS;");
    const AnsiString records = at == AnsiString::npos ? AnsiString() : payload.substr(at + 3);
    bool dialogA = false, dialogB = false;
    // Besides its result the callback reports through dialogA and dialogB whether the operator has
    // to reassign something. Both start as false, so without a request the reply goes out
    // directly.
    const int n = links_.ProcessRMS ? links_.ProcessRMS(op, records, ";PB", dialogA, dialogB) : 99;
    if (n != 0) {
        SendBinMapReply("RMS", IntToStr(n));
        Log(AnsiString(drawers ? "LNP: R61AB RMS process with error code: "
                               : "LNP: RMS process with error code: ") +
            IntToStr(n) + "!");
        FileMessage(AnsiString(drawers ? " LNP: R61 RMS process with error code: "
                                       : " LNP: RMS process with error code: ") +
                    IntToStr(n) + "!");
        return;
    }
    if (!dialogA && !dialogB) {
        // With no dialog needed the records are echoed with a fixed ending: "RMS;X" is answered by
        // "RMS;X,PR0000,QT0000,QT0000".
        SendBinMapReply("RMS", (at == AnsiString::npos ? AnsiString() : payload.substr(at + 4)) +
                                   ",PR0000,QT0000,QT0000");
        return;
    }
    if (!links_.ShowReassignDialog) return;
    // When a dialog is needed no reply is sent from here; the dialog gets the whole payload, code
    // included. The second dialog exists only for machines with drawers, so dialogB alone opens
    // nothing on the others.
    if (dialogA) links_.ShowReassignDialog(0, payload, "Tester1Tcp");
    if (dialogB && drawers) links_.ShowReassignDialog(1, payload, "Tester1Tcp");
}
