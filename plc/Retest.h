#pragma once

// The retest feature's three settings, kept in HKEY_LOCAL_MACHINE
// "\Software\Velmarke\Kavron\Retest". Used on the GUI thread only.
class CRetest {
public:
    CRetest() = default;

    // Each value read when it exists, otherwise written from its member; false on a registry
    // error (the values read before it stay).
    bool LoadFromRegistry();
    bool SaveToRegistry();

    bool Activate = false;
    int RetestQty = 0;
    bool RetestWithMechanical = false;

    static constexpr const char* RegistryKey = "\\Software\\Velmarke\\Kavron\\Retest";
};
