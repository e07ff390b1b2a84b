// The variable table the host reads (VIDs 101 to 181), the two it may set and the recipe
// select's parameters.
#include "core/DateUtils.h"
#include "core/GlobalVariable.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"

namespace {

// VID 101 onwards, in order; all text except 177, a list.
const char* const kVidNames[] = {
    "LotNo",
    "LotStartTime",
    "LotEndTime",
    "LotContinueTime",
    "ChipTypeName",
    "ControlFile",
    "OperatorID",
    "3DVisionRecipe",
    "CurrentTestTime",
    "CurrentUPH",
    "CurrentCycleTime",
    "ApplicationName",
    "MachineStatus",
    "BowlStatus",
    "Tape1ProductNo",
    "Tape2ProductNo",
    "Tape3ProductNo",
    "Tape4ProductNo",
    "Tape5ProductNo",
    "Tape6ProductNo",
    "Tape1Grouping",
    "Tape2Grouping",
    "Tape3Grouping",
    "Tape4Grouping",
    "Tape5Grouping",
    "Tape6Grouping",
    "QATapeQuantity",
    "TapeReelScanRate",
    "TestProbe1LifeSpan",
    "TestProbe2LifeSpan",
    "TestProbe3LifeSpan",
    "TestProbe4LifeSpan",
    "TestProbe5LifeSpan",
    "TestProbe6LifeSpan",
    "SorterChuteA1LifeSpan",
    "SorterChuteA2LifeSpan",
    "SorterChuteB1LifeSpan",
    "SorterChuteB2LifeSpan",
    "InsertionALifeSpan",
    "InsertionBLifeSpan",
    "ColletLifeSpan",
    "Tape1SealingActuatorLifeSpan",
    "Tape2SealingActuatorLifeSpan",
    "Tape3SealingActuatorLifeSpan",
    "Tape4SealingActuatorLifeSpan",
    "Tape5SealingActuatorLifeSpan",
    "Tape6SealingActuatorLifeSpan",
    "Insertion1TotalQty",
    "Insertion2TotalQty",
    "TotalBinAndTapeQuantity",
    "TotalAssistDownTime",
    "TotalAssistCount",
    "SmartBinThreshold",
    "TapeSealingTime",
    "VacuumStopTime",
    "VibratorBowlTime",
    "TurretReferenceTime",
    "Tape1SealingTemperature",
    "Tape2SealingTemperature",
    "Tape3SealingTemperature",
    "Tape4SealingTemperature",
    "Tape5SealingTemperature",
    "Tape6SealingTemperature",
    "Tape1CutterLifeSpan",
    "Tape2CutterLifeSpan",
    "Tape3CutterLifeSpan",
    "Tape4CutterLifeSpan",
    "Tape5CutterLifeSpan",
    "Tape6CutterLifeSpan",
    "ClamperLifeSpan",
    "UnitID",
    "PocketNumber",
    "BinResult",
    "BinCode",
    "BinDescription",
    "ReelID",
    "UnitIDList",
    "SorterAirPurgeValue",
    "BinResultDescription",
    "TestNestOrPickupHeadNumber",
    "TestNestOrPickupHeadCounterInALot",
};
// 181 - 101 + 1 = 81: the table must have one name for each VID, because GetVidDefinition indexes
// it by the VID less 101.
static_assert(sizeof kVidNames / sizeof kVidNames[0] == 81);

// Calls a hook if it is set and otherwise gives the empty value of its result type: 0 for a
// number, an empty text, or an optional without a value. Callers that need another default test
// for it themselves.
template <class F, class... A>
auto Ask(const F& hook, A... args) -> decltype(hook(args...))
{
    if (!hook) return {};
    return hook(args...);
}

AnsiString Unsigned(unsigned value) { return IntToStr(value); }

}  // namespace

// Gives "number,name,type", such as "101,LotNo,A" or "177,UnitIDList,L". A VID outside 101 to 181
// gives an empty text, which also keeps the table index in range.
AnsiString TSecsGemTHDataClientTCPIP::GetVidDefinition(unsigned vid)
{
    if (vid < 101 || vid > 181) return "";
    return IntToStr(vid) + "," + kVidNames[vid - 101] + (vid == 177 ? ",L" : ",A");
}

// Answers the present value of a VID as text. Single VIDs are settled in the switch and runs of
// like ones by the range tests after it; together they cover 101 to 181. A missing source gives an
// empty text or "0", depending on the VID.
AnsiString TSecsGemTHDataClientTCPIP::GetVidValue(unsigned vid) const
{
    const TGlobalVariable* g = globals_;
    // Reads a text member chosen by pointer, or gives an empty text while there are no globals.
    auto text = [g](AnsiString TGlobalVariable::*const member) {
        return g ? g->*member : AnsiString();
    };
    // Indexed by the VID less 115, and the group table by the VID less 121, so the order of the
    // tapes here decides which one the host is told about.
    AnsiString TGlobalVariable::*const tapeLots[] = {
        &TGlobalVariable::Tape1ScanLotNo, &TGlobalVariable::Tape2ScanLotNo,
        &TGlobalVariable::Tape3ScanLotNo, &TGlobalVariable::Tape4ScanLotNo,
        &TGlobalVariable::Tape5ScanLotNo, &TGlobalVariable::Tape6ScanLotNo};
    AnsiString TGlobalVariable::*const tapeGroups[] = {
        &TGlobalVariable::Tape1ScanGroup, &TGlobalVariable::Tape2ScanGroup,
        &TGlobalVariable::Tape3ScanGroup, &TGlobalVariable::Tape4ScanGroup,
        &TGlobalVariable::Tape5ScanGroup, &TGlobalVariable::Tape6ScanGroup};
    switch (vid) {
        case 101:
            return text(&TGlobalVariable::StartLotNo);
        case 102:
            return text(&TGlobalVariable::TimeStampNewLot);
        case 103:
            return text(&TGlobalVariable::TimeStampEndLot);
        case 104:
            return text(&TGlobalVariable::TimeStampContinueLot);
        case 105:
            return text(&TGlobalVariable::ChipType);
        case 106:
            return text(&TGlobalVariable::ControlFile);
        case 107:
            return text(&TGlobalVariable::StaffID);
        case 108:
            return Ask(links_.PackageType);
        case 109:
        case 110:
        case 111: {
            if (!links_.CycleTexts) return "";
            // VIDs 109, 110 and 111 take entries 0, 1 and 2 of the hook's result.
            return links_.CycleTexts()[vid - 109];
        }
        case 112:
            return Ask(links_.ApplicationVersion);
        case 113:
            return Ask(links_.MachineStatusCaption);
        case 114:
            return Ask(links_.BowlStatusCaption);
        case 127:
            return g ? IntToStr(g->QASampleValue) : "0";
        case 128:
            return g ? IntToStr(g->ScanRate) : "0";
        case 135:
        case 136:
        case 137:
        case 138:
            // VIDs 135 to 138 read counters 9 to 12. The run 129 to 134 further down reads
            // counters 1 to 6 of the same hook, so the numbers do not follow on from one run to
            // the next.
            return Unsigned(Ask(links_.LifespanCounter, int(vid - 135 + 9)));
        case 139:
        case 140:
            // VIDs 139 and 140 read counters 8 and 9 of the second counter hook. The others on it
            // are 141 for counter 1, 142 to 147 for 2 to 7, 164 to 169 for 10 to 15, and 170 for
            // 16; each of the sixteen is read by one VID.
            return Unsigned(Ask(links_.LifespanOtherCounter, int(vid - 139 + 8)));
        case 141:
            return Unsigned(Ask(links_.LifespanOtherCounter, 1));
        case 148:
        case 149: {
            const auto counts = Ask(links_.InsertionCounts);
            // Both a hook that is not set and one that has no counts end up as "0" here.
            return counts ? (*counts)[vid - 148] : AnsiString("0");
        }
        case 150:
            return IntToStr(Ask(links_.YieldTotal));
        case 151:
            return velmarke::FormatDuration(Ask(links_.AssistDowntimeSeconds), "d", "h", "m", "s");
        case 152:
            return Unsigned(Ask(links_.AssistCount));
        case 153:
            return Unsigned(Ask(links_.BinFullReachThreshold));
        case 154:
        case 155:
        case 156:
        case 157:
            // VIDs 154 to 157 ask for timers 1 to 4.
            return Ask(links_.UserTimer, int(vid - 153));
        case 170:
            return Unsigned(Ask(links_.LifespanOtherCounter, 16));
        case 171:
        case 172:
        case 173:
        case 174:
        case 175:
        case 176:
        case 177: {
            // The last reel's values are set on the hand-over thread.
            std::lock_guard<std::recursive_mutex> hold(valuesLock_);
            // The order must follow the VIDs 171 to 177, as the entry is picked by the VID less
            // 171.
            const AnsiString* const own[] = {&UnitID,         &PocketNumber, &BinResult, &BinCode,
                                             &BinDescription, &ReelID,       &UnitIDList};
            return *own[vid - 171];
        }
        case 179:
            // A fixed answer to a query; the real description travels in event 104, which
            // SendUnitResultEvent builds from its own argument.
            return "Unknown";
        default:
            break;
    }
    if (vid >= 115 && vid <= 120) return text(tapeLots[vid - 115]);
    if (vid >= 121 && vid <= 126) return text(tapeGroups[vid - 121]);
    if (vid >= 129 && vid <= 134) return Unsigned(Ask(links_.LifespanCounter, int(vid - 128)));
    if (vid >= 142 && vid <= 147)
        return Unsigned(Ask(links_.LifespanOtherCounter, int(vid - 142 + 2)));
    if (vid >= 164 && vid <= 169)
        return Unsigned(Ask(links_.LifespanOtherCounter, int(vid - 164 + 10)));
    // These VIDs have a fixed answer. For 180 and 181 the real numbers go out with event 106, from
    // the arguments of its sender.
    if ((vid >= 158 && vid <= 163) || vid == 178 || vid == 180 || vid == 181) return "0";
    // Reached only by a VID outside 101 to 181.
    return "";
}

// Takes VID 2 with values 0 to 2 and VID 20 with values 0 to 5. Any other pair gives false and
// leaves both states as they were, so VID 2 with value 3 changes nothing.
bool TSecsGemTHDataClientTCPIP::UpdateVid(int vid, int value)
{
    // Only the values the status bar can show: anything else would stand for no state at all.
    if (vid == 2 && value >= 0 && value <= 2) {
        CommState = value;
        return true;
    }
    if (vid == 20 && value >= 0 && value <= 5) {
        ControlState = value;
        return true;
    }
    return false;
}

// Copies the lot part of this object out as one piece under the lock, so the fields of the copy
// belong together. Changing the copy has no effect until it is put back.
TSecsGemLotRecord TSecsGemTHDataClientTCPIP::LotRecord() const
{
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    return static_cast<const TSecsGemLotRecord&>(*this);
}

// Replaces the lot fields in memory only; the object's other members are untouched. A caller that
// needs them to outlast the program must save as well, as SetLotRecord does.
void TSecsGemTHDataClientTCPIP::PutLotRecord(const TSecsGemLotRecord& record)
{
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    static_cast<TSecsGemLotRecord&>(*this) = record;
}

void TSecsGemTHDataClientTCPIP::SetLotRecord(const TSecsGemLotRecord& record)
{
    PutLotRecord(record);
    SaveToRegistry();
}

// Fills one field of the record by its name, in any letter case. A name that is not known changes
// nothing and is not reported.
void TSecsGemTHDataClientTCPIP::ApplyParameter(TSecsGemLotRecord& record, const AnsiString& name,
                                               const AnsiString& value)
{
    const AnsiString key = UpperCase(name);
    // The names must be in capitals, as they are compared with the upper-cased key. OPERATORID and
    // OPID fill the same field, as do DEVICEGROUP and DEVICE, so the later of two in a list wins.
    const std::pair<const char*, AnsiString TSecsGemLotRecord::*> fields[] = {
        {"PPID", &TSecsGemLotRecord::PPID},
        {"LOTID", &TSecsGemLotRecord::LotID},
        {"OPERATORID", &TSecsGemLotRecord::OperatorID},
        {"OPID", &TSecsGemLotRecord::OperatorID},
        {"LOTQTY", &TSecsGemLotRecord::LotQty},
        {"DEVICEGROUP", &TSecsGemLotRecord::DeviceGroup},
        {"DEVICE", &TSecsGemLotRecord::DeviceGroup},
        {"PROFILE", &TSecsGemLotRecord::ProfileName},
        {"FAMILY", &TSecsGemLotRecord::FamilyName},
        {"SUBFAMILY", &TSecsGemLotRecord::SubFamilyName},
        {"OPERATION", &TSecsGemLotRecord::OperationCode},
        {"EPA", &TSecsGemLotRecord::EPACode},
        {"PRODUCT", &TSecsGemLotRecord::ProductNo},
        {"FACILITY", &TSecsGemLotRecord::FacilityName},
        {"PROCESSNAME", &TSecsGemLotRecord::ProcessName},
        {"CHIPTYPE", &TSecsGemLotRecord::ChipTypeName},
        {"OPNAME", &TSecsGemLotRecord::OperationName},
    };
    for (const auto& [n, field] : fields) {
        if (key == n) {
            record.*field = value;
            return;
        }
    }
    // The one parameter that is a switch: exactly "1" turns it on, and any other value, an empty
    // one included, turns it off.
    if (key == "UNITVALIDATION") record.ActivatePPUpdate = value == "1";
}

// Applies the items in order and returns their texts joined with "|", including those whose name
// matched no field. "PPID,P9|LOTID,L5" fills the recipe and the lot ID.
AnsiString TSecsGemTHDataClientTCPIP::ApplyParameterList(TSecsGemLotRecord& record,
                                                         const AnsiString& list)
{
    // The same items, separated by "|" as the QM host takes them; an item without a comma has
    // no name and fills nothing.
    AnsiString result;
    bool first = true;
    for (const secsgem::ParameterItem& item : secsgem::SplitParameterList(list)) {
        ApplyParameter(record, item.name, item.value);
        if (!first) result += "|";
        result += item.text;
        first = false;
    }
    return result;
}

// The lock is held from reading the record to putting it back, so no change made under it in
// between is overwritten. LotRecord and PutLotRecord take it again, which works because it is
// recursive. Unlike the list form, this one does not save to the registry.
void TSecsGemTHDataClientTCPIP::ApplyParameter(const AnsiString& name, const AnsiString& value)
{
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    TSecsGemLotRecord record = LotRecord();
    ApplyParameter(record, name, value);
    PutLotRecord(record);
}

// The whole list is applied to a copy that is put back once, so a reader using the lock sees
// either none or all of the new values.
AnsiString TSecsGemTHDataClientTCPIP::ApplyParameterList(const AnsiString& list)
{
    AnsiString result;
    {
        std::lock_guard<std::recursive_mutex> hold(valuesLock_);
        TSecsGemLotRecord record = LotRecord();
        result = ApplyParameterList(record, list);
        PutLotRecord(record);
    }
    // Saved once for the whole list, after this method has given up its hold on the lock.
    SaveToRegistry();
    return result;
}
