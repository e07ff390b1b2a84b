// The lot start form's test programs of a continued lot with its full-bin-map request, and the
// restart the control codes ask for at a new lot.
#include "core/GlobalVariable.h"
#include "model/ControlFile.h"
#include "model/FlexiBin.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotCommon.h"

#include <string>

using startlot::Ask;
using startlot::Box;
using startlot::Call;
using startlot::Messages;

namespace {

// The tester sites 1 to 4 in the order the testers take them: the edit of each, the running
// lot's program of each, and where each stands in a chip type's record.
struct Site {
    vcl::TEdit* TfrmStartLot::*edit;
    AnsiString TGlobalVariable::*running;
    size_t field;
};
constexpr Site kSites[] = {
    {&TfrmStartLot::txtEditLotStTesterNo1TestFile, &TGlobalVariable::MC1TestFile, 0},
    {&TfrmStartLot::txtEditLotStTesterNo2TestFile, &TGlobalVariable::MC2TestFile, 2},
    {&TfrmStartLot::txtEditLotStTesterNo1CalFile, &TGlobalVariable::MC1CalFile, 1},
    {&TfrmStartLot::txtEditLotStTesterNo2CalFile, &TGlobalVariable::MC2CalFile, 3},
};

AnsiString ProgramCaption(int site)
{
    return "Start Lot - Test" + std::to_string(site) + " Test Program";
}

}  // namespace

bool TfrmStartLot::UploadTestProgramsForContinue()
{
    const CStringTable& m = Messages();
    const TGlobalVariable* g = Links.Settings;
    const AnsiString chip = txtEditChipType->Text();
    if (chip.empty()) {
        Box(m.GetMsgChipTypeNotSelected(), "Start Lot - ChipType Selection");
        return false;
    }
    if (g && chip != g->ChipType) {
        Box(m.GetMsgContinueLotNewChipType(), "Start Lot - ChipType");
        return false;
    }
    if (g && txtEditControlFile->Text() != g->ControlFile) {
        Box(m.GetMsgContinueNewControlFile(), "Start Lot - Control File");
        return false;
    }
    for (int site = 1; site <= 4; ++site) {
        const Site& s = kSites[site - 1];
        const AnsiString text = (this->*s.edit)->Text();
        if (text.empty()) {
            Box(m.GetMsgTestProgramNotSelected(std::to_string(site)), ProgramCaption(site));
            return false;
        }
        if (g && text != g->*s.running) {
            Box(m.GetMsgContinueLotNewTestProgram(), ProgramCaption(site));
            return false;
        }
    }
    const std::optional<TChipTypeRecord> record =
        Links.ChipTypeRecord ? Links.ChipTypeRecord(chip) : std::nullopt;
    if (!record) {
        Box(m.GetMsgChipTypeNotFound(), "Start Lot - Locate ChipType");
        return false;
    }
    if (record->controlFile.value_or("") != txtEditControlFile->Text()) {
        Box(m.GetMsgContinueNewControlFile(), "Start Lot");
        return false;
    }
    ParseControlFile(txtEditControlFile->Text());
    for (int site = 1; site <= 4; ++site) {
        const std::optional<AnsiString>& field = record->testerFiles[kSites[site - 1].field];
        if (!field) {
            Box(m.GetMsgTestFileExtractError(std::to_string(site)),
                "Start Lot - Test" + std::to_string(site) + " FileData");
            return false;
        }
        if (*field != (this->*kSites[site - 1].edit)->Text()) {
            Box(m.GetMsgContinueLotNewTestProgram(), ProgramCaption(site));
            return false;
        }
    }
    return Ask(Links.UploadTestProgramsOfEdits, false, true, true);
}

void TfrmStartLot::RequestFullBinMapIfWanted()
{
    // The host maps the bins of the lot proper: none is asked during a pre-run, nor while a map
    // is held (a continued lot keeps its map, and a second map from the host would be refused).
    const CFlexiBin* flexi = Links.FlexiBin;
    if (!flexi || !flexi->SorterActivated || Ask(Links.Side1PrerunActive, false)) return;
    if (flexi->HasLocationMap()) return;
    if (Ask(Links.QMLinkActivated, false))
        Call(Links.SendQMFullBinMapRequest);
    else
        Call(Links.RequestTester2FullBinMap);
}

bool TfrmStartLot::CheckControlFileRestart(const AnsiString& codes)
{
    const AnsiString running = Links.Settings ? Links.Settings->ControlFile : AnsiString();
    bool restart = false;
    for (const char* command : {"#C1", "#C2"}) {
        if (!controlfile::Has(codes, command)) continue;
        restart = !controlfile::Has(running, command);
        break;
    }
    CloseMainFormAfterOK = restart;
    if (!restart) return false;
    Box("You have make Changes in Control File, Kavron will exit to make change.", "");
    ParseControlFile(codes);
    const std::optional<TChipTypeRecord> record =
        Links.ChipTypeRecord ? Links.ChipTypeRecord(txtEditChipType->Text()) : std::nullopt;
    for (int site : {1, 3, 2, 4}) {
        const Site& s = kSites[site - 1];
        const std::optional<AnsiString> field =
            record ? record->testerFiles[s.field] : std::optional<AnsiString>();
        if (!field) {
            Box(Messages().GetMsgTestFileExtractError(std::to_string(site)),
                "Start Lot - Test" + std::to_string(site) + " FileData");
            continue;
        }
        (this->*s.edit)->setText(*field);
    }
    return true;
}
