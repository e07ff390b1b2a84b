#pragma once
#include "platform/net/LinkDatalog.h"
#include "platform/net/OwedFrames.h"
#include "platform/net/TcpClientLink.h"
#include "platform/rtl/Types.h"
#include "secsgem/SecsGemFrames.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TGlobalVariable;

// What the station hooks read of one position record of the machine data log (record sets 0
// "TableDriveA1", 1 "TableDriveB1", 2 "TurretA1").
struct TSecsGemUnitRecord {
    AnsiString UnitID;
    std::uint16_t TopVisionDefect = 0;    // the table drives' records
    std::uint16_t Vision5SDefect = 0;     // the turret's
    std::array<std::uint16_t, 3> Bins{};  // the turret's first, second and third bin number
};
// A sorter bin as the sort and tape hooks report it: kind 0 undefined, 1 good, 2 reject.
struct TSecsGemSorterBin {
    int Kind = 0;
    AnsiString BinName, WendixBinName;
};

// The host's lot record: what a recipe select's parameters fill. The link's own lot values are
// one such record (its base), so a field added here is the link's, its copy's and the
// parameters' at once.
struct TSecsGemLotRecord {
    AnsiString PPID, LotID, OperatorID, LotQty, DeviceGroup, ProfileName, FamilyName, SubFamilyName,
        OperationCode, EPACode, ProductNo, FacilityName, ProcessName, ChipTypeName, OperationName;
    bool ActivatePPUpdate = false;  // unit validation
};

struct TSecsGemLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "secsgem/SecsGemLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The handler's client of the SECS/GEM converter program, which holds the factory host's
// connection and exchanges text frames with the handler over one TCP connection (default
// 127.0.0.1:99, settings under "\Software\Velmarke\Kavron\VelmSECSGEM"). It carries out the
// host's commands (recipe select, start, stop, lot abort, variable query and update, variable
// and recipe lists, operator messages), answers them, and sends the handler's alarms and events
// with their numbered variables.
//
// A host command is read by its items and checked before it changes anything: a frame that is
// not the command its CMD/A item names (a missing or misplaced item, a TID that is not a number,
// a value that is not what its item holds) changes nothing, is logged and refused. Commands come
// only from the converter this client connected to. An outbound value that would forge an item
// or a frame is refused with the value logged, and its message is not sent.
//
// Threads: the link, the commands and most senders run on the GUI thread; the unit-result
// senders may run on the result hand-over thread (the link's SendFrame serialises them).
class TSecsGemTHDataClientTCPIP : public TSecsGemLotRecord {
public:
    // globals: the settings object (lot, operator and tape values of the variables); links: the
    // program's hooks; timer: nullptr for the GUI timer.
    TSecsGemTHDataClientTCPIP(TGlobalVariable* globals, TSecsGemLinks links,
                              std::unique_ptr<net::ILinkTimer> timer = nullptr);
    ~TSecsGemTHDataClientTCPIP();
    TSecsGemTHDataClientTCPIP(const TSecsGemTHDataClientTCPIP&) = delete;
    TSecsGemTHDataClientTCPIP& operator=(const TSecsGemTHDataClientTCPIP&) = delete;

    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\VelmSECSGEM";
    const AnsiString TapeDatalogDir = "Datalog\\TapeDatalog\\";
    const AnsiString SecsGemDatalogDir = "Datalog\\SecsGemDatalog\\";
    const AnsiString UnitIDLogDir = "Datalog\\UnitIDLog\\";

    // One value for the class each.
    static std::atomic<int> NumberOfRetry;
    static std::atomic<int> TCPMessageTimeout;  // stored and edited; this link waits for nothing

    // The hooks the link was made with: what it reaches of the program (the start-up census walks
    // them; the offline new-lot dialog uses the same hooks).
    const TSecsGemLinks& Links() const { return links_; }

    // ---- The link (Connect, Disconnect, SetIPAddress, GetIPAddress, SendFrame, ...) ----
    net::TTcpClientLink Link;
    std::atomic<bool>& Connected;
    std::atomic<bool>& Activate;
    std::atomic<bool>& ActivateDatalog;
    int& LinkState;
    AnsiString& StatusText;
    bool& StatusChanged;
    const AnsiString& LinkName;

    bool Connect() { return Link.Connect(); }
    bool Disconnect() { return Link.Disconnect(); }
    void SetIPAddress(const AnsiString& address) { Link.SetIPAddress(address); }
    AnsiString GetIPAddress() { return Link.GetIPAddress(); }

    // ---- Settings (in the order of the key; the lot record's, ActivatePPUpdate among them, are
    // the base's) ----
    bool LotCompleted = true;
    AnsiString MachineID;
    AnsiString ChipType;
    AnsiString UnitID, PocketNumber, BinResult, BinCode, BinDescription;
    AnsiString ReelID, UnitIDList;
    std::array<AnsiString, 6> TapeLabelData;
    bool ActivateReelCompletionSummary = false;
    AnsiString SecsGemDatalogFileName;
    std::array<AnsiString, 6> TapeReelIDData;
    int LastFileIndexNo = 1;
    bool ActivateSendBinResultDescription = false;
    bool ActivateSendColletOrClamperCounter = false;

    // In memory only (the host's VID 2 and VID 20).
    int CommState = 0;
    int ControlState = 0;

    bool LoadFromRegistry();
    bool SaveToRegistry();

    // The setters store and save only a changed value; none connects or disconnects. A port
    // outside 1 to 65535 or a negative count is refused with false.
    bool SetIPPort(int port);
    void SetActivate(bool value);
    void SetActivatePPUpdate(bool value);
    void SetActivateDatalog(bool value);
    bool SetNumberOfRetry(int value);
    bool SetTCPMessageTimeout(int value);
    void SetActivateReelCompletionSummary(bool value);
    void SetActivateSendBinResultDescription(bool value);
    void SetActivateSendColletOrClamperCounter(bool value);
    void SetChipType(const AnsiString& value);
    // Tape 1 to 6.
    void SetTapeLabelData(int tape, const AnsiString& value);

    // ---- Variables ----
    static AnsiString GetVidDefinition(unsigned vid);
    AnsiString GetVidValue(unsigned vid) const;
    // VID 2 (CommState, 0 to 2) and VID 20 (ControlState, 0 to 5); anything else is refused.
    bool UpdateVid(int vid, int value);
    void ApplyParameter(const AnsiString& name, const AnsiString& value);
    // Applies "name,value;..." in order, saves the settings, answers the pairs joined by "|".
    AnsiString ApplyParameterList(const AnsiString& list);
    // The same on a record of the caller's, the link's own left as it is.
    static void ApplyParameter(TSecsGemLotRecord& record, const AnsiString& name,
                               const AnsiString& value);
    static AnsiString ApplyParameterList(TSecsGemLotRecord& record, const AnsiString& list);
    // The lot record as it stands; another put in its place and saved.
    TSecsGemLotRecord LotRecord() const;
    void SetLotRecord(const TSecsGemLotRecord& record);

    // ---- The new lot for the host (GUI thread) ----
    // The recipe select's lot: list is what ApplyParameterList answered, ordered the record its
    // parameters make. The lot ID is checked first, then that no lot is open; then the QM host is
    // asked, the lot-start form starts the lot, and the outcome goes to the QM host and, for a
    // started lot, as event 103 to this host, each owed with the lot's store (OweStartingLot).
    // The link's record, which the running lot's events carry, becomes the ordered one as the
    // lot is stored (its unit validation to the PLC once it started); a lot that does not start
    // leaves it, and the chip type, as they were.
    void StartRemoteNewLot(const AnsiString& list, const TSecsGemLotRecord& ordered);
    // The chip type the link holds now (the QM host's acceptance stores the ordered lot's).
    AnsiString CurrentChipType() const;
    // The lot start of an ordered lot, after the QM host accepted it: start gets the accepted chip
    // type and answers the lot start's code. The ordered record is the starting one while it runs
    // and the link's (saved) from the lot's store on (OweStartingLot); a lot that does not start
    // leaves the record as it was, owes nothing and puts runningChipType back.
    // remote: the host's recipe select, whose lot start this host hears of (event 103).
    int StartOrderedLot(const TSecsGemLotRecord& ordered, const AnsiString& runningChipType,
                        const std::function<int(const AnsiString& chipType)>& start,
                        bool remote = false);
    // Called by the lot start right before the store's flush that stores the ordered lot: the
    // ordered record becomes the link's (saved), and the lot's announcements are owed, its
    // "LNP;" to the QM host (OweNewLotResult) and, for a remote lot, its event 103 here, so that
    // a kill from then on leaves the restarted lot with its record and its hosts told once, when
    // their links are next up. Nothing while no ordered lot starts.
    void OweStartingLot();
    // The started lot's announcements no longer owed (its Dunmir table refused), stored at once.
    void ForgiveStartingLot();
    // The lot quantity of the lot the lot start is making: the ordered lot's while its start
    // runs (the link's record is still the running lot's then), else the link's.
    AnsiString StartingLotQty() const { return starting_ ? starting_->LotQty : LotQty; }
    // The six tape label texts emptied in memory; the registry keeps them until the next save.
    void ClearTapeLabelData();
    // The lot start's refusal as the QM host and the operator get it: the remote way's text
    // ("... Error Code: 4, Error Message: ...") or the offline dialog's ("... error code: 4: ...").
    // refusal: the lot start's own reason for its code, told in place of the code's text.
    static AnsiString NewLotErrorText(int code, bool remote, const AnsiString& refusal = {});
    // The lot start's reason for the code its last host lot returned (empty: none but the code).
    static AnsiString RefusalOf(const TSecsGemLinks& links);
    // The lot-start form's codes for an empty lot ID (10 + 1) and for one its register refuses
    // (10 + EInvalidLotID's 4), and for a lot still open.
    static constexpr int kEmptyLotIdCode = 11;
    static constexpr int kInvalidLotIdCode = 14;
    static constexpr int kLotOpenCode = 2;

    // ---- Outbound messages ----
    void SendAlarmSet(const AnsiString& alarmId, const AnsiString& alarmText);
    void SendAlarmClear(const AnsiString& alarmId, const AnsiString& alarmText);
    void SendCommandAck(const AnsiString& command, const AnsiString& tid, const AnsiString& code,
                        const AnsiString& text);
    void SendEventReport101();
    // The lot's end event as the lot stands now, stored as owed to the host (composed again
    // each call, the last one kept); to be called before the lot's close is stored.
    void OweEventReport102();
    bool EventReport102Owed() const;
    // The lot-end event owed as the lot stands now and sent (LotCompleted set); it stays owed
    // until its frame has left the program. GUI thread.
    void SendEventReport102();
    // What is still owed to the host, sent while connected, a lot's start (event 103) before a
    // lot's end (event 102); the connection's coming up calls it.
    void SendOwedEvents();
    // The started lot's event 103 as the lot start owed it (OweStartingLot), sent while connected
    // and still owed; true when it is owed no longer. GUI thread.
    bool SendEventReport103();
    void SendUnitResultEvent(const AnsiString& station, const AnsiString& unitId,
                             const AnsiString& pocketNumber, const AnsiString& binResult,
                             const AnsiString& binResultDescription, const AnsiString& binCode,
                             const AnsiString& binDescription);
    void SendReelCompletionEvent(const AnsiString& lotId, const AnsiString& binCode,
                                 const AnsiString& binDescription, const AnsiString& reelId);
    void SendMachineStatusEvent(std::uint16_t newState, std::uint16_t previousState);
    void SendColletOrClamperCounterEvent(std::uint16_t head, std::uint32_t counter);
    void SendVidQueryReply(const AnsiString& tid, const AnsiString& values);
    void SendVidUpdateAck(const AnsiString& tid, const AnsiString& code, const AnsiString& text);
    void SendVariableListReply(const AnsiString& tid, const AnsiString& definitions);
    void SendRecListReply(const AnsiString& tid, const AnsiString& recipes);
    // The end of a reel of tape 1 or 2: its summary and unit-ID list, and event 105 when the
    // reel holds its target. The caller gates it (Activate, ActivateReelCompletionSummary and the
    // tape's record flag); it does not look at Connected. The reel's end is stored as owed (its
    // files' names and bytes, its event) before its first file, in place of one owed before, and
    // stays owed until ReelAbortReleased: a kill anywhere in it leaves what finishes it.
    void FinishReel(int tape);
    // The soft PLC's reel abort of the tape taken: a reel end still owed is that abort's, taken
    // again (after a restart, or after its answer timed out), and is finished as it was stored;
    // else the reel ends (FinishReel). GUI thread.
    void TakeReelAbort(int tape);
    // The soft PLC holds no reel abort of the tape (it let go of the one answered, or a fresh
    // start found none): a reel end still owed is finished, unless done in this run, and then
    // forgotten on disk. GUI thread.
    void ReelAbortReleased(int tape);
    bool ReelEndOwed(int tape) const;

    // ---- Datalog (any thread) ----
    // Appends a whole line (time stamp and CR LF included); false when the file cannot be opened
    // or written (the line is lost).
    bool WriteSecsGemDatalog(const AnsiString& text);
    // A new lot's file "<start>_<lot>_1.txt"; the end of the lot; closing until the next line.
    bool StartSecsGemDatalog(const AnsiString& lotStartTime, const AnsiString& lotNo);
    void EndSecsGemDatalog();
    void CloseDatalogFile();

    // ---- Station hooks (the hand-over thread) ----
    // Event 104 for the unit at the position of the hook's record set. The vision rejects
    // report the vision bin map's SECS/GEM bin and description of the defect code; the sort and
    // tape hooks the unit's sorter bin (GetUnitBinNo) and its kind; the tape hooks first write
    // the tape record and then set their RecordDone flag. A position outside the records reports
    // an empty record.
    void ReportTopVisionRejectA1(std::uint16_t position);
    void ReportTopVisionRejectA2(std::uint16_t position);
    void ReportTopVisionRejectB1(std::uint16_t position);
    void ReportTopVisionRejectB2(std::uint16_t position);
    void Report5SVisionReject(std::uint16_t position);
    void ReportSortA1(std::uint16_t position);
    void ReportTape1(std::uint16_t position);
    void ReportTape2(std::uint16_t position);
    // One of the turret record's three bin numbers, chosen by the QM combine datalog's
    // TestDatalogType (0 first; 1 second; 2, 3 second else first; 4 third else second else first;
    // 5 third else second; others 0).
    std::uint16_t GetUnitBinNo(std::uint16_t position) const;
    static std::uint16_t PickUnitBin(int testDatalogType, const std::array<std::uint16_t, 3>& bins);
    // The hand-over thread clears a tape's flag before its hook and waits for it before the
    // tape's next step and its reel end.
    std::atomic<bool> Tape1RecordDone{true}, Tape2RecordDone{true};

    // ---- Tape datalogs (the hand-over thread) and the purge (the lot start) ----
    // One record "<count>,<unit ID>" CR LF in tape 1's or 2's running file; a record that cannot
    // be written is logged (the unit's event still goes).
    void AppendTapeDatalog(short tape, const AnsiString& count, const AnsiString& unitId);
    bool WriteTapeDatalog(short tape, const AnsiString& text);
    void CloseTapeDatalog(int tape);
    // The reel's end (FinishReel) writes its summary "<stamp>_Tape<n>_<lot>_<label>.txt"
    // ("_IncTape" for an incomplete reel): the header and the tape's records; its unit-ID list
    // "<reel ID>.txt" in the SECS/GEM datalog folder; and then empties the running file.
    void EmptyTapeDatalog(short tape);
    // Deletes the "*.txt" of the tape, SECS/GEM and unit-ID folders that are AutoPurgeAfterDays
    // days old or older.
    void PurgeDatalogFolders();

    // ---- Inbound (GUI thread) ----
    // One frame of receive slot 0 to 4; false ends the round (a refused VID_UPDATE).
    bool HandleFrame(int slot, const AnsiString& frame);

private:
    const TSecsGemLotRecord* starting_ = nullptr;  // the ordered lot while its start runs
    bool startingRemote_ = false;
    // Owed while the start runs: the record the link held before, put back should it not start.
    std::optional<TSecsGemLotRecord> beforeStart_;
    AnsiString EventReport103Body(const TSecsGemLotRecord& lot);
    // The lot-start event of a lot the lot start has stored, kept on disk from before the store's
    // flush until its frame is out, and sent at the next connection (after a restart too) while
    // it is still owed.
    static constexpr const char* kOwedEvent103 = "OwedEventReport103";
    net::COwedFrames Owed() const { return {const_cast<net::TTcpClientLink&>(Link), RegistryKey}; }
    // A complete reel's event 105 owed to the host, per tape, sent behind a lot's start.
    static constexpr const char* kOwedEvent105[2] = {"OwedEventReport105Tape1",
                                                     "OwedEventReport105Tape2"};
    // The owed reel end of the tape written out again: its files, its event, the running file
    // emptied. Each step is the same however often it is made.
    void FinishOwedReel(int tape);
    // A reel's end as its files hold it: the summary's name and bytes, its reel ID (the unit-ID
    // list "<reel ID>.txt") and that list's bytes, read from the tape's running file.
    struct ReelEnd {
        AnsiString SummaryName, Summary, ReelID, UnitIDs;
    };
    ReelEnd ReelEndOf(short tape, bool complete, const AnsiString& lotId, const AnsiString& binNo,
                      const AnsiString& binDescription, const AnsiString& labelPart,
                      const AnsiString& reelId);
    void WriteReelFiles(const ReelEnd& reel);
    static AnsiString OwedReelValue(const char* what, int tape);
    bool reelFinished_[2] = {false, false};  // the owed reel end finished in this run
    using HostCommand = secsgem::HostCommand;
    // The host's last command as it came (STX to ETX, its TID within) and the frames that
    // answered it. A host that missed an answer sends its command again with its TID: the repeat
    // is answered as the command was and not carried out again. Only the command before it
    // counts (a TID seen again after another command is a new transaction), kept in memory
    // across reconnections (a repeat often follows a connection lost before the answer came).
    struct Transaction {
        AnsiString frame, tid;
        std::vector<AnsiString> answers;  // bodies, in the order sent
        bool result = true;               // HandleFrame's answer for it
    };
    Transaction last_;  // GUI thread; its answers kept under valuesLock_
    // A sound command: a repeat answered again, else carried out.
    bool HandleCommand(const AnsiString& frame, const HostCommand& c);
    bool CarryOut(const HostCommand& c);
    // A frame about to answer the last command (its TID) is kept with it.
    void RememberAnswer(const AnsiString& tid, const AnsiString& body);
    struct Item {
        const char* header;  // " MID/A=", ...
        AnsiString value;
    };
    // "CMD/A=" + command and the items in order, each value checked; false (logged, nothing
    // sent) when one cannot stand in its place.
    bool Send(const AnsiString& command, const std::vector<Item>& items,
              const AnsiString& label = "");
    // The frame's body as Send would send it; false (logged) as Send.
    bool Compose(const AnsiString& command, const std::vector<Item>& items, AnsiString& body);
    AnsiString EventList(std::initializer_list<unsigned> vids) const;
    std::vector<Item> ReelCompletionItems(const AnsiString& lotId, const AnsiString& binCode,
                                          const AnsiString& binDescription,
                                          const AnsiString& reelId) const;
    void WindowLine(const AnsiString& text);
    void Diagnostic(const AnsiString& text);
    void ErrorWindow(const AnsiString& text, bool alarm = false, bool stopRequest = false);
    void HostLog(const HostCommand& c, const AnsiString& outcome);
    bool SyncSettings(bool save);
    void StoreAndSave(bool& member, bool value);
    void PutLotRecord(const TSecsGemLotRecord& record);  // in memory only
    void MakeFolders();

    bool DoPPSelect(const HostCommand& c);
    bool DoStart(const HostCommand& c);
    bool DoStop(const HostCommand& c);
    bool DoAbort(const HostCommand& c);
    bool DoVidQuery(const HostCommand& c);
    bool DoVidUpdate(const HostCommand& c);
    bool DoVariableList(const HostCommand& c);
    bool DoRecList(const HostCommand& c);
    bool DoDisplayMsg(const HostCommand& c);

    AnsiString DatalogName(const AnsiString& lotStart, const AnsiString& lotNo, int index) const;
    AnsiString LotStartText() const;
    AnsiString LotNoText() const;
    bool OpenSecsGemDatalog();
    void CloseHandle();
    AnsiString TapeDatalogPath(int tape) const;
    TSecsGemUnitRecord Record(int set, std::uint16_t position) const;
    void ReportVisionReject(const AnsiString& station, int set, std::uint16_t position);
    void ReportSorted(const AnsiString& station, int tape, std::uint16_t position);
    bool TapeFolderReady();

    TGlobalVariable* globals_;
    TSecsGemLinks links_;
    net::TLinkDatalogFile secsGemDatalogFile_;
    // The texts and switches the hand-over thread's senders read (MachineID, LotID, PPID, the
    // tape labels, the last reel, ActivateSendBinResultDescription) and the settings walk.
    mutable std::recursive_mutex valuesLock_;
    std::mutex datalogLock_;
    std::array<net::TLinkDatalogFile, 2> tapeFiles_;  // tapes 1 and 2, open between records
    std::mutex tapeLock_;
};
