/*
 * Runs the TCP link to the vision PC: it sends lot and retest commands, waits for their replies in
 * a modal window, and hands each station's result to the machine. Link passes received frames to
 * HandleFrame, where lot verdicts and bin summaries set flags that the wait timer polls. Result
 * frames are queued, judged by HandleResult and stored by StoreVisionResult. The machine side
 * reads ResultReady and then ResultBin, closes the station with TakeVisionResult or
 * GiveUpVisionResult, and reopens it with StationIndexed when the next unit arrives. Settings are
 * loaded at construction and saved at destruction and through the setters.
 */
#include "visiontcp/VisionTCPIP.h"

#include "core/Exception.h"
#include "machinelog/MachineDatalog.h"
#include "platform/net/LinkSettings.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Threads.h"
#include "visiontcp/VisionWaitBox.h"

#include <utility>

// Both values are static, so a change made through one object holds for all of them. The timeout
// is in milliseconds.
std::atomic<int> TVisionTCPIP::NumberOfRetry{10};
std::atomic<int> TVisionTCPIP::TCPMessageTimeout{30000};

using visiontcp::ReplyKind;

namespace {

const AnsiString kSource = "Vision";
// Serves both as the default timer's period and as the amount WaitTimerTimer takes off per tick;
// the two must agree for the countdown to follow real time.
constexpr int kWaitTickMs = 1000;

// The enum values 0 to 2 double as indexes into the per-station arrays, so renumbering
// VisionStation would mix up the stations' state.
int Index(VisionStation s) { return static_cast<int>(s); }

std::atomic<TVisionTCPIP*> theLink{nullptr};

}  // namespace

// The acquire pairs with the release in SetVisionLink, so a thread that sees the pointer also sees
// the object as it was when published. The result is null before a link is set and after the
// published one is destroyed.
TVisionTCPIP* VisionLink() { return theLink.load(std::memory_order_acquire); }

void SetVisionLink(TVisionTCPIP* link) { theLink.store(link, std::memory_order_release); }

TVisionTCPIP::TVisionTCPIP(TVisionLinks links, IVisionWaitWindow* wait,
                           std::unique_ptr<net::ILinkTimer> reconnectTimer,
                           std::unique_ptr<net::ILinkTimer> waitTimer)
    : Link("Vision", "Vision", 3000, NumberOfRetry, std::move(reconnectTimer)),
      links_(std::move(links)),
      wait_(wait),
      waitTimer_(waitTimer ? std::move(waitTimer) : net::MakeGuiLinkTimer(kWaitTickMs))
{
    // A private-network address of the vision PC until the settings say otherwise.
    Link.IPAddressA = "192";
    Link.IPAddressB = "168";
    Link.IPAddressC = "1";
    Link.IPAddressD = "10";
    for (auto& bin : resultBin_) bin = kNoResult;
    for (auto& ready : resultReady_) ready = false;
    LoadFromRegistry();
    Link.Texts.NoDataLine = "Vision raw data event triggered but no data read, bytesRead = -1 !";
    Link.Texts.NoDataError = "Vision raw data event triggered but no data read, bytesRead -1 !";
    Link.Texts.NotSTX = "Vision received raw data dont begin with STX!";
    Link.Texts.TooManyFrames = "Vision raw data contain more than 5 replies!";
    Link.OnFrame = [this](int slot, const AnsiString& frame) { return HandleFrame(slot, frame); };
    // The entries of links_ are optional and are tested before use; without SetAlarm a stop
    // request from the link has no effect here.
    Link.OnStopRequest = [this] {
        if (links_.SetAlarm) links_.SetAlarm();
    };
    Link.OnTcpIpError = [this](const AnsiString& text) { TcpIpError(text); };
    Link.OnLogLine = [this](const AnsiString& text) { ErrorLine(text); };
    Link.OnDiagnosticLine = [this](const AnsiString& text) { Diagnostic(text); };
    Link.OnFileLine = [this](const AnsiString& line) { WriteLog(line); };
    Link.OnAppLogLine = KV_APP_LOG_LINES();
    // The timer runs only while Wait has its window open, so it starts out disabled.
    waitTimer_->setEnabled(false);
    waitTimer_->OnTick = [this] { WaitTimerTimer(); };
    ClearPositionRegisters();
    MakeFolders();
}

TVisionTCPIP::~TVisionTCPIP()
{
    TVisionTCPIP* self = this;
    // Withdraws the published pointer only if it still names this object; a link published later
    // stays in place. The local copy is needed because a failed exchange overwrites its first
    // argument with the value found.
    theLink.compare_exchange_strong(self, nullptr);
    SaveToRegistry();
    Link.Disconnect();
    waitTimer_->setEnabled(false);
    // The callback captures this, so it is dropped before the members go.
    waitTimer_->OnTick = nullptr;
    CloseHandle();
}

void TVisionTCPIP::MakeFolders()
{
    // Each folder that cannot be made brings up its own message box, and construction then carries
    // on without it.
    for (const AnsiString& folder : {AnsiString("Datalog"), DatalogDir})
        if (!DirectoryExists(folder) && !ForceDirectories(folder))
            vcl::Dialogs::MessageBox("Fail to create Vision Datalog directory !!", "Vision Datalog",
                                     vcl::MB_OK | vcl::MB_ICONERROR);
}

// ---- Settings ----

bool TVisionTCPIP::LoadFromRegistry() { return SyncSettings(false); }

bool TVisionTCPIP::SaveToRegistry() { return SyncSettings(true); }

// The 28 values in load order; the save writes "TCPMessageTimeout" before "NumberOfRetry".
bool TVisionTCPIP::SyncSettings(bool save)
{
    // The record works on plain variables, while these values live in atomics and in Link. They
    // are copied out here and, after a load, copied back at the end.
    bool connect = Link.Activate, datalog = Link.ActivateDatalog;
    int retry = NumberOfRetry, timeout = TCPMessageTimeout, port = Link.IPPort;
    // One list of rows serves both directions, so a setting added here is loaded and saved under
    // the same name.
    CRegistryRecord r(RegistryKey);
    net::AddressRows(r, Link, "IPPort", port)
        .Bool("ConnectVision", connect)
        .Integer("TopVisionAPosition", TopVisionAPosition)
        .Integer("TopVisionARejectBinPosition", TopVisionARejectBinPosition)
        .Integer("TopVisionARejectBin2Position", TopVisionARejectBin2Position)
        .Integer("TopVisionBPosition", TopVisionBPosition)
        .Integer("TopVisionBRejectBinPosition", TopVisionBRejectBinPosition)
        .Integer("TopVisionBRejectBin2Position", TopVisionBRejectBin2Position)
        .Integer("5SVisionPosition", Vision5SPosition)
        .Integer("5SVisionRejectBinPosition", Vision5SRejectBinPosition);
    if (save)
        r.Integer("TCPMessageTimeout", timeout).Integer("NumberOfRetry", retry);
    else
        r.Integer("NumberOfRetry", retry).Integer("TCPMessageTimeout", timeout);
    r.String("TopVisionAVariableName", TopVisionAVariableName)
        .String("TopVisionBVariableName", TopVisionBVariableName)
        .String("5SVisionVariableName", Vision5SVariableName)
        .String("TopVisionResultVariableName", TopVisionResultVariableName)
        .String("TopVisionDefectCodeVariableName", TopVisionDefectCodeVariableName)
        .String("TopVisionUnitIDVariableName", TopVisionUnitIDVariableName)
        .String("5SVisionResultVariableName", Vision5SResultVariableName)
        .String("5SVisionDefectCodeVariableName", Vision5SDefectCodeVariableName)
        .Bool("ActivateVisionDatalogLogOption", datalog)
        .String("VisionDatalogFileName", VisionDatalogFileName)
        .Integer("LastFileIndexNo", LastFileIndexNo)
        .Bool("ActivateBottomVisionStation", ActivateBottomVisionStation);
    // A save ends here, before anything is written back to the members.
    if (save) return r.Save();
    const bool ok = r.Load();
    // A stored number the link cannot use keeps the current value.
    net::TakeLoadedNumbers(Link, port, NumberOfRetry, retry, TCPMessageTimeout, timeout);
    // The two flags are copied back whatever Load returned; one that Load did not fill still holds
    // the value it had on entry.
    Link.Activate = connect;
    Link.ActivateDatalog = datalog;
    return ok;
}

template <class T>
void TVisionTCPIP::StoreAndSave(T& member, const T& value)
{
    // The save handed over writes the whole set of settings, not just the member that changed.
    rtl::StoreIfChanged(member, value, [this] { SaveToRegistry(); });
}

void TVisionTCPIP::SetIPPort(int port)
{
    net::StorePort(Link.IPPort, port, [this] { SaveToRegistry(); });
}

void TVisionTCPIP::SetNumberOfRetry(int value)
{
    net::StoreCount(NumberOfRetry, value, [this] { SaveToRegistry(); });
}

void TVisionTCPIP::SetTCPMessageTimeout(int value)
{
    // Wait copies the timeout when it starts, so a new value applies from the next wait and does
    // not stretch or shorten one already open.
    net::StoreCount(TCPMessageTimeout, value, [this] { SaveToRegistry(); });
}

void TVisionTCPIP::SetTopVisionAPosition(int v) { StoreAndSave(TopVisionAPosition, v); }
void TVisionTCPIP::SetTopVisionARejectBinPosition(int v)
{
    StoreAndSave(TopVisionARejectBinPosition, v);
}
void TVisionTCPIP::SetTopVisionARejectBin2Position(int v)
{
    StoreAndSave(TopVisionARejectBin2Position, v);
}
void TVisionTCPIP::SetTopVisionBPosition(int v) { StoreAndSave(TopVisionBPosition, v); }
void TVisionTCPIP::SetTopVisionBRejectBinPosition(int v)
{
    StoreAndSave(TopVisionBRejectBinPosition, v);
}
void TVisionTCPIP::SetTopVisionBRejectBin2Position(int v)
{
    StoreAndSave(TopVisionBRejectBin2Position, v);
}
void TVisionTCPIP::Set5SVisionPosition(int v) { StoreAndSave(Vision5SPosition, v); }
void TVisionTCPIP::Set5SVisionRejectBinPosition(int v)
{
    StoreAndSave(Vision5SRejectBinPosition, v);
}

void TVisionTCPIP::SetConnectVision(bool on)
{
    // Changes the flag in Link and saves it; no connect or disconnect is called from here.
    rtl::StoreIfChanged(Link.Activate, on, [this] { SaveToRegistry(); });
}

void TVisionTCPIP::SetActivateVisionDatalogLogOption(bool on)
{
    rtl::StoreIfChanged(Link.ActivateDatalog, on, [this] { SaveToRegistry(); });
}

void TVisionTCPIP::SetActivateBottomVisionStation(bool on)
{
    StoreAndSave(ActivateBottomVisionStation, on);
}

void TVisionTCPIP::SetTopVisionAVariableName(const AnsiString& v)
{
    StoreAndSave(TopVisionAVariableName, v);
}
void TVisionTCPIP::SetTopVisionBVariableName(const AnsiString& v)
{
    StoreAndSave(TopVisionBVariableName, v);
}
void TVisionTCPIP::Set5SVisionVariableName(const AnsiString& v)
{
    StoreAndSave(Vision5SVariableName, v);
}
void TVisionTCPIP::SetTopVisionResultVariableName(const AnsiString& v)
{
    StoreAndSave(TopVisionResultVariableName, v);
}
void TVisionTCPIP::SetTopVisionDefectCodeVariableName(const AnsiString& v)
{
    StoreAndSave(TopVisionDefectCodeVariableName, v);
}
void TVisionTCPIP::SetTopVisionUnitIDVariableName(const AnsiString& v)
{
    StoreAndSave(TopVisionUnitIDVariableName, v);
}
void TVisionTCPIP::Set5SVisionResultVariableName(const AnsiString& v)
{
    StoreAndSave(Vision5SResultVariableName, v);
}
void TVisionTCPIP::Set5SVisionDefectCodeVariableName(const AnsiString& v)
{
    StoreAndSave(Vision5SDefectCodeVariableName, v);
}

// ---- Reports ----

void TVisionTCPIP::ErrorLine(const AnsiString& text)
{
    if (links_.AddErrorLine) links_.AddErrorLine(kSource, text);
}

void TVisionTCPIP::Diagnostic(const AnsiString& text)
{
    if (links_.AddLogLine) links_.AddLogLine(kSource, text);
}

void TVisionTCPIP::TcpIpError(const AnsiString& text)
{
    if (links_.PostTcpIpError) links_.PostTcpIpError(text);
}

void TVisionTCPIP::Datalog(const AnsiString& text) { Link.FileLine(" " + text); }

// ---- Commands ----

bool TVisionTCPIP::SendCommand(const AnsiString& payload, bool newLot)
{
    // True means the payload was handed to an active socket, not that the vision PC received or
    // accepted it. An answer comes separately through HandleFrame.
    if (Link.SocketActive()) {
        Link.SendFrame(payload);
        return true;
    }
    // The framed text is built for the two log lines only; Link.SendFrame is given the bare
    // payload.
    const AnsiString frame = AnsiString(1, net::kSTX) + payload + AnsiString(1, net::kETX);
    ErrorLine(" TX: Error in send (" + frame + ") to Vision due to TCP socket not active !");
    Link.FileLine(" TX: Error in send (" + frame + ") to Vision" + (newLot ? "  " : " ") +
                  "due to TCP socket not active !");
    return false;
}

bool TVisionTCPIP::SendNewLot(const AnsiString& lotNumber, const AnsiString& productNumber,
                              const AnsiString& chipType)
{
    if (WaitOpen("Vision - New Lot")) return false;
    // Cleared before the send: a verdict left from an earlier lot must not satisfy this wait, and
    // clearing after the send could wipe out a quick reply.
    newLotOK_ = newLotNAK_ = false;
    if (!SendCommand("NEWLOT\t" + lotNumber + "\t" + productNumber + "\t" + chipType, true))
        return false;
    return Wait(1, "Vision - New Lot");
}

bool TVisionTCPIP::SendEndLot()
{
    if (WaitOpen("Vision - End Lot")) return false;
    endLotOK_ = endLotNAK_ = false;
    // Request and verdict differ in form: the answer is recognised as ENDLOT, TAB, then OK or NAK,
    // and sets the flags cleared above.
    if (!SendCommand("<ENDLOT=\"true\">")) return false;
    return Wait(2, "Vision - End Lot");
}

bool TVisionTCPIP::RequestBinSummary()
{
    if (WaitOpen("Vision - Request Bin Summary")) return false;
    binSummaryReceived_ = false;
    // The old text goes together with its flag, so after a failed request the previous summary
    // cannot be taken for a new one.
    binSummary_.clear();
    if (!SendCommand("BinSummary?")) return false;
    return Wait(3, "Vision - Request Bin Summary");
}

// Opens no wait and ignores a failed send, so HandleRetest can call it while the end lot's own
// wait is still open.
void TVisionTCPIP::SendEndLotInProgress() { SendCommand("<ENDLOT=\"InProgress\">"); }

bool TVisionTCPIP::SendRetest(const AnsiString& stationName, int bin, unsigned quantity)
{
    // Station "5SVision", bin 3 and quantity 12 give 5SVisionRetest, TAB, Bin="3", TAB,
    // Quantity="12". The first two items have the form that HandleRetest reads in the other
    // direction.
    return SendCommand(stationName + "Retest\tBin=\"" + IntToStr(bin) + "\"\tQuantity=\"" +
                       std::to_string(quantity) + "\"");
}

bool TVisionTCPIP::SendBottomVision(bool on)
{
    return SendCommand(AnsiString("BottomVision\t") + (on ? "On" : "Off"));
}

// The wait window is modal and has one timer: a command that would open a second wait from within
// the first (a host's request handled while an end lot waits) would stop that timer when it ends,
// and the first wait could then never close. Such a command is refused before it sends or clears
// anything the open wait is waiting for.
bool TVisionTCPIP::WaitOpen(const AnsiString& caption)
{
    // The flag is set just around ShowModal, so it is true exactly while a wait window is open.
    if (!waiting_) return false;
    ErrorLine("Vision: " + caption +
              " refused, as a Vision request is still waiting for its reply !");
    return true;
}

bool TVisionTCPIP::Wait(int kind, const AnsiString& caption)
{
    // A window passed to the constructor is used as it is and not owned. Otherwise one is created
    // at the first wait and kept for the later ones.
    if (!wait_) {
        ownWait_ = std::make_unique<TVisionWaitBox>();
        wait_ = ownWait_.get();
    }
    wait_->Prepare();
    waitRemaining_ = TCPMessageTimeout;
    // The kind is 1 for new lot, 2 for end lot and 3 for bin summary. It is set before the timer
    // starts because a tick ignores other values.
    waitKind_ = kind;
    waitTimer_->setEnabled(true);
    wait_->SetCaption(caption);
    waiting_ = true;
    // Blocks until the window closes, while the timer ticks look for the reply. The window's own
    // result becomes the command's result, so closing it without success reports failure.
    const bool ok = wait_->ShowModal();
    waiting_ = false;
    // Needed for a window closed before any verdict, since the tick handler stops the timer only
    // on success or failure.
    waitTimer_->setEnabled(false);
    return ok;
}

void TVisionTCPIP::WaitTimerTimer()
{
    if (!wait_ || waitKind_ < 1 || waitKind_ > 3) return;
    // With a timeout of 30000 the first tick shows 29s and the thirtieth reaches 0. A reply is
    // noticed at the next tick, so up to one period after it arrived.
    waitRemaining_ -= kWaitTickMs;
    static const char* const countdown[] = {"Wait for Vision New Lot response... ",
                                            "Wait for Vision End Lot response... ",
                                            "Wait for Vision Bin Summary... "};
    wait_->SetMessage(countdown[waitKind_ - 1] + IntToStr(waitRemaining_ / 1000) + "s",
                      vcl::clBlack);
    // Only noted here and looked at after the reply flags, so a reply that arrives just before the
    // last tick still counts.
    const bool timedOut = waitRemaining_ <= 0;
    const char* success = nullptr;
    const char* failure = nullptr;
    switch (waitKind_) {
        case 1:
        case 2: {
            const bool ok = waitKind_ == 1 ? newLotOK_ : endLotOK_;
            const bool nak = waitKind_ == 1 ? newLotNAK_ : endLotNAK_;
            // OK is tested before NAK, so if both flags were set during one wait the request
            // succeeds.
            if (ok)
                success = waitKind_ == 1 ? "Success New Lot from Vision !!"
                                         : "Success End Lot from Vision !!";
            else if (nak)
                failure = "Received NAK from Vision !!";
            else if (timedOut)
                failure = "No response from Vision !!";
            break;
        }
        case 3:
            // There is no NAK for a summary. An empty one does not set the flag, so it ends in the
            // timeout message as well.
            if (binSummaryReceived_)
                success = "Success received Bin Summary from Vision !!";
            else if (timedOut)
                failure = "No response or no data receive from Vision !!";
            break;
    }
    // Success presses OK itself and closes the window. A failure stays on show until the window is
    // closed through its Cancel button. Either way the timer stops first, or the next tick would
    // write the countdown over the message.
    if (success) {
        wait_->SetMessage(success, vcl::clGreen);
        waitTimer_->setEnabled(false);
        wait_->ShowOKButton();
        wait_->PressOK();
    } else if (failure) {
        wait_->SetMessage(failure, vcl::clRed);
        waitTimer_->setEnabled(false);
        wait_->ShowCancelButton();
    }
}

// ---- Hand-over ----

bool TVisionTCPIP::ResultReady(VisionStation station) const
{
    // The acquire pairs with the release in StoreVisionResult: whoever sees true here reads the
    // bin that belongs to that result, so ResultReady must be asked before ResultBin.
    return resultReady_[Index(station)].load(std::memory_order_acquire);
}

int TVisionTCPIP::ResultBin(VisionStation station) const
{
    return resultBin_[Index(station)].load(std::memory_order_acquire);
}

void TVisionTCPIP::ClearVisionResult(VisionStation station)
{
    // The bin is reset before the flag is released, so a reader that sees the cleared flag does
    // not find the old bin behind it.
    resultBin_[Index(station)].store(kNoResult, std::memory_order_relaxed);
    resultReady_[Index(station)].store(false, std::memory_order_release);
}

void TVisionTCPIP::StationIndexed(VisionStation station)
{
    const int i = Index(station);
    // Opens the station for the new unit. resultOwed_ and lastUnitID_ are left alone on purpose: a
    // late or repeated result of an earlier unit may still come after the index and must be
    // recognised then.
    ClearVisionResult(station);
    resultClosed_[size_t(i)] = false;
    lateRefused_[size_t(i)] = false;
    refusalTold_[size_t(i)].reset();
}

void TVisionTCPIP::TakeVisionResult(VisionStation station)
{
    ClearVisionResult(station);
    // Until StationIndexed clears this, further results for the station are refused, so a repeat
    // cannot be credited to the next unit.
    resultClosed_[size_t(Index(station))] = true;
}

void TVisionTCPIP::GiveUpVisionResult(VisionStation station)
{
    const int i = Index(station);
    // A result stored after the hand-over last looked is the given-up unit's own; a station that
    // took one for this unit owes none. Nor does one that refused a result as owed since its
    // index: that result may have been this unit's own, the owed one never having come, and
    // owing again would refuse every later unit's own in turn.
    const size_t k = size_t(i);
    if (!ResultReady(station) && !resultClosed_[k] && !lateRefused_[k]) resultOwed_[k] = true;
    // Comes after the test above, which still needs the ready flag.
    ClearVisionResult(station);
    resultClosed_[size_t(i)] = true;
}

AnsiString TVisionTCPIP::GetTopVisionAUnitID(int position) const
{
    // A position outside the registers reads as empty text, the same as a place with no unit ID.
    // Index 0 of registers_ belongs to top vision A and index 1 to B; the 5S station has none.
    if (position < 0 || position >= kPositions) return "";
    std::lock_guard<rtl::PiMutex> hold(registersLock_);
    return registers_[0][size_t(position)];
}

AnsiString TVisionTCPIP::GetTopVisionBUnitID(int position) const
{
    if (position < 0 || position >= kPositions) return "";
    std::lock_guard<rtl::PiMutex> hold(registersLock_);
    return registers_[1][size_t(position)];
}

void TVisionTCPIP::ShiftPositionRegisters()
{
    std::lock_guard<rtl::PiMutex> hold(registersLock_);
    for (auto& reg : registers_) {
        // Runs from the last place down so each ID is moved on before its place is overwritten;
        // the ID in the last place drops out. The index is unsigned, so the loop has to stop at 1.
        for (size_t n = kPositions - 1; n >= 1; --n) reg[n] = std::move(reg[n - 1]);
        // A moved-from string has no guaranteed content, so the first place is emptied explicitly
        // for the incoming unit.
        reg[0].clear();
    }
}

void TVisionTCPIP::ClearPositionRegisters()
{
    std::lock_guard<rtl::PiMutex> hold(registersLock_);
    for (auto& reg : registers_)
        for (auto& entry : reg) entry.clear();
}

void TVisionTCPIP::StoreVisionResult(VisionStation station, const AnsiString& unitID,
                                     const AnsiString& defectCode, const AnsiString& result)
{
    // The position setting of the station picks the place in both the register and the datalog
    // record. The ready flag is raised last, once the unit ID, the record and the bin are in
    // place.
    const int position = station == VisionStation::TopVisionA   ? TopVisionAPosition
                         : station == VisionStation::TopVisionB ? TopVisionBPosition
                                                                : Vision5SPosition;
    // A position setting outside the turret's 41 places stores no unit ID and no record.
    const bool onTurret = position >= 0 && position < kPositions;
    if (station != VisionStation::Vision5S && onTurret) {
        // The lock covers just this assignment and is released before the hooks below are called.
        std::lock_guard<rtl::PiMutex> hold(registersLock_);
        registers_[station == VisionStation::TopVisionA ? 0 : 1][size_t(position)] = unitID;
    }
    const std::optional<int> code = visiontcp::DecimalNumber(defectCode);
    // The record is written only if the combined datalog is active, the position is on the turret
    // and the hook returns a log; failing that, the bin is still handed over.
    CMachineDatalog* log = links_.CombineDatalogActive && links_.CombineDatalogActive() &&
                                   links_.MachineDatalogOf && onTurret
                               ? links_.MachineDatalogOf(station)
                               : nullptr;
    // A code that is no number goes into the record as 0.
    if (log && station == VisionStation::Vision5S)
        log->StoreVision5SResult(position, Vision5SVariableName, code.value_or(0), result);
    else if (log)
        log->StoreTopVisionResult(
            position,
            station == VisionStation::TopVisionA ? TopVisionAVariableName : TopVisionBVariableName,
            unitID, code.value_or(0), result);
    // A code that is no number, or a negative one, lies outside the bin map: no result.
    int bin = kNoResult;
    // Codes 0 to 25 are looked up; 26, -1 or text leave kNoResult. The result is still marked
    // ready below, so the hand-over gets an answer instead of waiting for one.
    if (code && *code >= 0 && *code < 26 && links_.HandlerBinOfDefect)
        bin = links_.HandlerBinOfDefect(*code);
    resultBin_[Index(station)].store(bin, std::memory_order_relaxed);
    resultReady_[Index(station)].store(true, std::memory_order_release);
}

// ---- Reception ----

bool TVisionTCPIP::HandleFrame(int slot, const AnsiString& frame)
{
    const visiontcp::Reply reply = visiontcp::ClassifyFrame(frame);
    // The return value tells Link whether to go on with the batch; only a retest request during an
    // end lot gives false. The verdict cases just raise flags, and one that comes with no wait
    // open is cleared before the next request.
    switch (reply.Kind) {
        case ReplyKind::BinSummary:
            HandleBinSummary(frame);
            break;
        case ReplyKind::NewLotOK:
            newLotOK_ = true;
            break;
        case ReplyKind::NewLotNAK:
            newLotNAK_ = true;
            break;
        case ReplyKind::EndLotOK:
            endLotOK_ = true;
            break;
        case ReplyKind::EndLotNAK:
            endLotNAK_ = true;
            break;
        case ReplyKind::Result:
            // Judged behind every call the hand-over posted before the frame was read (the
            // unit's index, the last unit's result taken or given up): the socket and those
            // calls wake the GUI thread separately, in no set order, and a result judged ahead
            // of its unit's index is refused or cleared by it.
            vcl::Queue([alive = std::weak_ptr<bool>(alive_), this, station = reply.Station, frame] {
                // The weak pointer keeps a queued call from touching a link destroyed in the
                // meantime. Station and frame are captured by value because the caller's frame may
                // be gone by then.
                if (alive.lock()) HandleResult(station, frame);
            });
            break;
        case ReplyKind::Retest:
            return HandleRetest(reply.Station, frame);
        case ReplyKind::Unknown:
            // Told once until a frame the link knows comes; the rest are counted.
            if (!Link.Faults.Fault("Unknown Reply: " + frame)) break;
            Diagnostic("Unknown Reply " + IntToStr(slot) + ": " + frame);
            TcpIpError("Unknown Reply: " + frame);
            break;
    }
    return true;
}

void TVisionTCPIP::HandleBinSummary(const AnsiString& frame)
{
    binSummary_ = visiontcp::BinSummaryText(frame);
    // Set after the text is stored, so whoever sees the flag finds the summary complete.
    if (!binSummary_.empty()) binSummaryReceived_ = true;
}

// The checks run in a fixed order: a result still waiting to be taken, a repeat of the unit last
// taken, a result owed by a given-up unit, a closed station, and last the empty fields. Only a
// frame that passes them all is stored, and the order decides which refusal is told and whether
// the owed mark is used up.
void TVisionTCPIP::HandleResult(VisionStation station, const AnsiString& frame)
{
    const AnsiString s = StationText(station);
    const size_t i = size_t(Index(station));
    const bool top = station != VisionStation::Vision5S;
    // A top vision sends its ID, unit ID, defect code and result; the 5S station has no unit ID,
    // so its later fields sit one place lower. ResultFields returns exactly the count asked for,
    // which keeps the fixed indexes below in range.
    const std::vector<AnsiString> f = visiontcp::ResultFields(frame, top ? 4 : 3);
    // A refused result is told once for the unit at the station: a burst of one result, or a
    // vision PC that sends it again and again, tells the operator once, not once a frame. The
    // datalog keeps every frame.
    const auto tell = [&](const AnsiString& text) {
        // The unit ID is part of the comparison, so the same refusal for a different unit is told
        // again. StationIndexed and a stored result also clear what was told.
        const AnsiString told = text + "\t" + (top ? f[1] : AnsiString());
        if (refusalTold_[i] == told) return;
        refusalTold_[i] = told;
        ErrorLine(text);
        TcpIpError(text);
    };
    // The earlier result stays until it is taken, given up or cleared by the index; the new frame
    // does not overwrite it.
    if (ResultReady(station)) {
        tell(s + " TCP result signal is busy or is not ready !");
        Datalog("Message: " + s + " TCP Result is busy or is not ready.");
        return;
    }
    // A top vision's result names its unit: the unit last taken at the station has had its own,
    // so one naming it again is a repeat, whatever came between (an index, a give-up), and
    // settles no result owed.
    const bool lastTaken = top && !f[1].empty() && f[1] == lastUnitID_[i];
    const auto refuse = [&](const char* why) {
        const AnsiString text = s + " TCP result " + why + " is refused";
        tell(text + " !");
        Datalog("Message: " + text + ": " + frame);
    };
    // On a closed station the same repeat passes this test and the next one and is refused further
    // down as repeated before the index.
    if (lastTaken && !resultClosed_[i]) return refuse("of the unit last taken");
    // Say U1 is given up and the station indexes to U2. When U1's result then arrives it is
    // refused here and the owed mark is cleared, so U2's own result is stored. If U2's never
    // comes, lateRefused_ keeps GiveUpVisionResult from marking another result as owed.
    if (resultOwed_[i] && !lastTaken) {
        // The result of the unit whose end of vision was given up, come late: the unit at the
        // station waits for its own.
        resultOwed_[i] = false;
        lateRefused_[i] = true;
        return refuse("of a unit given up");
    }
    if (resultClosed_[i]) return refuse("repeated before the next index");
    const AnsiString& id = f[0];
    const AnsiString unitID = top ? f[1] : AnsiString();
    const AnsiString& defect = f[top ? 2 : 1];
    const AnsiString& result = f[top ? 3 : 2];
    // The first empty field, in the order unit ID, defect code, result.
    AnsiString error, logged;
    if (top && unitID.empty()) {
        error = s + " TCP Unit ID info is empty !";
        logged = s + " TCP Unit ID info is empty .";
    } else if (defect.empty()) {
        error = s + " TCP Defect Code info is empty !";
        logged = s + (top ? " TCP Defect Code info is empty ." : " TCP Defect Code info is empty.");
    } else if (result.empty()) {
        error = s + " TCP Result info is empty !";
        logged = s + (top ? " TCP Result info is empty ." : " TCP Result info is empty.");
    }
    // With an empty field nothing is stored and the station stays open, so a complete frame sent
    // afterwards can still be accepted.
    if (error.empty()) {
        // A defect code that is no number is stored as no result (bin 99); the frame is kept in
        // the datalog so the vision PC's fault can be traced.
        if (!visiontcp::DecimalNumber(defect)) {
            ErrorLine(s + " TCP Defect Code is not a number: " + defect);
            Datalog("Message: " + s + " TCP Defect Code is not a number: " + frame);
        }
        StoreVisionResult(station, unitID, defect, result);
        // Remembered for the top visions only, so the repeat test does not apply to the 5S
        // station, whose frames name no unit.
        if (top) lastUnitID_[i] = unitID;
        refusalTold_[i].reset();
        Datalog("Message: " + s + " data array result ready.");
    } else {
        // These errors do not go through tell, so each frame with an empty field is reported.
        ErrorLine(error);
        TcpIpError(error);
        Datalog("Message: " + logged);
    }
    // Reached by stored frames and by those with an empty field; busy and refused ones have
    // returned earlier.
    if (top)
        Diagnostic(s + " ID: " + id + "; UnitID: " + unitID + "; DefectCode: " + defect +
                   "; Result: " + result);
    else
        Diagnostic("5SVision ID: " + id + "; DefectCode: " + defect + "; Result: " + result);
}

bool TVisionTCPIP::HandleRetest(VisionStation station, const AnsiString& frame)
{
    // During an end lot the request is answered instead of carried out, and no retest message is
    // posted.
    if (links_.EndLotInProgress && links_.EndLotInProgress()) {
        SendEndLotInProgress();
        return false;  // the rest of the batch goes unhandled, the receive state is reset
    }
    const int bin = visiontcp::RetestBin(frame);
    const AnsiString b = IntToStr(bin);
    switch (station) {
        case VisionStation::TopVisionA:
        case VisionStation::TopVisionB: {
            const bool a = station == VisionStation::TopVisionA;
            const AnsiString s = StationText(station);
            // RetestBin gives 0 for a missing or unreadable number, so this covers a malformed
            // request as well as a bin below 1.
            if (bin < 1) {
                if (a) Diagnostic("Receive invalid reject bin: " + b);
                TcpIpError(s + ": Receive invalid reject bin: " + b);
                if (!a) Diagnostic("Received invalid reject bin: " + b);
                break;
            }
            TcpIpError(AnsiString("TopVision ") + (a ? "A" : "B") + ": Please proceed to Retest " +
                       s + " Reject Bin: " + b + " !");
            // Looks for the reject field to which this bin is assigned: if field 3 holds bin 5, a
            // request for bin 5 highlights field 3 and the search stops. With no match, or no
            // BinAssignment hook, the message is still posted but nothing is highlighted.
            for (int field = 1; field <= 8 && links_.BinAssignment; ++field) {
                if (links_.BinAssignment(station, field) == bin) {
                    if (links_.HighlightRejectCount) links_.HighlightRejectCount(station, field);
                    break;
                }
            }
            Diagnostic((a ? " Retest " : "Retest ") + s + " Reject Bin: " + b);
            break;
        }
        case VisionStation::Vision5S:
            if (bin < 1) {
                Diagnostic("Receive invalid reject bin: " + b);
                TcpIpError("5SVision: Receive invalid reject bin: " + b);
                break;
            }
            TcpIpError("5SVision: Please proceed to Retest 5SVision Reject Bin !");
            // No search is made for this station; field 0 is passed whatever the bin.
            if (links_.HighlightRejectCount) links_.HighlightRejectCount(station, 0);
            Diagnostic("Retest 5SVision Reject Bin: " + b);
            break;
    }
    // An invalid bin also ends here, so the remaining frames of the batch are still handled.
    return true;
}
