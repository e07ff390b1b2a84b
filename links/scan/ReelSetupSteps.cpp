/*
 * Carries the checks of a reel setup: whether a station may be used, what its reader scans, and
 * which lot data belong to the label. A step that fails tells the operator itself and reports it
 * through its result, so the caller need only stop. OpenLotDataQuery has to run before
 * ReadLotData, which reads the row the query stands on and copies it out through callbacks and the
 * reel record.
 */
#include "links/scan/ReelSetupSteps.h"

#include "links/scan/BarcodeGUI.h"
#include "links/scan/BarcodeLabel.h"
#include "platform/db/Query.h"
#include "platform/vcl/Dialogs.h"

#include <exception>
#include <string>

namespace reelsetup {

namespace {

int Box(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK)
{
    return vcl::Application->MessageBox(text, caption, flags);
}

bool Rescan(const AnsiString& text)
{
    return vcl::Dialogs::MessageDlg(text, vcl::mtConfirmation,
                                    vcl::TMsgDlgButtons{vcl::mbYes, vcl::mbNo}, 0) == vcl::mrYes;
}

}  // namespace

// Stations 1 and 2 refuse side "B", 3 and 4 refuse side "A", and from 5 on any side is refused.
// Station 3 with "B" passes if activated; station 5 passes only with an empty side.
bool AcceptStation(int station, bool activated, const AnsiString& side)
{
    const bool refused = station >= 5 ? !side.empty() : station >= 3 ? side == "A" : side == "B";
    if (activated && !refused) return true;
    Box("Tape" + std::to_string(station) + " Not Activated !", "frmBarcode->TapeStationSelect");
    return false;
}

void TellReaderNotOpen(int station, bool honeywell)
{
    const AnsiString n = std::to_string(station);
    if (honeywell)
        Box("Scanner port is not opened or not activated", "HoneyWell Scanner" + n + " - Com Port",
            vcl::MB_OK | vcl::MB_ICONERROR);
    else
        Box("Scanner port is not opened or not activated", "Scanner" + n + " - Com Port");
}

// Returns the valid label, or null once the scan is given up. With honeywell a timeout or invalid
// label ends it after one box; otherwise the operator may rescan without limit. The caller does
// not own the label.
const ILabelInfo* ScanLabel(CBarcodeGUI& p, bool honeywell, int waitMs,
                            const std::function<void()>& repaint)
{
    p.SetEnabled(true);
    const ILabelInfo* good = nullptr;
    for (;;) {
        if (repaint) repaint();
        // Each pass starts again from the first scan set, so a rescan does not carry on from the
        // failed one.
        p.ResetToFirstScanSet();
        p.StartScan(false);
        if (!p.WaitForScanResult(waitMs)) {
            if (honeywell) {
                Box("Scanner timeout !\r\nPlease scan barcode again !", "Barcode Validation",
                    vcl::MB_OK | vcl::MB_ICONERROR);
                break;
            }
            if (Rescan("Scanner has timeout. Rescan?")) continue;
            break;
        }
        const IBarcodeLabel* label = p.GetScannedLabel();
        // The cast gives null for a label type without ILabelInfo, which is then treated as
        // invalid.
        const auto* info = dynamic_cast<const ILabelInfo*>(label);
        if (label && info && label->IsValid()) {
            good = info;
            break;
        }
        if (honeywell) {
            Box("Invalid barcode !\r\nPlease scan valid barcode !", "Barcode Validation",
                vcl::MB_OK | vcl::MB_ICONERROR);
            break;
        }
        if (!Rescan("Invalid barcode. Rescan?")) break;
    }
    // Every way out of the loop is a break, so the processor is switched off again on success and
    // failure alike.
    p.SetEnabled(false);
    return good;
}

void OpenLotDataQuery(db::TQuery& q, const AnsiString& bauNo, const AnsiString& grouping,
                      int reelQty)
{
    q.Close();
    q.SQL()->Clear();
    // The label's values are parameters of the statement, never part of its text.
    q.SQL()->Add(
        "SELECT * FROM Sub_Type S, Chip_Type C, ReelInfo R WHERE S.ChipType = C.ChipType AND "
        "S.ReelType = R.ReelType AND S.BauNo = :BauNo AND S.Grouping = :Grouping AND R.ReelQty = "
        ":ReelQty ORDER BY S.ChipType");
    // The parameters are named in the SQL text, so they can be set only after it has been added.
    q.ParamByName("BauNo")->setAsString(bauNo);
    q.ParamByName("Grouping")->setAsString(grouping);
    q.ParamByName("ReelQty")->setAsInteger(reelQty);
    q.Open();
}

// Stops at the first bad column with that column's box. Values already passed to setField or
// stored in reel stay there, so after false they may be only partly filled.
bool ReadLotData(db::TQuery& q, const std::function<void(const char*, const AnsiString&)>& setField,
                 TReelData& reel, const std::function<void(std::int16_t)>& fcBin)
{
    struct Column {
        const char* field;
        const char* text;
        const char* caption;
    };
    static const Column kLot[] = {
        {"ChipType", "Cannot find ChipType !", "Start Lot - Cant Find ChipType"},
        {"ZU300No1TestFile", "Cannot find Test Program for Tester No.1",
         "Start Lot - Test1 Test Program"},
        {"ZU300No2TestFile", "Cannot find Test Program for Tester No.2",
         "Start Lot - Test2 Test Program"},
        {"ZU300No1CalFile", "Cannot find Test Program for Tester No.1",
         "Start Lot - Test1 Calibration Program"},
        {"ZU300No2CalFile", "Cannot find Test Program for Tester No.2",
         "Start Lot - Test2 Calibration Program"},
        {"ControlFile", "Control File Name not valid !", "Start Lot - Control File Validation"},
    };
    const bool empty = q.Eof();
    for (const Column& c : kLot) {
        // With no row found each lookup counts as missing, so the first entry, ChipType, gives the
        // message.
        const db::TField* f = empty ? nullptr : q.FindField(c.field);
        if (!f) {
            Box(c.text, c.caption);
            return false;
        }
        if (setField) setField(c.field, f->AsString());
    }
    // A missing column and a value that is no integer both give false, and out keeps its old
    // value.
    auto integer = [&](const std::string& field, std::int32_t& out) {
        const db::TField* f = q.FindField(field);
        if (!f) return false;
        try {
            out = f->AsInteger();
        } catch (const std::exception&) {
            return false;
        }
        return true;
    };
    for (int slot = 1; slot <= 10; ++slot) {
        std::int32_t v = 0;
        if (!integer("MCResult" + std::to_string(slot), v)) {
            Box("Bin No not valid !", "Start Lot - BinNo Validation");
            return false;
        }
        // Slots run from 1 to 10 to match the column names, so element 0 is not written.
        reel.MCResult[std::size_t(slot)] = std::int16_t(v);
    }
    // Called only once all ten bins have been read, with the bin of slot 1.
    if (fcBin) fcBin(reel.MCResult[1]);
    const struct {
        const char* field;
        std::int32_t TReelData::*to;
        const char* text;
        const char* caption;
    } kNumbers[] = {
        {"ReelQty", &TReelData::ReelQty, "Reel Qty for Tape Station is not valid !",
         "Start Lot -ReelInfo Validation"},
        {"Leader", &TReelData::Leader, "Leader for Tape Station is not valid !",
         "Start Lot - LeaderInfo Validation"},
        {"Trailer", &TReelData::Trailer, "Trailer for Tape Station is not valid !",
         "Start Lot - TrailerInfo Validation"},
    };
    // Each number goes straight into the reel member its table entry points to.
    for (const auto& c : kNumbers)
        if (!integer(c.field, reel.*c.to)) {
            Box(c.text, c.caption);
            return false;
        }
    return true;
}

}  // namespace reelsetup
