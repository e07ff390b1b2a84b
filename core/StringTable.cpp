#include "core/StringTable.h"

CStringTable::CStringTable() : Texts(kLastSlot + 1)
{
    // Loaded once so that showing a message never goes back to the resource.
    for (int n = 1; n <= kLastSlot; ++n) Texts[n] = LoadStr(n);
}

CStringTable::~CStringTable() = default;

AnsiString CStringTable::GetMsgMachineNotInStopMode() const { return Msg(2104); }

AnsiString CStringTable::GetMsgRegistryNotSetUp1() const { return Msg(102); }

AnsiString CStringTable::GetMsgRegistryNotSetUp2() const { return Msg(103); }

AnsiString CStringTable::GetMsgRegistryNotSetUp() const { return Msg(141); }

AnsiString CStringTable::GetMsgAliasTooLong() const { return Msg(142); }

AnsiString CStringTable::GetMsgAliasMustBeginWithHash() const { return Msg(143); }

AnsiString CStringTable::GetMsgActivatedAliasBlank() const { return Msg(144); }

AnsiString CStringTable::GetMsgConfirmCombineLot() const { return Msg(145); }

AnsiString CStringTable::GetMsgConfirmEndLot() const { return Msg(146); }

AnsiString CStringTable::GetMsgConfirmAbortReel() const { return Msg(105); }

AnsiString CStringTable::GetMsgConfirmClearSelectedTape() const { return Msg(106); }

AnsiString CStringTable::GetMsgConfirmClearTapeStation(AnsiString text) const
{
    return Msg(107) + text + " ?";
}

AnsiString CStringTable::GetMsgConfirmCloseForm() const { return Msg(108); }

AnsiString CStringTable::GetMsgConfirmDisableIXEPower() const { return Msg(109); }

AnsiString CStringTable::GetMsgConfirmManualTrigger() const { return Msg(111); }

AnsiString CStringTable::GetMsgConfirmServoMotorReference() const { return Msg(112); }

AnsiString CStringTable::GetMsgConfirmSingleIndexSeal() const { return Msg(114); }

AnsiString CStringTable::GetMsgConfirmSingleStep() const { return Msg(115); }

AnsiString CStringTable::GetMsgConfirmStepperMotorReference() const { return Msg(116); }

AnsiString CStringTable::GetMsgConfirmMoveChute() const { return Msg(119); }

AnsiString CStringTable::GetMsgConfirmTapeMotorPowerOff(AnsiString text) const
{
    return Msg(120) + text + Msg(122);
}

AnsiString CStringTable::GetMsgConfirmTapeMotorPowerOn(AnsiString text) const
{
    return Msg(121) + text + Msg(122);
}

AnsiString CStringTable::GetMsgConfirmEnableIXEPower() const { return Msg(117); }

AnsiString CStringTable::GetMsgConfirmTriggerVision(AnsiString text) const
{
    return Msg(125) + text + " ?";
}

AnsiString CStringTable::GetMsgConfirmMainTurnerSingleStep() const { return Msg(126); }

AnsiString CStringTable::GetMsgAutoAbortReelScanLabelError() const { return Msg(132); }

AnsiString CStringTable::GetMsgTapeScannerNotTriggered() const { return Msg(133); }

AnsiString CStringTable::GetMsgConfirmSingleCycle() const { return Msg(140); }

AnsiString CStringTable::GetMsgBarcode() const { return Msg(201); }

AnsiString CStringTable::GetMsgBinNoNotValid() const { return Msg(207); }

AnsiString CStringTable::GetMsgContinueLotNewChipType() const { return Msg(301); }

AnsiString CStringTable::GetMsgContinueLotNewTestProgram() const { return Msg(302); }

AnsiString CStringTable::GetMsgContinueNewControlFile() const { return Msg(303); }

AnsiString CStringTable::GetMsgSubChipTapingInfoNotFound() const { return Msg(307); }

AnsiString CStringTable::GetMsgChipTypeNotFound() const { return Msg(308); }

AnsiString CStringTable::GetMsgSubChipNoMatch() const { return Msg(309); }

AnsiString CStringTable::GetMsgScannerPortOpenFailed(AnsiString text) const
{
    return Msg(311) + text;
}

AnsiString CStringTable::GetMsgZU300PortOpenFailed(AnsiString text) const
{
    return Msg(312) + text;
}

AnsiString CStringTable::GetMsgIXEPortOpenFailed() const { return Msg(313); }

AnsiString CStringTable::GetMsgPCInterlockActive() const { return Msg(315); }

AnsiString CStringTable::GetMsgChipTypeNotSelected() const { return Msg(320); }

AnsiString CStringTable::GetMsgChipTypeNotValid() const { return Msg(321); }

AnsiString CStringTable::GetMsgConfirmCloseBinDefinition() const { return Msg(323); }

AnsiString CStringTable::GetMsgConfirmCloseErrorMessageSetup() const { return Msg(324); }

AnsiString CStringTable::GetMsgConfirmCloseCategoryForm() const { return Msg(3010); }

AnsiString CStringTable::GetMsgConfirmCloseProductDirectory() const { return Msg(325); }

AnsiString CStringTable::GetMsgConfirmCloseReelInfoSetup() const { return Msg(326); }

AnsiString CStringTable::GetMsgConfirmCloseShiftSetup() const { return Msg(327); }

AnsiString CStringTable::GetMsgConfirmCloseStartLot() const { return Msg(328); }

AnsiString CStringTable::GetMsgComPortCannotClose() const { return Msg(329); }

AnsiString CStringTable::GetMsgComPortCannotConnect() const { return Msg(330); }

AnsiString CStringTable::GetMsgComPortCannotOpen() const { return Msg(331); }

AnsiString CStringTable::GetMsgComPortNotOpened() const { return Msg(332); }

AnsiString CStringTable::GetMsgCreateTempRtf() const { return Msg(334); }

AnsiString CStringTable::GetMsgCommError() const { return Msg(337); }

AnsiString CStringTable::GetMsgCommTimeout() const { return Msg(338); }

AnsiString CStringTable::GetMsgChipTypeNameBlank() const { return Msg(342); }

AnsiString CStringTable::GetMsgVisionPortOpenFailed() const { return Msg(343); }

AnsiString CStringTable::GetMsgManualScanNeedsStop() const { return Msg(344); }

AnsiString CStringTable::GetMsgRequeryTesterNeedsStop() const { return Msg(345); }

AnsiString CStringTable::GetMsgEndLotScanNeedsStop() const { return Msg(346); }

AnsiString CStringTable::GetMsgConfirmClearFeedingTrack() const { return Msg(347); }

AnsiString CStringTable::GetMsgTestProgramNotFound(AnsiString text) const
{
    return Msg(348) + text;
}

AnsiString CStringTable::GetMsgControlFileNameNotValid() const { return Msg(350); }

AnsiString CStringTable::GetMsgContinueLotDisabled() const { return Msg(351); }

AnsiString CStringTable::GetMsgPreviousChipTypeNotFound() const { return Msg(310); }

AnsiString CStringTable::GetMsgContinueReelDisabled() const { return Msg(352); }

AnsiString CStringTable::GetMsgCombineLotCompleted() const { return Msg(353); }

AnsiString CStringTable::GetMsgQMCommunicationFailedProceed() const { return Msg(354); }

AnsiString CStringTable::GetMsgPasswordChangeDatabaseError() const { return Msg(401); }

AnsiString CStringTable::GetMsgDeviceCalibrationError() const { return Msg(403); }

AnsiString CStringTable::GetMsgTestFileExtractError(AnsiString text) const
{
    return Msg(509) + text + Msg(510);
}

AnsiString CStringTable::GetMsgDuplicateLabel() const { return Msg(412); }

AnsiString CStringTable::GetMsgDataFilesUploadFailed() const { return Msg(413); }

AnsiString CStringTable::GetMsgIXEPowerEnableFailed(AnsiString text) const
{
    return Msg(502) + text + Msg(503);
}

AnsiString CStringTable::GetMsgErrorFormMustBeVisible() const { return Msg(507); }

AnsiString CStringTable::GetMsgRegistryRetrieveError() const { return Msg(512); }

AnsiString CStringTable::GetMsgMESProgramRunError() const { return Msg(513); }

AnsiString CStringTable::GetMsgProgramRunError() const { return Msg(514); }

AnsiString CStringTable::GetMsgTransmissionError() const { return Msg(515); }

AnsiString CStringTable::GetMsgConfirmEndLotShort() const { return Msg(521); }

AnsiString CStringTable::GetMsgEndLotAbortedTesterLinkInactive() const { return Msg(524); }

AnsiString CStringTable::GetMsgContinueLotFailed() const { return Msg(603); }

AnsiString CStringTable::GetMsgNewLotFailed() const { return Msg(604); }

AnsiString CStringTable::GetMsgComPortInitFailed() const { return Msg(605); }

AnsiString CStringTable::GetMsgSendFailed() const { return Msg(606); }

AnsiString CStringTable::GetMsgSendCodeFailed(AnsiString text) const
{
    return Msg(607) + text + Msg(608);
}

AnsiString CStringTable::GetMsgSendTubeLimitFailed() const { return Msg(609); }

AnsiString CStringTable::GetMsgSendBinLimitFailed() const { return Msg(610); }

AnsiString CStringTable::GetMsgSendQASamplingSizeFailed() const { return Msg(611); }

AnsiString CStringTable::GetMsgSendTubeBinNumbersFailed() const { return Msg(612); }

AnsiString CStringTable::GetMsgFilename() const { return Msg(614); }

AnsiString CStringTable::GetMsgRecordFound() const { return Msg(617); }

AnsiString CStringTable::GetMsgClearFailed(AnsiString text) const { return Msg(618) + text; }

AnsiString CStringTable::GetMsgQMCommunicationFailed() const { return Msg(619); }

AnsiString CStringTable::GetMsgGroupingNotValid() const { return Msg(702); }

AnsiString CStringTable::GetMsgGoodRead() const { return Msg(703); }

AnsiString CStringTable::GetMsgRegistryGetFailed() const { return Msg(704); }

AnsiString CStringTable::GetMsgIncorrectPassword() const { return Msg(801); }

AnsiString CStringTable::GetMsgInvalidStaffID() const { return Msg(802); }

AnsiString CStringTable::GetMsgInvalid() const { return Msg(804); }

AnsiString CStringTable::GetMsgConfirmInitialiseClamp() const { return Msg(805); }

AnsiString CStringTable::GetMsgInvalidLotID() const { return Msg(806) + Msg(1810); }

AnsiString CStringTable::GetMsgInvalidAliasFormat() const { return Msg(807); }

AnsiString CStringTable::GetMsgLotNoInDatabase() const { return Msg(904); }

AnsiString CStringTable::GetMsgLotIDNotAvailable() const { return Msg(905) + Msg(1810); }

AnsiString CStringTable::GetMsgTapeLeaderNotValid() const { return Msg(906); }

AnsiString CStringTable::GetMsgMasterPasswordNotValid() const { return Msg(1004); }

AnsiString CStringTable::GetMsgStaffIDRequiredUnique() const { return Msg(1006); }

AnsiString CStringTable::GetMsgMismatch() const { return Msg(1007); }

AnsiString CStringTable::GetMsgLevel8PasswordRequired() const { return Msg(1008); }

AnsiString CStringTable::GetMsgPasswordConfirmMismatch() const { return Msg(1101); }

AnsiString CStringTable::GetMsgNewPasswordValid() const { return Msg(1103); }

AnsiString CStringTable::GetMsgNoValidBinSelected() const { return Msg(1105); }

AnsiString CStringTable::GetMsgNoValidTapeSelected() const { return Msg(1106); }

AnsiString CStringTable::GetMsgYieldDataUnavailable() const { return Msg(1107); }

AnsiString CStringTable::GetMsgNotAnInteger() const { return Msg(1108); }

AnsiString CStringTable::GetMsgEntriesNotValid() const { return Msg(1109); }

AnsiString CStringTable::GetMsgNumericValueError() const { return Msg(1111); }

AnsiString CStringTable::GetMsgNoActiveLotSideA() const { return Msg(1113); }

AnsiString CStringTable::GetMsgNoActiveLotSideB() const { return Msg(1114); }

AnsiString CStringTable::GetMsgOperationAborted() const { return Msg(1217); }

AnsiString CStringTable::GetMsgEndLotOperationFailed() const { return Msg(1218); }

AnsiString CStringTable::GetMsgOperationCancelled() const { return Msg(1219); }

AnsiString CStringTable::GetMsgPasswordTableNotActive() const { return Msg(1301); }

AnsiString CStringTable::GetMsgPCPLCLinkError() const { return Msg(1302); }

AnsiString CStringTable::GetMsgSerialPortCannotReset() const { return Msg(1303); }

AnsiString CStringTable::GetMsgStaffIDLotNoInvalid() const { return Msg(1310); }

AnsiString CStringTable::GetMsgStaffIDBlank() const { return Msg(1311); }

AnsiString CStringTable::GetMsgLotNoBlank() const { return Msg(1312); }

AnsiString CStringTable::GetMsgKeyInValue() const { return Msg(1313); }

AnsiString CStringTable::GetMsgReferenceIXEStepperFirst() const { return Msg(1314); }

AnsiString CStringTable::GetMsgSelectOneItem() const { return Msg(1315); }

AnsiString CStringTable::GetMsgSelectChipTypeWithTapeData() const { return Msg(1316); }

AnsiString CStringTable::GetMsgPrefixTwoCharacters() const { return Msg(1317); }

AnsiString CStringTable::GetMsgGetScannerAndTapeLimitsProblem() const { return Msg(1318); }

AnsiString CStringTable::GetMsgGetSystemDirProblem() const { return Msg(1319); }

AnsiString CStringTable::GetMsgGetTapeStationStatusProblem() const { return Msg(1320); }

AnsiString CStringTable::GetMsgGetAppPathProblem() const { return Msg(1321); }

AnsiString CStringTable::GetMsgGetClamperStatusProblem() const { return Msg(1322); }

AnsiString CStringTable::GetMsgGetLastUsedDataProblem() const { return Msg(1323); }

AnsiString CStringTable::GetMsgGetRetestDataProblem() const { return Msg(1324); }

AnsiString CStringTable::GetMsgGetComPortsProblem() const { return Msg(1325); }

AnsiString CStringTable::GetMsgGetTapeSettingProblem() const { return Msg(1326); }

AnsiString CStringTable::GetMsgSaveScannerAndTapeLimitsProblem() const { return Msg(1328); }

AnsiString CStringTable::GetMsgSaveSystemDirProblem() const { return Msg(1329); }

AnsiString CStringTable::GetMsgSaveTapeStationStatusProblem() const { return Msg(1330); }

AnsiString CStringTable::GetMsgSaveAppPathProblem() const { return Msg(1331); }

AnsiString CStringTable::GetMsgSaveLastUsedDataProblem() const { return Msg(1333); }

AnsiString CStringTable::GetMsgSaveRetestDataProblem() const { return Msg(1334); }

AnsiString CStringTable::GetMsgSaveComPortsProblem() const { return Msg(1335); }

AnsiString CStringTable::GetMsgSaveTapeSettingProblem() const { return Msg(1336); }

AnsiString CStringTable::GetMsgProgramVerifiedOK() const { return Msg(1338); }

AnsiString CStringTable::GetMsgGetTestDataProblem() const { return Msg(1343); }

AnsiString CStringTable::GetMsgSaveTestDataProblem() const { return Msg(1344); }

AnsiString CStringTable::GetMsgPrinterConnectionProblem() const { return Msg(1345) + Msg(1346); }

AnsiString CStringTable::GetMsgPrinterNotAvailable() const { return Msg(1347); }

AnsiString CStringTable::GetMsgSameTestProgramBothSides() const { return Msg(1348); }

AnsiString CStringTable::GetMsgQuantityNotValid() const { return Msg(1401); }

AnsiString CStringTable::GetMsgReadTubeLimitFailed() const { return Msg(1504); }

AnsiString CStringTable::GetMsgReadQASamplingQtyFailed() const { return Msg(1505); }

AnsiString CStringTable::GetMsgLotRegisterResourceProblem() const { return Msg(1506) + Msg(1810); }

AnsiString CStringTable::GetMsgReelQtyNotValid() const { return Msg(1507); }

AnsiString CStringTable::GetMsgRecordNotFound() const { return Msg(1502); }

AnsiString CStringTable::GetMsgSaveFile() const { return Msg(1601); }

AnsiString CStringTable::GetMsgSendClearTapeAbortFailed() const { return Msg(1608); }

AnsiString CStringTable::GetMsgSendCommandFailed() const { return Msg(1609); }

AnsiString CStringTable::GetMsgSendContinueLotFailed() const { return Msg(1610); }

AnsiString CStringTable::GetMsgSendingDone() const { return Msg(1611); }

AnsiString CStringTable::GetMsgSendInsertionIndexFailed() const { return Msg(1612); }

AnsiString CStringTable::GetMsgSendNewLotFailed() const { return Msg(1614); }

AnsiString CStringTable::GetMsgSendTapeStationBinNoFailed() const { return Msg(1615); }

AnsiString CStringTable::GetMsgScannerNo(AnsiString text) const { return Msg(1604) + text; }

AnsiString CStringTable::GetMsgRegistrySaveFailed() const { return Msg(1623); }

AnsiString CStringTable::GetMsgScannerTimeout() const { return Msg(1626); }

AnsiString CStringTable::GetMsgSerialMismatch() const { return Msg(1627); }

AnsiString CStringTable::GetMsgScanningExpired() const { return Msg(1628); }

AnsiString CStringTable::GetMsgSwitch() const { return Msg(1629); }

AnsiString CStringTable::GetMsgSwitchToScanningSet() const { return Msg(1630); }

AnsiString CStringTable::GetMsgSetQASamplingQtyFailed() const { return Msg(1633); }

AnsiString CStringTable::GetMsgScannerPortNotOpened() const { return Msg(1634); }

AnsiString CStringTable::GetMsgTableNotActive() const { return Msg(1701); }

AnsiString CStringTable::GetMsgTableNotActiveOrReadOnly() const { return Msg(1702); }

AnsiString CStringTable::GetMsgTapeNo(AnsiString text) const { return Msg(1703) + " " + text; }

AnsiString CStringTable::GetMsgTestProgramNotSelected(AnsiString text) const
{
    return Msg(1709) + text + Msg(1710);
}

AnsiString CStringTable::GetMsgNoPCPLCLink() const { return Msg(1715); }

AnsiString CStringTable::GetMsgValueMustBePositive() const { return Msg(1716); }

AnsiString CStringTable::GetMsgValueTooLarge(AnsiString text) const { return Msg(1717) + text; }

AnsiString CStringTable::GetMsgConfirmContinueLotSelection() const { return Msg(1719); }

AnsiString CStringTable::GetMsgTransmissionOK() const { return Msg(1720); }

AnsiString CStringTable::GetMsgTapeTrailerNotValid() const { return Msg(1726); }

AnsiString CStringTable::GetMsgTapeNotActivated(AnsiString text) const
{
    return Msg(1703) + text + Msg(1112);
}

AnsiString CStringTable::GetMsgDuplicateCustomerID() const { return Msg(1801); }

AnsiString CStringTable::GetMsgTempRtfOpenFailed() const { return Msg(1802); }

AnsiString CStringTable::GetMsgSendErrorMsgToQMFailed() const { return Msg(1808); }

AnsiString CStringTable::GetMsgLotNoReviseFailed() const { return Msg(1809); }

AnsiString CStringTable::GetMsgLotNoRegisterFailed() const { return Msg(1810); }

AnsiString CStringTable::GetMsgVerifyTestProgram() const { return Msg(1901); }

AnsiString CStringTable::GetMsgVisionNewLotFailed(AnsiString text) const
{
    return Msg(1902) + text + Msg(1903);
}

AnsiString CStringTable::GetMsgVisionRecipeLoadFailed(AnsiString text) const
{
    return Msg(1902) + text + Msg(1904);
}

AnsiString CStringTable::GetMsgVisionEndLotFailed(AnsiString text) const
{
    return Msg(1902) + text + Msg(1905);
}

AnsiString CStringTable::GetMsgTapeStationChanged() const { return Msg(2102); }

AnsiString CStringTable::GetMsgConfirmHYBPreRun() const { return Msg(3500); }

AnsiString CStringTable::GetMsgConfirmSealingPowerOff(AnsiString text) const
{
    return Msg(147) + text + " ?";
}

AnsiString CStringTable::GetMsgConfirmSealingPowerOn(AnsiString text) const
{
    return Msg(148) + text + " ?";
}

AnsiString CStringTable::GetMsgDetapeScannerPortOpenFailed(AnsiString text) const
{
    return Msg(355) + text;
}

AnsiString CStringTable::GetMsgRetestFailed(AnsiString text) const { return Msg(620) + text; }

AnsiString CStringTable::GetMsgConfirmTriggerGRR() const { return Msg(3002); }

AnsiString CStringTable::GetMsgEndLotProcessCompleted() const { return Msg(3003); }

AnsiString CStringTable::GetMsgEndLotProcessAborted() const { return Msg(3004); }

AnsiString CStringTable::GetMsgRepeatLotNoRevise() const { return Msg(3005); }

AnsiString CStringTable::GetMsgConfirmTriggerSOT() const { return Msg(3009); }

AnsiString CStringTable::GetMsgConfirmHalfIndex() const { return Msg(3013); }

AnsiString CStringTable::GetMsgConfirmManualCycle() const { return Msg(3014); }

AnsiString CStringTable::GetMsgConfirmVisionOrientation() const { return Msg(3015); }

AnsiString CStringTable::GetMsgConfirmLMReference() const { return Msg(3016); }

AnsiString CStringTable::GetMsgConfirmSingleStepDown() const { return Msg(3017); }

AnsiString CStringTable::GetMsgConfirmSingleStepUp() const { return Msg(3018); }

AnsiString CStringTable::GetMsgConfirmStepperMotors24VOff() const { return Msg(3019); }

AnsiString CStringTable::GetMsgConfirmStepperMotors24VOn() const { return Msg(3020); }

AnsiString CStringTable::GetMsgConfirmResetBin(AnsiString text) const
{
    return Msg(3021) + text + Msg(3022);
}

AnsiString CStringTable::GetMsgProbeOpen() const { return Msg(3501); }

AnsiString CStringTable::GetMsgProbeClose() const { return Msg(3502); }
