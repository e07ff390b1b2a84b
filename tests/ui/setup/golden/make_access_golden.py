"""Writes access-levels.reg: the access-level tree a fresh registry gets at the first start (the
design levels of the four setup windows' pages and of the main menu's items). Run from this
folder: python3 make_access_golden.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "support"))
import reg_golden as g  # noqa: E402

SYSTEM = ["System Dir", "PC-Tester (RS)", "PC-Tester2 (RS)", "PC-Tester (TCP Client)",
          "PC-Tester (TCP Server)", "PC-Tester (UnitID Info)", "PC-Scanner (TapeReel)",
          "PC-Automated Reel Changer", "PC-Scanner (Detape)", "PC-Vision", "MES", "IPCOMM",
          "Q Drive", "Software Control", "Software - Machine Statistics", "Tape Length Control",
          "IXE", "Handheld Scanner", "CFT", "Backup"]
MODULE = [(n, 8) for n in ["Tape Stations", "Precisors", "Turners/Orientators", "MultiBin",
                           "Test Stations", "Vision", "Others", "Machine Type", "Module-ARC",
                           "Software", "Software 2", "Software - Lot Management",
                           "Software - Bin Slip", "PLC", "Timers", "User PLC Timers"]] + \
         [("Maintenance %d (Optional)" % i, 10) for i in range(1, 5)]
MANUAL = [(n, 8 if n == "LifeSpan Counter Limit" else 0) for n in [
    "Reference", "Test Stations", "Insertion", "Turntable", "Tape Stations (1-3)",
    "Tape Stations (4-6)", "Bin Sorter", "Command", "Diagnostic", "Precisor(s)", "Turner(s)",
    "Transfer Station", "Others", "LifeSpan Counter", "LifeSpan Counter 2",
    "LifeSpan Counter Limit", "Tube Station", "Detape", "UnitID Counter", "HYB", "MultiBin",
    "Vision", "Knocker"]]
MACHINE = [(n, 8 if n == "Tube/Bin" else 0) for n in [
    "Clamps", "Tape No. 1", "Tape No. 2", "Tape No.3", "Tape No.4", "Tape No.5", "Tape No.6",
    "Tape No.8", "Bin Sorter", "Tube/Bin"]]
MENUS = {
    "mnuFile": [("mnuStartLot", 0), ("mnuAlert", 8), ("mnuPassword", 0), ("mnuLogout", 0),
                ("mnuNew", 0), ("mnuOpen", 0), ("mnuSave", 0), ("mnuSaveAs", 0),
                ("mnuPrint", 0), ("mnuPrintSetup", 0), ("mnuExit", 8)],
    "mnuEdit": [("mnuProductDirectory", 8), ("mnuBinDef", 8), ("mnuReelSetup", 8),
                ("mnuShiftSetup", 8), ("mnuLotControl", 8), ("mnuErrorMsgSetup", 8),
                ("mnuSystemSetup", 8), ("mnuSystemPassword", 8),
                ("mnuSystemAccessLevelSetup", 10), ("mnuModuleSetup", 8),
                ("mnuAliasMapping", 8), ("mnuUserPLCSettings", 8), ("mnuCodeTable", 8),
                ("mnuOtherRejectBinMap", 8), ("mnuVisionRejectBinMap", 8),
                ("mnuMultiBinSetup", 7), ("mnuBinSlipReprint", 7),
                ("mnuLifespanCounter", 5)],
    "mnuRun": [("mnuRunMES", 8), ("mnuRunIPCOMM", 8), ("mnuRunQDrive", 8)],
    "mnuSpecial": [("mnuTesterOnline", 5), ("mnuScannerOnline", 5), ("mnuVisionOnline", 5),
                   ("mnuMachineSetup", 0), ("mnuManualMode", 0), ("mnuBinSorterQty", 0),
                   ("mnuErrorHistory", 0), ("mnuPLCIOMonitor", 8),
                   ("mnuFlexiBinSorterMap", 5)],
    "mnuWindow": [("mnuCascade", 0), ("mnuTile", 0)],
    "mnuHelp": [("mnuContents", 0), ("mnuSearchforHelpOn", 0), ("mnuHowtoUseHelp", 0),
                ("mnuAbout", 0)],
}


def dwords(pairs):
    return [(name, g.dword(level)) for name, level in pairs]


keys = {
    "AccessLevel": [],
    "AccessLevel\\PageControlAccessLevel": [],
    "AccessLevel\\PageControlAccessLevel\\SystemSetup": dwords([(n, 0) for n in SYSTEM]),
    "AccessLevel\\PageControlAccessLevel\\ModuleSetup": dwords(MODULE),
    "AccessLevel\\PageControlAccessLevel\\ManualMode": dwords(MANUAL),
    "AccessLevel\\PageControlAccessLevel\\MachineDataSetup": dwords(MACHINE),
    "AccessLevel\\MainMenu": [],
}
for menu, items in MENUS.items():
    keys["AccessLevel\\MainMenu\\" + menu] = dwords(items)
# 46 designed items and the Edit menu's "&Lifespan Counter"
assert sum(len(v) for k, v in keys.items() if "MainMenu\\" in k) == 47
g.write(os.path.join(os.path.dirname(__file__), "access-levels.reg"),
        "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron", keys)
