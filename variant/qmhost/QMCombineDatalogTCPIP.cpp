/*
 * Builds an XML record for the unit at a station, sends it to the QM host over a TCP link and
 * notes whether the host acknowledged it. ReportStation is the way in: it finds the unit's
 * position on its drive, picks the sender for the station, and Send copies the machine's record,
 * builds the frame, resets the acknowledgement flags and transmits. Replies come back through
 * HandleFrame, which sets those flags, one pair for the table drives and one for the turret when
 * station IDs are assigned, otherwise a single one. Settings live in the registry and are read and
 * written under the datalog's lock.
 */
#include "qmhost/QMCombineDatalogTCPIP.h"

#include "core/Exception.h"
#include "core/GlobalVariable.h"
#include "core/UnitBin.h"
#include "platform/net/Xml.h"
#include "platform/net/LinkSettings.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UITypes.h"
#include "qmhost/QMFrames.h"

#include <utility>

// Static, so one retry count and one timeout serve all instances; these defaults hold until a
// registry load or a setter replaces them.
std::atomic<int> TQMCombineDatalogTCPIP::NumberOfRetry{10};
std::atomic<int> TQMCombineDatalogTCPIP::TCPMessageTimeout{3000};

using net::XmlEscape;

namespace {

// Both tails begin with the quote that closes the Value attribute, so they fit only directly after
// an escaped value.
const char* const kVarString = "\" Type=\"String\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/>";
const char* const kVarInt = "\" Type=\"Int\" Unit=\"\" Bias=\"\" BiasUnit=\"\"/>";

// The number flag changes the declared Type alone. The value is text either way, so an unknown
// pocket goes out as Value="" with Type="Int".
AnsiString Var(const AnsiString& name, const AnsiString& value, bool number)
{
    return "<Var Name=\"" + XmlEscape(name) + "\" Value=\"" + XmlEscape(value) +
           (number ? kVarInt : kVarString);
}

// The id and chip type are escaped here, but vars goes in as it is: it is already markup made by
// Var, and escaping it again would turn its tags into text.
AnsiString StationBlock(const AnsiString& id, const AnsiString& chipType, const AnsiString& vars)
{
    return "<Station ID=\"" + XmlEscape(id) + "\"><Data DataID=\"1\"><ProgramInfo Name=\"" +
           XmlEscape(chipType) + "\" Version=\"\" Author=\"\" LastModified=\"\"/><VarList>" + vars +
           "</VarList></Data></Station>";
}

// A reel label "product,lot,batch...": the product before the first comma, the lot between the
// first and the second, the batch after the second (further commas included).
struct ReelLabel {
    AnsiString product, lot, batch;
};

// "P1,L2,B3,X" has its first commas at 2 and 5 and gives product "P1", lot "L2" and batch "B3,X".
// Without a comma the whole text is the product, because substr with npos as its length runs to
// the end; lot and batch then stay empty.
ReelLabel SplitReelLabel(const AnsiString& text)
{
    ReelLabel r;
    const size_t c1 = text.find(',');
    r.product = text.substr(0, c1);
    if (c1 == AnsiString::npos) return r;
    const size_t c2 = text.find(',', c1 + 1);
    r.lot = text.substr(c1 + 1, c2 == AnsiString::npos ? AnsiString::npos : c2 - c1 - 1);
    if (c2 != AnsiString::npos) r.batch = text.substr(c2 + 1);
    return r;
}

}  // namespace

TQMCombineDatalogTCPIP::TQMCombineDatalogTCPIP(const AnsiString& name, TGlobalVariable* globals,
                                               TQMCombineLinks links,
                                               std::unique_ptr<net::ILinkTimer> reconnectTimer)
    : Link("QMLog", "QM", 8895, NumberOfRetry, std::move(reconnectTimer)),
      Connected(Link.Connected),
      Activate(Link.Activate),
      ActivateCombineDatalogLogOption(Link.ActivateDatalog),
      LinkState(Link.LinkState),
      StatusText(Link.StatusText),
      Name(name),
      globals_(globals),
      links_(std::move(links)),
      datalog_(DatalogDir, DatalogLimit,
               {CombineDatalogFileName, LastFileIndexNo, [this] { SaveToRegistry(); },
                [this] { return globals_ ? globals_->TimeStampNewLot : AnsiString(); },
                [this] { return globals_ ? globals_->StartLotNo : AnsiString(); }})
{
    // The QM host records each combined unit's datalog it is told.
    Link.AnnouncedAs = "qmlog";
    // Loaded before anything can save: SaveToRegistry writes whatever the members hold, and the
    // destructor calls it, so without this load the defaults would replace the stored settings.
    LoadFromRegistry();
    const AnsiString who = "QM combine datalog client";
    Link.Texts.Incomplete = who + " raw data incomplete after maximum recursive loop (" +
                            IntToStr(net::TTcpClientLink::MaxReadsPerMessage) + ") or no ETX!";
    Link.Texts.NoDataLine = Link.Texts.NoDataError =
        who + " raw data event triggered but no data read, bytesRead = -1 !";
    Link.Texts.NotSTX = who + " received raw data dont begin with STX!";
    Link.Texts.TooManyFrames = who + " raw data contain more than 5 replies!";
    // The handlers capture this object, so the link must not call them once it is gone. Those that
    // use links_ test the function first, which lets the owner leave a link unset.
    Link.OnFrame = [this](int slot, const AnsiString& frame) { return HandleFrame(slot, frame); };
    Link.OnStopRequest = [this] {
        if (links_.SetAlarm) links_.SetAlarm();
    };
    Link.OnTcpIpError = [this](const AnsiString& text) {
        if (links_.PostTcpIpError) links_.PostTcpIpError(text, "", true, true);
    };
    Link.OnLogLine = [this](const AnsiString& text) { Log(text); };
    Link.OnDiagnosticLine = [this](const AnsiString& text) { Diagnostic(text); };
    Link.OnFileLine = [this](const AnsiString& line) { WriteDatalog(line); };
    Link.OnAppLogLine = KV_APP_LOG_LINES();
    // The parent directory is made before its subdirectory so that a failure is told for the right
    // one. After either box the construction goes on, and the link can still send without a
    // datalog directory.
    if (!DirectoryExists("Datalog") && !ForceDirectories("Datalog"))
        vcl::Dialogs::MessageBox("Fail to create Datalog directory !!", "QM - Combine Datalog",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
    if (!DirectoryExists(DatalogDir) && !ForceDirectories(DatalogDir))
        vcl::Dialogs::MessageBox("Fail to create QM Combine Datalog directory !!",
                                 "QM - Combine Datalog", vcl::MB_OK | vcl::MB_ICONERROR);
}

TQMCombineDatalogTCPIP::~TQMCombineDatalogTCPIP()
{
    SaveToRegistry();
    Link.Disconnect();
}

// ---- Settings ----

bool TQMCombineDatalogTCPIP::LoadFromRegistry()
{
    // Load and save both run through datalog_.Locked because the record includes the file name and
    // file index that datalog_ was also given to work with.
    return datalog_.Locked([this] { return SyncSettings(false); });
}

bool TQMCombineDatalogTCPIP::SaveToRegistry()
{
    return datalog_.Locked([this] { return SyncSettings(true); });
}

bool TQMCombineDatalogTCPIP::SyncSettings(bool save)
{
    // The registry rows work on plain local variables, and the members are copied in first. A save
    // thus writes the current values, while a load fills the locals and hands them to the members
    // further down.
    bool activate = Activate, logOption = ActivateCombineDatalogLogOption,
         stationId = ActivateMainTurnerStationIDAssignment;
    int retry = NumberOfRetry, timeout = TCPMessageTimeout, port = Link.IPPort,
        type = TestDatalogType;
    CRegistryRecord r(RegistryKey());
    net::AddressRows(r, Link, "PortNo", port)
        .Bool("Activate", activate)
        .Integer("NumberOfRetry", retry)
        .Integer("TCPMessageTimeout", timeout)
        .Integer("TestDatalogType", type)
        .Bool("ActivateCombineDatalogLogOption", logOption)
        .String("CombineDatalogFileName", CombineDatalogFileName)
        .Integer("LastFileIndexNo", LastFileIndexNo)
        .Bool("ActivateMainTurnerStationIDAssignment", stationId);
    const bool ok = save ? r.Save() : r.Load();
    // A save ends here, since the members already hold what was written. After a load the values
    // are handed over even when it reported failure; the result only tells the caller.
    if (save) return ok;
    net::TakeLoadedNumbers(Link, port, NumberOfRetry, retry, TCPMessageTimeout, timeout);
    // File numbering starts at 1, so a stored 0 or negative index is raised to it.
    if (LastFileIndexNo < 1) LastFileIndexNo = 1;
    TestDatalogType = type;
    Activate = activate;
    ActivateCombineDatalogLogOption = logOption;
    ActivateMainTurnerStationIDAssignment = stationId;
    return ok;
}

bool TQMCombineDatalogTCPIP::SetPortNo(int port)
{
    return net::StorePort(Link.IPPort, port, [this] { SaveToRegistry(); });
}

bool TQMCombineDatalogTCPIP::SetNumberOfRetry(int value)
{
    return net::StoreCount(NumberOfRetry, value, [this] { SaveToRegistry(); });
}

bool TQMCombineDatalogTCPIP::SetTCPMessageTimeout(int value)
{
    return net::StoreCount(TCPMessageTimeout, value, [this] { SaveToRegistry(); });
}

void TQMCombineDatalogTCPIP::SetActivate(bool value)
{
    // Setting the value it already has costs no registry write; a change saves the whole record,
    // not this one row.
    rtl::StoreIfChanged(Activate, value, [this] { SaveToRegistry(); });
}

bool TQMCombineDatalogTCPIP::SetTestDatalogType(int value)
{
    return net::StoreCount(TestDatalogType, value, [this] { SaveToRegistry(); });
}

void TQMCombineDatalogTCPIP::SetActivateCombineDatalogLogOption(bool value)
{
    rtl::StoreIfChanged(ActivateCombineDatalogLogOption, value, [this] { SaveToRegistry(); });
}

void TQMCombineDatalogTCPIP::SetActivateMainTurnerStationIDAssignment(bool value)
{
    rtl::StoreIfChanged(ActivateMainTurnerStationIDAssignment, value, [this] { SaveToRegistry(); });
}

// ---- Datalog ----

bool TQMCombineDatalogTCPIP::WriteDatalog(const AnsiString& text) { return datalog_.Write(text); }

bool TQMCombineDatalogTCPIP::StartNewDatalogFile(const AnsiString& timeStamp,
                                                 const AnsiString& lotNo)
{
    // When the new file cannot be started the purge is skipped, so old datalogs are not deleted on
    // a failed start.
    if (!datalog_.StartNew(
            timeStamp, lotNo, [this](const AnsiString& t) { Log(t); },
            "Fail to create Datalog directory !!",
            "Fail to create QM Combine Datalog directory !!"))
        return false;
    PurgeOldDatalogFiles();
    return true;
}

void TQMCombineDatalogTCPIP::CloseDatalogFile() { datalog_.Close(); }

void TQMCombineDatalogTCPIP::CloseDatalogHandle() { datalog_.CloseHandle(); }

void TQMCombineDatalogTCPIP::PurgeOldDatalogFiles()
{
    // Old files are deleted only while logging is switched on and the owner supplies a number of
    // days; the days are asked for at each purge, so a changed setting counts from the next one.
    if (!ActivateCombineDatalogLogOption || !links_.AutoPurgeAfterDays) return;
    datalog_.Purge(links_.AutoPurgeAfterDays());
}

void TQMCombineDatalogTCPIP::Log(const AnsiString& text)
{
    if (links_.AddLogLine) links_.AddLogLine(Name, text);
}

void TQMCombineDatalogTCPIP::Diagnostic(const AnsiString& text)
{
    if (links_.AddDiagnosticLine) links_.AddDiagnosticLine(Name, text);
}

AnsiString TQMCombineDatalogTCPIP::ChipType() const
{
    // Without globals the chip type is empty and the records still go out, with an empty
    // ProgramInfo name.
    return globals_ ? globals_->ChipType : AnsiString();
}

// ---- Record builders ----

AnsiString TQMCombineDatalogTCPIP::BuildTopVisionStationRecord(const AnsiString& stationId,
                                                               const AnsiString& chipType,
                                                               const AnsiString& result,
                                                               const AnsiString& defectCode,
                                                               const AnsiString& unitId) const
{
    // The names are asked for again for each record, so a renamed variable shows up in the next
    // one. Without the link the defaults of TQMVisionNames are used.
    const TQMVisionNames n = links_.VisionNames ? links_.VisionNames() : TQMVisionNames{};
    // Only the defect code is declared Int; the result and the unit ID are Strings.
    return StationBlock(stationId, chipType,
                        Var(n.TopVisionResultVariableName, result, false) +
                            Var(n.TopVisionDefectCodeVariableName, defectCode, true) +
                            Var(n.TopVisionUnitIDVariableName, unitId, false));
}

AnsiString TQMCombineDatalogTCPIP::Build5SVisionStationRecord(const AnsiString& stationId,
                                                              const AnsiString& chipType,
                                                              const AnsiString& result,
                                                              const AnsiString& defectCode) const
{
    const TQMVisionNames n = links_.VisionNames ? links_.VisionNames() : TQMVisionNames{};
    return StationBlock(stationId, chipType,
                        Var(n.Vision5SResultVariableName, result, false) +
                            Var(n.Vision5SDefectCodeVariableName, defectCode, true));
}

AnsiString TQMCombineDatalogTCPIP::BuildTapeStationRecord(int tape, const AnsiString& pocket,
                                                          const AnsiString& batch,
                                                          const AnsiString& lotId,
                                                          const AnsiString& productNo) const
{
    // Send passes tape 0 with empty texts for records that are not from a tape station: the block
    // keeps its five variables, with empty values, so the record has the same layout for the host.
    return StationBlock(
        "Tape Station", ChipType(),
        Var("Tape Station", tape > 0 ? IntToStr(tape) : AnsiString(), false) +
            Var("Pocket Number", pocket, true) + Var("BatchNo Barcode", batch, false) +
            Var("LotID Barcode", lotId, false) + Var("ProductNo Barcode", productNo, false));
}

AnsiString TQMCombineDatalogTCPIP::BuildTestStationRecords(
    const CMachineDatalog::MCDatalog& record) const
{
    auto block = [&](int test) {
        // The length test also protects the subtraction: size() is unsigned, so size() - 2 on a
        // shorter reply would wrap to a huge length.
        const AnsiString& data = record.TestData[size_t(test)];
        // The test's reply without its first and last character, from its first data element on.
        const AnsiString inner = data.size() >= 2 ? data.substr(1, data.size() - 2) : AnsiString();
        // What stands before the first data element in the reply is dropped, as the Station
        // element is written afresh here with the station name from the record. The rest is
        // inserted unescaped because it is markup already. A reply without a data element leaves
        // an empty Station element.
        const size_t at = inner.find("<Data DataID=");
        const AnsiString body = at == AnsiString::npos ? AnsiString() : inner.substr(at);
        return "<Station ID=\"" + XmlEscape(record.TestStation[size_t(test)]) + "\">" + body +
               "</Station>";
    };
    auto has = [&](int test) { return !record.TestData[size_t(test)].empty(); };
    AnsiString out;
    // Selects which tests are reported. The first test of a type is written even when it has no
    // reply, the further ones only when they have one: type 4 with replies from tests 0 and 2
    // gives two blocks. Type 3 is a choice, test 1 if it replied and otherwise test 0, never both.
    // An unlisted type gives no test block.
    switch (TestDatalogType.load()) {
        case 0:
            out = block(0);
            break;
        case 1:
            out = block(1);
            break;
        case 2:
            out = block(0);
            if (has(1)) out += block(1);
            break;
        case 3:
            out = has(1) ? block(1) : block(0);
            break;
        case 4:
            out = block(0);
            if (has(1)) out += block(1);
            if (has(2)) out += block(2);
            break;
        case 5:
            out = block(1);
            if (has(2)) out += block(2);
            break;
        default:
            break;
    }
    return out;
}

short TQMCombineDatalogTCPIP::GetTHBin(const CMachineDatalog::MCDatalog& record) const
{
    // Uses the same type setting as the test blocks, so a changed type affects both the reported
    // bin and the reported tests.
    return UnitBinByTestDatalogType(TestDatalogType.load(), record.TestBin);
}

AnsiString TQMCombineDatalogTCPIP::GetTopVisionStationID(char table,
                                                         const CMachineDatalog::MCDatalog& r) const
{
    // A station name stored with the unit wins over the configured ones. Otherwise table B has its
    // own name, while A and the turret's C share the A name; another letter gives an empty ID.
    if (!r.VisionStation.empty()) return r.VisionStation;
    const TQMVisionNames n = links_.VisionNames ? links_.VisionNames() : TQMVisionNames{};
    if (table == 'B') return n.TopVisionBVariableName;
    if (table == 'A' || table == 'C') return n.TopVisionAVariableName;
    return "";
}

// ---- Senders ----

void TQMCombineDatalogTCPIP::Send(Source source, Kind kind, int tableNo, char table, int tape,
                                  short position, const char* label)
{
    // Stays null when the owner gave no link for the drive. The frame is then still built and
    // sent, from an empty record.
    CMachineDatalog* log = nullptr;
    switch (source) {
        case Source::TableA1:
            log = links_.TableDriveA1 ? links_.TableDriveA1() : nullptr;
            break;
        case Source::TableB1:
            log = links_.TableDriveB1 ? links_.TableDriveB1() : nullptr;
            break;
        case Source::Turret:
            log = links_.TurretA1 ? links_.TurretA1() : nullptr;
            break;
    }
    CMachineDatalog::MCDatalog record;
    // The range check guards the array index, as callers may pass a position directly. The record
    // is copied under the drive's lock and used after its release, so the XML is built from one
    // consistent state without holding up whoever writes the records.
    if (log && position >= 0 && position < CMachineDatalog::kPositions) {
        std::lock_guard<std::recursive_mutex> hold(log->Lock);
        record = log->Records[size_t(position)];
    }
    const bool stationIdMode = ActivateMainTurnerStationIDAssignment;
    const bool turret = source == Source::Turret;
    // 999 stands in for the bin when no lookup was given.
    auto qmBin = [this](int code) { return links_.GetQMBinNo ? links_.GetQMBinNo(code) : 999; };
    int thBin = 0;
    // The top vision and 5S stations report the bin that belongs to the unit's defect code; bin
    // sort and tape records take theirs from the test results.
    switch (kind) {
        case Kind::TopVision:
            thBin = qmBin(record.VisionDefect);
            break;
        case Kind::Vision5S:
            thBin = qmBin(record.Vision5SDefect);
            break;
        default:
            thBin = GetTHBin(record);
    }
    const TQMVisionNames names = links_.VisionNames ? links_.VisionNames() : TQMVisionNames{};
    const AnsiString chip = ChipType();
    AnsiString xml = "<CDATALOG><Info THBin=\"" + IntToStr(thBin) + "\" />";
    // Sent only in station ID mode, the mode in which HandleFrame looks for a table number in the
    // reply.
    if (stationIdMode) xml += "<THTurnTable THTableNo=\"" + IntToStr(tableNo) + "\" />";
    xml +=
        BuildTopVisionStationRecord(GetTopVisionStationID(table, record), chip, record.VisionResult,
                                    IntToStr(record.VisionDefect), record.DeviceDMC);
    xml += Build5SVisionStationRecord(names.Vision5SVariableName, chip, record.Vision5SResult,
                                      IntToStr(record.Vision5SDefect));
    if (kind == Kind::Tape) {
        // An absent pocket number becomes an empty value, which keeps it apart from a real pocket
        // 0 sent as "0".
        const std::optional<unsigned> pocket =
            links_.PocketNumber ? links_.PocketNumber(tape) : std::nullopt;
        const ReelLabel reel =
            SplitReelLabel(links_.ReelLabelText ? links_.ReelLabelText(tape) : AnsiString());
        xml += BuildTapeStationRecord(tape, pocket ? IntToStr(int(*pocket)) : AnsiString(),
                                      reel.batch, reel.lot, reel.product);
    } else {
        xml += BuildTapeStationRecord(0, "", "", "", "");
    }
    // The table drives' records carry no test blocks; test replies are reported for turret units
    // alone.
    if (turret) xml += BuildTestStationRecords(record);
    xml += "</CDATALOG>";
    const AnsiString frame = AnsiString(1, net::kSTX) + xml + AnsiString(1, net::kETX);
    {
        // Held just for the assignment, so the getters can read the last frame from another thread
        // and the lock is free again before the send.
        std::lock_guard<rtl::PiMutex> hold(recordsLock_);
        (turret ? lastTurretRecord_ : lastTableRecord_) = frame;
    }
    // The record counts only on its own acknowledgement: one left from an earlier record, late or
    // repeated after the hand-over took or gave that record up, is no answer to this one.
    if (stationIdMode) {
        (turret ? TurretAckReceived : TableAckReceived) = false;
        (turret ? TurretReplyPending : TableReplyPending) = true;
    } else {
        AckReceived = false;
        ReplyPending = true;
    }
    // Must follow the flag changes above: a reply can arrive as soon as the frame is out, and
    // clearing the flag after the send could wipe out the acknowledgement of this very record.
    Link.SendQuiet(frame);
    Link.FileLine(label + frame);
}

void TQMCombineDatalogTCPIP::SendTopVisionA1Datalog(short position)
{
    // A1 and A2 are two stations on the same table drive and both report table 1; only the
    // position and the label in the datalog line tell them apart.
    Send(Source::TableA1, Kind::TopVision, 1, 'A', 0, position, " TX: TopVisionA1--");
}

void TQMCombineDatalogTCPIP::SendTopVisionA2Datalog(short position)
{
    Send(Source::TableA1, Kind::TopVision, 1, 'A', 0, position, " TX: TopVisionA2--");
}

void TQMCombineDatalogTCPIP::SendTopVisionB1Datalog(short position)
{
    // Table B reports number 3, but its frame and flags are the ones table A uses: Send
    // distinguishes only turret and table drives, and HandleFrame treats 1 and 3 alike.
    Send(Source::TableB1, Kind::TopVision, 3, 'B', 0, position, " TX: TopVisionB1--");
}

void TQMCombineDatalogTCPIP::SendTopVisionB2Datalog(short position)
{
    Send(Source::TableB1, Kind::TopVision, 3, 'B', 0, position, " TX: TopVisionB2--");
}

void TQMCombineDatalogTCPIP::SendBinSortDatalog(short position)
{
    Send(Source::Turret, Kind::BinSort, 2, 'C', 0, position, " TX: BinSort--");
}

void TQMCombineDatalogTCPIP::Send5SVisionDatalog(short position)
{
    Send(Source::Turret, Kind::Vision5S, 2, 'C', 0, position, " TX: 5SVision--");
}

void TQMCombineDatalogTCPIP::SendTape1Datalog(short position)
{
    // The argument after the table letter is the tape number, which selects the pocket and the
    // reel label; stations without a tape pass 0.
    Send(Source::Turret, Kind::Tape, 2, 'C', 1, position, " TX: Tape1--");
}

void TQMCombineDatalogTCPIP::SendTape2Datalog(short position)
{
    Send(Source::Turret, Kind::Tape, 2, 'C', 2, position, " TX: Tape2--");
}

namespace {

// Which drive each station stands on (0 table drive A1, 1 table drive B1, 2 turret A1) and which
// of the drive's position settings places it.
struct StationPlace {
    // The setting is a pointer to member, so one setting name can be read from whichever drive
    // object the row names; rows 0 and 2 read the same member from two drives.
    int drive;
    std::uint16_t CMachineDatalog::*setting;
    bool presence;  // vision-reject, sort-bin and 5S stations: + 1 and the presence flag
};
// Indexed by station number. The order must match the switch in SendStationDatalog, or a station
// would send the record from another station's position.
constexpr StationPlace kStations[8] = {
    {0, &CMachineDatalog::TopVisionRejectBinPosition, true},
    {0, &CMachineDatalog::TopVisionRejectBin2Position, true},
    {1, &CMachineDatalog::TopVisionRejectBinPosition, true},
    {1, &CMachineDatalog::TopVisionRejectBin2Position, true},
    {2, &CMachineDatalog::SorterBinPosition, true},
    {2, &CMachineDatalog::Vision5SRejectPosition, true},
    {2, &CMachineDatalog::Tape1Position, false},
    {2, &CMachineDatalog::Tape2Position, false},
};

}  // namespace

bool TQMCombineDatalogTCPIP::StationPosition(int station, short& position) const
{
    // Guards the table index. On this and the other false returns the caller's position is left
    // untouched.
    if (station < 0 || station > 7) return false;
    const StationPlace& place = kStations[station];
    const auto& drive = place.drive == 0   ? links_.TableDriveA1
                        : place.drive == 1 ? links_.TableDriveB1
                                           : links_.TurretA1;
    const CMachineDatalog* log = drive ? drive() : nullptr;
    if (!log) return false;
    // A sort bin set to 11 is read at 12, a tape station set to 11 at 11. The sum stays an int
    // until it has passed the limit below; cast first, 65535 + 1 would become 0 and look like a
    // valid position.
    const int p = int(log->*place.setting) + (place.presence ? 1 : 0);
    if (p > CMachineDatalog::kHighestPosition) return false;  // no record stands there
    // Only a flag of exactly 1 counts as a unit being there. Without the PositionFlag link these
    // stations never report, while the tape stations skip the test.
    if (place.presence &&
        !(links_.PositionFlag && links_.PositionFlag(place.drive, std::uint16_t(p)) == 1))
        return false;
    position = short(p);
    return true;
}

void TQMCombineDatalogTCPIP::SendStationDatalog(int station, short position)
{
    switch (station) {
        case 0:
            SendTopVisionA1Datalog(position);
            break;
        case 1:
            SendTopVisionA2Datalog(position);
            break;
        case 2:
            SendTopVisionB1Datalog(position);
            break;
        case 3:
            SendTopVisionB2Datalog(position);
            break;
        case 4:
            SendBinSortDatalog(position);
            break;
        case 5:
            Send5SVisionDatalog(position);
            break;
        case 6:
            SendTape1Datalog(position);
            break;
        case 7:
            SendTape2Datalog(position);
            break;
        default:
            break;
    }
}

bool TQMCombineDatalogTCPIP::ReportStation(int station)
{
    short position = 0;
    if (!StationPosition(station, position)) return false;
    // The two tape stations report only while the link is activated; for the others this method
    // makes no such check. True means the record was handed to the link, not that the host
    // acknowledged it.
    if (station >= 6 && !Activate) return false;
    SendStationDatalog(station, position);
    return true;
}

AnsiString TQMCombineDatalogTCPIP::GetLastTableDriveRecord() const
{
    // The copy for the caller is made while the lock is held, so a Send on another thread cannot
    // change the text halfway through.
    std::lock_guard<rtl::PiMutex> hold(recordsLock_);
    return lastTableRecord_;
}

AnsiString TQMCombineDatalogTCPIP::GetLastTurretDriveRecord() const
{
    std::lock_guard<rtl::PiMutex> hold(recordsLock_);
    return lastTurretRecord_;
}

// ---- Replies ----

bool TQMCombineDatalogTCPIP::HandleFrame(int slot, const AnsiString& frame)
{
    // The reply's kind is judged by how its payload begins, so text after ACK or NAK does not
    // matter here. The known kinds and the unknown one all return true.
    const AnsiString payload = qmhost::PayloadOf(frame);
    const bool ack = payload.rfind("ACK", 0) == 0;
    const bool nak = !ack && payload.rfind("NAK", 0) == 0;
    if (ack || nak) {
        if (!ActivateMainTurnerStationIDAssignment) {
            // A NAK stores false, the value Send put there before transmitting, so the flag alone
            // does not tell a refusal from a reply still to come.
            AckReceived = ack;
            return true;
        }
        // The reply names its turn table after its first ";": 1 or 3 a table drive, 2 the turret.
        const size_t semi = frame.find(';');
        // "ACK;2" gives '2' and so the turret. Without a ";" the frame's first character is tried,
        // and a ";" at the very end gives '\0', which avoids reading past the text.
        const char c = semi == AnsiString::npos  ? frame[0]
                       : semi + 1 < frame.size() ? frame[semi + 1]
                                                 : '\0';
        // A character that is no digit becomes table 0, which matches neither test below: such a
        // reply changes no flag and the record stays unacknowledged.
        const int table = c >= '0' && c <= '9' ? c - '0' : 0;
        if (table == 1 || table == 3) TableAckReceived = ack;
        if (table == 2) TurretAckReceived = ack;
        return true;
    }
    // An error goes to the log and, if linked, to the operator's TCP/IP error path; the
    // acknowledgement flags are left as they are.
    if (payload.rfind("ERROR", 0) == 0) {
        Log("Error: " + frame);
        if (links_.PostTcpIpError) links_.PostTcpIpError("Error: " + frame, "", true, true);
        return true;
    }
    Diagnostic("Unknown Reply " + IntToStr(slot) + ": " + frame);
    return true;
}
