#include "ui/setup/ModuleKey.h"

#include "platform/registry/Registry.h"

namespace modulekey {

namespace {

using registry::Access;
using registry::Missing;
using registry::Target;

enum class Kind { Bool, Int, Text };

// A row bound to a control's state through the control's calls.
Row ControlRow(std::string value, std::string control, Kind kind, Missing missing,
               registry::Fixed def, bool fresh)
{
    auto bind = [control, kind](Controls& c) -> Target {
        Controls* p = &c;
        switch (kind) {
            case Kind::Bool:
                return Access<bool>{[p, control] { return p->Checked(control); },
                                    [p, control](const bool& on) { p->SetChecked(control, on); }};
            case Kind::Int:
                return Access<int>{[p, control] { return p->Index(control); },
                                   [p, control](const int& i) { p->SetIndex(control, i); }};
            case Kind::Text:
                break;
        }
        return Access<AnsiString>{[p, control] { return p->Text(control); },
                                  [p, control](const AnsiString& t) { p->SetText(control, t); }};
    };
    Row row(std::move(value), bind, missing, std::move(def));
    row.Kind = kind == Kind::Bool  ? registry::Type::Switch
               : kind == Kind::Int ? registry::Type::Integer
                                   : registry::Type::Text;
    // A fresh key holds every switch off and every choice at its first item.
    if (fresh && kind != Kind::Text) row.First = 0;
    return row;
}

}  // namespace

const Rows& Values()
{
    static const Rows values = [] {
        Rows v;
        const auto B = Kind::Bool;
        // A switch the key must have; one written off when missing.
        const auto Fails = Missing::Fails;
        const auto Off = Missing::WriteDefault;
        auto add = [&](std::string value, std::string control, Kind kind, Missing missing,
                       bool fresh) {
            v.push_back(ControlRow(std::move(value), std::move(control), kind, missing,
                                   missing == Off ? registry::Fixed{0} : registry::Fixed{}, fresh));
        };
        // A choice written as `def` when missing.
        auto choice = [&](std::string value, std::string control, int def, bool fresh) {
            v.push_back(ControlRow(std::move(value), std::move(control), Kind::Int,
                                   Missing::WriteDefault, def, fresh));
        };
        const auto n = [](int i) { return std::to_string(i); };
        for (int i = 1; i <= 6; ++i) add("TS" + n(i) + "Module", "cbTS" + n(i), B, Fails, true);
        add("MotoriseTapeSealing", "cbTapeMotoriseSealing", B, Off, true);
        add("TapePitchType", "rgTapePitchType", Kind::Int, Fails, true);
        add("TapePlacementType", "rgTapePlacementType", Kind::Int, Fails, true);
        for (int i = 1; i <= 6; ++i)
            add("Precisor" + n(i), "cbPrecisor" + n(i), B, i <= 3 ? Fails : Off, true);
        for (int i = 1; i <= 4; ++i)
            add("Turner" + n(i), "cbTurner" + n(i), B, i <= 3 ? Fails : Off, true);
        for (int i = 1; i <= 4; ++i) add("MultiBin" + n(i), "cbMultiBin" + n(i), B, Off, false);
        // A missing description is written from its edit.
        for (int i = 1; i <= 4; ++i)
            add("MultiBin" + n(i) + "Desc", "edtMultiBin" + n(i), Kind::Text, Missing::WriteMember,
                false);
        for (int i = 1; i <= 6; ++i)
            add("Test" + n(i), "cbTest" + n(i), B, i <= 4 ? Fails : Off, true);
        for (const char* name :
             {"TestOS", "Calibration", "TestInputActiveHigh", "TestOutputActiveHigh",
              "TestEOTActiveHigh", "TestResultParallel", "TestParity", "TestResultMatching"})
            add(name, std::string("cb") + name, B, Fails, true);
        add("DualPolarity", "cbDualPolarity", B, Off, true);
        add("EnableRetest", "cbEnableRetest", B, Off, true);
        for (int i = 1; i <= 8; ++i) add("Vision" + n(i), "cbVision" + n(i), B, Off, true);
        add("VisionPolarity", "cbVisionOrientation", B, Off, true);
        for (const char* name :
             {"TransferSt", "LinearMotor", "Laser", "BinSortA", "BinSortB", "ClearBinMT1"})
            add(name, std::string("cb") + name, B, Fails, true);
        add("ARC", "cbArcModule", B, Off, false);
        add("ARCInfoAvailableSignalByte", "edtARCInfoAvailableByte", Kind::Text,
            Missing::WriteMember, false);
        // A missing bit is written as the box's current index.
        add("ARCInfoAvailableSignalBit", "cbARCInfoAvailableBit", Kind::Int, Missing::WriteMember,
            false);
        add("ContinueLotCommand", "chkboxActivateContinueLot", B, Off, true);
        choice("MCResult", "rgMCResult", 0, true);
        // A fresh key says 0; a key that lost the value gets "taper only".
        choice("MachineMode", "grpMachineMode", 1, true);
        add("DisableTurretA", "cbDisableTurretA", B, Off, false);
        add("DisableTurretB", "cbDisableTurretB", B, Off, false);
        return v;
    }();
    return values;
}

void WriteDefaults(TRegistry& key) { registry::WriteFirstValues(key, Values()); }

void Load(TRegistry& key, Controls& c) { registry::LoadRows(key, c, Values()); }

void Save(TRegistry& key, const Controls& c) { registry::SaveRows(key, c, Values()); }

}  // namespace modulekey
