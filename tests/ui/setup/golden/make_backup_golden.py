"""Writes the three backup files RegistryBackupTest expects from the trees it sets up. Run from
this folder: python3 make_backup_golden.py"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "support"))
import reg_golden as g  # noqa: E402

here = os.path.dirname(__file__)
g.write(os.path.join(here, "Velmarke.reg"), "HKEY_LOCAL_MACHINE\\Software", {
    "Velmarke": [],
    "Velmarke\\Kavron": [],
    "Velmarke\\Kavron\\Settings": [
        ("CustomerID", g.dword(1)),
        ("DefaultOperatorPassword", g.sz("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA")),
    ],
})
g.write(os.path.join(here, "ORVO.reg"), "HKEY_CURRENT_USER\\Software", {
    "ORVO": [],
    "ORVO\\Test": [("ScanRate", g.dword(50)), ("Path", g.sz('c:\\Tester\\"quoted"'))],
})
g.write(os.path.join(here, "KAVRON.reg"), "HKEY_CURRENT_USER\\Software", {
    "KAVRON": [],
    "KAVRON\\Alias": [("A1", g.sz("ZN-1"))],
})
