#include "model/ControlFile.h"

namespace controlfile {

namespace {

constexpr BoxRow kBoxes[] = {
    {ScanOption, "cbScanOption", "#BS, BarcodeScan", "#BS", -1, 0},
    {AlertOption, "cbAlertOption", "#AL, Yield Alert", "#AL", -1, 0},
    {ReversePolarity, "cbReversePolarity", "#RP, ReversePolarity", "#RP", 12, 0},
    {EnableTest1, "cbEnableTest1", "#T1, Enable Test1", "#T1", 12, 1},
    {EnableTest2, "cbEnableTest2", "#T2, Enable Test2", "#T2", 12, 2},
    {EnableTest3, "cbEnableTest3", "#T3, Enable Test3", "#T3", 12, 3},
    {EnableTest4, "cbEnableTest4", "#T4, Enable Test4", "#T4", 20, 4},
    {EnableTest5, "cbEnableTest5", "#T5, Enable Test5", "#TA", 26, 4},
    {EnableTest6, "cbEnableTest6", "#T6, Enable Test6", "#TA", 26, 5},
    {TestModeParallel, "cbTestModeParallel", "#PA, TM Parallel", "#PA", 20, 6},
    {TestModeSerialSyn, "cbTestModeSerialSyn", "#SS, TM SerialSyn", "#SS", 20, 7},
    {TestModeSerialAsy, "cbTestModeSerialAsy", "#SA, TM SerialAsy", "#SA", 21, 0},
    {Ort1Pos3, "cbOrt1Pos3", "#OC, Ort1 Pos3", "#OC", 21, 2},
    {Ort2Pos2, "cbOrt2Pos2", "#OE, Ort2 Pos2", "#OE", 21, 1},
    {M1, "cbM1", "#M1", "#M1", -1, 0},
    {M2, "cbM2", "#M2", "#M2", -1, 0},
    {B0, "cbB0", "#B0, Bit 0", "#B0", 22, 0},
    {B1, "cbB1", "#B1, Bit 1", "#B1", 22, 1},
    {B2, "cbB2", "#B2, Bit 2", "#B2", 22, 2},
    {B3, "cbB3", "#B3, Bit 3", "#B3", 22, 3},
    {B4, "cbB4", "#B4, Bit 4", "#B4", 22, 4},
    {B5, "cbB5", "#B5, Bit 5", "#B5", 22, 5},
    {B6, "cbB6", "#B6, Bit 6", "#B6", 22, 6},
    {B7, "cbB7", "#B7, Bit 7", "#B7", 22, 7},
    {OpenShortEnable, "cbOpenShortEnable", "#OS, OpenShort", "#OS", 21, 5},
    {TransferOff, "cbTransferOff", "#XO, TransferOff", "#XO", 21, 6},
    {BlackResin, "cbBlackResin", "#BR, BlackResin", "#BR", 23, 7},
    {SplitTestFT, "cbSplitTestFT", "#ST, SplitTest FT", "#ST", 23, 5},
    {SplitTestFC, "cbSplitTestFC", "#SC, SplitTest FC", "#SC", 23, 6},
    // Ticked by Continue, not by a code; its DB1 bit belongs to the bar-code inspection.
    {BarcodeInspection, "cbBarcodeInspection", "#BarcodeInspection", "", -1, 0},
    {DisableLCT, "cbDisableLCT", "#NOLCT, Disable LCT", "#NOLCT", 33, 0},
    {PusherDown, "cbPusherDown", "#PD, PusherDownDeg", "#PD", 30, 5},
};
static_assert(std::size(kBoxes) == BoxCount);

// The TCP testers' choice: the parsed flags of a row, all others false.
enum Flag : unsigned { BS = 1, T1 = 2, T2 = 4, ST = 8, SC = 16, PA = 32 };
struct TcpRow {
    unsigned flags;
    int mode, datalog;
    unsigned type0, type13, type2;  // connected links, bit n-1 for link n
};
constexpr TcpRow kTcpRows[] = {
    {BS | T1, 3, 0, 0b0001, 0b0101, 0},           {BS | T2, 4, 1, 0b0010, 0b1010, 0},
    {BS | T1 | T2, 0, 2, 0b0011, 0b1111, 0},      {BS | T1 | T2 | SC, 2, 2, 0b0011, 0b1111, 0},
    {BS | T1 | T2 | ST, 1, 2, 0b0011, 0b1111, 0}, {BS | T1 | T2 | PA, 5, 3, 0b0011, 0b1111, 0},
    {T1, 6, 0, 0b0001, 0b0101, 0b0101},           {T2, 6, 1, 0b0010, 0b1010, 0},
    {T1 | T2 | ST, 1, 2, 0b0011, 0b1111, 0},      {T1 | T2 | PA, 6, 3, 0b0011, 0b1111, 0},
};

std::optional<TcpSetup> ChooseTcp(const Options& o, int machineType)
{
    const auto bit = [](bool set, Flag flag) { return set ? unsigned(flag) : 0u; };
    const unsigned flags = bit(o.parsedBarcodeScan, BS) | bit(o.parsedTest1, T1) |
                           bit(o.parsedTest2, T2) | bit(o.parsedSplitTestFT, ST) |
                           bit(o.parsedSplitTestFC, SC) | bit(o.parsedParallel, PA);
    for (const TcpRow& row : kTcpRows) {
        if (row.flags != flags) continue;
        TcpSetup setup{row.mode, row.datalog, std::nullopt};
        std::optional<unsigned> links;
        if (machineType == 0) links = row.type0;
        if (machineType == 1 || machineType == 3) links = row.type13;
        if (machineType == 2) links = row.type2;
        if (links) {
            std::array<bool, 4> on{};
            for (int i = 0; i < 4; ++i) on[size_t(i)] = (*links >> i) & 1u;
            setup.links = on;
        }
        return setup;
    }
    return std::nullopt;
}

}  // namespace

std::span<const BoxRow> Boxes() { return kBoxes; }

bool Has(const AnsiString& codes, const char* code)
{
    return *code != '\0' && codes.find(code) != AnsiString::npos;
}

Options Decode(const AnsiString& codes, const Machine& m, const Options& previous)
{
    Options o;
    o.box = previous.box;
    o.parsedTest1 = previous.parsedTest1;
    o.parsedTest2 = previous.parsedTest2;
    auto has = [&codes](const char* code) { return Has(codes, code); };
    auto& box = o.box;

    if (has("#C1") || has("#C2")) {
        o.activateTester1 = has("#A1");
        o.activateTester2 = has("#A2");
        o.flexiBin = has("#FT");
        o.flexiBinRS232 = has("#AR");
    }
    box[AlertOption] = has("#AL");
    box[ScanOption] = has("#BS");
    o.parsedBarcodeScan = box[ScanOption];
    o.barcodeScanOption = box[ScanOption] && m.customerID == 1 && m.capability == 2;
    box[ReversePolarity] = has("#RP");
    box[Ort1Pos3] = has("#OC");
    if (box[ReversePolarity] && box[Ort1Pos3]) box[ReversePolarity] = box[Ort1Pos3] = false;
    box[Ort2Pos2] = has("#OE");

    const bool twin = m.machineType == 1;
    if (!has("#M1") && !has("#M2")) {
        const bool first = has("#T1") || has("#TA"), second = has("#T2") || has("#TA");
        o.side1Testers = {first ? 1 : 0, second ? 2 : 0};
        if (twin) o.side2Testers = {first ? 3 : 0, second ? 4 : 0};
    } else {
        o.side1Testers = {has("#M1") ? 1 : 0, has("#M2") ? 2 : 0};
        if (twin) o.side2Testers = {has("#M1") ? 3 : 0, has("#M2") ? 4 : 0};
        box[M1] = has("#M1");
        box[M2] = has("#M2");
    }

    const char* siteCodes[] = {"#T1", "#T2", "#T3", "#T4"};
    for (int i = 0; i < 4; ++i)
        box[size_t(EnableTest1 + i)] = has(siteCodes[i]) && m.testStation[size_t(i)];
    if (!has("#T1")) o.parsedTest1 = false;
    if (has("#T1") && m.testStation[0]) o.parsedTest1 = true;
    if (!has("#T2")) o.parsedTest2 = false;
    if (has("#T2") && m.testStation[1]) o.parsedTest2 = true;
    if (has("#TA"))
        for (int i = 0; i < 6; ++i) box[size_t(EnableTest1 + i)] = m.testStation[size_t(i)];

    o.parsedParallel = has("#PA") && !m.testParallelDisable;
    box[TestModeParallel] = o.parsedParallel;
    o.parallelMarker = o.parsedParallel ? "+#PA" : "";
    box[TestModeSerialSyn] = has("#SS");
    box[TestModeSerialAsy] = has("#SA");

    box[SplitTestFT] = o.parsedSplitTestFT = has("#ST");
    box[SplitTestFC] = o.parsedSplitTestFC = has("#SC");
    o.splitMarker = box[SplitTestFC] ? "+#SC" : "";

    if (int(box[TestModeParallel]) + box[TestModeSerialSyn] + box[TestModeSerialAsy] >= 2) {
        box[TestModeParallel] = box[TestModeSerialSyn] = box[TestModeSerialAsy] = false;
        o.parallelMarker.clear();
    }

    const char* pitches[] = {"#P1", "#P2", "#P3", "#P4"};
    for (int i = 0; i < 4; ++i)
        if (has(pitches[i])) o.tapePitch = i + 1;

    // The letters come after the digits, so they win; "PKG4 " keeps the blank stored recipes
    // are named with.
    static const char* const packages[] = {"PKG0", "PKG1", "PKG2", "PKG3", "PKG4 ",
                                           "PKG5", "PKG6", "PKG7", "PKG8", "PKG9"};
    for (int i = 0; i < 10; ++i)
        if (has(("#R" + std::to_string(i)).c_str())) o.package = packages[i];
    for (char c = 'a'; c <= 'j'; ++c) {
        const char upper = char(c - 'a' + 'A');
        if (has((AnsiString("#R") + c).c_str()) || has((AnsiString("#R") + upper).c_str()))
            o.package = AnsiString("PKG") + upper;
    }

    for (int i = 0; i < 8; ++i) box[size_t(B0 + i)] = has(("#B" + std::to_string(i)).c_str());
    o.visionAlignment = has("#VA");
    box[OpenShortEnable] = has("#OS");
    box[TransferOff] = has("#XO");
    box[BlackResin] = has("#BR");
    o.allVisionStations = has("#VSALL");
    for (int i = 0; i < 8; ++i)
        o.visionStationInspects[size_t(i)] =
            has(("#VIS0" + std::to_string(i + 1)).c_str()) && m.visionStation[size_t(i)];
    box[DisableLCT] = has("#NOLCT");
    box[PusherDown] = has("#PD");
    o.pusherDownLine = AnsiString("Control file #PD, PusherDownDeg is set to ") +
                       (box[PusherDown] ? "true." : "false.");

    if (m.ioeot) o.tcp = ChooseTcp(o, m.machineType);
    return o;
}

}  // namespace controlfile
