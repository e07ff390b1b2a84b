#include "ui/setup/ModuleKey.h"

#include "platform/registry/Registry.h"

namespace modulekey {

const std::vector<Value>& Values()
{
    static const std::vector<Value> values = [] {
        std::vector<Value> v;
        auto add = [&](std::string value, std::string control, Kind kind, Missing missing,
                       bool fresh, int def = 0) {
            v.push_back({std::move(value), std::move(control), kind, missing, fresh, def});
        };
        const auto B = Kind::Bool;
        const auto Fails = Missing::Fails, Written = Missing::Written;
        const auto n = [](int i) { return std::to_string(i); };
        for (int i = 1; i <= 6; ++i) add("TS" + n(i) + "Module", "cbTS" + n(i), B, Fails, true);
        add("MotoriseTapeSealing", "cbTapeMotoriseSealing", B, Written, true);
        add("TapePitchType", "rgTapePitchType", Kind::Int, Fails, true);
        add("TapePlacementType", "rgTapePlacementType", Kind::Int, Fails, true);
        for (int i = 1; i <= 6; ++i)
            add("Precisor" + n(i), "cbPrecisor" + n(i), B, i <= 3 ? Fails : Written, true);
        for (int i = 1; i <= 4; ++i)
            add("Turner" + n(i), "cbTurner" + n(i), B, i <= 3 ? Fails : Written, true);
        for (int i = 1; i <= 4; ++i) add("MultiBin" + n(i), "cbMultiBin" + n(i), B, Written, false);
        for (int i = 1; i <= 4; ++i)
            add("MultiBin" + n(i) + "Desc", "edtMultiBin" + n(i), Kind::Text, Written, false);
        for (int i = 1; i <= 6; ++i)
            add("Test" + n(i), "cbTest" + n(i), B, i <= 4 ? Fails : Written, true);
        for (const char* name :
             {"TestOS", "Calibration", "TestInputActiveHigh", "TestOutputActiveHigh",
              "TestEOTActiveHigh", "TestResultParallel", "TestParity", "TestResultMatching"})
            add(name, std::string("cb") + name, B, Fails, true);
        add("DualPolarity", "cbDualPolarity", B, Written, true);
        add("EnableRetest", "cbEnableRetest", B, Written, true);
        for (int i = 1; i <= 8; ++i) add("Vision" + n(i), "cbVision" + n(i), B, Written, true);
        add("VisionPolarity", "cbVisionOrientation", B, Written, true);
        for (const char* name :
             {"TransferSt", "LinearMotor", "Laser", "BinSortA", "BinSortB", "ClearBinMT1"})
            add(name, std::string("cb") + name, B, Fails, true);
        add("ARC", "cbArcModule", B, Written, false);
        add("ARCInfoAvailableSignalByte", "edtARCInfoAvailableByte", Kind::Text, Written, false);
        add("ARCInfoAvailableSignalBit", "cbARCInfoAvailableBit", Kind::Int, Written, false,
            kCurrent);
        add("ContinueLotCommand", "chkboxActivateContinueLot", B, Written, true);
        add("MCResult", "rgMCResult", Kind::Int, Written, true, 0);
        // A fresh key says 0; a key that lost the value gets "taper only".
        add("MachineMode", "grpMachineMode", Kind::Int, Written, true, 1);
        add("DisableTurretA", "cbDisableTurretA", B, Written, false);
        add("DisableTurretB", "cbDisableTurretB", B, Written, false);
        return v;
    }();
    return values;
}

void WriteDefaults(TRegistry& key)
{
    for (const Value& v : Values()) {
        if (!v.fresh) continue;
        if (v.kind == Kind::Bool) key.WriteBool(v.value, false);
        if (v.kind == Kind::Int) key.WriteInteger(v.value, 0);
    }
}

void Load(TRegistry& key, Controls& c)
{
    for (const Value& v : Values()) {
        if (!key.ValueExists(v.value) && v.missing == Missing::Written) {
            switch (v.kind) {
                case Kind::Bool:
                    key.WriteBool(v.value, false);
                    break;
                case Kind::Int:
                    key.WriteInteger(v.value,
                                     v.missingDefault == kCurrent ? c.Index(v) : v.missingDefault);
                    break;
                case Kind::Text:
                    key.WriteString(v.value, c.Text(v));
                    break;
            }
            continue;
        }
        // A value the key must have raises here when it is missing.
        switch (v.kind) {
            case Kind::Bool:
                c.SetChecked(v, key.ReadBool(v.value));
                break;
            case Kind::Int:
                c.SetIndex(v, key.ReadInteger(v.value));
                break;
            case Kind::Text:
                c.SetText(v, key.ReadString(v.value));
                break;
        }
    }
}

void Save(TRegistry& key, const Controls& c)
{
    for (const Value& v : Values()) {
        switch (v.kind) {
            case Kind::Bool:
                key.WriteBool(v.value, c.Checked(v));
                break;
            case Kind::Int:
                key.WriteInteger(v.value, c.Index(v));
                break;
            case Kind::Text:
                key.WriteString(v.value, c.Text(v));
                break;
        }
    }
}

}  // namespace modulekey
