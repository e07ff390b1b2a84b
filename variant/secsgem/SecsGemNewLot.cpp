// The new lot the SECS/GEM host orders with its recipe select: through the QM host, then the
// lot-start form, then the outcome back to both hosts.
#include "model/LotID.h"
#include "platform/rtl/Strings.h"
#include "secsgem/SecsGemClient.h"
#include "station/MotionHold.h"

AnsiString TSecsGemTHDataClientTCPIP::RefusalOf(const TSecsGemLinks& links)
{
    return links.NewLotRefusal ? links.NewLotRefusal() : AnsiString();
}

AnsiString TSecsGemTHDataClientTCPIP::NewLotErrorText(int code, bool remote,
                                                      const AnsiString& refusal)
{
    const AnsiString head = remote
                                ? "TH unable to complete start new lot process with Error Code: "
                                : "TH unable to complete start new lot process with error code: ";
    // The lot start's own reason, where its refusal said more than the code's text would.
    if (!refusal.empty())
        return head + IntToStr(code) + (remote ? ", Error Message: " : ": ") + refusal;
    const char* text = nullptr;
    switch (code) {
        case 1:
            text = "Error in Loading PLC Bin File !!";
            break;
        case 2:
            text = "Previous Lot is not end properly !!";
            break;
        case 3:
            text = "Unable to read yield data !!";
            break;
        case 4:
            text = "Unable to find ChipType !!";
            break;
        case 7:
            text = "Unable to start new lot in vision !!";
            break;
        case 8:
            text = "Please select ChipType with valid data !!";
            break;
        case 12:
            text = "Lot ID is used !!";
            break;
        default:
            break;
    }
    if (!text) return head + IntToStr(code) + " !!";
    return head + IntToStr(code) + (remote ? ", Error Message: " : ": ") + text;
}

void TSecsGemTHDataClientTCPIP::ClearTapeLabelData()
{
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    for (AnsiString& label : TapeLabelData) label.clear();
}

AnsiString TSecsGemTHDataClientTCPIP::CurrentChipType() const
{
    std::lock_guard<std::recursive_mutex> hold(valuesLock_);
    return ChipType;
}

int TSecsGemTHDataClientTCPIP::StartOrderedLot(
    const TSecsGemLotRecord& ordered, const AnsiString& runningChipType,
    const std::function<int(const AnsiString& chipType)>& start, bool remote)
{
    starting_ = &ordered;
    startingRemote_ = remote;
    beforeStart_.reset();
    // A start that owed the lot's announcements and then did not go through owes nothing, and
    // the link's record is the running lot's again.
    const auto notStarted = [&] {
        starting_ = nullptr;
        SetChipType(runningChipType);
        if (!beforeStart_) return;
        SetLotRecord(*beforeStart_);
        beforeStart_.reset();
        ForgiveStartingLot();
    };
    int code = 99;
    try {
        code = start ? start(CurrentChipType()) : 99;
    } catch (...) {
        notStarted();
        throw;
    }
    if (code >= 1) {
        notStarted();
        return code;
    }
    // A lot start that stored the lot without the call before its flush owes it all now.
    if (!beforeStart_) OweStartingLot();
    starting_ = nullptr;
    beforeStart_.reset();
    return 0;
}

void TSecsGemTHDataClientTCPIP::OweStartingLot()
{
    if (!starting_ || beforeStart_) return;
    const TSecsGemLotRecord& lot = *starting_;
    beforeStart_ = LotRecord();
    SetLotRecord(lot);
    if (links_.OweNewLotResult)
        links_.OweNewLotResult(lot.LotID, CurrentChipType(), lot.OperatorID, lot.ProductNo, "");
    if (startingRemote_) {
        const AnsiString body = EventReport103Body(lot);
        if (!body.empty()) Owed().Owe(kOwedEvent103, body);
    }
}

void TSecsGemTHDataClientTCPIP::ForgiveStartingLot()
{
    if (links_.ForgiveNewLotResult) links_.ForgiveNewLotResult();
    Owed().ForgiveNow(kOwedEvent103);
}

void TSecsGemTHDataClientTCPIP::StartRemoteNewLot(const AnsiString& list,
                                                  const TSecsGemLotRecord& ordered)
{
    const AnsiString& lotId = ordered.LotID;
    auto refuse = [this](const AnsiString& code, const AnsiString& text, const AnsiString& line) {
        if (links_.SendNewLotError) links_.SendNewLotError(code, text);
        ErrorWindow(text);
        Link.FileLine(line);
    };
    auto refuseWithCode = [&](int code, const AnsiString& refusal = AnsiString()) {
        const AnsiString text = NewLotErrorText(code, true, refusal);
        refuse(IntToStr(code), text, " Message: " + text + " !");
    };
    // The lot ID names the lot's register entry and its files: an empty one, or one the
    // operator's dialogs would refuse, is answered with the lot start's code for it before the
    // QM host makes its lot or the product database is copied for it.
    if (lotId.empty() || !CLotID::HasOnlyValidChars(lotId)) {
        refuseWithCode(lotId.empty() ? kEmptyLotIdCode : kInvalidLotIdCode);
        return;
    }
    // The lot start would refuse it too, but only after the QM host's acceptance had replaced
    // the product database the running lot works with.
    if (links_.LotOpen && links_.LotOpen()) {
        refuseWithCode(kLotOpenCode);
        return;
    }
    // The QM host's acceptance and the lot's start wait with the window's events running: the
    // machine is held across both, so End Lot, the run strip and the references pressed
    // meanwhile are refused; a start that came inside another step's wait (an end lot's, a bag
    // label's) is refused with it.
    if (const AnsiString step = station::HostStepBlockedBy(); !step.empty()) {
        refuseWithCode(kLotOpenCode,
                       "Unable to perform this action as " + step + " is in progress !");
        return;
    }
    const station::MotionHold motion(station::kHostLotStep);
    // The QM host's acceptance stores its chip type for the ordered lot; a lot that does not
    // start puts the running lot's back.
    const AnsiString runningChipType = CurrentChipType();
    if (!links_.RequestNewLot || !links_.RequestNewLot(list)) {
        SetChipType(runningChipType);  // accepted, but the product database did not come
        refuse("99", "Unable to New Lot by QM !",
               " Message: Unable to New Lot by QM (" + list + ") !");
        return;
    }
    const int code = StartOrderedLot(
        ordered, runningChipType,
        [&](const AnsiString& accepted) {
            return links_.SecsGemRemoteNewLot
                       ? links_.SecsGemRemoteNewLot(accepted, lotId, ordered.ProductNo, "")
                       : 99;
        },
        true);
    if (code >= 1) {
        refuseWithCode(code, RefusalOf(links_));
        return;
    }
    // Started: the ordered lot's unit validation is the PLC's.
    if (links_.WriteUnitValidationBit) links_.WriteUnitValidationBit(ordered.ActivatePPUpdate);
    if (links_.DunmirFormat && links_.DunmirFormat()) {
        if (!links_.RequestDunmirInfo || !links_.RequestDunmirInfo()) {
            // The lot stays started; the QM host hears of the refusal, not of the lot, and
            // neither host is owed the lot's start.
            ForgiveStartingLot();
            Link.FileLine(
                " Message: Unable to process Dunmir Info due to wrong format at New Lot with QM !");
            if (links_.SendNewLotError)
                links_.SendNewLotError("99", "Unable to process Dunmir Info due to wrong format !");
            ErrorWindow("Unable to process Dunmir Info due to wrong format at New Lot with QM !");
            return;
        }
    } else if (links_.IssueTcpDadudoCommand) {
        links_.IssueTcpDadudoCommand("mainform->btnStepperRef");
    }
    // Owed since the lot was stored: each goes once, now or when its link is next up.
    if (links_.SendNewLotResult) links_.SendNewLotResult();
    SendOwedEvents();
    ClearTapeLabelData();
    if (links_.SetLotActive) links_.SetLotActive(true);
}
