#!/usr/bin/env python3
"""Writes the expected registry exports of the PLC parameter blocks after a first start.

The values are listed here independently of the blocks' own code, so that the two check each
other. The start runs against a soft PLC whose DB10.DBW38 holds 15 x 10 ms. Run from this folder
after a deliberate change of a group's layout:
    python3 make_plc_golden.py
It writes first-start-hklm.reg (HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron) and
first-start-hkcu.reg (HKEY_CURRENT_USER\\Software\\Orvo\\TapeSetting) in the format of
`reg export`.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from reg_golden import dword, sz, write  # noqa: E402

R = lambda a, b: range(a, b + 1)


timers = [("SealingTime", dword(150))]

user_timers = [("Activated", dword(0)), ("SetLimitPasswordLevel", dword(9))]
user_timers += [(f"TimerLabel{n}", sz(f"Timer Label{n - 1}")) for n in R(1, 20)]
user_timers += [(f"TimeBase{n}", dword(0)) for n in R(1, 20)]
user_timers += [(f"TimerSet{n}", dword(10)) for n in R(1, 20)]

user_settings = [("Activated", dword(0)), ("SetLimitPasswordLevel", dword(9)),
                 ("ConfiguratorPasswordLevel", dword(9))]
# No "ConfiguratorPassword": the installation sets it, the program has none of its own.
for n in R(0, 29):
    user_settings += [(f"LabelWord{n}", sz(f"Label Word{n}")), (f"DBW[ref+{n}]", dword(0)),
                      (f"LabelBool{n}", sz(f"Label Bool{n}")),
                      (f"DBX[ref+{n // 8}][{n % 8}]", dword(0))]

special = []
for n in R(0, 63):
    special += [(f"LabelWord_{n}", sz(f"LabelWord_{n}")), (f"LabelBool_{n}", sz(f"LabelBool_{n}")),
                (f"DBW[ref+{n}]", dword(0))]
    if n <= 7:
        special += [(f"DBX[ref+{n}][{b}]", dword(0)) for b in R(0, 7)]

read_db53 = [("Activated", dword(0))]
for n in R(0, 29):
    read_db53 += [(f"LabelWord{n}", sz(f"Label Word{n}")), (f"LabelBool{n}", sz(f"Label Bool{n}"))]

hyb = [("Activated", dword(0))]
hyb += [(f"DB88DBW[ref+{n}]", dword(0)) for n in R(0, 32)]
hyb += [(f"YieldArray{n}", dword(0)) for n in R(0, 256)]
hyb += [("PreRunSetting", dword(0)), ("HYBMappingLoopCounterSetting", dword(3)),
        ("HYBMappingLoopCounter", dword(3)), ("HYBPreRunCounter", dword(0)),
        ("HYBPreRunInterval", dword(100)), ("HYBPreRunThresholdPercentage", dword(0)),
        ("MinimumThreshold", dword(0)), ("PreRunActive", dword(0)),
        ("PreRunByCalculateThreshold", dword(0)), ("PreRunCompletedWtUnassignedHYB", dword(0)),
        ("TestYieldArraySaved", dword(0)), ("ActivateHYBManualAssignTestBinNo", dword(0)),
        ("ActivateOneTestResultToOneHYBModule", dword(0)), ("TotalHYBModule", dword(5)),
        ("TotalBinInOneHYBModule", dword(2)), ("LastIndexForTestResultAssignment", dword(1)),
        ("ActivateHYBMapByGoodYieldCalc", dword(0)), ("HYBPreRunRejectYieldPercentage", dword(0)),
        ("ForceAbortLot", dword(0)), ("ActivateHYBSpecialMapping", dword(0))]

collet = [(f"DeactivateMT{m}ColletOrClamperPos{p}", dword(0)) for p in R(1, 40) for m in R(1, 3)]

retest = [("Activate", dword(0)), ("RetestQty", dword(0)), ("RetestWithMechanical", dword(0))]

error_reset = [("ErrorResetActivate", dword(0)), ("ErrorResetByte", dword(4)),
               ("ErrorResetBit", dword(3))]

hklm = {
    "Software\\Velmarke\\Kavron": [],
    "Software\\Velmarke\\Kavron\\ColletOrClamper": collet,
    "Software\\Velmarke\\Kavron\\PLC": [],
    "Software\\Velmarke\\Kavron\\PLC\\ErrorReset": error_reset,
    "Software\\Velmarke\\Kavron\\PLC\\HYBDB": hyb,
    "Software\\Velmarke\\Kavron\\PLC\\ReadDB53": read_db53,
    "Software\\Velmarke\\Kavron\\PLC\\Timers": timers,
    "Software\\Velmarke\\Kavron\\PLC\\UserSettings": user_settings,
    "Software\\Velmarke\\Kavron\\PLC\\UserSettings\\SpecialFeature": special,
    "Software\\Velmarke\\Kavron\\PLC\\UserTimers": user_timers,
    "Software\\Velmarke\\Kavron\\Retest": retest,
}

tape = [("Activated", dword(0)), ("SetLimitPasswordLevel", dword(9)),
        ("TapeAbortManual", dword(0)), ("TapeAbortQASample", dword(0)),
        ("TapeAbortSaveNSend", dword(0)), ("TapeAbortNewLot", dword(0)),
        ("TapeAbortChangeReel", dword(0)), ("TapeAbortScanFail", dword(0)),
        ("TapeAbortQASampleAutoCut", dword(0)), ("CutterActivateOption", dword(0)),
        ("TapeAbortLeaderQty1", dword(0)), ("TapeAbortLeaderQty2", dword(0)),
        ("TapeAbortTrailerQty1", dword(0)), ("TapeAbortTrailerQty2", dword(0)),
        ("TapeAbortPreLeaderQty1", dword(0)), ("TapeAbortPreLeaderQty2", dword(0))]

hkcu = {"Software\\Orvo\\TapeSetting": tape}


write("first-start-hklm.reg", "HKEY_LOCAL_MACHINE", hklm)

# The variant build: each collet position's three flags are followed by its three use counters.
variant_collet = []
for p in R(1, 40):
    variant_collet += [(f"DeactivateMT{m}ColletOrClamperPos{p}", dword(0)) for m in R(1, 3)]
    variant_collet += [(f"MainTurner{m}ColletOrClamperCounter{p}", dword(0)) for m in R(1, 3)]
variant_hklm = dict(hklm)
variant_hklm["Software\\Velmarke\\Kavron\\ColletOrClamper"] = variant_collet
# The variant's high-yield group: the switch, the 33 map words and the two pre-run values only.
variant_hyb = [("Activated", dword(0))]
variant_hyb += [(f"DB88DBW[ref+{n}]", dword(0)) for n in R(0, 32)]
variant_hyb += [("PreRunSetting", dword(0)), ("PreRunActive", dword(0))]
variant_hklm["Software\\Velmarke\\Kavron\\PLC\\HYBDB"] = variant_hyb
# The variant's DB52 has no special features, and no group for them.
del variant_hklm["Software\\Velmarke\\Kavron\\PLC\\UserSettings\\SpecialFeature"]
variant_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "variant", "plc",
                           "golden")
os.makedirs(variant_dir, exist_ok=True)
write(os.path.join(variant_dir, "first-start-hklm.reg"), "HKEY_LOCAL_MACHINE", variant_hklm)
write("first-start-hkcu.reg", "HKEY_CURRENT_USER", hkcu)
