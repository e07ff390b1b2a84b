// The messages the handler sends the host: alarms, command acknowledgements, events and the
// replies to the host's requests. Each is composed from its literal pieces and values and sent
// whole through the link's one send rule.
#include "core/GlobalVariable.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"

namespace {

// The lot-end event of a lot already closed here that has not yet left the program: kept on
// disk from before the close until its frame is out, and sent at the next connection (after a
// restart too) while it is still owed.
constexpr const char* kOwedEvent102 = "OwedEventReport102";

}  // namespace

// Composes the message and hands it whole to the link. False means Compose refused a value and
// nothing went out; true means the frame was handed to the link, not that the host has it.
bool TSecsGemTHDataClientTCPIP::Send(const AnsiString& command, const std::vector<Item>& items,
                                     const AnsiString& label)
{
    AnsiString body;
    if (!Compose(command, items, body)) return false;
    // An answer is known by its first item being the TID, compared with the header's leading space
    // included. The replies below therefore put " TID/U4=" first, while events start with EVENT_ID
    // and alarms with MTY and are not remembered. The body is remembered before it is sent.
    if (!items.empty() && AnsiString(items[0].header) == " TID/U4=")
        RememberAnswer(items[0].value, body);
    Link.SendFrame(body, label);
    return true;
}

// Builds the frame body by plain joining, since each header brings its own leading space. An alarm
// clear with ID 12 and text Jam ends in " MTY/A=CLEAR ALARM_ID/U4=12 ALARM_TEXT/A=Jam". On a
// refusal the body is filled all the same, so a caller must go by the result and drop the text.
bool TSecsGemTHDataClientTCPIP::Compose(const AnsiString& command, const std::vector<Item>& items,
                                        AnsiString& body)
{
    AnsiString mid;
    {
        // The machine ID is copied under the lock, which is let go before the body is built and
        // any refusal is reported.
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        mid = MachineID;
    }
    body = "CMD/A=" + command + " MID/A=" + mid;
    // The second argument tells whether the value is the last of the frame. The machine ID is last
    // only when there are no items; in the loop it is true for the final item alone.
    bool sound = secsgem::IsItemValue(mid, items.empty());
    AnsiString refused = sound ? AnsiString() : mid;
    for (size_t i = 0; i < items.size(); ++i) {
        body += items[i].header + items[i].value;
        // The first value that does not fit is the one reported; later values are still appended
        // but no longer checked.
        if (sound && !secsgem::IsItemValue(items[i].value, i + 1 == items.size())) {
            sound = false;
            refused = items[i].value;
        }
    }
    if (!sound) {
        // Sent as it stands, the value would end its item or the frame early, or make one of
        // its own: the message is not sent at all.
        const AnsiString text = " TX: Refused to send " + command + " to " + Link.PeerName +
                                ": the value (" + refused + ") cannot stand in its item !";
        WindowLine(text);
        Link.FileLine(text);
        return false;
    }
    return true;
}

void TSecsGemTHDataClientTCPIP::SendAlarmSet(const AnsiString& alarmId, const AnsiString& alarmText)
{
    Send("ALARM_REPORT",
         {{" MTY/A=", "SET"}, {" ALARM_ID/U4=", alarmId}, {" ALARM_TEXT/A=", alarmText}});
}

void TSecsGemTHDataClientTCPIP::SendAlarmClear(const AnsiString& alarmId,
                                               const AnsiString& alarmText)
{
    Send("ALARM_REPORT",
         {{" MTY/A=", "CLEAR"}, {" ALARM_ID/U4=", alarmId}, {" ALARM_TEXT/A=", alarmText}});
}

// The command is the name the reply goes out under. With the TID as first item, Send also
// remembers the reply for that transaction.
void TSecsGemTHDataClientTCPIP::SendCommandAck(const AnsiString& command, const AnsiString& tid,
                                               const AnsiString& code, const AnsiString& text)
{
    Send(command, {{" TID/U4=", tid}, {" ECD/B=", code}, {" ETX/A=", text}});
}

// Joins "vid,value" pairs with ";" in the order given: {101, 107} with lot L5 and operator P3
// gives "101,L5;107,P3". A VID without a value still keeps its place, as "107,". The values are
// those of the moment of the call.
AnsiString TSecsGemTHDataClientTCPIP::EventList(std::initializer_list<unsigned> vids) const
{
    AnsiString list;
    for (unsigned vid : vids)
        list += (list.empty() ? "" : ";") + IntToStr(vid) + "," + GetVidValue(vid);
    return list;
}

void TSecsGemTHDataClientTCPIP::SendEventReport101()
{
    // Cleared before the event goes out; SendOwedEvents sets it again when it finds a lot-end
    // event owed.
    LotCompleted = false;
    Send("EVENT_REPORT", {{" EVENT_ID/U4=", "101"}, {" VID/A=", EventList({101, 107, 102})}});
}

// Fixes the text of the lot-end event now, with the values as they stand, so a frame that leaves
// later still describes this lot even if the next one has changed them. If Compose refuses a
// value, nothing is owed.
void TSecsGemTHDataClientTCPIP::OweEventReport102()
{
    AnsiString body;
    if (!Compose("EVENT_REPORT",
                 {{" EVENT_ID/U4=", "102"},
                  {" VID/A=", EventList({101, 105, 106, 107, 103, 109, 110, 111, 150, 170, 141, 164,
                                         165, 166, 167, 168, 169, 178})}},
                 body))
        return;
    Owed().Owe(kOwedEvent102, body);
}

bool TSecsGemTHDataClientTCPIP::EventReport102Owed() const { return Owed().IsOwed(kOwedEvent102); }

// The event is put on the owed list first and sent from there, so a link that is down leaves it
// for a later SendOwedEvents instead of losing it.
void TSecsGemTHDataClientTCPIP::SendEventReport102()
{
    OweEventReport102();
    SendOwedEvents();
}

void TSecsGemTHDataClientTCPIP::SendOwedEvents()
{
    // Set from the owed mark, before any sending, so it does not depend on whether the host can be
    // reached.
    if (Owed().IsOwed(kOwedEvent102)) LotCompleted = true;
    // A lot's start goes before a lot's end, and before its reels; while it cannot leave, they
    // wait behind it.
    if (!SendEventReport103()) return;
    // Listed in the order they should go: the reel of tape 1, the reel of tape 2, then the end of
    // the lot. kOwedEvent105 is indexed by tape number less one.
    Owed().Send({kOwedEvent105[0], kOwedEvent105[1], kOwedEvent102});
}

// Works from the record passed in, not from this object's own lot values. Lot L5 with recipe P9
// gives the list "101,L5;24,P9". An empty result means a value was refused and there is no event
// to owe.
AnsiString TSecsGemTHDataClientTCPIP::EventReport103Body(const TSecsGemLotRecord& lot)
{
    AnsiString body;
    if (!Compose("EVENT_REPORT",
                 {{" EVENT_ID/U4=", "103"}, {" VID/A=", "101," + lot.LotID + ";24," + lot.PPID}},
                 body))
        return AnsiString();
    return body;
}

// The result is the gate for the other owed events: SendOwedEvents, FinishReel and FinishOwedReel
// go on to theirs only when it is true.
bool TSecsGemTHDataClientTCPIP::SendEventReport103() { return Owed().Send({kOwedEvent103}); }

// Sends event 104 for one unit. The station is only the label given to the link with the frame; it
// is not part of the body the host reads.
void TSecsGemTHDataClientTCPIP::SendUnitResultEvent(
    const AnsiString& station, const AnsiString& unitId, const AnsiString& pocketNumber,
    const AnsiString& binResult, const AnsiString& binResultDescription, const AnsiString& binCode,
    const AnsiString& binDescription)
{
    AnsiString lotId;
    bool withDescription = false;
    {
        // The lot ID and the switch are copied together under the lock, and the frame is composed
        // and sent from the copies.
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        lotId = LotID;
        withDescription = ActivateSendBinResultDescription;
    }
    // An empty unit ID or bin description is replaced by a fixed word, so those two pairs always
    // carry a value. Unit U7 of lot L5 in pocket 12 with result 1, bin 3 and description Good
    // gives "171,U7;101,L5;172,12;173,1;174,3;175,Good"; with the switch on, the pair for 179
    // stands between 173 and 174.
    AnsiString list = "171," + (unitId.empty() ? AnsiString("DMCIsEmpty") : unitId) + ";101," +
                      lotId + ";172," + pocketNumber + ";173," + binResult;
    if (withDescription) list += ";179," + binResultDescription;
    list += ";174," + binCode + ";175," +
            (binDescription.empty() ? AnsiString("BinDescriptionIsEmpty") : binDescription);
    Send("EVENT_REPORT", {{" EVENT_ID/U4=", "104"}, {" VID/A=", list}}, station);
}

void TSecsGemTHDataClientTCPIP::SendReelCompletionEvent(const AnsiString& lotId,
                                                        const AnsiString& binCode,
                                                        const AnsiString& binDescription,
                                                        const AnsiString& reelId)
{
    Send("EVENT_REPORT", ReelCompletionItems(lotId, binCode, binDescription, reelId));
}

// Shared by the direct send above and by the owed event in FinishReel, so both carry the same
// items. VID 177 goes out with a single blank as its value; the unit IDs themselves are written to
// a file by WriteReelFiles.
std::vector<TSecsGemTHDataClientTCPIP::Item> TSecsGemTHDataClientTCPIP::ReelCompletionItems(
    const AnsiString& lotId, const AnsiString& binCode, const AnsiString& binDescription,
    const AnsiString& reelId) const
{
    return {{" EVENT_ID/U4=", "105"},
            {" VID/A=", "101," + lotId + ";174," + binCode + ";175," + binDescription + ";176," +
                            reelId + ";177, "}};
}

// The new state comes first in the list: a change from 1 to 3 is sent as "43,3;42,1".
void TSecsGemTHDataClientTCPIP::SendMachineStatusEvent(std::uint16_t newState,
                                                       std::uint16_t previousState)
{
    Send("EVENT_REPORT",
         {{" EVENT_ID/U4=", "5"},
          {" VID/A=", "43," + IntToStr(newState) + ";42," + IntToStr(previousState)}});
}

// Head and counter have to come from the caller, because GetVidValue answers a fixed "0" for VIDs
// 180 and 181. Only the chip type, VID 105, is looked up here.
void TSecsGemTHDataClientTCPIP::SendColletOrClamperCounterEvent(std::uint16_t head,
                                                                std::uint32_t counter)
{
    Send("EVENT_REPORT", {{" EVENT_ID/U4=", "106"},
                          {" VID/A=", "180," + IntToStr(head) + ";181," + IntToStr(counter) +
                                          ";105," + GetVidValue(105)}});
}

void TSecsGemTHDataClientTCPIP::SendVidQueryReply(const AnsiString& tid, const AnsiString& values)
{
    Send("VID_QUERY_REPLY", {{" TID/U4=", tid}, {" VID_VALUE/A=", values}});
}

void TSecsGemTHDataClientTCPIP::SendVidUpdateAck(const AnsiString& tid, const AnsiString& code,
                                                 const AnsiString& text)
{
    Send("VID_UPDATE_ACK", {{" TID/U4=", tid}, {" ECD/B=", code}, {" ETX/A=", text}});
}

// The converter takes the variable list under the name of the update's acknowledgement.
void TSecsGemTHDataClientTCPIP::SendVariableListReply(const AnsiString& tid,
                                                      const AnsiString& definitions)
{
    Send("VID_UPDATE_ACK", {{" TID/U4=", tid}, {" VARIABLE_LIST/A=", definitions}});
}

void TSecsGemTHDataClientTCPIP::SendRecListReply(const AnsiString& tid, const AnsiString& recipes)
{
    Send("REC_LIST_REPLY", {{" TID/U4=", tid}, {" PPID_LIST/A=", recipes}});
}

// Ends a reel in two stages. First everything about it is worked out and stored as finished text
// in the registry, then FinishOwedReel reads that text back and does the work. A stop between the
// stages loses nothing that was stored, as the second stage can be run again from it.
void TSecsGemTHDataClientTCPIP::FinishReel(int tape)
{
    // ReelEndOf reads the datalog from disk further down, so the open file is closed first.
    CloseTapeDatalog(tape);
    const unsigned taped = links_.TapedCount ? links_.TapedCount(tape) : 0;
    if (tape != 1 && tape != 2) return;
    // The label: first field, second field, and the rest after the second comma.
    AnsiString label, lotId;
    {
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        label = TapeLabelData[size_t(tape - 1)];
        lotId = LotID;
    }
    // For the label "ABC12345,77,R9" the first field is "ABC12345" and the third "R9". Without a
    // comma, the whole label is the first field and the third is empty.
    const size_t c1 = label.find(',');
    const AnsiString first = label.substr(0, c1);
    const AnsiString rest = c1 == std::string::npos ? AnsiString() : label.substr(c1 + 1);
    const size_t c2 = rest.find(',');
    const AnsiString third = c2 == std::string::npos ? AnsiString() : rest.substr(c2 + 1);

    const AnsiString caption =
        links_.RequiredQuantityCaption ? links_.RequiredQuantityCaption(tape) : AnsiString();
    // The target is the number in the caption, 0 if it is not a number, plus the label word:
    // caption "3000" and word 5 make 3005. Only an exact match is complete, so 3004 and 3006 taped
    // units both give an incomplete reel.
    const unsigned target =
        unsigned(StrToIntDef(caption, 0)) + (links_.LabelWord ? links_.LabelWord(1) : 0u);
    const bool complete = IntToStr(taped) == IntToStr(target);

    const int binNo = !globals_   ? 0
                      : tape == 1 ? globals_->MCBinForTape1MCResult1
                                  : globals_->MCBinForTape2MCResult1;
    const AnsiString bin = IntToStr(unsigned(binNo));
    const std::optional<AnsiString> name =
        links_.SorterBinName ? links_.SorterBinName(unsigned(binNo)) : std::nullopt;
    const AnsiString description = name ? *name : AnsiString();

    // The reel ID is the third field followed by the last four characters of the first, so the
    // label above gives "R92345". A first field of four characters or fewer is taken whole.
    const AnsiString reelId = third + (first.size() > 4 ? first.substr(first.size() - 4) : first);
    AnsiString event;
    // Only a complete reel gets event 105; an incomplete one still gets its files. Compose leaves
    // text behind when it refuses, so the event is cleared to keep it from being owed below.
    if (complete &&
        !Compose("EVENT_REPORT", ReelCompletionItems(lotId, bin, description, reelId), event))
        event.clear();
    // A complete reel's event still owed from the reel before would be replaced: it goes first
    // while the host is there.
    if (complete && Owed().IsOwed(kOwedEvent105[tape - 1]) && SendEventReport103())
        Owed().Send({kOwedEvent105[tape - 1]});
    // Must run while the tape's records are still on disk, as FinishOwedReel empties the datalog
    // at its end.
    const ReelEnd reel = ReelEndOf(short(tape), complete, lotId, bin, description, first, reelId);
    // "End" is written last because it is the mark the others are judged by: ReelEndOwed looks for
    // it alone, and FinishOwedReel does nothing when it is empty. A set cut short before it does
    // not count as an owed reel.
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, RegistryKey, [&](TRegistry& reg) {
        reg.WriteString(OwedReelValue("Summary", tape), reel.Summary);
        reg.WriteString(OwedReelValue("ID", tape), reel.ReelID);
        reg.WriteString(OwedReelValue("UnitIDs", tape), reel.UnitIDs);
        reg.WriteString(OwedReelValue("End", tape), reel.SummaryName);
    });
    if (!event.empty()) Owed().Owe(kOwedEvent105[tape - 1], event);
    if (!registry::Store::MakeDurable("reel end"))
        WindowLine("The settings file did not take the reel end of Tape" + IntToStr(tape) +
                   ": a stop before it does would end the reel again !");
    reelFinished_[tape - 1] = false;
    // Goes through the registry even for the reel just ended, so a live reel and one left over
    // from an earlier run take the same path.
    FinishOwedReel(tape);
}

// Builds the registry value name: "End" and tape 2 give "OwedReelEndTape2". Writing, reading and
// deleting all go through it, so a change here also orphans values already stored.
AnsiString TSecsGemTHDataClientTCPIP::OwedReelValue(const char* what, int tape)
{
    return AnsiString("OwedReel") + what + "Tape" + IntToStr(tape);
}

// Tells whether a reel end is stored for the tape. Any number but 1 or 2 gives false, and
// ReelAbortReleased relies on that before it indexes reelFinished_.
bool TSecsGemTHDataClientTCPIP::ReelEndOwed(int tape) const
{
    if (tape != 1 && tape != 2) return false;
    bool owed = false;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, RegistryKey,
                      [&](TRegistry& reg) { owed = reg.ValueExists(OwedReelValue("End", tape)); });
    return owed;
}

// Carries out the stored reel end. It may run more than once for one reel: the texts and the file
// name, time included, are fixed in the registry, so a second run writes the same files again. The
// stored values stay until ReelAbortReleased removes them.
void TSecsGemTHDataClientTCPIP::FinishOwedReel(int tape)
{
    ReelEnd reel;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, RegistryKey, [&](TRegistry& reg) {
        auto read = [&](const char* what) {
            const AnsiString value = OwedReelValue(what, tape);
            return reg.ValueExists(value) ? reg.ReadString(value) : AnsiString();
        };
        reel.SummaryName = read("End");
        reel.Summary = read("Summary");
        reel.ReelID = read("ID");
        reel.UnitIDs = read("UnitIDs");
    });
    if (reel.SummaryName.empty()) return;
    CloseTapeDatalog(tape);
    WriteReelFiles(reel);
    if (SendEventReport103()) Owed().Send({kOwedEvent105[tape - 1]});
    // Comes after the reel files are written. From here on the unit records can no longer be read
    // from the datalog, only from the stored text.
    EmptyTapeDatalog(short(tape));
    reelFinished_[tape - 1] = true;
}

// While a reel end is stored, the abort is taken as belonging to that reel and is finished from
// the stored text. Starting anew would read a datalog that may already be emptied and give a
// summary without units.
void TSecsGemTHDataClientTCPIP::TakeReelAbort(int tape)
{
    if (ReelEndOwed(tape))
        FinishOwedReel(tape);
    else
        FinishReel(tape);
}

// Closes the matter of a reel once its abort is released: finishes it if that has not been done,
// then forgets it. Without a stored reel end it does nothing.
void TSecsGemTHDataClientTCPIP::ReelAbortReleased(int tape)
{
    if (!ReelEndOwed(tape)) return;
    if (!reelFinished_[tape - 1]) FinishOwedReel(tape);
    reelFinished_[tape - 1] = false;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, RegistryKey, [&](TRegistry& reg) {
        // "End" goes first, the reverse of the order of writing, so a deletion cut short leaves no
        // set that still looks owed.
        for (const char* what : {"End", "Summary", "ID", "UnitIDs"}) {
            const AnsiString value = OwedReelValue(what, tape);
            if (reg.ValueExists(value)) reg.DeleteValue(value);
        }
    });
    // Kept, the next reel's abort would finish this reel again in place of its own.
    if (!registry::Store::MakeDurable("reel end settled"))
        WindowLine("The settings file did not take that the reel end of Tape" + IntToStr(tape) +
                   " is through: a stop before it does would end the reel again !");
}
