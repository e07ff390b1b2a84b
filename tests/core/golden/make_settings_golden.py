#!/usr/bin/env python3
"""Writes the expected registry exports after the first start on an empty store.

The values are written out here independently of the program's own settings tables, so that the
two lists check each other. Run from this folder after a deliberate change of the settings layout:
    python3 make_settings_golden.py
It writes first-start-hkcu.reg (HKEY_CURRENT_USER\\Software\\Orvo) and first-start-hklm.reg
(HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron) in the format of `reg export`.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from reg_golden import dword, sz, double, write  # noqa: E402

R = lambda a, b: range(a, b + 1)


# ---- HKEY_CURRENT_USER\Software\Orvo, in the order the values are first written ----

default = [("OSQtySet", dword(0)), ("ClearMachineQtySet", dword(0))]
default += [(f"SortBin{i}QtySet", dword(0)) for i in R(1, 64)]
for n in R(1, 6):
    default += [(f"MCBinForTape{n}MCResult{i}", dword(0)) for i in R(1, 10)]
    default += [(f"Tape{n}SizeSet", dword(0)), (f"Tape{n}LeaderSet", dword(0)),
                (f"Tape{n}TrailerSet", dword(0))]
default += [(f"ClampNo{i}", dword(1)) for i in R(1, 20)]
default += [(f"HolderNo{i}", dword(1)) for i in R(1, 20)]
default += [(f"ActivatedTS{i}", dword(0)) for i in R(1, 6)]
default += [("LotEndClearFeedingOption", dword(0)), ("LotEndTriggerSLEndLot", dword(1))]
default += [("AutomatedEndLotWithClearFeed", dword(0))]  # created by the loader

software = [(f"ActivateTesterNo{i}", dword(0)) for i in R(1, 6)]
software += [(f"ActivateScanner{i}", dword(0)) for i in R(1, 6)]
software += [("ActivateIXE", dword(0)), ("ActivateARC", dword(0))]
software += [(f"TapeLengthLimitTS{i}", dword(500)) for i in R(1, 6)]
software += [(f"CTapeLengthLimitTS{i}", dword(2000)) for i in R(1, 6)]
software += [("CTConversion", dword(4)), ("EnableIOCtrl", dword(0))]
software += [("TapeScannerReadTimeout", dword(30))]  # created by its loader

systemdir = [
    ("TesterNo1TestDir", sz(r"c:\Tester\program\First")),
    ("TesterNo2TestDir", sz(r"c:\Tester\program\Second")),
    ("TesterNo1CalDir", sz(r"c:\Tester\calibration\First")),
    ("TesterNo2CalDir", sz(r"c:\Tester\calibration\Second")),
]

app = [(f"Application{i}", sz(r"c:\Tester\MES3.82\mes.pif")) for i in R(1, 3)]

lastuse = [(n, sz(" ")) for n in ["ChipType", "ControlFile", "MC1TestFile", "MC2TestFile",
                                  "MC1CalFile", "MC2CalFile", "StartLotNo", "StaffID",
                                  "TimeStamp"]]
for n in R(1, 6):
    lastuse += [(f"Tape{n}ScanLotNo", sz(" ")), (f"Tape{n}ScanGroup", sz(" ")),
                (f"Tape{n}ScanQty", sz(" ")), (f"Tape{n}DisplayTapeQty", sz("0")),
                (f"Tape{n}ScanSerialNo", sz(" "))]
lastuse += [(f"TapeLengthTS{i}", dword(50000)) for i in R(1, 6)]
lastuse += [(f"CTapeLengthTS{i}", dword(200000)) for i in R(1, 6)]
# created by the loader
lastuse += [(n, sz("")) for n in ["TimeStampStartLot", "TimeStampContinueLot", "TimeStampEndLot",
                                  "ShiftID", "OperatorID", "LotInputQuantity", "ProgramName",
                                  "BasePart"]]

lotinfo = [(n, sz("")) for n in ["LotTravellerGrouping", "TapeLabelProductNoLine",
                                 "TapeLabelProductNo"]]


def port(dev, name, baud, bits, parity, stop):
    p = "ComPort" + dev
    return [(p + "Port", sz(name)), (p + "BaudRate", dword(baud)), (p + "DataBits", dword(bits)),
            (p + "Parity", dword(parity)), (p + "StopBits", dword(stop))]


comport = port("PCPLC", "COM1", 19200, 4, 0, 0)
for n in R(1, 6):
    comport += port(f"TesterNo{n}", f"COM{n + 1}", 19200, 4, 0, 0)
    comport += [(f"TesterNo{n}Type", dword(0))]
for n in R(1, 6):
    comport += port(f"ScannerNo{n}", f"COM{n + 7}", 9600, 3, 2, 0)
comport += port("ARC", "COM15", 9600, 3, 2, 0)
comport += port("IXE", "COM14", 9600, 3, 2, 2)

machineid = [("MachineID", sz("Velmarke001")), ("SoftwareVersion", sz("5.4.1.01N10.21 ZN"))]

retest = [("ActivatedRetest", dword(0)), ("1stBinNo", dword(0)), ("2ndBinNo", dword(0)),
          ("1stBinNoCounter", dword(0)), ("2ndBinNoCounter", dword(0)),
          ("TotalUnitTested", dword(0)), ("RetestRateLimit", double(0.0))]

tapesetting = [("DefaultLeader", dword(40)), ("DefaultTrailer", dword(40)),
               ("UseTapeConsecutiveEmptyPocket", dword(0)), ("TapeScannerType", dword(0)),
               ("EnableTimerScanInterval", dword(0))]

test = [("ScanRate", dword(50)), ("QASampleValue", dword(70)), ("QASampleEveryReel", dword(0))]
test += [(f"TS{i}NewReel", dword(0)) for i in R(1, 6)]
test += [(n, dword(0)) for n in ["AutoErrorHistorySaveSchA", "SchAActivate",
                                 "AutoErrorHistorySaveSchB", "SchBActivate",
                                 "AutoErrorHistorySaveSchC", "SchCActivate",
                                 "TestParallelDisable", "AutoSaveErrorHistoryByDaily"]]

vision = [("VisionComPort", dword(0)), ("VisionParity", dword(0)),
          ("VisionBaudRate", sz("19200")), ("VisionDataBits", sz("8")),
          ("VisionStopBits", sz("1")), ("ActivateVision", dword(0)),
          ("ActivateBottomVision", dword(0)), ("VisionComPort2", dword(1)),
          ("VisionParity2", dword(0)), ("VisionBaudRate2", sz("19200")),
          ("VisionDataBits2", sz("8")), ("VisionStopBits2", sz("1")),
          ("ActivateVision2", dword(0)), ("VisionProvider", dword(0)),
          ("VisionUploadPath", sz("")), ("ActivateToSendSortOrTapeModePrefixToVision", dword(0))]

hkcu = {
    "Software\\Orvo": [],
    "Software\\Orvo\\App": app,
    "Software\\Orvo\\COMPORT": comport,
    "Software\\Orvo\\DEFAULT": default,
    "Software\\Orvo\\LastUseData": lastuse,
    "Software\\Orvo\\LastUseData\\LotInformation": lotinfo,
    "Software\\Orvo\\MachineID": machineid,
    "Software\\Orvo\\Retest": retest,
    "Software\\Orvo\\SOFTWARE": software,
    "Software\\Orvo\\SYSTEMDIR": systemdir,
    "Software\\Orvo\\TapeSetting": tapesetting,
    "Software\\Orvo\\Test": test,
    "Software\\Orvo\\Vision": vision,
}

# ---- HKEY_LOCAL_MACHINE\Software\Velmarke\Kavron ----

hklm = {
    "Software\\Velmarke\\Kavron": [
        ("ActivateCheckNetworkPresentAtNewOrEndLot", dword(0)),
        ("ActivateProcessorCoreAssignmentForSoftPLC", dword(0)),
        ("ProcessorCoreAssignmentForSoftPLC", dword(4)),
    ],
    "Software\\Velmarke\\Kavron\\LifeSpanCounter": [
        ("ActivateAdvancedLifespanCounter", dword(0)), ("LifespanPercent", dword(99))],
    "Software\\Velmarke\\Kavron\\ReelScanInfo": [
        ("Activated", dword(0)), ("ReelScanInfoServerPath", sz("")),
        ("ReelScanInfoFileName", sz("")), ("ActivateLogEndReelTime", dword(0))],
    "Software\\Velmarke\\Kavron\\TapeStation": [
        ("ActivateTapeScannerLogUpload", dword(0)), ("TapeScannerLogServerPath", sz(""))],
    "Software\\Velmarke\\Kavron\\TapeStation\\Settings": [
        ("MaxErrorCountAllowableUponTapeBplError", dword(3))],
    "Software\\Velmarke\\Kavron\\UiAutoLogOffForHigherLevel": [
        ("ActivateUiAutoLogOffForHigherLevel", dword(0)),
        ("UiAutoLogOffForHigherLevelTimeOut", dword(300))],
}


write("first-start-hkcu.reg", "HKEY_CURRENT_USER", hkcu)
write("first-start-hklm.reg", "HKEY_LOCAL_MACHINE", hklm)
