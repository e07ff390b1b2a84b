// OK of the new-lot options form: the entries checked in their order, the lot number registered
// and looked up, customer 1's tape label, device name, lot record and recipe, and the result the
// lot start reads.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "model/CreateNewLot.h"
#include "model/LotManagement.h"
#include "platform/db/Table.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"

#include <cctype>
#include <exception>

namespace {

const CStringTable& Messages()
{
    static const CStringTable table;
    return table;
}

bool IsNonZeroNumber(const AnsiString& text) { return StrToIntDef(Trim(text), 0) != 0; }

void History(const TCreateNewLotLinks& links, const AnsiString& text)
{
    if (!links.HistoryLine) return;
    const TDateTime now = Now();
    links.HistoryLine(DateToStr(now) + " " + TimeToStr(now) + "@# : " + text);
}

}  // namespace

bool TfrmCreateNewLot::HasOnlyValidLotIdChars(const AnsiString& text)
{
    return CLotID::HasOnlyValidChars(text, &InvalidLotIdChar);
}

bool TfrmCreateNewLot::CheckLotNoAgainstHostRules(const AnsiString& lot)
{
    return lotid::CheckAgainstHostRules(
        Links.HostLotIdRules ? Links.HostLotIdRules() : THostLotIdRules{}, lot);
}

void TfrmCreateNewLot::CloseCancelled()
{
    // A lot number this showing registered goes back to the register: the lot was not made.
    if (!registered_.empty()) {
        LotIdRegister.Delete(registered_);
        LotIdRegister.StartFinished();
    }
    registered_.clear();
    confirmation_.Decide(*this, vcl::mrCancel);
}

// L1 to L5. False when the processing ends here (the dialog stays open or has been cancelled).
bool TfrmCreateNewLot::LotNumberSteps(const AnsiString& lot)
{
    const CStringTable& m = Messages();
    if (!HasOnlyValidLotIdChars(lot)) {
        Warn(AnsiString("LotID contain invalid character : ") + InvalidLotIdChar + " !" + "\r\n" +
                 "Please key in valid LotID !",
             "Create New Lot - LotID");
        txtEditLotStHeaderLotNo->setText("");
        txtEditLotStHeaderLotNo->SetFocus();
        return false;
    }
    const THostLotIdRules rules = Links.HostLotIdRules ? Links.HostLotIdRules() : THostLotIdRules{};
    if (rules.Activate && !CheckLotNoAgainstHostRules(lot)) return false;

    if (!Links.NewLotPending || Links.NewLotPending()) {
        // A number this showing registered stays registered for the next OK; another number
        // typed since gives the earlier one back. A number registered before this showing
        // belongs to an earlier lot and is refused, never taken over.
        if (!registered_.empty() && registered_ != lot) {
            LotIdRegister.Delete(registered_);
            registered_.clear();
        }
        if (registered_.empty()) {
            if (!LotIdRegister.IsFree(lot)) {
                Warn(m.GetMsgLotIDNotAvailable(), "LotID - Availability");
                txtEditLotStHeaderLotNo->SetFocus();
                return false;
            }
            try {
                // Marked as starting until the lot is the station's: a kill before then
                // leaves the number to the next lot start to give back.
                if (!LotIdRegister.CreateStarting(lot)) {
                    Warn(m.GetMsgLotNoRegisterFailed(), "Lot Header - LotNo");
                    return false;
                }
                registered_ = lot;
            } catch (const CLotID::EInvalidLotID&) {
                Warn(m.GetMsgInvalidLotID(), "LotID - Invalid ID");
            } catch (const CLotID::ELotIDNotAvailable&) {
                Warn(m.GetMsgLotIDNotAvailable(), "LotID - Availability");
            } catch (const CLotID::ESystemResourcesError&) {
                Warn(m.GetMsgLotRegisterResourceProblem(), "LotID - System Resources");
            }
        }
    }

    const lotid::LotTableAnswer inTable = lotid::FindInLotTable(lot);
    if (inTable == lotid::LotTableAnswer::NotOpen) {
        Warn(m.GetMsgTableNotActive(), "Create New Lot - TableError");
        CloseCancelled();
        return false;
    }
    if (inTable == lotid::LotTableAnswer::Found) {
        Warn(m.GetMsgLotNoInDatabase(), "Create New Lot - LotNo");
        CloseCancelled();
        return false;
    }
    return true;
}

AnsiString TfrmCreateNewLot::ComposeDeviceName() const
{
    const AnsiString p = txtEditProgramName->Text();
    const AnsiString traveller = txtedtLotTravellerGrouping->Text();
    const AnsiString g = GrpLotTraveller->Visible() && traveller.rfind("G.", 0) == 0
                             ? traveller.substr(2)
                             : AnsiString();
    const CLotManagement* lots = Links.LotManagement;
    const bool retapeOption = lots && lots->ActivateRetapeOrTestNTapeOption;
    const bool sorterTraveller = lots && lots->ActivateTestNTapeUsingSorterLotTraveler;
    const bool ticked = cbRetapeOption->Checked();
    if (!SpcCalMode) {
        const int capability = Links.MachineCapability ? Links.MachineCapability() : -1;
        const int answer = Links.MachineModeAnswer ? Links.MachineModeAnswer() : 0;
        const bool tape = capability == 1 || (capability == 2 && answer == vcl::mrNo);
        if (!tape) return "S_" + p + "_";
        if (retapeOption) return ticked ? "T_" + p + "_" + g : "S_" + p + "_";
        return sorterTraveller ? "S_" + p + "_" + g : "T_" + p + "_" + g;
    }
    if (retapeOption) return ticked ? "T_" + p + "_" + g : "S_" + p + "_";
    return sorterTraveller ? "S_" + p + "_" : p;
}

// Every field of the lot record goes into the tester's ESC "P" frame, where ";" separates the
// fields and a control character ends the frame: such a field is refused, naming it.
bool TfrmCreateNewLot::CheckLotRecordFields()
{
    const struct {
        const char* name;
        vcl::TEdit* edit;
    } fields[] = {{"Lot No", txtEditLotStHeaderLotNo},
                  {"Operator ID", txtOperatorID},
                  {"Base Part", txtEditBasePart},
                  {"Device Name", editChiptypeFilter},
                  {"Lot Input Qty", txtLotInputQty}};
    for (const auto& f : fields)
        for (char c : f.edit->Text())
            if (c == ';' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                Warn(AnsiString(f.name) +
                         " must not hold ';' or a control character ! Please key in again !",
                     "Create New Lot - Lot Record");
                f.edit->SetFocus();
                return false;
            }
    return true;
}

bool TfrmCreateNewLot::DownloadServerRecipeDatabase()
{
    CLotManagement* lots = Links.LotManagement;
    if (!lots) return false;
    const AnsiString path = lots->ProductDirectoryDownloadPath;
    const auto fail = [this](const AnsiString& text) {
        History(Links, "Lot Management : " + text);
        vcl::Dialogs::MessageBox(text, "Lot Management", vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    };
    if (!lots->ServerDBFilesExist(path))
        return fail(
            "Server DB file not found, please counter check server DB file availability before "
            "new lot !");
    if (!lots->LocalDBFilesExist("DB\\"))
        return fail(
            "Local DB file not found, please counter check local DB file availability before new "
            "lot !");
    if (!lots->CopyServerDBToLocal(path, "DB\\"))
        return fail(
            "Fail to copy server DB file to local, please counter check LAN connection in "
            "TH PC !");
    if (Links.ReopenMasterTables) Links.ReopenMasterTables();
    vcl::Dialogs::MessageBox("Latest DB file download complete ! Proceed to New Lot !",
                             "Lot Management", vcl::MB_OK | vcl::MB_ICONINFORMATION);
    return true;
}

// The device recipe of customer 1's lot management. False when the processing ends here.
bool TfrmCreateNewLot::DeviceRecipe()
{
    const CLotManagement* lots = Links.LotManagement;
    if (lots && lots->ActivateTHServerRecipeManagement) {
        if (lots->ProductDirectoryDownloadPath.empty()) {
            Warn("Please check Product Info Download Path is available before use this !",
                 "TH Server Recipe Management (*Optional)");
            CloseCancelled();
            return false;
        }
        if (!DownloadServerRecipeDatabase()) {
            CloseCancelled();
            return false;
        }
        return true;
    }
    const TCreateNewLotLinks::TRecipeDatabase& db = Links.RecipeDatabase;
    if (!db.Activated || !db.Activated() || !db.Connect || !db.WriteRecipeFileHeader ||
        !db.RetrieveDevice) {
        Warn(
            "No TH recipe configuration found ! Please check the setting before start to use "
            "this lot management system !",
            "Create New Lot - Lot Management TH Recipe Setup");
        return false;
    }
    const auto status = [&db] { return db.StatusText ? db.StatusText() : AnsiString(); };
    const auto disconnect = [&db] {
        if (db.Disconnect) db.Disconnect();
    };
    const char* query = "SQL Server Query Connection";
    const auto cancel = [&](const AnsiString& caption) {
        disconnect();
        Warn(status(), caption);
        CloseCancelled();
        return false;
    };
    if (db.Connect() != 0) {
        Warn(status(), "SQL Server Connection");
        CloseCancelled();
        return false;
    }
    if (!db.WriteRecipeFileHeader()) return cancel("SQL Server Connection");
    const int capability = Links.MachineCapability ? Links.MachineCapability() : -1;
    const AnsiString device = editChiptypeFilter->Text();
    int found = 0;
    if (db.PriorityByMachineId && db.PriorityByMachineId()) {
        found = db.RetrieveDevice(capability, device,
                                  Links.Settings ? Links.Settings->MachineID : AnsiString());
        if (found == 3) {
            Warn(status() + "\r\n\r\n" +
                     "No record found with MachineID filter option !\r\nContinue to search "
                     "recipe record without MachineID !",
                 query);
            found = db.RetrieveDevice(capability, device, AnsiString());
            if (found != 0) return cancel(query);
        } else if (found > 0) {
            return cancel(query);
        }
    } else if (db.RetrieveDevice(capability, device, AnsiString()) != 0) {
        return cancel(query);
    }
    const bool imported = ImportDeviceRecipe();
    disconnect();
    if (!imported) {
        Warn("Unable to import data into DB !", "Data Import Option");
        CloseCancelled();
        return false;
    }
    if (Links.ReopenMasterTables) Links.ReopenMasterTables();
    return true;
}

void TfrmCreateNewLot::FinishConfirmation()
{
    TGlobalVariable* g = Links.Settings;
    NewLotStaffID = txtEditLotStStaffID->Text();
    NewLotTimeStamp = txtEditLotStTimeStamp->Text();
    NewLotNo = txtEditLotStHeaderLotNo->Text();
    if (Customer() == 1) {
        NewLotRecord = LotRecord;
        NewLotProgramName = txtEditProgramName->Text();
        NewLotBasePart = txtEditBasePart->Text();
    }
    if (g) {
        g->OperatorID = txtOperatorID->Text();
        g->ShiftID = txtShiftID->Text();
        g->LotInputQuantity = txtLotInputQty->Text();
        g->TimeStampStartLot = CreationStamp;
    }
    registered_.clear();  // the lot start owns the number now
    switch (rgTestProgram->ItemIndex()) {
        case 0:
            confirmation_.Decide(*this, vcl::mrIgnore);
            break;
        case 1: {
            const AnsiString filter = editChiptypeFilter->Text();
            if (Links.FilterChipTypes) Links.FilterChipTypes(filter);
            DeviceFilterApplied = !filter.empty();
            confirmation_.Decide(*this, vcl::mrOk);
            break;
        }
        default:
            LoadFromScanner = true;
            confirmation_.Decide(*this, vcl::mrYes);
    }
}

void TfrmCreateNewLot::ConfirmNewLot(short customerID)
{
    if (customerID != 0 && customerID != 1) return;
    const CStringTable& m = Messages();
    vcl::TEdit* lotEdit = txtEditLotStHeaderLotNo;
    const auto quantityAndOperator = [&](bool checkQty, bool checkOperator) {
        if (checkQty) {
            if (txtLotInputQty->Text().empty()) {
                Warn("Lot Input Qty cannot be blank !", "Create New Lot - Lot Input Qty");
                txtLotInputQty->SetFocus();
                return false;
            }
            if (!IsNonZeroNumber(txtLotInputQty->Text())) {
                Warn("Please key in number format only in this input field !",
                     "Create New Lot - Lot Input Qty");
                txtLotInputQty->setText("");
                txtLotInputQty->SetFocus();
                return false;
            }
        }
        if (checkOperator && txtOperatorID->Text().empty()) {
            Warn("Operator ID cannot be blank !", "Create New Lot - Operator ID");
            txtOperatorID->SetFocus();
            return false;
        }
        return true;
    };

    if (customerID == 0) {
        if (!quantityAndOperator(true, true)) return;
        lotEdit->setText(UpperCase(Trim(lotEdit->Text())));
        if (txtEditLotStStaffID->Text().empty() || Trim(txtEditLotStStaffID->Text()).empty()) {
            Warn(m.GetMsgStaffIDBlank(), "Create New Lot - StaffID");
            CloseCancelled();
            return;
        }
        if (lotEdit->Text().empty()) {
            Warn(m.GetMsgLotNoBlank(), "Create New Lot - LotID");
            lotEdit->SetFocus();
            CloseCancelled();
            return;
        }
        if (!LotNumberSteps(lotEdit->Text())) return;
        FinishConfirmation();
        return;
    }

    // Customer 1.
    if (ScanCountdownRunning) StopScanCountdown(true, false);
    confirmedProgram_ = 1;
    rgTestProgram->setItemIndex(1);
    if (!quantityAndOperator(Usable(txtLotInputQty), Usable(txtOperatorID))) return;
    lotEdit->setText(UpperCase(Trim(lotEdit->Text())));
    if (Trim(txtEditLotStStaffID->Text()).empty())
        Warn(m.GetMsgStaffIDBlank(), "Create New Lot - StaffID");
    if (lotEdit->Text().empty()) {
        Warn(m.GetMsgLotNoBlank(), "Create New Lot - LotID");
        lotEdit->SetFocus();
        return;
    }
    if (!LotNumberSteps(lotEdit->Text())) return;
    if (Usable(txtEditBasePart) && txtEditBasePart->Text().empty()) {
        Warn("Base Part cannot be blank !", "Create New Lot - Base Part");
        txtEditBasePart->SetFocus();
        return;
    }
    TGlobalVariable* g = Links.Settings;
    CLotManagement* lots = Links.LotManagement;
    const int capability = Links.MachineCapability ? Links.MachineCapability() : -1;
    const int answer = Links.MachineModeAnswer ? Links.MachineModeAnswer() : 0;
    if (capability == 1 || (capability == 2 && answer == vcl::mrNo)) {
        const AnsiString line = txtedtTapeLabelProductNoLine->Text();
        if (!SpcCalMode && g && g->TapeScannerType == 2 && g->ActivateScanner1) {
            const bool retapeOption = lots && lots->ActivateRetapeOrTestNTapeOption;
            if (!CheckTapeLabelLength()) return;
            if ((!retapeOption || cbRetapeOption->Checked()) && !CheckTapeLabelGrouping()) return;
            if (!retapeOption && !CheckLotNoAgainstTapeLabel()) return;
            TapeProductNo = line.substr(0, 10);
            g->LotTravellerGrouping = TravellerGrouping;
            g->TapeLabelProductNoLine = line;
            g->TapeLabelProductNo = TapeProductNo;
            if (lots) lots->SetRetapeOption(cbRetapeOption->Checked());
            g->SaveLotInformationSettings();
        } else if (SpcCalMode && lots && lots->ActivateTestNTapeUsingSorterLotTraveler && g) {
            if (!CheckTapeLabelLength() || !CheckLotNoAgainstTapeLabel()) return;
            g->LotTravellerGrouping.clear();
            g->TapeLabelProductNoLine = line;
            g->TapeLabelProductNo = line.substr(0, 10);
            lots->SetRetapeOption(false);
            g->SaveLotInformationSettings();
        }
    }
    if (lots && lots->ActivateLotManagement) {
        if (txtEditProgramName->Text().empty()) {
            Warn("Program Name cannot be blank !", "Create New Lot - Program Name");
            txtEditProgramName->SetFocus();
            return;
        }
        editChiptypeFilter->setText(ComposeDeviceName());
        if (g && (g->ActivateTesterNo1 || g->ActivateTesterNo2 || g->ActivateTesterNo3) &&
            editChiptypeFilter->Text().empty()) {
            Warn("Device Name cannot be blank !", "Create New Lot - Device Name");
            return;
        }
        if (!CheckLotRecordFields()) return;
        const AnsiString dummy = lots->ProtocolDummyValue;
        const auto orDummy = [&](const AnsiString& v) { return v.empty() ? dummy : v; };
        const AnsiString device = editChiptypeFilter->Text();
        LotRecord = lotEdit->Text() + ";" + orDummy(txtOperatorID->Text()) + ";" +
                    orDummy(txtEditBasePart->Text()) + ";" + device + ";" + device + ";" +
                    orDummy(txtLotInputQty->Text());
        if (!DeviceRecipe()) return;
    }
    if (Links.ProgramNameFeature && Links.ProgramNameFeature() &&
        txtEditProgramName->Text().empty()) {
        Warn("Program Name cannot be blank !", "Create New Lot - Program Name");
        txtEditProgramName->SetFocus();
        return;
    }
    if (Links.PartialReelRemoval && Links.PartialReelRemoval() && !CheckTapeLabelQuantities())
        return;
    FinishConfirmation();
}
