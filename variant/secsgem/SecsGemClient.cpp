/*
 * Takes commands from a SECSGEM host over a TCP/IP link, carries them out on the machine and keeps
 * the settings and lot values in the registry. A frame enters at HandleFrame, and HandleCommand
 * then refuses it, answers a repeat from the stored answers or passes it through CarryOut to one
 * of the Do methods. Those reach the machine through the callbacks in links_, which are tested
 * before use because they may be unset. valuesLock_ guards the record of the last command, which
 * is what tells a repeat from a new order. Settings are loaded before the link's callbacks are
 * set.
 */
#include "secsgem/SecsGemClient.h"

#include "core/Exception.h"
#include "platform/net/LinkSettings.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"

#include <algorithm>
#include <utility>

// Both counts are static, so a change through one client holds for all of them. These starting
// values stand until a load brings in a stored value that is accepted.
std::atomic<int> TSecsGemTHDataClientTCPIP::NumberOfRetry{10};
std::atomic<int> TSecsGemTHDataClientTCPIP::TCPMessageTimeout{120000};

using secsgem::HostCommand;

namespace {

// Shared by the recipe select, stop and abort acknowledgements. The variable update reply has its
// own text without the full stop, so changing this one does not change that.
const AnsiString kPerformed = "Acknowledge, command has been performed.";
const AnsiString kNoLotToAbort = "Cannot perform now as no lot is open on the machine.";

// The recipe select's parameters travel on to the QM host as "NAME,value" items joined by "|",
// framed by STX and ETX: a value holding either would make items or frames of its own there.
AnsiString ParameterListFault(const AnsiString& list)
{
    // Returns an empty string for a clean list, otherwise a phrase about the first bad character
    // found. HandleCommand puts that phrase into its refusal text, so it has to read well inside
    // brackets.
    for (const secsgem::ParameterItem& item : secsgem::SplitParameterList(list)) {
        for (const char ch : item.text) {
            // The cast matters where char is signed: a byte such as 0xE9 would otherwise be
            // negative, compare below 0x20 and be refused as a control character. STX (0x02) and
            // ETX (0x03) fall under the same test as tabs and line breaks.
            if (ch == '|' || static_cast<unsigned char>(ch) < 0x20)
                return "the value of " +
                       (item.name.empty() ? AnsiString("an unnamed item") : item.name) +
                       (ch == '|' ? AnsiString(" holds a \"|\"")
                                  : AnsiString(" holds a control character"));
        }
    }
    return "";
}

}  // namespace

// Several members are initialised from Link, and C++ builds members in the order the class
// declares them, so Link has to stay declared ahead of them.
TSecsGemTHDataClientTCPIP::TSecsGemTHDataClientTCPIP(TGlobalVariable* globals, TSecsGemLinks links,
                                                     std::unique_ptr<net::ILinkTimer> timer)
    : Link("SECSGEM", "VelmSecsGEM", 99, NumberOfRetry, std::move(timer)),
      Connected(Link.Connected),
      Activate(Link.Activate),
      ActivateDatalog(Link.ActivateDatalog),
      LinkState(Link.LinkState),
      StatusText(Link.StatusText),
      StatusChanged(Link.StatusChanged),
      LinkName(Link.LinkName),
      globals_(globals),
      links_(std::move(links))
{
    // The converter passes each event on to the host, which records it.
    Link.AnnouncedAs = "secsgem";
    // Has to come before the unit validation bit is written, because that write passes on the
    // ActivatePPUpdate value just loaded.
    LoadFromRegistry();
    // Unit validation as the settings hold it, until the host's next recipe select changes it.
    if (links_.WriteUnitValidationBit) links_.WriteUnitValidationBit(ActivatePPUpdate);
    // The callbacks capture this, so they are valid only while the client lives and stays at the
    // same address.
    Link.OnFrame = [this](int slot, const AnsiString& frame) { return HandleFrame(slot, frame); };
    Link.OnStopRequest = [this] {
        if (links_.StopRequest) links_.StopRequest();
    };
    // A TCP/IP error raises the alarm and asks for a stop: the two true arguments are alarm and
    // stopRequest, in that order.
    Link.OnTcpIpError = [this](const AnsiString& text) { ErrorWindow(text, true, true); };
    Link.OnLogLine = [this](const AnsiString& text) { WindowLine(text); };
    Link.OnDiagnosticLine = [this](const AnsiString& text) { Diagnostic(text); };
    Link.OnFileLine = [this](const AnsiString& line) { WriteSecsGemDatalog(line); };
    Link.OnAppLogLine = KV_APP_LOG_LINES();
    // Events that could not be delivered earlier go out as soon as the link reports a connection.
    Link.OnConnected = [this] { SendOwedEvents(); };
    MakeFolders();
}

TSecsGemTHDataClientTCPIP::~TSecsGemTHDataClientTCPIP()
{
    // The save reads the port and the switches out of Link, so it runs before the link is taken
    // down.
    SaveToRegistry();
    Link.Disconnect();
    CloseHandle();
}

void TSecsGemTHDataClientTCPIP::MakeFolders()
{
    // Each entry is a folder, then the text and the caption of the box shown if it cannot be
    // created.
    const std::pair<AnsiString, std::pair<const char*, const char*>> folders[] = {
        {"Datalog", {"Fail to create Datalog directory!!", "SECSGEM - Datalog"}},
        {TapeDatalogDir, {"Fail to create Tape Datalog directory!!", "SECSGEM - Tape Datalog"}},
        {SecsGemDatalogDir, {"Fail to create SECSGEM Datalog directory!!", "SECSGEM - Datalog"}},
        {UnitIDLogDir, {"Fail to create UnitID Log directory!!", "SECSGEM - UnitID Log"}},
    };
    // ForceDirectories also creates missing parent folders. A failure shows its box and the loop
    // goes on, so the other folders are still tried and construction is not stopped.
    for (const auto& [folder, box] : folders)
        if (!DirectoryExists(folder) && !ForceDirectories(folder))
            vcl::Dialogs::MessageBox(box.first, box.second, vcl::MB_OK | vcl::MB_ICONERROR);
}

// ---- Settings ----

bool TSecsGemTHDataClientTCPIP::LoadFromRegistry() { return SyncSettings(false); }

bool TSecsGemTHDataClientTCPIP::SaveToRegistry() { return SyncSettings(true); }

// Every value of the key in its order: read (a missing one written from its default) or written.
bool TSecsGemTHDataClientTCPIP::SyncSettings(bool save)
{
    // The mutex is recursive, so a thread that already holds it can still load or save. It stays
    // held through the registry access, which keeps other holders from changing the values
    // halfway.
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    // The switches, the two atomic counts and the port travel through plain locals. A load fills
    // the locals first, and they are checked or copied back at the end.
    bool activate = Activate, datalog = ActivateDatalog;
    int retry = NumberOfRetry, timeout = TCPMessageTimeout, port = Link.IPPort;
    CRegistryRecord r(RegistryKey);
    net::AddressRows(r, Link, "IPPort", port)
        .Bool("Activate", activate)
        .Bool("ActivatePPUpdate", ActivatePPUpdate)
        .Bool("ActivateDatalog", datalog)
        .Bool("LotCompleted", LotCompleted)
        .Integer("NumberOfRetry", retry)
        .Integer("TCPMessageTimeout", timeout)
        .String("MachineID", MachineID);
    // Maps each registry name to the member it is read into or written from. The names are the
    // stored format: renaming one would leave the value saved under the old name unread.
    const std::pair<const char*, AnsiString*> lot[] = {
        {"PPID", &PPID},
        {"LotID", &LotID},
        {"OperatorID", &OperatorID},
        {"LotQty", &LotQty},
        {"DeviceGroup", &DeviceGroup},
        {"ProfileName", &ProfileName},
        {"FamilyName", &FamilyName},
        {"SubFamilyName", &SubFamilyName},
        {"OperationCode", &OperationCode},
        {"EPACode", &EPACode},
        {"ProductNo", &ProductNo},
        {"FacilityName", &FacilityName},
        {"ProcessName", &ProcessName},
        {"ChipTypeName", &ChipTypeName},
        {"OperationName", &OperationName},
        {"ChipType", &ChipType},
        {"UnitID", &UnitID},
        {"PocketNumber", &PocketNumber},
        {"BinResult", &BinResult},
        {"BinCode", &BinCode},
        {"BinDescription", &BinDescription},
        {"ReelID", &ReelID},
        {"UnitIDList", &UnitIDList},
    };
    for (const auto& [name, field] : lot) r.String(name, *field);
    // Indexes 0 to 5 become the names Tape1LabelData to Tape6LabelData, matching the 1 to 6 that
    // SetTapeLabelData takes.
    for (size_t i = 0; i < 6; ++i)
        r.String("Tape" + IntToStr(i + 1) + "LabelData", TapeLabelData[i]);
    r.Bool("ActivateReelCompletionSummary", ActivateReelCompletionSummary)
        .String("SecsGemDatalogFileName", SecsGemDatalogFileName);
    for (size_t i = 0; i < 6; ++i)
        r.String("Tape" + IntToStr(i + 1) + "ReelIDData", TapeReelIDData[i]);
    r.Integer("LastFileIndexNo", LastFileIndexNo)
        .Bool("ActivateSendBinResultDescription", ActivateSendBinResultDescription)
        .Bool("ActivateSendColletOrClamperCounter", ActivateSendColletOrClamperCounter);
    const bool ok = save ? r.Save() : r.Load();
    // A save ends here because the locals are mere copies of the current values. After a load the
    // copy back runs whatever ok says; ok just tells the caller how the load went.
    if (save) return ok;
    // A stored value outside its range keeps the default.
    net::TakeLoadedNumbers(Link, port, NumberOfRetry, retry, TCPMessageTimeout, timeout);
    Activate = activate;
    ActivateDatalog = datalog;
    return ok;
}

void TSecsGemTHDataClientTCPIP::StoreAndSave(bool& member, bool value)
{
    rtl::StoreIfChanged(member, value, [this] { SaveToRegistry(); });
}

bool TSecsGemTHDataClientTCPIP::SetIPPort(int port)
{
    return net::StorePort(Link.IPPort, port, [this] { SaveToRegistry(); });
}

void TSecsGemTHDataClientTCPIP::SetActivate(bool value)
{
    rtl::StoreIfChanged(Activate, value, [this] { SaveToRegistry(); });
}

void TSecsGemTHDataClientTCPIP::SetActivateDatalog(bool value)
{
    rtl::StoreIfChanged(ActivateDatalog, value, [this] { SaveToRegistry(); });
}

// The PLC keeps what the constructor or the host's recipe select last wrote.
void TSecsGemTHDataClientTCPIP::SetActivatePPUpdate(bool value)
{
    StoreAndSave(ActivatePPUpdate, value);
}

bool TSecsGemTHDataClientTCPIP::SetNumberOfRetry(int value)
{
    return net::StoreCount(NumberOfRetry, value, [this] { SaveToRegistry(); });
}

bool TSecsGemTHDataClientTCPIP::SetTCPMessageTimeout(int value)
{
    return net::StoreCount(TCPMessageTimeout, value, [this] { SaveToRegistry(); });
}

void TSecsGemTHDataClientTCPIP::SetActivateReelCompletionSummary(bool value)
{
    StoreAndSave(ActivateReelCompletionSummary, value);
}

void TSecsGemTHDataClientTCPIP::SetActivateSendBinResultDescription(bool value)
{
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        // The empty callback keeps the save out of this step. The block's lock covers the compare
        // and store, and SaveToRegistry then takes the same lock for itself.
        changed = rtl::StoreIfChanged(ActivateSendBinResultDescription, value, [] {});
    }
    if (changed) SaveToRegistry();
}

void TSecsGemTHDataClientTCPIP::SetActivateSendColletOrClamperCounter(bool value)
{
    StoreAndSave(ActivateSendColletOrClamperCounter, value);
}

void TSecsGemTHDataClientTCPIP::SetChipType(const AnsiString& value)
{
    rtl::StoreIfChanged(ChipType, value, [this] { SaveToRegistry(); });
}

void TSecsGemTHDataClientTCPIP::SetTapeLabelData(int tape, const AnsiString& value)
{
    // Tapes are numbered from 1, so tape 6 is index 5. Without this test tape 0 would become -1
    // and, cast to size_t, a huge index. A number out of range is ignored and nothing is saved.
    if (tape < 1 || tape > 6) return;
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        changed = rtl::StoreIfChanged(TapeLabelData[size_t(tape - 1)], value, [] {});
    }
    if (changed) SaveToRegistry();
}

// ---- Lines ----

void TSecsGemTHDataClientTCPIP::WindowLine(const AnsiString& text)
{
    if (links_.AddLogLine) links_.AddLogLine(LinkName, text);
}

void TSecsGemTHDataClientTCPIP::Diagnostic(const AnsiString& text)
{
    if (links_.AddDiagnosticLine) links_.AddDiagnosticLine(LinkName, text);
}

void TSecsGemTHDataClientTCPIP::ErrorWindow(const AnsiString& text, bool alarm, bool stopRequest)
{
    if (links_.PostTcpIpError) links_.PostTcpIpError(text, "", alarm, stopRequest);
}

void TSecsGemTHDataClientTCPIP::HostLog(const HostCommand& c, const AnsiString& outcome)
{
    // With MID M1 and TID 7 the line ends in "MID M1 TID 7: performed", so a command can be traced
    // in the log by its TID.
    Link.FileLine(" Message: Host command " + CommandName(c.command) + " MID " + c.mid + " TID " +
                  c.tid + ": " + outcome);
}

// ---- Inbound ----

bool TSecsGemTHDataClientTCPIP::HandleFrame(int slot, const AnsiString& frame)
{
    const HostCommand c = secsgem::ParseHostFrame(frame);
    // Error and unknown frames end here: they get no acknowledgement and do not touch the record
    // of the last command, so a repeat that follows them is still recognised.
    if (c.command == secsgem::Command::kError) {
        WindowLine("Error: " + frame);
        ErrorWindow("Error: " + frame, true, true);
        return true;
    }
    if (c.command == secsgem::Command::kUnknown) {
        Diagnostic("Unknown Reply " + IntToStr(slot) + ": " + frame);
        return true;
    }
    return HandleCommand(frame, c);
}

void TSecsGemTHDataClientTCPIP::RememberAnswer(const AnsiString& tid, const AnsiString& body)
{
    // Adds to the answers that HandleCommand sends again for a repeat. The TID must still be that
    // of the last command: once TID 13 has taken over, a late answer to TID 12 is not stored. An
    // empty frame means no command has been recorded yet.
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    if (!last_.frame.empty() && last_.tid == tid) last_.answers.push_back(body);
}

bool TSecsGemTHDataClientTCPIP::HandleCommand(const AnsiString& frame, const HostCommand& c)
{
    // The checks run in turn and the first fault wins. The lists parsed here serve the check
    // alone; DoVidQuery and DoVidUpdate parse the value again for their own use.
    AnsiString fault = c.fault;
    std::vector<unsigned> vids;
    std::vector<std::pair<int, int>> pairs;
    if (fault.empty() && c.command == secsgem::Command::kVidQuery &&
        !secsgem::ParseVidList(c.value, vids))
        fault = "a variable id is not a decimal number";
    if (fault.empty() && c.command == secsgem::Command::kVidUpdate &&
        !secsgem::ParseVidPairs(c.value, pairs))
        fault = "a pair is not two decimal numbers";
    if (fault.empty() && c.command == secsgem::Command::kPPSelect)
        fault = ParameterListFault(c.value);
    if (!fault.empty()) {
        // Nothing of the command is carried out, the machine ID included.
        const AnsiString text =
            "Refused SECSGEM " + CommandName(c.command) + " command (" + fault + "): " + frame;
        WindowLine(text);
        HostLog(c, "refused, " + fault);
        // Without a TID the host could not match an acknowledgement to its command, so none is
        // sent.
        if (!c.tid.empty())
            SendCommandAck("CMD_ACK", c.tid, "3", "At least one parameter is invalid.");
        return true;
    }
    std::vector<AnsiString> answers;
    bool repeat = false, result = true;
    {
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        // The whole frame is compared, not just the TID, so the same TID with different parameters
        // counts as a new command.
        repeat = frame == last_.frame;
        if (repeat) {
            answers = last_.answers;
            result = last_.result;
        } else {
            // Recorded before the command is carried out, so answers sent meanwhile have a place
            // to go and a repeat arriving during the work is not carried out twice. Such an early
            // repeat gets the answers stored so far and the provisional result true.
            last_ = {frame, c.tid, {}, true};
            MachineID = c.mid;
        }
    }
    if (repeat) {
        // Carried out once already: the host missed the answer, not the command.
        WindowLine("SECSGEM " + CommandName(c.command) + " TID " + c.tid +
                   " repeated: answered again, not carried out again");
        HostLog(c, "repeated, answered again");
        for (const AnsiString& body : answers) Link.SendFrame(body);
        return result;
    }
    // Runs without valuesLock_ held by this method, so a slow command does not keep other threads
    // from the values.
    result = CarryOut(c);
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    if (last_.frame == frame) last_.result = result;  // unless another came meanwhile
    return result;
}

bool TSecsGemTHDataClientTCPIP::CarryOut(const HostCommand& c)
{
    switch (c.command) {
        case secsgem::Command::kPPSelect:
            return DoPPSelect(c);
        case secsgem::Command::kStart:
            return DoStart(c);
        case secsgem::Command::kStop:
            return DoStop(c);
        case secsgem::Command::kAbort:
            return DoAbort(c);
        case secsgem::Command::kVidQuery:
            return DoVidQuery(c);
        case secsgem::Command::kVidUpdate:
            return DoVidUpdate(c);
        case secsgem::Command::kVariableList:
            return DoVariableList(c);
        case secsgem::Command::kRecList:
            return DoRecList(c);
        case secsgem::Command::kDisplayMsg:
            return DoDisplayMsg(c);
        default:
            return true;
    }
}

// The parameters make the ordered lot's record; the running lot's stays the link's (its events
// carry its lot ID) until the ordered lot has started. The machine ID is saved at once.
bool TSecsGemTHDataClientTCPIP::DoPPSelect(const HostCommand& c)
{
    // The parameters are applied to a copy of the lot record.
    TSecsGemLotRecord ordered = LotRecord();
    const AnsiString list = ApplyParameterList(ordered, c.value);
    SaveToRegistry();
    // The acknowledgement goes out before the new lot is started, so code 0 says the parameters
    // were taken, not that the lot has started.
    SendCommandAck("CMD_ACK", c.tid, "0", kPerformed);
    HostLog(c, "performed, " + list);
    StartRemoteNewLot(list, ordered);
    return true;
}

// A remote START does not start the machine: it holds it stopped, acknowledges that the command
// will be performed later and reports the lot start, as the converter expects.
bool TSecsGemTHDataClientTCPIP::DoStart(const HostCommand& c)
{
    if (links_.StopRequest) links_.StopRequest();
    SendCommandAck("CMD_ACK", c.tid, "4", "Acknowledge, command will be performed later.");
    HostLog(c, "stop request raised, will be performed later");
    SendEventReport101();
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoStop(const HostCommand& c)
{
    const AnsiString text = "Received remote STOP command from SECSGEM !";
    ErrorWindow(text);
    Diagnostic(text);
    // If MachineStopped is unset the machine counts as running, so a stop is requested.
    if (links_.MachineStopped && links_.MachineStopped()) {
        SendCommandAck("CMD_ACK", c.tid, "0", kPerformed);
        HostLog(c, "machine already stopped");
    } else {
        if (links_.StopRequest) links_.StopRequest();
        SendCommandAck("CMD_ACK", c.tid, "67", "Command running now.");
        HostLog(c, "stop request raised");
    }
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoAbort(const HostCommand& c)
{
    const AnsiString text = "Received Lot Abort command from SECSGEM !";
    ErrorWindow(text);
    Diagnostic(text);
    // Comes before the refusals below, so a running machine is asked to stop even when the abort
    // itself is then refused.
    if (!(links_.MachineStopped && links_.MachineStopped()) && links_.StopRequest)
        links_.StopRequest();
    // Refused with "cannot perform now": the host, the log, the error and log windows are told.
    const auto refuse = [&](const AnsiString& ack, const AnsiString& refused,
                            const AnsiString& outcome) {
        SendCommandAck("CMD_ACK", c.tid, "2", ack);
        Link.FileLine(" Message: " + refused);
        ErrorWindow(refused);
        WindowLine(refused);
        HostLog(c, outcome);
        return true;
    };
    // An unset callback counts as no end lot in progress here, and as a lot being open in the next
    // check, so neither refuses the abort.
    if (links_.EndLotInProgress && links_.EndLotInProgress())
        return refuse(
            "Cannot perform now as machine is doing end lot or combine lot process with QM.",
            "Unable to perform SECSGEM Lot Abort command as machine is doing End Lot or Combine "
            "Lot process with QM !",
            "refused, end lot in progress");
    // No lot open: there is nothing to abort, and an end lot would write reports and a lot
    // history line for a lot that does not exist.
    if (links_.LotOpen && !links_.LotOpen())
        return refuse(kNoLotToAbort,
                      "Unable to perform SECSGEM Lot Abort command as no lot is open on the "
                      "machine !",
                      "refused, no lot open");
    // Remembered so that a failed end lot puts the flag back as it was: if it was already up
    // before this command, it stays up.
    const bool wasAborting = links_.LotAbortInProgress && links_.LotAbortInProgress();
    if (links_.SetLotAbortInProgress) links_.SetLotAbortInProgress(true);
    // Sent before the end lot is tried, so the host already holds code 0 if that fails. The
    // failure is then reported in the logs and the error window.
    SendCommandAck("CMD_ACK", c.tid, "0", kPerformed);
    // An unset SecsGemEndLot takes the failure path. On success this method leaves the abort flag
    // up.
    if (links_.SecsGemEndLot && links_.SecsGemEndLot(true)) {
        Link.FileLine(" Message: SecsGem Lot Abort or End Lot is success !");
        HostLog(c, "lot ended");
        return true;
    }
    // The lot is still open and the operator is told to end it: an abort flag left up would
    // refuse that End Lot for good.
    if (links_.SetLotAbortInProgress) links_.SetLotAbortInProgress(wasAborting);
    const AnsiString failed =
        "Unable to process SecsGem Lot Abort or End Lot, please manually "
        "end lot again from Test Handler !";
    Link.FileLine(" Message: " + failed);
    ErrorWindow(failed);
    WindowLine(failed);
    HostLog(c, "end lot failed");
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoVidQuery(const HostCommand& c)
{
    std::vector<unsigned> vids;
    secsgem::ParseVidList(c.value, vids);  // checked before the command was taken
    AnsiString values;
    // Values are joined in the order the ids were asked for, with a comma before all but the
    // first; no id is added here, so position is what ties a value to its id.
    for (size_t i = 0; i < vids.size(); ++i) values += (i ? "," : "") + GetVidValue(vids[i]);
    SendVidQueryReply(c.tid, values);
    HostLog(c, "answered " + IntToStr(vids.size()) + " values");
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoVidUpdate(const HostCommand& c)
{
    std::vector<std::pair<int, int>> pairs;
    secsgem::ParseVidPairs(c.value, pairs);  // checked before the command was taken
    for (const auto& [vid, value] : pairs) {
        // Pairs take effect one by one and are not rolled back. If the second of three is refused,
        // the first stays applied and the third is not tried.
        if (UpdateVid(vid, value)) continue;
        SendVidUpdateAck(c.tid, "1", "Command does not exist");
        const AnsiString text =
            "Unable to update SECSGEM variables from SECSGEM Host as command "
            "does not exist !";
        Link.FileLine(" Message: " + text);
        ErrorWindow(text);
        HostLog(c, "refused at VID " + IntToStr(vid));
        // The false result is stored with the command, so a repeat of the frame returns false as
        // well.
        return false;
    }
    SendVidUpdateAck(c.tid, "0", "Acknowledge, command has been performed");
    HostLog(c, "performed");
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoVariableList(const HostCommand& c)
{
    AnsiString list;
    // Covers 101 to 181 inclusive, which makes 81 definitions with 80 semicolons between them.
    for (unsigned vid = 101; vid <= 181; ++vid)
        list += (vid > 101 ? ";" : "") + GetVidDefinition(vid);
    SendVariableListReply(c.tid, list);
    HostLog(c, "answered");
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoRecList(const HostCommand& c)
{
    AnsiString list;
    // Without the callback the list stays empty, but the reply is still sent so the host is not
    // left waiting.
    if (links_.ChipTypes) {
        const std::vector<AnsiString> types = links_.ChipTypes();
        for (size_t i = 0; i < types.size(); ++i) list += (i ? "," : "") + types[i];
    }
    SendRecListReply(c.tid, list);
    HostLog(c, "answered");
    return true;
}

bool TSecsGemTHDataClientTCPIP::DoDisplayMsg(const HostCommand& c)
{
    // No reply is sent for this command, so a repeated frame is logged but the message is not
    // shown a second time.
    ErrorWindow(c.value);
    HostLog(c, "shown");
    return true;
}
