/*
 * Checks the texts of CStringTable against a catalogue kept by hand, so that a changed word, blank
 * or order of parts shows up as a failing test. Accessors() is read from two sides: one test calls
 * each accessor and compares the result with the text Expected() joins, another looks the numbers
 * up directly with LoadStr. Numbers listed by OwnMessageNumbers() are left out by the tests that
 * run over the two tables. The tests at the end spell out whole sentences, so they do not depend
 * on the joining done here. The tests change no shared state and can run in any order.
 */
#include "core/StringTable.h"
#include "tests/core/OwnMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using kvtest::OwnMessageNumbers;

using NoArgument = AnsiString (CStringTable::*)() const;
using OneArgument = AnsiString (CStringTable::*)(AnsiString) const;

// One part of an accessor's text: a resource text under its number, the argument, or a literal
// the accessor adds itself (the " ?" of the questions, the blank of the tape number).
struct Fragment {
    // The sign alone tells the three kinds apart, so a resource text must be entered under a
    // positive number. A part entered with 0 is still joined into the expected text, but it is not
    // looked up in the resource.
    int Number;  // > 0: resource text; 0: literal; -1: the argument
    const char* Text;
};

// Marks the place where the accessor's argument goes. Its empty text is never read: Expected()
// puts the argument in when it sees -1, and the number check looks only at parts above 0. The rows
// copy this one object, so it can stand in as many of them as needed.
const Fragment Arg{-1, ""};
// Number 0 keeps the part out of the LoadStr comparison, which asks only for numbers above 0, so a
// literal is checked through the joined text alone. The fragment keeps the pointer and not a copy
// of the characters; pass a string literal, which lives as long as the program, and not the buffer
// of a temporary string.
constexpr Fragment Lit(const char* text) { return Fragment{0, text}; }

// One row of the catalogue: which accessor to call and what its text is made of. The kind of
// accessor and the parts are given separately, and EveryAccessorReadsItsNumbers checks that they
// agree: a row has an Arg part exactly when its accessor takes an argument.
struct AccessorCase {
    // Typed by hand and used only as the trace in a failure report. Nothing compares it with the
    // member pointer beside it, so rename both together or a failure will point to the wrong
    // accessor.
    const char* Name;
    // The type of the member pointer picks the alternative, so a row does not state whether its
    // accessor takes an argument. An accessor whose signature fits neither alternative stops the
    // table from compiling. One that gains or loses its argument still compiles, but then
    // disagrees with the Arg part in its row and fails the argument check.
    std::variant<NoArgument, OneArgument> Get;
    // The parts stand in the order they are joined, with nothing put between them. Any blank in
    // the result must therefore belong to a part, as in {1703, "Tape"}, Lit(" "), Arg, which gives
    // "Tape 3" for the argument "3".
    std::vector<Fragment> Fragments;
};

// Every accessor with the numbers it reads and its text, part by part, in the catalogue's order.
const std::vector<AccessorCase>& Accessors()
{
    // Built on the first call and then shared by the tests. The inner braces make one Fragment
    // each, so a text split over several source lines without a comma is still one part, as with
    // 807. The comparison is exact, including spelling, case, blanks and punctuation: a text
    // changed here must change in the resource too. A number may stand in several rows, as 122,
    // 1703, 1810 and 1902 do, and its text must then be the same in each of them.
    static const std::vector<AccessorCase> cases = {
        {"GetMsgMachineNotInStopMode",
         &CStringTable::GetMsgMachineNotInStopMode,
         {{2104, "=>Machine is not in STOP mode."}}},
        {"GetMsgRegistryNotSetUp1",
         &CStringTable::GetMsgRegistryNotSetUp1,
         {{102, "Application's registry not properly set up ! (1)"}}},
        {"GetMsgRegistryNotSetUp2",
         &CStringTable::GetMsgRegistryNotSetUp2,
         {{103, "Application's registry not properly set up ! (2)"}}},
        {"GetMsgRegistryNotSetUp",
         &CStringTable::GetMsgRegistryNotSetUp,
         {{141, "Application's registry not properly set up !"}}},
        {"GetMsgAliasTooLong",
         &CStringTable::GetMsgAliasTooLong,
         {{142, "Alias cannot be more than 3 characters !"}}},
        {"GetMsgAliasMustBeginWithHash",
         &CStringTable::GetMsgAliasMustBeginWithHash,
         {{143, "Alias must begin with '#' ! "}}},
        {"GetMsgActivatedAliasBlank",
         &CStringTable::GetMsgActivatedAliasBlank,
         {{144, "Activated Alias must not be blank !"}}},
        {"GetMsgConfirmCombineLot",
         &CStringTable::GetMsgConfirmCombineLot,
         {{145, "Are you sure want to COMBINE LOT ?"}}},
        {"GetMsgConfirmEndLot",
         &CStringTable::GetMsgConfirmEndLot,
         {{146, "Are you sure want to END LOT ?"}}},
        {"GetMsgConfirmAbortReel",
         &CStringTable::GetMsgConfirmAbortReel,
         {{105, "Are you sure want to abort reel ?"}}},
        {"GetMsgConfirmClearSelectedTape",
         &CStringTable::GetMsgConfirmClearSelectedTape,
         {{106, "Are you sure want to clear selected Tape ?"}}},
        {"GetMsgConfirmClearTapeStation",
         &CStringTable::GetMsgConfirmClearTapeStation,
         {{107, "Are you sure want to clear Tape Station No "}, Arg, Lit(" ?")}},
        {"GetMsgConfirmCloseForm",
         &CStringTable::GetMsgConfirmCloseForm,
         {{108, "Are you sure want to close this form ?"}}},
        {"GetMsgConfirmDisableIXEPower",
         &CStringTable::GetMsgConfirmDisableIXEPower,
         {{109, "Are you sure want to disable IXE power ?"}}},
        {"GetMsgConfirmManualTrigger",
         &CStringTable::GetMsgConfirmManualTrigger,
         {{111, "Are you sure want to do manual trigger ?"}}},
        {"GetMsgConfirmServoMotorReference",
         &CStringTable::GetMsgConfirmServoMotorReference,
         {{112, "Are you sure want to do servo motor reference ?"}}},
        {"GetMsgConfirmSingleIndexSeal",
         &CStringTable::GetMsgConfirmSingleIndexSeal,
         {{114, "Are you sure want to do single index + seal ?"}}},
        {"GetMsgConfirmSingleStep",
         &CStringTable::GetMsgConfirmSingleStep,
         {{115, "Are you sure want to do single step ?"}}},
        {"GetMsgConfirmStepperMotorReference",
         &CStringTable::GetMsgConfirmStepperMotorReference,
         {{116, "Are you sure want to do stepper motor reference ?"}}},
        {"GetMsgConfirmMoveChute",
         &CStringTable::GetMsgConfirmMoveChute,
         {{119, "Are you sure want to move the chute ?"}}},
        {"GetMsgConfirmTapeMotorPowerOff",
         &CStringTable::GetMsgConfirmTapeMotorPowerOff,
         {{120, "Are you sure want to POWER OFF Tape "}, Arg, {122, " motor ?"}}},
        {"GetMsgConfirmTapeMotorPowerOn",
         &CStringTable::GetMsgConfirmTapeMotorPowerOn,
         {{121, "Are you sure want to POWER ON Tape "}, Arg, {122, " motor ?"}}},
        {"GetMsgConfirmEnableIXEPower",
         &CStringTable::GetMsgConfirmEnableIXEPower,
         {{117, "Are you sure want to enable IXE power ?"}}},
        {"GetMsgConfirmTriggerVision",
         &CStringTable::GetMsgConfirmTriggerVision,
         {{125, "Are you sure want to trigger Vision "}, Arg, Lit(" ?")}},
        {"GetMsgConfirmMainTurnerSingleStep",
         &CStringTable::GetMsgConfirmMainTurnerSingleStep,
         {{126, "Are you sure want to turn mainturners single step ?"}}},
        {"GetMsgAutoAbortReelScanLabelError",
         &CStringTable::GetMsgAutoAbortReelScanLabelError,
         {{132, "Auto abort reel due to 3 times scan label error!"}}},
        {"GetMsgTapeScannerNotTriggered",
         &CStringTable::GetMsgTapeScannerNotTriggered,
         {{133, "At least one of tape scanner not trigger after scan failure !"}}},
        {"GetMsgConfirmSingleCycle",
         &CStringTable::GetMsgConfirmSingleCycle,
         {{140, "Are you sure want to do single cycle ?"}}},
        {"GetMsgBarcode", &CStringTable::GetMsgBarcode, {{201, "Barcode"}}},
        {"GetMsgBinNoNotValid", &CStringTable::GetMsgBinNoNotValid, {{207, "Bin No not valid !"}}},
        {"GetMsgContinueLotNewChipType",
         &CStringTable::GetMsgContinueLotNewChipType,
         {{301, "Cannot CONTINUE LOT with new ChipType"}}},
        {"GetMsgContinueLotNewTestProgram",
         &CStringTable::GetMsgContinueLotNewTestProgram,
         {{302, "Cannot CONTINUE LOT with new Test program"}}},
        {"GetMsgContinueNewControlFile",
         &CStringTable::GetMsgContinueNewControlFile,
         {{303, "Cannot CONTINUE with new ControlFile !"}}},
        {"GetMsgSubChipTapingInfoNotFound",
         &CStringTable::GetMsgSubChipTapingInfoNotFound,
         {{307, "Cannot extract detail taping info in SubChip list for selected ChipType !"}}},
        {"GetMsgChipTypeNotFound",
         &CStringTable::GetMsgChipTypeNotFound,
         {{308, "Cannot find ChipType !"}}},
        {"GetMsgSubChipNoMatch",
         &CStringTable::GetMsgSubChipNoMatch,
         {{309, "Cannot find match in SubChip list for selected ChipType !"}}},
        {"GetMsgScannerPortOpenFailed",
         &CStringTable::GetMsgScannerPortOpenFailed,
         {{311, "Cannot open serial port for Scanner "}, Arg}},
        {"GetMsgZU300PortOpenFailed",
         &CStringTable::GetMsgZU300PortOpenFailed,
         {{312, "Cannot open serial port for ZU300 No "}, Arg}},
        {"GetMsgIXEPortOpenFailed",
         &CStringTable::GetMsgIXEPortOpenFailed,
         {{313, "Cannot open serial port for IXE "}}},
        {"GetMsgPCInterlockActive",
         &CStringTable::GetMsgPCInterlockActive,
         {{315,
           "Cannot start machine due to PC Interlock. Go to [Manual Mode] to cancel Interlock !"}}},
        {"GetMsgChipTypeNotSelected",
         &CStringTable::GetMsgChipTypeNotSelected,
         {{320, "Chip Type not selected"}}},
        {"GetMsgChipTypeNotValid",
         &CStringTable::GetMsgChipTypeNotValid,
         {{321, "Chip Type not valid"}}},
        {"GetMsgConfirmCloseBinDefinition",
         &CStringTable::GetMsgConfirmCloseBinDefinition,
         {{323, "Close Bin Definition Setup Form ?"}}},
        {"GetMsgConfirmCloseErrorMessageSetup",
         &CStringTable::GetMsgConfirmCloseErrorMessageSetup,
         {{324, "Close Error Message Setup Form ?"}}},
        {"GetMsgConfirmCloseProductDirectory",
         &CStringTable::GetMsgConfirmCloseProductDirectory,
         {{325, "Close Product Directory Form ?"}}},
        {"GetMsgConfirmCloseReelInfoSetup",
         &CStringTable::GetMsgConfirmCloseReelInfoSetup,
         {{326, "Close Reel Info Setup Form ?"}}},
        {"GetMsgConfirmCloseShiftSetup",
         &CStringTable::GetMsgConfirmCloseShiftSetup,
         {{327, "Close Shift Setup Form ?"}}},
        {"GetMsgConfirmCloseStartLot",
         &CStringTable::GetMsgConfirmCloseStartLot,
         {{328, "Close Start Lot Form without actions ?"}}},
        {"GetMsgComPortCannotClose",
         &CStringTable::GetMsgComPortCannotClose,
         {{329, "Com port cannot close !"}}},
        {"GetMsgComPortCannotConnect",
         &CStringTable::GetMsgComPortCannotConnect,
         {{330, "Com port cannot connect !"}}},
        {"GetMsgComPortCannotOpen",
         &CStringTable::GetMsgComPortCannotOpen,
         {{331, "Com port cannot open !"}}},
        {"GetMsgComPortNotOpened",
         &CStringTable::GetMsgComPortNotOpened,
         {{332, "COM port is not opened or not activated"}}},
        {"GetMsgCreateTempRtf", &CStringTable::GetMsgCreateTempRtf, {{334, "Create a TEMP.RTF"}}},
        {"GetMsgCommError", &CStringTable::GetMsgCommError, {{337, "Comm Error"}}},
        {"GetMsgCommTimeout", &CStringTable::GetMsgCommTimeout, {{338, "Comm Timeout"}}},
        {"GetMsgChipTypeNameBlank",
         &CStringTable::GetMsgChipTypeNameBlank,
         {{342, "Chip Type name cannot be blank !"}}},
        {"GetMsgVisionPortOpenFailed",
         &CStringTable::GetMsgVisionPortOpenFailed,
         {{343, "Cannot open serial port for Vision"}}},
        {"GetMsgManualScanNeedsStop",
         &CStringTable::GetMsgManualScanNeedsStop,
         {{344, "Cannot manual scan! Please STOP machine first !"}}},
        {"GetMsgRequeryTesterNeedsStop",
         &CStringTable::GetMsgRequeryTesterNeedsStop,
         {{345, "Cannot scan because need to requery tester ! Please STOP machine first !"}}},
        {"GetMsgEndLotScanNeedsStop",
         &CStringTable::GetMsgEndLotScanNeedsStop,
         {{346, "Cannot scan for endlot! Please STOP machine first !"}}},
        {"GetMsgConfirmClearFeedingTrack",
         &CStringTable::GetMsgConfirmClearFeedingTrack,
         {{347, "CLEAR feeding track to clear bin ?"}}},
        {"GetMsgTestProgramNotFound",
         &CStringTable::GetMsgTestProgramNotFound,
         {{348, "Cannot find Test Program for Tester No."}, Arg}},
        {"GetMsgControlFileNameNotValid",
         &CStringTable::GetMsgControlFileNameNotValid,
         {{350, "Control File Name not valid !"}}},
        {"GetMsgContinueLotDisabled",
         &CStringTable::GetMsgContinueLotDisabled,
         {{351, "Continue Lot have been disabled! Use New Lot (Abort) to proceed !"}}},
        {"GetMsgContinueReelDisabled",
         &CStringTable::GetMsgContinueReelDisabled,
         {{352, "Continue Reel have been disabled! Use New Test Program to proceed !"}}},
        {"GetMsgCombineLotCompleted",
         &CStringTable::GetMsgCombineLotCompleted,
         {{353, "Combine Lot completed successfully! Information uploaded !"}}},
        {"GetMsgQMCommunicationFailedProceed",
         &CStringTable::GetMsgQMCommunicationFailedProceed,
         {{354, "Communication with QM failed ! Proceed with other remaining operation !"}}},
        {"GetMsgPasswordChangeDatabaseError",
         &CStringTable::GetMsgPasswordChangeDatabaseError,
         {{401, "Database error. Cannot change password"}}},
        {"GetMsgDeviceCalibrationError",
         &CStringTable::GetMsgDeviceCalibrationError,
         {{403, "Device Calibration Error !"}}},
        {"GetMsgTestFileExtractError",
         &CStringTable::GetMsgTestFileExtractError,
         {{509, "Error in extracting Test No."}, Arg, {510, " File data !"}}},
        {"GetMsgDuplicateLabel", &CStringTable::GetMsgDuplicateLabel, {{412, "Duplicate Label"}}},
        {"GetMsgDataFilesUploadFailed",
         &CStringTable::GetMsgDataFilesUploadFailed,
         {{413, "Data files upload failed !"}}},
        {"GetMsgIXEPowerEnableFailed",
         &CStringTable::GetMsgIXEPowerEnableFailed,
         {{502, "Enable IXE power command for TS"}, Arg, {503, " unsuccessful !"}}},
        {"GetMsgErrorFormMustBeVisible",
         &CStringTable::GetMsgErrorFormMustBeVisible,
         {{507, "ERROR : Error message form should be visible !"}}},
        {"GetMsgRegistryRetrieveError",
         &CStringTable::GetMsgRegistryRetrieveError,
         {{512, "Error in retrieving registry"}}},
        {"GetMsgMESProgramRunError",
         &CStringTable::GetMsgMESProgramRunError,
         {{513, "Error in running MES program"}}},
        {"GetMsgProgramRunError",
         &CStringTable::GetMsgProgramRunError,
         {{514, "Error in running program !"}}},
        {"GetMsgTransmissionError",
         &CStringTable::GetMsgTransmissionError,
         {{515, "Error in Transmission"}}},
        {"GetMsgConfirmEndLotShort", &CStringTable::GetMsgConfirmEndLotShort, {{521, "End Lot?"}}},
        {"GetMsgEndLotAbortedTesterLinkInactive",
         &CStringTable::GetMsgEndLotAbortedTesterLinkInactive,
         {{524, "End Lot or Combine lot aborted due to not active tester link !"}}},
        {"GetMsgContinueLotFailed",
         &CStringTable::GetMsgContinueLotFailed,
         {{603, "Fail to CONTINUE LOT ! Please re-do to enable machine to run."}}},
        {"GetMsgNewLotFailed",
         &CStringTable::GetMsgNewLotFailed,
         {{604, "Fail to create NEW LOT ! Please re-do to enable machine to run."}}},
        {"GetMsgComPortInitFailed",
         &CStringTable::GetMsgComPortInitFailed,
         {{605, "Fail to initialise com port settings"}}},
        {"GetMsgSendFailed", &CStringTable::GetMsgSendFailed, {{606, "Fail to send !"}}},
        {"GetMsgSendCodeFailed",
         &CStringTable::GetMsgSendCodeFailed,
         {{607, "Fail to send "}, Arg, {608, " code! Exit program and check softPLC setting."}}},
        {"GetMsgSendTubeLimitFailed",
         &CStringTable::GetMsgSendTubeLimitFailed,
         {{609, "Fail to send the Limit on each Tube !"}}},
        {"GetMsgSendBinLimitFailed",
         &CStringTable::GetMsgSendBinLimitFailed,
         {{610, "Fail to sent the Limit on each Bin No !"}}},
        {"GetMsgSendQASamplingSizeFailed",
         &CStringTable::GetMsgSendQASamplingSizeFailed,
         {{611, "Fail to sent the QA Sampling Size !"}}},
        {"GetMsgSendTubeBinNumbersFailed",
         &CStringTable::GetMsgSendTubeBinNumbersFailed,
         {{612, "Fail to sent the Tube/Bin numbers !"}}},
        {"GetMsgFilename", &CStringTable::GetMsgFilename, {{614, "Filename"}}},
        {"GetMsgRecordFound", &CStringTable::GetMsgRecordFound, {{617, "Found the Record"}}},
        {"GetMsgClearFailed", &CStringTable::GetMsgClearFailed, {{618, "Fail to clear "}, Arg}},
        {"GetMsgQMCommunicationFailed",
         &CStringTable::GetMsgQMCommunicationFailed,
         {{619, "Failed to communicate with QM !"}}},
        {"GetMsgGroupingNotValid",
         &CStringTable::GetMsgGroupingNotValid,
         {{702, "Grouping not valid"}}},
        {"GetMsgGoodRead", &CStringTable::GetMsgGoodRead, {{703, "Good Read"}}},
        {"GetMsgRegistryGetFailed",
         &CStringTable::GetMsgRegistryGetFailed,
         {{704, "Get data from registry fail !"}}},
        {"GetMsgIncorrectPassword",
         &CStringTable::GetMsgIncorrectPassword,
         {{801, "Incorrect password"}}},
        {"GetMsgInvalidStaffID", &CStringTable::GetMsgInvalidStaffID, {{802, "Invalid Staff ID"}}},
        {"GetMsgInvalid", &CStringTable::GetMsgInvalid, {{804, "Invalid"}}},
        {"GetMsgConfirmInitialiseClamp",
         &CStringTable::GetMsgConfirmInitialiseClamp,
         {{805, "Initialise Clamp to Insertion Position ?"}}},
        {"GetMsgInvalidLotID",
         &CStringTable::GetMsgInvalidLotID,
         {{806, "Invalid LotID"}, {1810, "Unable to register Lot No !"}}},
        {"GetMsgInvalidAliasFormat",
         &CStringTable::GetMsgInvalidAliasFormat,
         {{807,
           "Invalid Alias! First character must be alphabet, second character must be alphabet or "
           "number."}}},
        {"GetMsgLotNoInDatabase",
         &CStringTable::GetMsgLotNoInDatabase,
         {{904, "Lot No is in the Database"}}},
        {"GetMsgLotIDNotAvailable",
         &CStringTable::GetMsgLotIDNotAvailable,
         {{905, "LotID not available"}, {1810, "Unable to register Lot No !"}}},
        {"GetMsgTapeLeaderNotValid",
         &CStringTable::GetMsgTapeLeaderNotValid,
         {{906, "Leader for Tape Station is not valid !"}}},
        {"GetMsgMasterPasswordNotValid",
         &CStringTable::GetMsgMasterPasswordNotValid,
         {{1004, "Master password is not valid (>= Level 5)"}}},
        {"GetMsgStaffIDRequiredUnique",
         &CStringTable::GetMsgStaffIDRequiredUnique,
         {{1006, "Must fill data for Staff ID ! If data fill, must be unique"}}},
        {"GetMsgMismatch", &CStringTable::GetMsgMismatch, {{1007, "Mismatch"}}},
        {"GetMsgLevel8PasswordRequired",
         &CStringTable::GetMsgLevel8PasswordRequired,
         {{1008, "To change or edit, use > Level 8 password!"}}},
        {"GetMsgPasswordConfirmMismatch",
         &CStringTable::GetMsgPasswordConfirmMismatch,
         {{1101, "New and confirm password entries doesn't match !"}}},
        {"GetMsgNewPasswordValid",
         &CStringTable::GetMsgNewPasswordValid,
         {{1103, "New password is valid !"}}},
        {"GetMsgNoValidBinSelected",
         &CStringTable::GetMsgNoValidBinSelected,
         {{1105, "No valid bin number selected !"}}},
        {"GetMsgNoValidTapeSelected",
         &CStringTable::GetMsgNoValidTapeSelected,
         {{1106, "No valid tape selected !"}}},
        {"GetMsgYieldDataUnavailable",
         &CStringTable::GetMsgYieldDataUnavailable,
         {{1107, "Not able to retrieve yield data !"}}},
        {"GetMsgNotAnInteger", &CStringTable::GetMsgNotAnInteger, {{1108, "Not an Integer"}}},
        {"GetMsgEntriesNotValid",
         &CStringTable::GetMsgEntriesNotValid,
         {{1109, "Not valid entries !"}}},
        {"GetMsgNumericValueError",
         &CStringTable::GetMsgNumericValueError,
         {{1111, "Numeric Value Error"}}},
        {"GetMsgNoActiveLotSideA",
         &CStringTable::GetMsgNoActiveLotSideA,
         {{1113,
           "No active lot for side A. Please Start New Lot for Side A ! Steps: STARTLOT -> A -> "
           "NEWLOT"}}},
        {"GetMsgNoActiveLotSideB",
         &CStringTable::GetMsgNoActiveLotSideB,
         {{1114,
           "No active lot for side B. Please Start New Lot for Side B ! Steps: STARTLOT -> B -> "
           "NEWLOT"}}},
        {"GetMsgOperationAborted",
         &CStringTable::GetMsgOperationAborted,
         {{1217, "Operation aborted"}}},
        {"GetMsgEndLotOperationFailed",
         &CStringTable::GetMsgEndLotOperationFailed,
         {{1218, "Operation failed ! Please retry end lot process again."}}},
        {"GetMsgOperationCancelled",
         &CStringTable::GetMsgOperationCancelled,
         {{1219, "Operation cancelled! To exit without action, click [X] at Form."}}},
        {"GetMsgPasswordTableNotActive",
         &CStringTable::GetMsgPasswordTableNotActive,
         {{1301, "Password table not active or Read Only"}}},
        {"GetMsgPCPLCLinkError",
         &CStringTable::GetMsgPCPLCLinkError,
         {{1302, "PC-PLC link error. Abort operation"}}},
        {"GetMsgSerialPortCannotReset",
         &CStringTable::GetMsgSerialPortCannotReset,
         {{1303, "PC serial port cannot reset !"}}},
        {"GetMsgStaffIDLotNoInvalid",
         &CStringTable::GetMsgStaffIDLotNoInvalid,
         {{1310, "Please ensure Staff ID and Lot No. data are valid"}}},
        {"GetMsgStaffIDBlank",
         &CStringTable::GetMsgStaffIDBlank,
         {{1311, "Please ensure Staff ID is not blank !"}}},
        {"GetMsgLotNoBlank",
         &CStringTable::GetMsgLotNoBlank,
         {{1312, "Please ensure Lot No. is not blank !"}}},
        {"GetMsgKeyInValue", &CStringTable::GetMsgKeyInValue, {{1313, "Please Key in value"}}},
        {"GetMsgReferenceIXEStepperFirst",
         &CStringTable::GetMsgReferenceIXEStepperFirst,
         {{1314, "Please reference IXE Stepper Motor before start machine"}}},
        {"GetMsgSelectOneItem",
         &CStringTable::GetMsgSelectOneItem,
         {{1315, "Please select one item"}}},
        {"GetMsgSelectChipTypeWithTapeData",
         &CStringTable::GetMsgSelectChipTypeWithTapeData,
         {{1316, "Please select ChipType with valid tape data or cancel operation !"}}},
        {"GetMsgPrefixTwoCharacters",
         &CStringTable::GetMsgPrefixTwoCharacters,
         {{1317, "Prefix - 2 Characters"}}},
        {"GetMsgGetScannerAndTapeLimitsProblem",
         &CStringTable::GetMsgGetScannerAndTapeLimitsProblem,
         {{1318, "Problem getting Scanners' IXE's Carrier's and Cover Tape's limit"}}},
        {"GetMsgGetSystemDirProblem",
         &CStringTable::GetMsgGetSystemDirProblem,
         {{1319, "Problem getting System Directory data"}}},
        {"GetMsgGetTapeStationStatusProblem",
         &CStringTable::GetMsgGetTapeStationStatusProblem,
         {{1320, "Problem getting Tape Stations' status data"}}},
        {"GetMsgGetAppPathProblem",
         &CStringTable::GetMsgGetAppPathProblem,
         {{1321, "Problem getting the application's path"}}},
        {"GetMsgGetClamperStatusProblem",
         &CStringTable::GetMsgGetClamperStatusProblem,
         {{1322, "Problem getting the clampers' status"}}},
        {"GetMsgGetLastUsedDataProblem",
         &CStringTable::GetMsgGetLastUsedDataProblem,
         {{1323, "Problem getting the last used data"}}},
        {"GetMsgGetRetestDataProblem",
         &CStringTable::GetMsgGetRetestDataProblem,
         {{1324, "Problem getting the Retest data"}}},
        {"GetMsgGetComPortsProblem",
         &CStringTable::GetMsgGetComPortsProblem,
         {{1325, "Problem getting the serial com ports"}}},
        {"GetMsgGetTapeSettingProblem",
         &CStringTable::GetMsgGetTapeSettingProblem,
         {{1326, "Problem getting the Tape Setting data"}}},
        {"GetMsgSaveScannerAndTapeLimitsProblem",
         &CStringTable::GetMsgSaveScannerAndTapeLimitsProblem,
         {{1328, "Problem saving Scanners' IXE's Carrier's and Cover Tape's limit"}}},
        {"GetMsgSaveSystemDirProblem",
         &CStringTable::GetMsgSaveSystemDirProblem,
         {{1329, "Problem saving System Directory data"}}},
        {"GetMsgSaveTapeStationStatusProblem",
         &CStringTable::GetMsgSaveTapeStationStatusProblem,
         {{1330, "Problem saving Tape Stations' status data"}}},
        {"GetMsgSaveAppPathProblem",
         &CStringTable::GetMsgSaveAppPathProblem,
         {{1331, "Problem saving the application's path"}}},
        {"GetMsgSaveLastUsedDataProblem",
         &CStringTable::GetMsgSaveLastUsedDataProblem,
         {{1333, "Problem saving the last used data"}}},
        {"GetMsgSaveRetestDataProblem",
         &CStringTable::GetMsgSaveRetestDataProblem,
         {{1334, "Problem saving the Retest data"}}},
        {"GetMsgSaveComPortsProblem",
         &CStringTable::GetMsgSaveComPortsProblem,
         {{1335, "Problem saving the serial com ports"}}},
        {"GetMsgSaveTapeSettingProblem",
         &CStringTable::GetMsgSaveTapeSettingProblem,
         {{1336, "Problem saving the Tape Setting data"}}},
        {"GetMsgProgramVerifiedOK",
         &CStringTable::GetMsgProgramVerifiedOK,
         {{1338, "Program varified OK"}}},
        {"GetMsgGetTestDataProblem",
         &CStringTable::GetMsgGetTestDataProblem,
         {{1343, "Problem getting the Test data"}}},
        {"GetMsgSaveTestDataProblem",
         &CStringTable::GetMsgSaveTestDataProblem,
         {{1344, "Problem saving the Test data"}}},
        {"GetMsgPrinterConnectionProblem",
         &CStringTable::GetMsgPrinterConnectionProblem,
         {{1345, "Problem with printer connection !"},
          {1346, " Please check with the printer's setting and the printer."}}},
        {"GetMsgPrinterNotAvailable",
         &CStringTable::GetMsgPrinterNotAvailable,
         {{1347, "Printer not available now !"}}},
        {"GetMsgSameTestProgramBothSides",
         &CStringTable::GetMsgSameTestProgramBothSides,
         {{1348,
           "Please use same testprogram for both side A and side B ! If need to use different "
           "testprogram, please EndLot for both side first. STEPS:STARTLOT->A/B->ENDLOT"}}},
        {"GetMsgQuantityNotValid",
         &CStringTable::GetMsgQuantityNotValid,
         {{1401, "Quantity not valid"}}},
        {"GetMsgReadTubeLimitFailed",
         &CStringTable::GetMsgReadTubeLimitFailed,
         {{1504, "Read tube limit unsuccessful!"}}},
        {"GetMsgReadQASamplingQtyFailed",
         &CStringTable::GetMsgReadQASamplingQtyFailed,
         {{1505, "Read QA_Sampling_Qty command unsuccessful !"}}},
        {"GetMsgLotRegisterResourceProblem",
         &CStringTable::GetMsgLotRegisterResourceProblem,
         {{1506, "Resource Problem."}, {1810, "Unable to register Lot No !"}}},
        {"GetMsgReelQtyNotValid",
         &CStringTable::GetMsgReelQtyNotValid,
         {{1507, "Reel Qty for Tape Station is not valid !"}}},
        {"GetMsgRecordNotFound", &CStringTable::GetMsgRecordNotFound, {{1502, "Record not Found"}}},
        {"GetMsgSaveFile", &CStringTable::GetMsgSaveFile, {{1601, "Save File"}}},
        {"GetMsgSendClearTapeAbortFailed",
         &CStringTable::GetMsgSendClearTapeAbortFailed,
         {{1608, "Send clear tape abort unsuccessful !"}}},
        {"GetMsgSendCommandFailed",
         &CStringTable::GetMsgSendCommandFailed,
         {{1609, "Send command unsuccessful !"}}},
        {"GetMsgSendContinueLotFailed",
         &CStringTable::GetMsgSendContinueLotFailed,
         {{1610, "Send CONTINUE LOT command no unsuccessful !"}}},
        {"GetMsgSendingDone", &CStringTable::GetMsgSendingDone, {{1611, "Sending Done"}}},
        {"GetMsgSendInsertionIndexFailed",
         &CStringTable::GetMsgSendInsertionIndexFailed,
         {{1612, "Send insertion manual index command unsuccessful"}}},
        {"GetMsgSendNewLotFailed",
         &CStringTable::GetMsgSendNewLotFailed,
         {{1614, "Send start NEW LOT command no unsuccessful !"}}},
        {"GetMsgSendTapeStationBinNoFailed",
         &CStringTable::GetMsgSendTapeStationBinNoFailed,
         {{1615, "Send tape stations' bin no unsuccessful !"}}},
        {"GetMsgScannerNo", &CStringTable::GetMsgScannerNo, {{1604, "Scanner"}, Arg}},
        {"GetMsgRegistrySaveFailed",
         &CStringTable::GetMsgRegistrySaveFailed,
         {{1623, "Save data to registry fail !"}}},
        {"GetMsgScannerTimeout", &CStringTable::GetMsgScannerTimeout, {{1626, "Scanner Timeout"}}},
        {"GetMsgSerialMismatch", &CStringTable::GetMsgSerialMismatch, {{1627, "Serial Mismatch"}}},
        {"GetMsgScanningExpired",
         &CStringTable::GetMsgScanningExpired,
         {{1628, "Scanning Expired"}}},
        {"GetMsgSwitch", &CStringTable::GetMsgSwitch, {{1629, "Switch"}}},
        {"GetMsgSwitchToScanningSet",
         &CStringTable::GetMsgSwitchToScanningSet,
         {{1630, "Switch to Scanning Set"}}},
        {"GetMsgSetQASamplingQtyFailed",
         &CStringTable::GetMsgSetQASamplingQtyFailed,
         {{1633, "Set QA_Sampling_Qty command unsuccessful !"}}},
        {"GetMsgScannerPortNotOpened",
         &CStringTable::GetMsgScannerPortNotOpened,
         {{1634, "Scanner port is not opened or not activated"}}},
        {"GetMsgTableNotActive",
         &CStringTable::GetMsgTableNotActive,
         {{1701, "Table not Active!"}}},
        {"GetMsgTableNotActiveOrReadOnly",
         &CStringTable::GetMsgTableNotActiveOrReadOnly,
         {{1702, "Table not Active or Read Only!"}}},
        {"GetMsgTapeNo", &CStringTable::GetMsgTapeNo, {{1703, "Tape"}, Lit(" "), Arg}},
        {"GetMsgTestProgramNotSelected",
         &CStringTable::GetMsgTestProgramNotSelected,
         {{1709, "Test program for Tester No"}, Arg, {1710, " not selected"}}},
        {"GetMsgNoPCPLCLink",
         &CStringTable::GetMsgNoPCPLCLink,
         {{1715, "There is no link between PC and PLC"}}},
        {"GetMsgValueMustBePositive",
         &CStringTable::GetMsgValueMustBePositive,
         {{1716, "The Value must be greater than zero"}}},
        {"GetMsgValueTooLarge",
         &CStringTable::GetMsgValueTooLarge,
         {{1717, "The Value must not more than "}, Arg}},
        {"GetMsgConfirmContinueLotSelection",
         &CStringTable::GetMsgConfirmContinueLotSelection,
         {{1719,
           "To confirm CONTINUE LOT selection, click [OK]. Else to cancel selection, click "
           "[Cancel]"}}},
        {"GetMsgTransmissionOK", &CStringTable::GetMsgTransmissionOK, {{1720, "Transmission OK"}}},
        {"GetMsgTapeTrailerNotValid",
         &CStringTable::GetMsgTapeTrailerNotValid,
         {{1726, "Trailer for Tape Station is not valid !"}}},
        {"GetMsgTapeNotActivated",
         &CStringTable::GetMsgTapeNotActivated,
         {{1703, "Tape"}, Arg, {1112, " Not Activated !"}}},
        {"GetMsgDuplicateCustomerID",
         &CStringTable::GetMsgDuplicateCustomerID,
         {{1801, "Unable to edit: Duplicate Customer ID"}}},
        {"GetMsgTempRtfOpenFailed",
         &CStringTable::GetMsgTempRtfOpenFailed,
         {{1802, "Unable to open TEMP.RTF"}}},
        {"GetMsgSendErrorMsgToQMFailed",
         &CStringTable::GetMsgSendErrorMsgToQMFailed,
         {{1808, "Unable Send Error Msg to QM !"}}},
        {"GetMsgLotNoReviseFailed",
         &CStringTable::GetMsgLotNoReviseFailed,
         {{1809, "Unable to revise Lot No !"}}},
        {"GetMsgLotNoRegisterFailed",
         &CStringTable::GetMsgLotNoRegisterFailed,
         {{1810, "Unable to register Lot No !"}}},
        {"GetMsgVerifyTestProgram",
         &CStringTable::GetMsgVerifyTestProgram,
         {{1901, "Verify Test Program through 'Continue Lot' or 'New Lot'"}}},
        {"GetMsgVisionNewLotFailed",
         &CStringTable::GetMsgVisionNewLotFailed,
         {{1902, "Vision "},
          Arg,
          {1903,
           " failed to start new lot! Please fix the problem at Vision before start NEW LOT "
           "again"}}},
        {"GetMsgVisionRecipeLoadFailed",
         &CStringTable::GetMsgVisionRecipeLoadFailed,
         {{1902, "Vision "},
          Arg,
          {1904,
           " failed to load vision recipe! Please fix the problem at Vision before start NEW LOT "
           "again"}}},
        {"GetMsgVisionEndLotFailed",
         &CStringTable::GetMsgVisionEndLotFailed,
         {{1902, "Vision "},
          Arg,
          {1905, " failed to end lot ! Please manually end lot at vision !"}}},
        {"GetMsgTapeStationChanged",
         &CStringTable::GetMsgTapeStationChanged,
         {{2102, "You have made changes to Tape Station"}}},
        {"GetMsgConfirmHYBPreRun",
         &CStringTable::GetMsgConfirmHYBPreRun,
         {{3500, "Are you sure to run HYB Pre-Run ?"}}},
        {"GetMsgConfirmSealingPowerOff",
         &CStringTable::GetMsgConfirmSealingPowerOff,
         {{147, "Are you sure want to POWER OFF Motorise Sealing for Tape "}, Arg, Lit(" ?")}},
        {"GetMsgConfirmSealingPowerOn",
         &CStringTable::GetMsgConfirmSealingPowerOn,
         {{148, "Are you sure want to POWER ON Motorise Sealing for Tape "}, Arg, Lit(" ?")}},
        {"GetMsgDetapeScannerPortOpenFailed",
         &CStringTable::GetMsgDetapeScannerPortOpenFailed,
         {{355, "Cannot open serial port for Detape Scanner "}, Arg}},
        {"GetMsgRetestFailed", &CStringTable::GetMsgRetestFailed, {{620, "Fail to retest "}, Arg}},
        {"GetMsgConfirmTriggerGRR",
         &CStringTable::GetMsgConfirmTriggerGRR,
         {{3002, "Are you sure you want to trigger GRR?"}}},
        {"GetMsgEndLotProcessCompleted",
         &CStringTable::GetMsgEndLotProcessCompleted,
         {{3003, "End lot process completed !!"}}},
        {"GetMsgEndLotProcessAborted",
         &CStringTable::GetMsgEndLotProcessAborted,
         {{3004, "End lot process aborted !!"}}},
        {"GetMsgRepeatLotNoRevise",
         &CStringTable::GetMsgRepeatLotNoRevise,
         {{3005,
           "New Lot No. is not valid, Repeat Lot No.!!\nPlease check with supervisor whether to "
           "revise Lot No.\nRevise Lot No.?"}}},
        {"GetMsgConfirmTriggerSOT",
         &CStringTable::GetMsgConfirmTriggerSOT,
         {{3009, "Are you sure you want to trigger SOT ?"}}},
        {"GetMsgConfirmHalfIndex",
         &CStringTable::GetMsgConfirmHalfIndex,
         {{3013, "Are you sure want to half index turret/table ?"}}},
        {"GetMsgConfirmManualCycle",
         &CStringTable::GetMsgConfirmManualCycle,
         {{3014, "Are you sure want to trigger manual cycle ?"}}},
        {"GetMsgConfirmVisionOrientation",
         &CStringTable::GetMsgConfirmVisionOrientation,
         {{3015, "Are you sure want to trigger Vision Orientation ?"}}},
        {"GetMsgConfirmLMReference",
         &CStringTable::GetMsgConfirmLMReference,
         {{3016, "Are you sure want to perform LM reference ?"}}},
        {"GetMsgConfirmSingleStepDown",
         &CStringTable::GetMsgConfirmSingleStepDown,
         {{3017, "Are you sure want to perform Single Step Down? "}}},
        {"GetMsgConfirmSingleStepUp",
         &CStringTable::GetMsgConfirmSingleStepUp,
         {{3018, "Are you sure want to perform Single Step Up ?"}}},
        {"GetMsgConfirmStepperMotors24VOff",
         &CStringTable::GetMsgConfirmStepperMotors24VOff,
         {{3019, "Are you sure want switch OFF stepper motors DC24V ?"}}},
        {"GetMsgConfirmStepperMotors24VOn",
         &CStringTable::GetMsgConfirmStepperMotors24VOn,
         {{3020, "Are you sure want switch ON stepper motors DC24V ?"}}},
        {"GetMsgConfirmResetBin",
         &CStringTable::GetMsgConfirmResetBin,
         {{3021, "Are you sure want to reset Bin "}, Arg, {3022, " quantity ?"}}},
        {"GetMsgProbeOpen", &CStringTable::GetMsgProbeOpen, {{3501, "Probe Open"}}},
        {"GetMsgProbeClose", &CStringTable::GetMsgProbeClose, {{3502, "Probe Close"}}},
    };
    // Returning a reference is sound because the vector is static: it outlives the call, and later
    // calls give the same rows without building them again.
    return cases;
}

// A whole resource text under its number. Unlike a Fragment it has no marker values: the number is
// handed to LoadStr as it stands, so it must be a real resource number.
struct ResourceCase {
    int Number;
    const char* Text;
};

// Texts of the resource that the forms of other subsystems read with accessors of their own.
const std::vector<ResourceCase>& OtherResourceTexts()
{
    // None of these numbers occurs in Accessors(), so the accessor tests do not cover them and
    // this list is what checks their wording here. The blank before the question mark is part of
    // the comparison: 3034 ends in "B ?" while 3035 ends in "A?", and the two must not be made
    // alike on this side only.
    static const std::vector<ResourceCase> cases = {
        {3010, "Close Category Form ?"},
        {3023, "Are you sure want to retest O/S Reject A ?"},
        {3024, "Are you sure want to retest Clear Bin Turret A ?"},
        {3025, "Are you sure want to retest Clear Bin Clamper A ?"},
        {3026, "Are you sure want to retest Top Vision Reject A ?"},
        {3027, "Are you sure want to retest 3D or 5S Vision Reject A ?"},
        {3028, "Are you sure want to retest Bottom Vision Reject A ?"},
        {3029, "Are you sure want to retest O/S Reject B ?"},
        {3030, "Are you sure want to retest Clear Bin Turret B ?"},
        {3031, "Are you sure want to retest Clear Bin Clamper B ?"},
        {3032, "Are you sure want to retest Top Vision Reject B ?"},
        {3033, "Are you sure want to retest 3D or 5S Vision Reject B ?"},
        {3034, "Are you sure want to retest Bottom Vision Reject B ?"},
        {3035, "Are you sure want to retest Turret Retest Bin A?"},
        {3036, "Are you sure want to retest TurnTable Retest Bin A?"},
        {3037, "Are you sure want to retest Turret Retest Bin B?"},
        {3038, "Are you sure want to retest TurnTable Retest Bin B?"},
        {3090, "Are you sure want to retest QA Bin A?"},
        {3290, "Are you sure want to retest QA Bin B?"},
    };
    // The same static vector on each call, so a reference to a row stays valid between tests.
    return cases;
}

// Asks which pointer type the row holds, not whether the row has an Arg part. That keeps it
// independent of the parts, which is what lets the argument check compare the two. Call() also
// relies on it to choose the right std::get.
bool TakesArgument(const AccessorCase& c) { return std::holds_alternative<OneArgument>(c.Get); }

// Builds the text a row promises, without touching CStringTable, so the comparison has two
// independent sides. For GetMsgConfirmResetBin and "A1" it joins "Are you sure want to reset Bin
// ", "A1" and " quantity ?" into "Are you sure want to reset Bin A1 quantity ?". For a row without
// an Arg part the argument has no effect.
AnsiString Expected(const AccessorCase& c, const AnsiString& argument)
{
    AnsiString text;
    // The argument goes in unchanged, with no trimming and no blank added around it. Only -1 is
    // special here: literals and resource texts are joined alike from the text in the row, not
    // from the resource. The conversion to AnsiString gives both branches of the choice the same
    // type.
    for (const Fragment& p : c.Fragments) text += p.Number == -1 ? argument : AnsiString(p.Text);
    return text;
}

// Calls the accessor of a row through its member pointer. The table can be const because both
// pointer types name const members; an accessor that lost its const would no longer fit a row. For
// an accessor without an argument the third parameter is ignored, and callers pass an empty
// string.
AnsiString Call(const CStringTable& table, const AccessorCase& c, const AnsiString& argument)
{
    // The test has to come before std::get, which throws std::bad_variant_access when the variant
    // holds the other alternative. The parentheses around the member access are needed too, since
    // a function call binds tighter than the .* operator.
    if (TakesArgument(c)) return (table.*std::get<OneArgument>(c.Get))(argument);
    // Reached only when the row does not hold a OneArgument pointer, which leaves NoArgument as
    // the one alternative.
    return (table.*std::get<NoArgument>(c.Get))();
}

// An accessor reading a text this build's program holds as its own.
bool ReadsOwnMessage(const AccessorCase& c)
{
    // One such number is enough to set the whole accessor aside, because its joined text can then
    // no longer be foretold from the row. If 1810 were in the set, four rows would be left out:
    // GetMsgInvalidLotID, GetMsgLotIDNotAvailable, GetMsgLotRegisterResourceProblem and
    // GetMsgLotNoRegisterFailed. The markers 0 and -1 are looked up as well, so the set must hold
    // neither, or rows with a literal or an argument would drop out.
    for (const Fragment& p : c.Fragments)
        if (OwnMessageNumbers().count(p.Number)) return true;
    // Also the answer for a row with no parts, which is then tested against an empty text.
    return false;
}

}  // namespace

// Compares what the accessors return with the text joined from their rows. It covers what a
// look-up by number cannot: the order of the parts, the literals the accessors add, and the place
// of the argument.
TEST(StringTable, EveryAccessorReturnsItsText)
{
    // One table serves all the rows. It is const, as the accessors are, so a call for one row has
    // no ordinary way to change the members that a later row would read.
    const CStringTable table;
    for (const AccessorCase& c : Accessors()) {
        // Adds the accessor's name to failures reported in this pass of the loop. Without it a
        // failure would show two texts but not the row they belong to. The trace ends with the
        // pass, also when it is left through continue.
        SCOPED_TRACE(c.Name);
        // Skips the row as a whole, before the accessor is called. The parts of such a row that
        // are not the build's own are still compared one by one in EveryAccessorReadsItsNumbers.
        if (ReadsOwnMessage(c)) continue;
        // An accessor without an argument has one possible text, so a single comparison is enough.
        // Expected() would turn a stray Arg part into nothing here, and the comparison could still
        // pass; the argument check in the next test is what reports such a row.
        if (!TakesArgument(c)) {
            EXPECT_EQ(Call(table, c, ""), Expected(c, ""));
            continue;
        }
        // The empty argument shows the blanks that the fixed parts bring along, "3" and "A1" are
        // plain values, and " B " shows that blanks around an argument are kept. For GetMsgTapeNo
        // they give "Tape ", "Tape 3", "Tape A1" and "Tape  B ". The failure message puts the
        // argument in quotes so that the empty one and outer blanks can be seen.
        for (const AnsiString argument : {"", "3", "A1", " B "})
            EXPECT_EQ(Call(table, c, argument), Expected(c, argument))
                << "argument '" << argument << "'";
    }
}

// Compares the number and text pairs of the rows with the resource without calling an accessor.
// When EveryAccessorReturnsItsText fails too, this tells whether the resource text differs or the
// accessor joins its parts differently. It also checks that each row and its accessor agree about
// the argument.
TEST(StringTable, EveryAccessorReadsItsNumbers)
{
    for (const AccessorCase& c : Accessors()) {
        SCOPED_TRACE(c.Name);
        // Starts afresh for each row; declared outside the loop, it would stay true after the
        // first row with an argument.
        bool argumentSeen = false;
        for (const Fragment& p : c.Fragments) {
            if (p.Number == -1) argumentSeen = true;
            // The sign is tested first, so the markers 0 and -1 reach neither the set nor LoadStr.
            // The exemption is made for each number, not for each row: if 1810 were the build's
            // own, 806 in the same row would still be compared.
            if (p.Number > 0 && !OwnMessageNumbers().count(p.Number)) {
                // LoadStr is called on the class, so no table object is needed. A number without a
                // text reads as an empty string, which differs from the text in the row and so
                // shows up as a failure. The number is printed because the trace names only the
                // accessor, and a row can hold several numbers.
                EXPECT_EQ(CStringTable::LoadStr(p.Number), p.Text) << p.Number;
            }
        }
        // Runs for each row, including those with texts of the build's own, since it compares the
        // shape of the row and not its wording. It fails both when an accessor takes an argument
        // that its row does not show and when a row shows one that the accessor does not take. How
        // often Arg occurs in a row does not matter.
        EXPECT_EQ(argumentSeen, TakesArgument(c));
    }
}

// Reads the texts by number, as these rows have no CStringTable accessor to call. A row whose
// number is the build's own is passed over and the rest are still compared. There is no trace in
// this loop, so the number printed with a failure is what identifies the row.
TEST(StringTable, OtherSubsystemsTextsAreInTheResource)
{
    for (const ResourceCase& c : OtherResourceTexts()) {
        if (!OwnMessageNumbers().count(c.Number))
            EXPECT_EQ(CStringTable::LoadStr(c.Number), c.Text) << c.Number;
    }
}

TEST(StringTable, NumbersWithoutTextReadEmpty)
{
    // A number without a text must give an empty string and not an exception or a filler text. The
    // list takes the markers -1 and 0, the gaps 100, 101 and 104 beside the used 102, 103 and 105,
    // and two numbers above 3502, the highest in the tables. 65535 is the largest unsigned 16-bit
    // value, and the low 16 bits of -1 are the same. No exemption is made here: a text added under
    // one of these nine numbers means taking that number off the list.
    for (int n : {-1, 0, 1, 100, 101, 104, 4001, 4002, 65535})
        EXPECT_EQ(CStringTable::LoadStr(n), "") << n;
}

// The cases below are written out by hand, as an operator would read them.

TEST(StringTable, ClearTapeStationWithoutNumberHasTwoBlanksBeforeQuestionMark)
{
    // The text 107 ends in a blank and the literal " ?" begins with one. With an empty argument
    // the two meet, "No " and " ?" giving "No  ?", while "4" goes between them and gives "No 4 ?".
    // The accessor must not close the gap for an empty argument. This test and those after it do
    // not ask OwnMessageNumbers(), so the texts they use have to read the same in each build that
    // runs them.
    const CStringTable table;
    EXPECT_EQ(table.GetMsgConfirmClearTapeStation(""),
              "Are you sure want to clear Tape Station No  ?");
    EXPECT_EQ(table.GetMsgConfirmClearTapeStation("4"),
              "Are you sure want to clear Tape Station No 4 ?");
}

TEST(StringTable, TapeNumberHasABlankButTapeNotActivatedHasNone)
{
    // Both accessors begin with the text 1703, "Tape", which has no blank at its end. GetMsgTapeNo
    // adds a blank itself; GetMsgTapeNotActivated puts the argument straight after it, followed by
    // " Not Activated !". A blank added to 1703 would therefore change both results, to "Tape  3"
    // and "Tape 3 Not Activated !".
    const CStringTable table;
    EXPECT_EQ(table.GetMsgTapeNo("3"), "Tape 3");
    EXPECT_EQ(table.GetMsgTapeNotActivated("3"), "Tape3 Not Activated !");
}

TEST(StringTable, TwoTextsJoinWithoutSeparator)
{
    // Joining adds nothing of its own. 806 ends in "LotID" and 1810 begins with "Unable", so the
    // words run together. The printer message has a blank between its sentences only because 1346
    // begins with one, so that leading blank must survive in the resource.
    const CStringTable table;
    EXPECT_EQ(table.GetMsgInvalidLotID(), "Invalid LotIDUnable to register Lot No !");
    EXPECT_EQ(table.GetMsgPrinterConnectionProblem(),
              "Problem with printer connection ! Please check with the printer's setting and the "
              "printer.");
}

TEST(StringTable, ArgumentBetweenTwoTexts)
{
    // The blanks around the argument come from the texts: 607 ends in one and 608 begins with one,
    // so "MO" stands free. 1604 is plain "Scanner" with no text after the argument, which is why
    // the last case gives "Scanner2". Swapped parts would show up at once in these sentences.
    const CStringTable table;
    EXPECT_EQ(table.GetMsgSendCodeFailed("MO"),
              "Fail to send MO code! Exit program and check softPLC setting.");
    EXPECT_EQ(table.GetMsgConfirmResetBin("A1"), "Are you sure want to reset Bin A1 quantity ?");
    EXPECT_EQ(table.GetMsgVisionEndLotFailed("B"),
              "Vision B failed to end lot ! Please manually end lot at vision !");
    EXPECT_EQ(table.GetMsgScannerNo("2"), "Scanner2");
}

// Reading a text must not trim it. Other messages depend on the same rule, as "Cannot open serial
// port for Scanner " needs its last blank before the number. The three accessors here take no
// argument, so the blank stays at the very end, where it is easily lost when the resource or this
// file is edited.
TEST(StringTable, BlanksAtEitherEndAreKept)
{
    const CStringTable table;
    EXPECT_EQ(table.GetMsgAliasMustBeginWithHash(), "Alias must begin with '#' ! ");
    EXPECT_EQ(table.GetMsgIXEPortOpenFailed(), "Cannot open serial port for IXE ");
    EXPECT_EQ(table.GetMsgConfirmSingleStepDown(),
              "Are you sure want to perform Single Step Down? ");
}

TEST(StringTable, RepeatLotNumberQuestionHasThreeLines)
{
    const CStringTable table;
    // Two line feeds make the three lines. They must be single 0x0A characters: a carriage return
    // before them, or a backslash and an n left as two characters, would fail the comparison.
    // Starting a new literal after each \x0A also ends the escape there, since a hexadecimal
    // escape takes in any hex digits that follow it.
    const AnsiString text = table.GetMsgRepeatLotNoRevise();
    EXPECT_EQ(text,
              "New Lot No. is not valid, Repeat Lot No.!!\x0A"
              "Please check with supervisor whether to revise Lot No.\x0A"
              "Revise Lot No.?");
}
