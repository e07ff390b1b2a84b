// The vision recipe transfer of the lot start form: which vision gets which lot name and recipe,
// and what each lot flow does when a vision refuses.
#include "core/GlobalVariable.h"
#include "links/vision/Vision.h"
#include "model/LotID.h"
#include "model/LotManagement.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Dialogs.h"
#include "ui/lot/StartLot.h"

namespace {

// What the operator and the error history are told when a transfer is refused; an empty box
// means the flow shows none.
struct Refusal {
    const char* box;
    const char* caption;
    const char* log;
};

constexpr const char* kRecipeCaption = "Start Lot - Vision Recipe Transfer";
constexpr const char* kRecipeCaptionB = "Start Lot - Vision B Recipe Transfer";
constexpr const char* kUnable = "Unable to transfer vision recipe to Vision System!";
constexpr const char* kLog =
    "Vision Start Lot : Unable to transfer vision recipe to Vision System!";
constexpr const char* kLogB =
    "Vision B Start Lot : Unable to transfer vision recipe to Vision System!";

// The transfers every flavour shares: both visions of the twin machine, one vision (the twin's
// only one, or a single machine's vision A), a single machine's vision B.
enum class Target { Both, One, VisionB };

Refusal SharedRefusal(TfrmStartLot::VisionTransfer variant, Target target)
{
    using V = TfrmStartLot::VisionTransfer;
    switch (variant) {
        case V::Continue:
            return {"", "",
                    target == Target::VisionB ? "NEW Lot(CT): Vision B new lot fail"
                                              : "NEW Lot(CT): Vision new lot fail"};
        case V::ChipType:
            if (target == Target::Both)
                return {"", "",
                        "Vision Start Lot : Unable to transfer vision recipe to Vision System A / "
                        "B !"};
            return {"", "", target == Target::VisionB ? kLogB : kLog};
        case V::Standard:
        case V::ScannerLoad:
            break;
    }
    switch (target) {
        case Target::Both:
            return {"Unable to transfer vision recipe to Vision System A!", kRecipeCaption,
                    "Vision Start Lot : Unable to transfer vision recipe to Vision System A!"};
        case Target::One:
            return {kUnable, kRecipeCaption, kLog};
        case Target::VisionB:
            break;
    }
    return {kUnable, kRecipeCaptionB, kLogB};
}

}  // namespace

bool TfrmStartLot::TransferVisionRecipe(VisionTransfer variant)
{
    RefreshMachineInfo();
    TfrmVision* vision = Vision ? Vision : frmVision;
    const bool visionA = Settings && Settings->ActivateVision;
    const bool visionB = Settings && Settings->ActivateVision2;
    if (!vision || (!visionA && !visionB)) return true;
    const AnsiString lot = NewLotNo;
    const bool customer1 = MachineInfo.customerID == 1;
    const int tagB = vision->VitVision2->Tag();
    const auto recipe = [this] { return txtPackageType->Text(); };
    const auto takeBasePart = [this] { txtPackageType->setText(NewLotBasePart); };

    const auto refused = [&](const Refusal& r) {
        const AnsiString stamp = DateToStr(Now()) + " " + TimeToStr(Now()) + "@# : " + r.log;
        // The number goes back to the register first: the flow's undo below reloads the form.
        ReleaseNewLotNumber();
        if (variant == VisionTransfer::Continue) {
            paMessage->setCaption(r.log);
            if (HistoryLog) HistoryLog(stamp);
            SetButtonsByLotState();
            return false;
        }
        if (*r.box) vcl::Dialogs::MessageBox(r.box, r.caption, vcl::MB_OK);
        if (HistoryLog) HistoryLog(stamp);
        btnCancelClick(this);
        return false;
    };

    if (MachineInfo.machineType == 1) {
        if (customer1 && variant == VisionTransfer::Standard) takeBasePart();
        if (recipe().empty()) return true;
        if (visionA && visionB) {
            if (!vision->StartNewLotBothVisions(lot + "(A)", recipe(), lot + "(B)", recipe()))
                return refused(SharedRefusal(variant, Target::Both));
        } else if (!vision->StartNewLot(lot, recipe())) {
            return refused(SharedRefusal(variant, Target::One));
        }
        return true;
    }

    if (variant != VisionTransfer::ChipType) {
        if (customer1 && variant == VisionTransfer::Standard) takeBasePart();
        if (visionA && !recipe().empty() && !vision->StartNewLot(lot, recipe()))
            return refused(SharedRefusal(variant, Target::One));
        if (visionB && !recipe().empty() && !vision->StartNewLotByTag(lot, recipe(), tagB))
            return refused(SharedRefusal(variant, Target::VisionB));
        return true;
    }

    // The chip type chosen in the create-new-lot dialog: customer 1 sends its base part, by
    // recipe mode, and with the sort or tape prefix where the machine asks for one.
    const bool traveler = LotManagement && LotManagement->ActivateLotManagement &&
                          LotManagement->ActivateTestNTapeUsingSorterLotTraveler;
    if (visionA) {
        if (customer1) {
            takeBasePart();
            const bool prefixes = Settings->ActivateToSendSortOrTapeModePrefixToVision;
            if (!RecipeModeSpcCal && prefixes) {
                const int capability = MachineInfo.capability;
                AnsiString prefix;
                Refusal r{"", "", kLog};
                if (capability == 0) {
                    prefix = "S";
                } else if (capability == 1) {
                    prefix = "T";
                    r = {"Unable to transfer vision recipe to Vision System !", kRecipeCaption,
                         kLog};
                } else if (capability == 2 && MachineModeAnswer == vcl::mrYes) {
                    prefix = "S";
                    r = {"Unable to transfer vision recipe to Vision System With Prefix \"S\" !",
                         kRecipeCaption,
                         "Vision Start Lot : Unable to transfer vision recipe to Vision System "
                         "With Prefix \"S\" !"};
                } else if (capability == 2 && MachineModeAnswer == vcl::mrNo) {
                    prefix = "T";
                    r = {"Unable to transfer vision recipe to Vision System With Prefix \"T\" !",
                         kRecipeCaption,
                         "Vision Start Lot : Unable to transfer vision recipe to Vision System "
                         "With Prefix \"T\"!"};
                }
                if (!prefix.empty() && !vision->StartNewLotWithEndPrefix(1, lot, recipe(), prefix))
                    return refused(r);
            } else if (!RecipeModeSpcCal || traveler) {
                if (!vision->StartNewLot(lot, recipe()))
                    return refused({kUnable, kRecipeCaption, kLog});
            }
        } else if (!recipe().empty() && !vision->StartNewLot(lot, recipe())) {
            return refused(SharedRefusal(variant, Target::One));
        }
    }
    if (visionB) {
        if (customer1) {
            takeBasePart();
            if ((!RecipeModeSpcCal || traveler) && !vision->StartNewLotByTag(lot, recipe(), tagB))
                return refused({kUnable, kRecipeCaptionB, kLogB});
        } else if (!recipe().empty() && !vision->StartNewLotByTag(lot, recipe(), tagB)) {
            return refused(SharedRefusal(variant, Target::VisionB));
        }
    }
    return true;
}

void TfrmStartLot::ReleaseNewLotNumber()
{
    CLotID ids;
    ids.Delete(NewLotNo);
    ids.StartFinished();
    if (!NewLotNumberHeld) return;
    NewLotNumberHeld = false;
    if (!Settings) return;
    Settings->OperatorID = KeptLotRecord.operatorId;
    Settings->ShiftID = KeptLotRecord.shiftId;
    Settings->LotInputQuantity = KeptLotRecord.inputQuantity;
    Settings->TimeStampStartLot = KeptLotRecord.startStamp;
    Settings->SaveLastUseData();
}

void TfrmStartLot::GiveBackNewLot()
{
    // Only a number this form's new lot holds: NewLotNo otherwise names the lot that runs.
    if (NewLotNumberHeld) ReleaseNewLotNumber();
}
