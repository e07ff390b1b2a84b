// The primary program's own control codes: test n from station n alone, the bar-code scan's PLC
// option, the vision stations' inspections, "#NOLCT", the pusher-down box and its log line, and
// the ten-row table over four TCP testers.
#include "model/ControlFileRules.h"

namespace controlfile {

namespace {

constexpr unsigned kBoth = 0b0101, kSecond = 0b1010, kFour = 0b1111;
// Types 1 and 3 share one column; the primary knows no "#NA"/"#NB".
constexpr TcpRow kTcpRows[] = {
    {BS | T1, 3, 0, 0b0001, kBoth, 0, kBoth, kBoth, kBoth},
    {BS | T2, 4, 1, 0b0010, kSecond, 0, kSecond, kSecond, kSecond},
    {BS | T1 | T2, 0, 2, 0b0011, kFour, 0, kFour, kFour, kFour},
    {BS | T1 | T2 | SC, 2, 2, 0b0011, kFour, 0, kFour, kFour, kFour},
    {BS | T1 | T2 | ST, 1, 2, 0b0011, kFour, 0, kFour, kFour, kFour},
    {BS | T1 | T2 | PA, 5, 3, 0b0011, kFour, 0, kFour, kFour, kFour},
    {T1, 6, 0, 0b0001, kBoth, kBoth, kBoth, kBoth, kBoth},
    {T2, 6, 1, 0b0010, kSecond, 0, kSecond, kSecond, kSecond},
    {T1 | T2 | ST, 1, 2, 0b0011, kFour, 0, kFour, kFour, kFour},
    {T1 | T2 | PA, 6, 3, 0b0011, kFour, 0, kFour, kFour, kFour},
};

}  // namespace

std::span<const TcpRow> TcpRows() { return kTcpRows; }

void DecodeTestCodes(const AnsiString& codes, const Machine& m, const Options& previous, Options& o)
{
    const char* siteCodes[] = {"#T1", "#T2", "#T3"};
    for (int i = 0; i < 3; ++i)
        o.box[size_t(EnableTest1 + i)] = Has(codes, siteCodes[i]) && m.testStation[size_t(i)];
    // A code of a station not fitted keeps the flag of the last parse.
    o.parsedTest1 = Has(codes, "#T1") && (m.testStation[0] || previous.parsedTest1);
    o.parsedTest2 = Has(codes, "#T2") && (m.testStation[1] || previous.parsedTest2);
}

void DecodeOwnCodes(const AnsiString& codes, const Machine& m, Options& o)
{
    auto has = [&codes](const char* code) { return Has(codes, code); };
    o.barcodeScanOption = o.box[ScanOption] && m.customerID == 1 && m.capability == 2;
    o.allVisionStations = has("#VSALL");
    for (int i = 0; i < 8; ++i)
        o.visionStationInspects[size_t(i)] =
            has(("#VIS0" + std::to_string(i + 1)).c_str()) && m.visionStation[size_t(i)];
    o.box[DisableLCT] = has("#NOLCT");
    o.pusherDown = o.box[PusherDown] = has("#PD");
    o.pusherDownLine = AnsiString("Control file #PD, PusherDownDeg is set to ") +
                       (o.box[PusherDown] ? "true." : "false.");
}

}  // namespace controlfile
