/*
 * Turns a product's control-code text into lot options, and holds the table that ties each option
 * box to its code and its PLC bit. Decode starts from the previous boxes and works through the
 * codes in a fixed order: the shared ones, with the program's own test codes taken in between,
 * then the program's remaining codes, and finally the TCP testers' setup. That setup comes last
 * because ChooseTcp reads flags that the earlier steps fill. Nothing is kept here between calls;
 * the caller hands in the last result.
 */
#include "model/ControlFile.h"
#include "model/ControlFileRules.h"

namespace controlfile {

namespace {

// Two boxes may share a code: "#TA" drives both EnableTest5 and EnableTest6, though their captions
// read #T5 and #T6. PublishControlFileOptions passes over the rows with byte -1.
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
#define KV_BOX(box, name, caption, code, byte, bit) {box, name, caption, code, byte, bit},
#include "model/ControlFileOwnBoxes.def"
#undef KV_BOX
};
// Compares the count only, so a row put in the wrong place still compiles.
static_assert(std::size(kBoxes) == BoxCount);

// Needs an exact match of all eight flags, so a combination without a row gives no setup.
// "#BS#T1#T2#PA" with stations 1 and 2 fitted and parallel testing allowed makes 1 + 2 + 4 + 32 =
// 39 and finds the row with mode 5 and datalog 3; with T2 clear the sum is 35 and nothing matches.
std::optional<TcpSetup> ChooseTcp(const Options& o, int machineType)
{
    const auto bit = [](bool set, Flag flag) { return set ? unsigned(flag) : 0u; };
    const unsigned flags = bit(o.parsedBarcodeScan, BS) | bit(o.parsedTest1, T1) |
                           bit(o.parsedTest2, T2) | bit(o.parsedTest3, T3) |
                           bit(o.parsedSplitTestFT, ST) | bit(o.parsedSplitTestFC, SC) |
                           bit(o.parsedParallel, PA) | bit(o.parsedSplitFT1FT2FC3, X);
    for (const TcpRow& row : TcpRows()) {
        if (row.flags != flags) continue;
        TcpSetup setup{row.mode, row.datalog, std::nullopt};
        std::optional<unsigned> links;
        if (machineType == 0) links = row.type0;
        if (machineType == 1) links = row.type1;
        if (machineType == 2) links = row.type2;
        if (machineType == 3)
            links = o.optionNA ? row.type3NA : o.optionNB ? row.type3NB : row.type3;
        // A mask of 0 still fills the links, all disabled, while a machine type outside 0 to 3
        // leaves them unset. Mask 0b0101 connects links 1 and 3.
        if (links) {
            std::array<bool, build::kTcpTesterLinks> on{};
            for (size_t i = 0; i < on.size(); ++i) on[i] = (*links >> i) & 1u;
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
    // An empty search text would be found at position 0 and count as present.
    return *code != '\0' && codes.find(code) != AnsiString::npos;
}

Options Decode(const AnsiString& codes, const Machine& m, const Options& previous)
{
    Options o;
    o.box = previous.box;
    auto has = [&codes](const char* code) { return Has(codes, code); };
    auto& box = o.box;

    // Without either code the four optionals stay empty; with one, a missing "#A1" becomes an
    // explicit false.
    if (has("#C1") || has("#C2")) {
        o.activateTester1 = has("#A1");
        o.activateTester2 = has("#A2");
        o.flexiBin = has("#FT");
        o.flexiBinRS232 = has("#AR");
    }
    box[AlertOption] = has("#AL");
    box[ScanOption] = has("#BS");
    o.parsedBarcodeScan = box[ScanOption];
    box[ReversePolarity] = has("#RP");
    box[Ort1Pos3] = has("#OC");
    // The two exclude each other: with both codes present neither box is ticked.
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

    DecodeTestCodes(codes, m, previous, o);
    box[EnableTest4] = has("#T4") && m.testStation[3];
    // Runs after the single test codes and overwrites all six test boxes from the fitted stations:
    // with only stations 1 and 2 fitted, boxes 3 to 6 are cleared.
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

    // At most one test mode stays ticked. "#PA#SS" clears all three boxes and the marker, while
    // parsedParallel keeps its value for ChooseTcp.
    if (int(box[TestModeParallel]) + box[TestModeSerialSyn] + box[TestModeSerialAsy] >= 2) {
        box[TestModeParallel] = box[TestModeSerialSyn] = box[TestModeSerialAsy] = false;
        o.parallelMarker.clear();
    }

    const char* pitches[] = {"#P1", "#P2", "#P3", "#P4"};
    // The last match wins, so "#P1#P3" gives 3.
    for (int i = 0; i < 4; ++i)
        if (has(pitches[i])) o.tapePitch = i + 1;

    // The letters come after the digits, so they win.
    for (int i = 0; i < 10; ++i)
        if (has(("#R" + std::to_string(i)).c_str()))
            o.package = i == 4 ? AnsiString(build::kPackage4Text) : "PKG" + std::to_string(i);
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
    // Has to follow the shared codes, since it reads the decoded ScanOption box.
    DecodeOwnCodes(codes, m, o);

    if (m.ioeot) o.tcp = ChooseTcp(o, m.machineType);
    return o;
}

}  // namespace controlfile
