/*
 * Builds ordered Row lists that say which registry value belongs to which member of G, and
 * first-run lists that say what a new key is filled with. Many first-run lists are derived from a
 * load or save list by FirstValues, which asks a small function for each row's value; longer lists
 * are put together by Join. The COM port rows are generated from PortDevices rather than typed
 * out. Lists are built on first use and shared by reference, so code that alters one works on a
 * copy. Some steps rely on a row's position or name, so reordering or renaming needs care.
 */
#include "core/BuildTraits.h"
#include "core/SettingsRows.h"

// The registry values of the settings groups both programs have, in the order each operation
// treats them; each program's own groups are in GlobalVariableOwnTables.cpp. Each row names its
// value and the member that holds it: V is read plainly, C is created from the
// member when missing, W is created with the given value (the member unchanged) when missing.

namespace settings {

#define V(member) \
    Row { #member, &G::member }
#define C(member) \
    Row { #member, &G::member, Missing::WriteMember }
#define W(member, value) \
    Row { #member, &G::member, Missing::WriteDefault, value }

// The 144 quantity set-points and station values of DEFAULT.
const Rows& Quantities()
{
    // Two leading values, 64 sort bins and 13 values for each of 6 tapes: 2 + 64 + 78 = 144.
    // OSQtySet must stay first, because DefaultFirstRun replaces the front row by position.
    static const Rows rows = {
        V(OSQtySet),
        V(ClearMachineQtySet),
        V(SortBin1QtySet),
        V(SortBin2QtySet),
        V(SortBin3QtySet),
        V(SortBin4QtySet),
        V(SortBin5QtySet),
        V(SortBin6QtySet),
        V(SortBin7QtySet),
        V(SortBin8QtySet),
        V(SortBin9QtySet),
        V(SortBin10QtySet),
        V(SortBin11QtySet),
        V(SortBin12QtySet),
        V(SortBin13QtySet),
        V(SortBin14QtySet),
        V(SortBin15QtySet),
        V(SortBin16QtySet),
        V(SortBin17QtySet),
        V(SortBin18QtySet),
        V(SortBin19QtySet),
        V(SortBin20QtySet),
        V(SortBin21QtySet),
        V(SortBin22QtySet),
        V(SortBin23QtySet),
        V(SortBin24QtySet),
        V(SortBin25QtySet),
        V(SortBin26QtySet),
        V(SortBin27QtySet),
        V(SortBin28QtySet),
        V(SortBin29QtySet),
        V(SortBin30QtySet),
        V(SortBin31QtySet),
        V(SortBin32QtySet),
        V(SortBin33QtySet),
        V(SortBin34QtySet),
        V(SortBin35QtySet),
        V(SortBin36QtySet),
        V(SortBin37QtySet),
        V(SortBin38QtySet),
        V(SortBin39QtySet),
        V(SortBin40QtySet),
        V(SortBin41QtySet),
        V(SortBin42QtySet),
        V(SortBin43QtySet),
        V(SortBin44QtySet),
        V(SortBin45QtySet),
        V(SortBin46QtySet),
        V(SortBin47QtySet),
        V(SortBin48QtySet),
        V(SortBin49QtySet),
        V(SortBin50QtySet),
        V(SortBin51QtySet),
        V(SortBin52QtySet),
        V(SortBin53QtySet),
        V(SortBin54QtySet),
        V(SortBin55QtySet),
        V(SortBin56QtySet),
        V(SortBin57QtySet),
        V(SortBin58QtySet),
        V(SortBin59QtySet),
        V(SortBin60QtySet),
        V(SortBin61QtySet),
        V(SortBin62QtySet),
        V(SortBin63QtySet),
        V(SortBin64QtySet),
        V(MCBinForTape1MCResult1),
        V(MCBinForTape1MCResult2),
        V(MCBinForTape1MCResult3),
        V(MCBinForTape1MCResult4),
        V(MCBinForTape1MCResult5),
        V(MCBinForTape1MCResult6),
        V(MCBinForTape1MCResult7),
        V(MCBinForTape1MCResult8),
        V(MCBinForTape1MCResult9),
        V(MCBinForTape1MCResult10),
        V(Tape1SizeSet),
        V(Tape1LeaderSet),
        V(Tape1TrailerSet),
        V(MCBinForTape2MCResult1),
        V(MCBinForTape2MCResult2),
        V(MCBinForTape2MCResult3),
        V(MCBinForTape2MCResult4),
        V(MCBinForTape2MCResult5),
        V(MCBinForTape2MCResult6),
        V(MCBinForTape2MCResult7),
        V(MCBinForTape2MCResult8),
        V(MCBinForTape2MCResult9),
        V(MCBinForTape2MCResult10),
        V(Tape2SizeSet),
        V(Tape2LeaderSet),
        V(Tape2TrailerSet),
        V(MCBinForTape3MCResult1),
        V(MCBinForTape3MCResult2),
        V(MCBinForTape3MCResult3),
        V(MCBinForTape3MCResult4),
        V(MCBinForTape3MCResult5),
        V(MCBinForTape3MCResult6),
        V(MCBinForTape3MCResult7),
        V(MCBinForTape3MCResult8),
        V(MCBinForTape3MCResult9),
        V(MCBinForTape3MCResult10),
        V(Tape3SizeSet),
        V(Tape3LeaderSet),
        V(Tape3TrailerSet),
        V(MCBinForTape4MCResult1),
        V(MCBinForTape4MCResult2),
        V(MCBinForTape4MCResult3),
        V(MCBinForTape4MCResult4),
        V(MCBinForTape4MCResult5),
        V(MCBinForTape4MCResult6),
        V(MCBinForTape4MCResult7),
        V(MCBinForTape4MCResult8),
        V(MCBinForTape4MCResult9),
        V(MCBinForTape4MCResult10),
        V(Tape4SizeSet),
        V(Tape4LeaderSet),
        V(Tape4TrailerSet),
        V(MCBinForTape5MCResult1),
        V(MCBinForTape5MCResult2),
        V(MCBinForTape5MCResult3),
        V(MCBinForTape5MCResult4),
        V(MCBinForTape5MCResult5),
        V(MCBinForTape5MCResult6),
        V(MCBinForTape5MCResult7),
        V(MCBinForTape5MCResult8),
        V(MCBinForTape5MCResult9),
        V(MCBinForTape5MCResult10),
        V(Tape5SizeSet),
        V(Tape5LeaderSet),
        V(Tape5TrailerSet),
        V(MCBinForTape6MCResult1),
        V(MCBinForTape6MCResult2),
        V(MCBinForTape6MCResult3),
        V(MCBinForTape6MCResult4),
        V(MCBinForTape6MCResult5),
        V(MCBinForTape6MCResult6),
        V(MCBinForTape6MCResult7),
        V(MCBinForTape6MCResult8),
        V(MCBinForTape6MCResult9),
        V(MCBinForTape6MCResult10),
        V(Tape6SizeSet),
        V(Tape6LeaderSet),
        V(Tape6TrailerSet),
    };
    return rows;
}

// ---- DEFAULT ----

const Rows& ClampRows()
{
    // DefaultSaveRows writes these 40 values along with the quantities, but DefaultLoadRows does
    // not include them.
    static const Rows rows = {
        V(ClampNo1),   V(ClampNo2),   V(ClampNo3),   V(ClampNo4),   V(ClampNo5),   V(ClampNo6),
        V(ClampNo7),   V(ClampNo8),   V(ClampNo9),   V(ClampNo10),  V(ClampNo11),  V(ClampNo12),
        V(ClampNo13),  V(ClampNo14),  V(ClampNo15),  V(ClampNo16),  V(ClampNo17),  V(ClampNo18),
        V(ClampNo19),  V(ClampNo20),  V(HolderNo1),  V(HolderNo2),  V(HolderNo3),  V(HolderNo4),
        V(HolderNo5),  V(HolderNo6),  V(HolderNo7),  V(HolderNo8),  V(HolderNo9),  V(HolderNo10),
        V(HolderNo11), V(HolderNo12), V(HolderNo13), V(HolderNo14), V(HolderNo15), V(HolderNo16),
        V(HolderNo17), V(HolderNo18), V(HolderNo19), V(HolderNo20),
    };
    return rows;
}

const Rows& TapeStationActivationRows()
{
    static const Rows rows = {
        V(ActivatedTS1), V(ActivatedTS2), V(ActivatedTS3),
        V(ActivatedTS4), V(ActivatedTS5), V(ActivatedTS6),
    };
    return rows;
}

// The saver also keeps a copy of the retest values here, which nothing reads back.
const Rows& DefaultSaveRows()
{
    // Plain rows here but W rows in DefaultLoadRows: the save writes the members, whereas the load
    // must cope with keys that lack these three.
    static const Rows end = {
        V(LotEndClearFeedingOption),
        V(AutomatedEndLotWithClearFeed),
        V(LotEndTriggerSLEndLot),
    };
    // Gives 144 + 40 + 6 + 7 + 3 = 200 values. RetestRows is shared with the retest group, so a
    // row added there is written here too.
    static const Rows rows =
        Join({&Quantities(), &ClampRows(), &TapeStationActivationRows(), &RetestRows(), &end});
    return rows;
}

// "OSQtySet" from its member, the other set-points 0, clampers and holders on, stations off.
const Rows& DefaultFirstRun()
{
    // The lambda is called on the spot, which lets the list be put together in several steps and
    // still be a const static built once.
    static const Rows rows = [] {
        Rows quantities = FirstValues(Quantities(), [](const Row&) { return Fixed{0}; });
        // quantities is a copy, so the shared list keeps its own first row. The plain row carries
        // the member, which is why this value comes from G while the other 143 are 0.
        quantities.front() = V(OSQtySet);
        Rows clamps = FirstValues(ClampRows(), [](const Row&) { return Fixed{1}; });
        Rows stations =
            FirstValues(TapeStationActivationRows(), [](const Row&) { return Fixed{0}; });
        // These rows have no member, so the fixed value is what gets written.
        // AutomatedEndLotWithClearFeed is not among them; its W row in DefaultLoadRows creates it
        // with 0.
        Rows end = {
            Row{"LotEndClearFeedingOption", {}, Missing::Fails, 0},
            Row{"LotEndTriggerSLEndLot", {}, Missing::Fails, 1},
        };
        return Join({&quantities, &clamps, &stations, &end});
    }();
    return rows;
}

// ---- SOFTWARE ----

// Every device off; carrier tape 500 and cover tape 2000 pockets; cover-tape conversion 4.
const Rows& SoftwareFirstRun()
{
    static const Rows rows = [] {
        // Values are chosen by name: TapeLengthLimitTS3 gets 500, CTapeLengthLimitTS3 gets 2000
        // and ActivateTesterNo1 gets 0. The first two tests cannot both match, as the second name
        // begins with C, so their order is free.
        Rows r = FirstValues(ActivationRows(), [](const Row& row) {
            if (row.Name.starts_with("TapeLengthLimitTS")) return Fixed{500};
            if (row.Name.starts_with("CTapeLengthLimitTS")) return Fixed{2000};
            if (row.Name == "CTConversion") return Fixed{4};
            // Catches the remaining names. A value added to ActivationRows that must not start at
            // 0 needs a test above this line.
            return Fixed{0};
        });
        // Has no member and no row in ActivationRows, so it is written when the key is first
        // filled and not read through that list.
        r.push_back(Row{"EnableIOCtrl", {}, Missing::Fails, 0});
        return r;
    }();
    return rows;
}

// ---- SYSTEMDIR and App ----

const Rows& SystemDirRows()
{
    static const Rows rows = {
        V(TesterNo1TestDir),
        V(TesterNo2TestDir),
        V(TesterNo1CalDir),
        V(TesterNo2CalDir),
    };
    return rows;
}

const Rows& SystemDirFirstRun()
{
    // The names repeat those of SystemDirRows by hand; a name changed in one list alone would
    // leave the loader without its value on a new key.
    static const Rows rows = {
        Row{"TesterNo1TestDir", {}, Missing::Fails, "c:\\Tester\\program\\First"},
        Row{"TesterNo2TestDir", {}, Missing::Fails, "c:\\Tester\\program\\Second"},
        Row{"TesterNo1CalDir", {}, Missing::Fails, "c:\\Tester\\calibration\\First"},
        Row{"TesterNo2CalDir", {}, Missing::Fails, "c:\\Tester\\calibration\\Second"},
    };
    return rows;
}

const Rows& AppRows()
{
    static const Rows rows = {
        V(Application1),
        V(Application2),
        V(Application3),
    };
    return rows;
}

const Rows& AppFirstRun()
{
    // Derived from AppRows, so an application added there gets the same first path without a
    // change here.
    static const Rows rows =
        FirstValues(AppRows(), [](const Row&) { return Fixed{"c:\\Tester\\MES3.82\\mes.pif"}; });
    return rows;
}

// ---- LastUseData ----

const Rows& LastUseHead()
{
    static const Rows rows = {
        V(ChipType),   V(ControlFile), V(MC1TestFile), V(MC2TestFile), V(MC1CalFile),
        V(MC2CalFile), V(StartLotNo),  V(StaffID),     V(TimeStamp),
    };
    return rows;
}

const Rows& LastUseStationsLoad()
{
    // Five values for each of six stations, with the required quantity (ScanQty) before the taped
    // one (DisplayTapeQty). LastUseFirstRun derives its station values from this list, not from
    // the save's.
    static const Rows rows = {
        V(Tape1ScanLotNo),      V(Tape1ScanGroup),      V(Tape1ScanQty),
        V(Tape1DisplayTapeQty), V(Tape1ScanSerialNo),   V(Tape2ScanLotNo),
        V(Tape2ScanGroup),      V(Tape2ScanQty),        V(Tape2DisplayTapeQty),
        V(Tape2ScanSerialNo),   V(Tape3ScanLotNo),      V(Tape3ScanGroup),
        V(Tape3ScanQty),        V(Tape3DisplayTapeQty), V(Tape3ScanSerialNo),
        V(Tape4ScanLotNo),      V(Tape4ScanGroup),      V(Tape4ScanQty),
        V(Tape4DisplayTapeQty), V(Tape4ScanSerialNo),   V(Tape5ScanLotNo),
        V(Tape5ScanGroup),      V(Tape5ScanQty),        V(Tape5DisplayTapeQty),
        V(Tape5ScanSerialNo),   V(Tape6ScanLotNo),      V(Tape6ScanGroup),
        V(Tape6ScanQty),        V(Tape6DisplayTapeQty), V(Tape6ScanSerialNo),
    };
    return rows;
}

// The save's order: per station the taped quantity before the required quantity.
const Rows& LastUseStationsSave()
{
    static const Rows rows = {
        V(Tape1ScanLotNo),      V(Tape1ScanGroup),      V(Tape1DisplayTapeQty),
        V(Tape1ScanQty),        V(Tape1ScanSerialNo),   V(Tape2ScanLotNo),
        V(Tape2ScanGroup),      V(Tape2DisplayTapeQty), V(Tape2ScanQty),
        V(Tape2ScanSerialNo),   V(Tape3ScanLotNo),      V(Tape3ScanGroup),
        V(Tape3DisplayTapeQty), V(Tape3ScanQty),        V(Tape3ScanSerialNo),
        V(Tape4ScanLotNo),      V(Tape4ScanGroup),      V(Tape4DisplayTapeQty),
        V(Tape4ScanQty),        V(Tape4ScanSerialNo),   V(Tape5ScanLotNo),
        V(Tape5ScanGroup),      V(Tape5DisplayTapeQty), V(Tape5ScanQty),
        V(Tape5ScanSerialNo),   V(Tape6ScanLotNo),      V(Tape6ScanGroup),
        V(Tape6DisplayTapeQty), V(Tape6ScanQty),        V(Tape6ScanSerialNo),
    };
    return rows;
}

const Rows& LastUseTapeLengths()
{
    static const Rows rows = {
        V(TapeLengthTS1),  V(TapeLengthTS2),  V(TapeLengthTS3),  V(TapeLengthTS4),
        V(TapeLengthTS5),  V(TapeLengthTS6),  V(CTapeLengthTS1), V(CTapeLengthTS2),
        V(CTapeLengthTS3), V(CTapeLengthTS4), V(CTapeLengthTS5), V(CTapeLengthTS6),
    };
    return rows;
}

// Blank texts, "0" taped, 50000 pockets of carrier and 200000 of cover tape; the time stamps,
// shift, operator, input quantity and the program's own values are created by the loader.
const Rows& LastUseFirstRun()
{
    static const Rows rows = [] {
        Rows head = FirstValues(LastUseHead(), [](const Row&) { return Fixed{" "}; });
        Rows stations = FirstValues(LastUseStationsLoad(), [](const Row& row) {
            // Tape1DisplayTapeQty has the suffix and gets the text 0; Tape1ScanQty does not and
            // gets a single space. Both are texts, unlike the tape lengths below, which are
            // numbers.
            return Fixed{row.Name.ends_with("DisplayTapeQty") ? "0" : " "};
        });
        Rows lengths = FirstValues(LastUseTapeLengths(), [](const Row& row) {
            // CTapeLengthTS1 gets 200000 and TapeLengthTS1 gets 50000; the leading C is all that
            // separates the two kinds.
            return Fixed{row.Name.starts_with("CTape") ? 200000 : 50000};
        });
        // 9 + 30 + 12 = 51 values. The rows that LastUseLoadRows adds to these are W and C rows,
        // so their absence from a new key does no harm to the load.
        return Join({&head, &stations, &lengths});
    }();
    return rows;
}

// ---- COMPORT ----

namespace {

// One device's five values (and a tester's type). The fixed values are the first-run record;
// only the reel changer's loader uses them as well.
Rows PortRows(const PortDevice& d)
{
    // For the device TesterNo4 the prefix is ComPortTesterNo4 and the first value name
    // ComPortTesterNo4Port. Starting from an AnsiString makes the + join text.
    const AnsiString prefix = AnsiString("ComPort") + d.Name;
    const ComPortSetting& v = d.FirstRun;
    // A target has two steps, the record within G and the field within that record, so one
    // function serves all devices. The device's rule for missing values applies to these five rows
    // alike.
    Rows rows = {
        Row{prefix + "Port", std::pair{d.Record, &ComPortSetting::Port}, d.Kind, v.Port},
        Row{prefix + "BaudRate", std::pair{d.Record, &ComPortSetting::BaudRate}, d.Kind,
            v.BaudRate},
        Row{prefix + "DataBits", std::pair{d.Record, &ComPortSetting::DataBits}, d.Kind,
            v.DataBits},
        Row{prefix + "Parity", std::pair{d.Record, &ComPortSetting::Parity}, d.Kind, v.Parity},
        Row{prefix + "StopBits", std::pair{d.Record, &ComPortSetting::StopBits}, d.Kind,
            v.StopBits},
    };
    // A null Type means the device is not a tester and gets no sixth row. The type is created from
    // its member when missing even for testers 1 to 3, whose port values are marked Fails.
    if (d.Type) rows.push_back(Row{AnsiString(d.Name) + "Type", d.Type, Missing::WriteMember, 0});
    return rows;
}

Rows AllPortRows()
{
    Rows all;
    // The order of the device table becomes the order of the values. With this program's fifteen
    // devices, six of them testers, the result is 15 x 5 + 6 = 81 rows.
    for (const PortDevice& d : PortDevices()) {
        Rows one = PortRows(d);
        all.insert(all.end(), one.begin(), one.end());
    }
    return all;
}

}  // namespace

// Each device's values are read as its record says (PortDevices).
const Rows& ComPortRows()
{
    static const Rows rows = AllPortRows();
    return rows;
}

const Rows& ComPortFirstRun()
{
    // Takes the default already held in each row, so the record in PortDevices is the one place to
    // change a device's first values; tester types start at 0.
    static const Rows rows = FirstValues(ComPortRows(), [](const Row& row) { return row.Default; });
    return rows;
}

// Returns the number of the tester whose type the row holds, or 0 for any other row. The row is
// resolved on g to an address, which is compared with the type members of the same g, so neither
// names nor current values matter: the row ComPortTesterNo4Type gives 4.
int TesterTypeRow(const G& g, const Row& row)
{
    const registry::Target target = row.Resolve(g);
    // get_if yields null when the target is not an int, which rules out such rows before any
    // address is compared.
    int* const* member = std::get_if<int*>(&target);
    if (!member) return 0;
    for (const PortDevice& d : PortDevices()) {
        // The null test must come first, since applying a null member pointer is undefined. An int
        // member that is no tester type gets this far, matches nothing and ends at the final 0.
        if (d.Type && *member == &(g.*d.Type)) return d.Tester;
    }
    return 0;
}

// ---- Retest, TapeSetting, Test, Vision ----

const Rows& RetestRows()
{
    // Four of the value names start with a digit, which a C++ identifier cannot, so those rows are
    // written out instead of using V.
    static const Rows rows = {
        V(ActivatedRetest),
        Row{"1stBinNo", &G::FirstBinNo},
        Row{"2ndBinNo", &G::SecondBinNo},
        Row{"1stBinNoCounter", &G::FirstBinNoCounter},
        Row{"2ndBinNoCounter", &G::SecondBinNoCounter},
        V(TotalUnitTested),
        V(RetestRateLimit),
    };
    return rows;
}

const Rows& RetestFirstRun()
{
    static const Rows rows = FirstValues(RetestRows(), [](const Row& row) {
        // The fixed value is matched to the row's own type: 0.0 for a float, integer 0 otherwise.
        // Kind is the registry type here, not the rule for missing values as in PortDevice.
        return row.Kind == registry::Type::Float ? Fixed{0.0} : Fixed{0};
    });
    return rows;
}

const Rows& TapeSettingSaveRows()
{
    // Must name the same values as TapeSettingLoadRows; only the position of TapeScannerType
    // differs.
    static const Rows rows = {
        V(DefaultLeader),           V(DefaultTrailer),
        V(TapeScannerType),         V(UseTapeConsecutiveEmptyPocket),
        V(EnableTimerScanInterval),
    };
    return rows;
}

const Rows& TestRows()
{
    // The first nine values are plain rows; the eight after them are created with 0 when an
    // existing key lacks them. AutoSaveErrorHistoryByDaily must stay last, because TestNewKey
    // drops the last row by position.
    static const Rows rows = {
        V(ScanRate),
        V(QASampleValue),
        V(QASampleEveryReel),
        V(TS1NewReel),
        V(TS2NewReel),
        V(TS3NewReel),
        V(TS4NewReel),
        V(TS5NewReel),
        V(TS6NewReel),
        W(AutoErrorHistorySaveSchA, 0),
        W(SchAActivate, 0),
        W(AutoErrorHistorySaveSchB, 0),
        W(SchBActivate, 0),
        W(AutoErrorHistorySaveSchC, 0),
        W(SchCActivate, 0),
        W(TestParallelDisable, 0),
        W(AutoSaveErrorHistoryByDaily, 0),
    };
    return rows;
}

// What a missing Test key is created with: each program's scan rate and QA sample, the rest 0 or
// off; the daily error-history switch is left to the loader.
const Rows& TestNewKey()
{
    static const Rows rows = [] {
        Rows all = FirstValues(TestRows(), [](const Row& row) {
            if (row.Name == "ScanRate") return Fixed{build::kNewTestKeyScanRate};
            if (row.Name == "QASampleValue") return Fixed{build::kNewTestKeyQASample};
            return Fixed{0};
        });
        // 17 rows become 16. The dropped value is then missing from a new key, and its W row in
        // TestRows creates it with 0 at the load. A row appended to TestRows would be dropped in
        // its place.
        all.pop_back();
        return all;
    }();
    return rows;
}

#undef V
#undef C
#undef W

}  // namespace settings
