#pragma once
#include "core/BuildTraits.h"
#include "platform/rtl/Types.h"

#include <array>
#include <optional>
#include <span>

class TPCPLC;

// The decoder of a product's control codes ("#AL#T1#PA..."): which lot options the text switches
// on. A code is present when its text occurs anywhere in the text (case-sensitive, no separators:
// "#T1" is found inside "#T10"). Pure: the lot start form expands the text, decodes it here and
// then applies the result to its boxes, the PLC link and the settings in one go.
namespace controlfile {

// The lot start form's option boxes, in the order of the table Boxes().
enum Box : int {
    ScanOption,
    AlertOption,
    ReversePolarity,
    EnableTest1,
    EnableTest2,
    EnableTest3,
    EnableTest4,
    EnableTest5,
    EnableTest6,
    TestModeParallel,
    TestModeSerialSyn,
    TestModeSerialAsy,
    Ort1Pos3,
    Ort2Pos2,
    M1,
    M2,
    B0,
    B1,
    B2,
    B3,
    B4,
    B5,
    B6,
    B7,
    OpenShortEnable,
    TransferOff,
    BlackResin,
    SplitTestFT,
    SplitTestFC,
// The boxes only this program has (model/ControlFileOwnBoxes.def).
#define KV_BOX(box, name, caption, code, byte, bit) box,
#include "model/ControlFileOwnBoxes.def"
#undef KV_BOX
    BoxCount
};

// One box: its control name, caption, the code that ticks it and the DB1 bit its state is sent
// in (byte -1: the box is sent nowhere, or not as it stands).
struct BoxRow {
    Box box;
    const char* name;
    const char* caption;
    const char* code;
    int db1Byte;
    int db1Bit;
};
std::span<const BoxRow> Boxes();

// What the decoder reads of the machine.
struct Machine {
    std::array<bool, 6> testStation{};    // test stations 1 to 6 enabled in the module setup
    std::array<bool, 8> visionStation{};  // vision stations 1 to 8
    int capability = 0;                   // 0 sorter only, 1 taper only, 2 sort and tape
    int machineType = 0;
    int customerID = 0;
    bool testParallelDisable = false;
    // The TCP testers' table applies: their result with IOEOT (the variant program: or their
    // full TCP/IP feature).
    bool ioeot = false;
};

// The TCP testers' setup chosen by the parsed flags.
struct TcpSetup {
    int transmissionMode = 6;
    int datalogOption = 0;
    // Connected or disabled, links 1 to n; none: left as they are.
    std::optional<std::array<bool, build::kTcpTesterLinks>> links;
};

struct Options {
    std::array<bool, BoxCount> box{};
    // Flags kept between parses for the TCP testers' choice.
    bool parsedBarcodeScan = false, parsedTest1 = false, parsedTest2 = false;
    bool parsedSplitTestFT = false, parsedSplitTestFC = false, parsedParallel = false;
    bool parsedTest3 = false, parsedSplitFT1FT2FC3 = false;  // the variant's "#T3", "#XTE01"
    // Only with "#C1" or "#C2": the tester activations and the flexible bin switches.
    std::optional<bool> activateTester1, activateTester2, flexiBin, flexiBinRS232;
    // The host file link's testers: side 1 first and second (1, 2 or 0), side 2 (3, 4 or 0).
    std::array<int, 2> side1Testers{}, side2Testers{};
    bool barcodeScanOption = false;  // DB1.DBX29.6
    bool visionAlignment = false;    // "#VA", DB1.DBX23.4
    bool allVisionStations = false;  // "#VSALL", DB1.DBX34.0
    std::array<bool, 8> visionStationInspects{};
    int tapePitch = 0;  // 1 to 4, 0: the module setup's choice stays
    AnsiString package = "PKGDEFAULT";
    AnsiString parallelMarker, splitMarker;
    std::optional<TcpSetup> tcp;
    AnsiString pusherDownLine;  // the line for the day's pusher-down log
    // The variant program's codes: "#XTE01"'s tag, "#PD" as a PLC flag alone (DB1.DBX30.5), the
    // E-code of "#E1" to "#EA" (1 to 10, 0 none; DB51.DBW16, its flag DB1.DBX30.6), "#NA" and
    // "#NB" (DB1.DBX29.2, 29.3).
    AnsiString xteMarker;
    bool pusherDown = false;
    int eCode = 0;
    bool optionNA = false, optionNB = false;
};

bool Has(const AnsiString& codes, const char* code);

// Decodes the (expanded) control codes. `previous` is the last decode: the boxes no code drives
// ("#M1"/"#M2" without either, "#T5"/"#T6" without "#TA") and the parsed test flag of a disabled
// station keep its values.
Options Decode(const AnsiString& codes, const Machine& machine, const Options& previous);

}  // namespace controlfile

// Sends the decoded options to the PLC link in one step: the worker's next DB1 exchange sees the
// whole new set, never part of the old one beside part of the new. A flag the program's DB1 does
// not carry is set and never sent.
void PublishControlFileOptions(TPCPLC& plc, const controlfile::Options& options);
