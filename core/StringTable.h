#pragma once
#include <vector>

#include "platform/rtl/Types.h"

// The catalogue of operator messages. Each text is kept under its string-resource number and each
// accessor has its numbers fixed, so a message can be reworded in the resource without touching
// the code that shows it. The main window builds the one table before it loads any settings group
// (their failure boxes read it) and keeps it for the whole run.
//
// All texts are loaded once at construction; afterwards the table is read-only, so any thread may
// call the accessors. An accessor with an argument takes it by value and places it where its
// message expects it; a missing resource text reads as "" and never makes an accessor fail.
class CStringTable {
public:
    CStringTable();
    ~CStringTable();
    CStringTable(const CStringTable&) = delete;
    CStringTable& operator=(const CStringTable&) = delete;

    // The program's string resource: the text of number ident, or "" where there is none.
    static AnsiString LoadStr(int ident);

    AnsiString GetMsgMachineNotInStopMode() const;
    AnsiString GetMsgRegistryNotSetUp1() const;
    AnsiString GetMsgRegistryNotSetUp2() const;
    AnsiString GetMsgRegistryNotSetUp() const;
    AnsiString GetMsgAliasTooLong() const;
    AnsiString GetMsgAliasMustBeginWithHash() const;
    AnsiString GetMsgActivatedAliasBlank() const;
    AnsiString GetMsgConfirmCombineLot() const;
    AnsiString GetMsgConfirmEndLot() const;
    AnsiString GetMsgConfirmAbortReel() const;
    AnsiString GetMsgConfirmClearSelectedTape() const;
    AnsiString GetMsgConfirmClearTapeStation(AnsiString text) const;
    AnsiString GetMsgConfirmCloseForm() const;
    AnsiString GetMsgConfirmDisableIXEPower() const;
    AnsiString GetMsgConfirmManualTrigger() const;
    AnsiString GetMsgConfirmServoMotorReference() const;
    AnsiString GetMsgConfirmSingleIndexSeal() const;
    AnsiString GetMsgConfirmSingleStep() const;
    AnsiString GetMsgConfirmStepperMotorReference() const;
    AnsiString GetMsgConfirmMoveChute() const;
    AnsiString GetMsgConfirmTapeMotorPowerOff(AnsiString text) const;
    AnsiString GetMsgConfirmTapeMotorPowerOn(AnsiString text) const;
    AnsiString GetMsgConfirmEnableIXEPower() const;
    AnsiString GetMsgConfirmTriggerVision(AnsiString text) const;
    AnsiString GetMsgConfirmMainTurnerSingleStep() const;
    AnsiString GetMsgAutoAbortReelScanLabelError() const;
    AnsiString GetMsgTapeScannerNotTriggered() const;
    AnsiString GetMsgConfirmSingleCycle() const;
    AnsiString GetMsgBarcode() const;
    AnsiString GetMsgBinNoNotValid() const;
    AnsiString GetMsgContinueLotNewChipType() const;
    AnsiString GetMsgContinueLotNewTestProgram() const;
    AnsiString GetMsgContinueNewControlFile() const;
    AnsiString GetMsgSubChipTapingInfoNotFound() const;
    AnsiString GetMsgChipTypeNotFound() const;
    AnsiString GetMsgSubChipNoMatch() const;
    AnsiString GetMsgScannerPortOpenFailed(AnsiString text) const;
    AnsiString GetMsgZU300PortOpenFailed(AnsiString text) const;
    AnsiString GetMsgIXEPortOpenFailed() const;
    AnsiString GetMsgPCInterlockActive() const;
    AnsiString GetMsgChipTypeNotSelected() const;
    AnsiString GetMsgChipTypeNotValid() const;
    AnsiString GetMsgConfirmCloseBinDefinition() const;
    AnsiString GetMsgConfirmCloseErrorMessageSetup() const;
    AnsiString GetMsgConfirmCloseCategoryForm() const;
    AnsiString GetMsgConfirmCloseProductDirectory() const;
    AnsiString GetMsgConfirmCloseReelInfoSetup() const;
    AnsiString GetMsgConfirmCloseShiftSetup() const;
    AnsiString GetMsgConfirmCloseStartLot() const;
    AnsiString GetMsgComPortCannotClose() const;
    AnsiString GetMsgComPortCannotConnect() const;
    AnsiString GetMsgComPortCannotOpen() const;
    AnsiString GetMsgComPortNotOpened() const;
    AnsiString GetMsgCreateTempRtf() const;
    AnsiString GetMsgCommError() const;
    AnsiString GetMsgCommTimeout() const;
    AnsiString GetMsgChipTypeNameBlank() const;
    AnsiString GetMsgVisionPortOpenFailed() const;
    AnsiString GetMsgManualScanNeedsStop() const;
    AnsiString GetMsgRequeryTesterNeedsStop() const;
    AnsiString GetMsgEndLotScanNeedsStop() const;
    AnsiString GetMsgConfirmClearFeedingTrack() const;
    AnsiString GetMsgTestProgramNotFound(AnsiString text) const;
    AnsiString GetMsgControlFileNameNotValid() const;
    AnsiString GetMsgContinueLotDisabled() const;
    AnsiString GetMsgPreviousChipTypeNotFound() const;  // the variant's lot start
    AnsiString GetMsgContinueReelDisabled() const;
    AnsiString GetMsgCombineLotCompleted() const;
    AnsiString GetMsgQMCommunicationFailedProceed() const;
    AnsiString GetMsgPasswordChangeDatabaseError() const;
    AnsiString GetMsgDeviceCalibrationError() const;
    AnsiString GetMsgTestFileExtractError(AnsiString text) const;
    AnsiString GetMsgDuplicateLabel() const;
    AnsiString GetMsgDataFilesUploadFailed() const;
    AnsiString GetMsgIXEPowerEnableFailed(AnsiString text) const;
    AnsiString GetMsgErrorFormMustBeVisible() const;
    AnsiString GetMsgRegistryRetrieveError() const;
    AnsiString GetMsgMESProgramRunError() const;
    AnsiString GetMsgProgramRunError() const;
    AnsiString GetMsgTransmissionError() const;
    AnsiString GetMsgConfirmEndLotShort() const;
    AnsiString GetMsgEndLotAbortedTesterLinkInactive() const;
    AnsiString GetMsgContinueLotFailed() const;
    AnsiString GetMsgNewLotFailed() const;
    AnsiString GetMsgComPortInitFailed() const;
    AnsiString GetMsgSendFailed() const;
    AnsiString GetMsgSendCodeFailed(AnsiString text) const;
    AnsiString GetMsgSendTubeLimitFailed() const;
    AnsiString GetMsgSendBinLimitFailed() const;
    AnsiString GetMsgSendQASamplingSizeFailed() const;
    AnsiString GetMsgSendTubeBinNumbersFailed() const;
    AnsiString GetMsgFilename() const;
    AnsiString GetMsgRecordFound() const;
    AnsiString GetMsgClearFailed(AnsiString text) const;
    AnsiString GetMsgQMCommunicationFailed() const;
    AnsiString GetMsgGroupingNotValid() const;
    AnsiString GetMsgGoodRead() const;
    AnsiString GetMsgRegistryGetFailed() const;
    AnsiString GetMsgIncorrectPassword() const;
    AnsiString GetMsgInvalidStaffID() const;
    AnsiString GetMsgInvalid() const;
    AnsiString GetMsgConfirmInitialiseClamp() const;
    AnsiString GetMsgInvalidLotID() const;
    AnsiString GetMsgInvalidAliasFormat() const;
    AnsiString GetMsgLotNoInDatabase() const;
    AnsiString GetMsgLotIDNotAvailable() const;
    AnsiString GetMsgTapeLeaderNotValid() const;
    AnsiString GetMsgMasterPasswordNotValid() const;
    AnsiString GetMsgStaffIDRequiredUnique() const;
    AnsiString GetMsgMismatch() const;
    AnsiString GetMsgLevel8PasswordRequired() const;
    AnsiString GetMsgPasswordConfirmMismatch() const;
    AnsiString GetMsgNewPasswordValid() const;
    AnsiString GetMsgNoValidBinSelected() const;
    AnsiString GetMsgNoValidTapeSelected() const;
    AnsiString GetMsgYieldDataUnavailable() const;
    AnsiString GetMsgNotAnInteger() const;
    AnsiString GetMsgEntriesNotValid() const;
    AnsiString GetMsgNumericValueError() const;
    AnsiString GetMsgNoActiveLotSideA() const;
    AnsiString GetMsgNoActiveLotSideB() const;
    AnsiString GetMsgOperationAborted() const;
    AnsiString GetMsgEndLotOperationFailed() const;
    AnsiString GetMsgOperationCancelled() const;
    AnsiString GetMsgPasswordTableNotActive() const;
    AnsiString GetMsgPCPLCLinkError() const;
    AnsiString GetMsgSerialPortCannotReset() const;
    AnsiString GetMsgStaffIDLotNoInvalid() const;
    AnsiString GetMsgStaffIDBlank() const;
    AnsiString GetMsgLotNoBlank() const;
    AnsiString GetMsgKeyInValue() const;
    AnsiString GetMsgReferenceIXEStepperFirst() const;
    AnsiString GetMsgSelectOneItem() const;
    AnsiString GetMsgSelectChipTypeWithTapeData() const;
    AnsiString GetMsgPrefixTwoCharacters() const;
    AnsiString GetMsgGetScannerAndTapeLimitsProblem() const;
    AnsiString GetMsgGetSystemDirProblem() const;
    AnsiString GetMsgGetTapeStationStatusProblem() const;
    AnsiString GetMsgGetAppPathProblem() const;
    AnsiString GetMsgGetClamperStatusProblem() const;
    AnsiString GetMsgGetLastUsedDataProblem() const;
    AnsiString GetMsgGetRetestDataProblem() const;
    AnsiString GetMsgGetComPortsProblem() const;
    AnsiString GetMsgGetTapeSettingProblem() const;
    AnsiString GetMsgSaveScannerAndTapeLimitsProblem() const;
    AnsiString GetMsgSaveSystemDirProblem() const;
    AnsiString GetMsgSaveTapeStationStatusProblem() const;
    AnsiString GetMsgSaveAppPathProblem() const;
    AnsiString GetMsgSaveLastUsedDataProblem() const;
    AnsiString GetMsgSaveRetestDataProblem() const;
    AnsiString GetMsgSaveComPortsProblem() const;
    AnsiString GetMsgSaveTapeSettingProblem() const;
    AnsiString GetMsgProgramVerifiedOK() const;
    AnsiString GetMsgGetTestDataProblem() const;
    AnsiString GetMsgSaveTestDataProblem() const;
    AnsiString GetMsgPrinterConnectionProblem() const;
    AnsiString GetMsgPrinterNotAvailable() const;
    AnsiString GetMsgSameTestProgramBothSides() const;
    AnsiString GetMsgQuantityNotValid() const;
    AnsiString GetMsgReadTubeLimitFailed() const;
    AnsiString GetMsgReadQASamplingQtyFailed() const;
    AnsiString GetMsgLotRegisterResourceProblem() const;
    AnsiString GetMsgReelQtyNotValid() const;
    AnsiString GetMsgRecordNotFound() const;
    AnsiString GetMsgSaveFile() const;
    AnsiString GetMsgSendClearTapeAbortFailed() const;
    AnsiString GetMsgSendCommandFailed() const;
    AnsiString GetMsgSendContinueLotFailed() const;
    AnsiString GetMsgSendingDone() const;
    AnsiString GetMsgSendInsertionIndexFailed() const;
    AnsiString GetMsgSendNewLotFailed() const;
    AnsiString GetMsgSendTapeStationBinNoFailed() const;
    AnsiString GetMsgScannerNo(AnsiString text) const;
    AnsiString GetMsgRegistrySaveFailed() const;
    AnsiString GetMsgScannerTimeout() const;
    AnsiString GetMsgSerialMismatch() const;
    AnsiString GetMsgScanningExpired() const;
    AnsiString GetMsgSwitch() const;
    AnsiString GetMsgSwitchToScanningSet() const;
    AnsiString GetMsgSetQASamplingQtyFailed() const;
    AnsiString GetMsgScannerPortNotOpened() const;
    AnsiString GetMsgTableNotActive() const;
    AnsiString GetMsgTableNotActiveOrReadOnly() const;
    AnsiString GetMsgTapeNo(AnsiString text) const;
    AnsiString GetMsgTestProgramNotSelected(AnsiString text) const;
    AnsiString GetMsgNoPCPLCLink() const;
    AnsiString GetMsgValueMustBePositive() const;
    AnsiString GetMsgValueTooLarge(AnsiString text) const;
    AnsiString GetMsgConfirmContinueLotSelection() const;
    AnsiString GetMsgTransmissionOK() const;
    AnsiString GetMsgTapeTrailerNotValid() const;
    AnsiString GetMsgTapeNotActivated(AnsiString text) const;
    AnsiString GetMsgDuplicateCustomerID() const;
    AnsiString GetMsgTempRtfOpenFailed() const;
    AnsiString GetMsgSendErrorMsgToQMFailed() const;
    AnsiString GetMsgLotNoReviseFailed() const;
    AnsiString GetMsgLotNoRegisterFailed() const;
    AnsiString GetMsgVerifyTestProgram() const;
    AnsiString GetMsgVisionNewLotFailed(AnsiString text) const;
    AnsiString GetMsgVisionRecipeLoadFailed(AnsiString text) const;
    AnsiString GetMsgVisionEndLotFailed(AnsiString text) const;
    AnsiString GetMsgTapeStationChanged() const;
    AnsiString GetMsgConfirmHYBPreRun() const;
    AnsiString GetMsgConfirmSealingPowerOff(AnsiString text) const;
    AnsiString GetMsgConfirmSealingPowerOn(AnsiString text) const;
    AnsiString GetMsgDetapeScannerPortOpenFailed(AnsiString text) const;
    AnsiString GetMsgRetestFailed(AnsiString text) const;

    // Messages of the manual-mode pages, the lot start and lot header, and the input/output
    // count form.
    AnsiString GetMsgConfirmTriggerGRR() const;
    AnsiString GetMsgEndLotProcessCompleted() const;
    AnsiString GetMsgEndLotProcessAborted() const;
    AnsiString GetMsgRepeatLotNoRevise() const;
    AnsiString GetMsgConfirmTriggerSOT() const;
    AnsiString GetMsgConfirmHalfIndex() const;
    AnsiString GetMsgConfirmManualCycle() const;
    AnsiString GetMsgConfirmVisionOrientation() const;
    AnsiString GetMsgConfirmLMReference() const;
    AnsiString GetMsgConfirmSingleStepDown() const;
    AnsiString GetMsgConfirmSingleStepUp() const;
    AnsiString GetMsgConfirmStepperMotors24VOff() const;
    AnsiString GetMsgConfirmStepperMotors24VOn() const;
    AnsiString GetMsgConfirmResetBin(AnsiString text) const;
    AnsiString GetMsgProbeOpen() const;
    AnsiString GetMsgProbeClose() const;

private:
    // Slot n holds resource text n for n from 1 to 4001; slot 0 stays empty.
    static constexpr int kLastSlot = 4001;

    const AnsiString& Msg(int n) const { return Texts[n]; }

    std::vector<AnsiString> Texts;
};
