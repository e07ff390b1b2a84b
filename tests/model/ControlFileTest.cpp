// The control codes decoded into lot options: the codes a product's control file holds, found as
// plain substrings and applied in the decoder's own order.
#include "model/ControlFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace controlfile;

// With every station enabled, a code that has no effect cannot be put down to a disabled station.
// Tests switch single stations off from here.
Machine AllStations()
{
    Machine m;
    m.testStation.fill(true);
    m.visionStation.fill(true);
    return m;
}

// Turns the box array into a set, so one comparison finds both a missing tick and an unexpected
// one.
std::set<Box> Ticked(const Options& o)
{
    std::set<Box> ticked;
    for (int b = 0; b < BoxCount; ++b)
        if (o.box[size_t(b)]) ticked.insert(Box(b));
    return ticked;
}

struct BoxCase {
    const char* codes;
    std::set<Box> ticked;
};

class BoxesFromCodes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxesFromCodes, TickExactlyTheBoxesOfTheCodesPresent)
{
    const BoxCase& c = GetParam();
    // The previous options are default ones, so nothing from an earlier parse is mixed into the
    // expected ticks.
    EXPECT_EQ(Ticked(Decode(c.codes, AllStations(), {})), c.ticked) << c.codes;
}

// The decoder looks for substrings, so a leading "+" does no harm and "#T10" counts as "#T1".
// Exclusive codes cancel each other instead of one winning: "#OC#RP" ticks neither box, and
// "#SS#PA" leaves no test mode.
INSTANTIATE_TEST_SUITE_P(
    ControlFile, BoxesFromCodes,
    ::testing::Values(
        BoxCase{"", {}},
        BoxCase{"#AL#BS#OE#OS#XO#BR#NOLCT#PD",
                {AlertOption, ScanOption, Ort2Pos2, OpenShortEnable, TransferOff, BlackResin,
                 DisableLCT, PusherDown}},
        // "#T1" is found inside "#T10"; there is no code "#T5".
        BoxCase{"#T10", {EnableTest1}}, BoxCase{"#T5#T6", {}},
        BoxCase{"#T2#T3#T4", {EnableTest2, EnableTest3, EnableTest4}},
        BoxCase{"#TA",
                {EnableTest1, EnableTest2, EnableTest3, EnableTest4, EnableTest5, EnableTest6}},
        // Reverse polarity and orientation 1 position 3 exclude each other.
        BoxCase{"#RP", {ReversePolarity}}, BoxCase{"#OC", {Ort1Pos3}}, BoxCase{"#OC#RP", {}},
        // Two test modes at once are none.
        BoxCase{"#PA", {TestModeParallel}}, BoxCase{"#SS#PA", {}}, BoxCase{"#SA#SS", {}},
        BoxCase{"#ST#SC", {SplitTestFT, SplitTestFC}}, BoxCase{"#B0#B7", {B0, B7}},
        BoxCase{"+#PA#M1", {TestModeParallel, M1}}));

TEST(ControlFile, EmptyTextClearsTheOptionsAndKeepsWhatNoCodeDrives)
{
    Options before;
    // Everything starts ticked, so each box missing from the result was cleared by the decoder.
    before.box.fill(true);
    before.tapePitch = 0;
    const Options o = Decode("", AllStations(), before);
    // These five keep the tick they came in with. "#M1" can set M1, as in the cases above, but its
    // absence does not clear it.
    EXPECT_EQ(Ticked(o), (std::set<Box>{EnableTest5, EnableTest6, M1, M2, BarcodeInspection}));
    EXPECT_EQ(o.package, "PKGDEFAULT");
    EXPECT_EQ(o.parallelMarker, "");
    EXPECT_EQ(o.splitMarker, "");
    EXPECT_EQ(o.tapePitch, 0) << "the module setup's pitch stays";
    EXPECT_EQ(o.pusherDownLine, "Control file #PD, PusherDownDeg is set to false.");
    EXPECT_FALSE(o.activateTester1);
    EXPECT_FALSE(o.flexiBin) << "without #C1/#C2 the flexible bin is not touched";
}

TEST(ControlFile, ParallelFlagOutlivesTheClearedModeBoxesAndYieldsToTheSetting)
{
    // Both mode boxes end up cleared, yet parsedParallel stays true. The marker is empty here, so
    // it does not follow that flag.
    Options o = Decode("#PA#SS", AllStations(), {});
    EXPECT_TRUE(o.parsedParallel);
    EXPECT_EQ(o.parallelMarker, "");

    o = Decode("#PA", AllStations(), {});
    EXPECT_EQ(o.parallelMarker, "+#PA");

    // With the machine's setting on, "#PA" leaves no trace: box, flag and marker all stay off.
    Machine disabled = AllStations();
    disabled.testParallelDisable = true;
    o = Decode("#PA", disabled, {});
    EXPECT_FALSE(o.box[TestModeParallel]);
    EXPECT_FALSE(o.parsedParallel);
    EXPECT_EQ(o.parallelMarker, "");
}

TEST(ControlFile, PitchPackageAndMarkersFollowTheFixedOrder)
{
    struct Case {
        const char* codes;
        int pitch;
        const char* package;
    } cases[] = {
        {"#P4#P1", 4, "PKGDEFAULT"}, {"#P1#P4", 4, "PKGDEFAULT"}, {"#P2", 2, "PKGDEFAULT"},
        {"#R4", 0, "PKG4 "},         {"#RA#R9", 0, "PKGA"},       {"#Rj#R0", 0, "PKGJ"},
        {"#Rk", 0, "PKGDEFAULT"},
    };
    for (const Case& c : cases) {
        const Options o = Decode(c.codes, AllStations(), {});
        EXPECT_EQ(o.tapePitch, c.pitch) << c.codes;
        EXPECT_EQ(o.package, c.package) << c.codes;
    }
    // Both split boxes can be ticked together, but only "#SC" adds a marker.
    EXPECT_EQ(Decode("#ST#SC", AllStations(), {}).splitMarker, "+#SC");
    EXPECT_EQ(Decode("#ST", AllStations(), {}).splitMarker, "");
}

TEST(ControlFile, StationsAndMachineGateTheirCodes)
{
    Machine m = AllStations();
    // The arrays count from 0 and the codes from 1: testStation[0] gates "#T1" and
    // visionStation[1] gates "#VIS02".
    m.testStation[0] = false;
    m.visionStation[1] = false;
    Options previous;
    previous.parsedTest1 = true;
    Options o = Decode("#T1#VIS02#VIS03#BS", m, previous);
    EXPECT_FALSE(o.box[EnableTest1]) << "station 1 is disabled";
    EXPECT_TRUE(o.parsedTest1) << "a disabled station keeps the flag of the last parse";
    EXPECT_FALSE(o.visionStationInspects[1]);
    EXPECT_TRUE(o.visionStationInspects[2]);
    EXPECT_TRUE(o.box[ScanOption]);
    EXPECT_FALSE(o.barcodeScanOption) << "bar-code scan needs customer 1 on a sort-and-tape";
    m.customerID = 1;
    m.capability = 2;
    EXPECT_TRUE(Decode("#BS", m, {}).barcodeScanOption);
    // Station 1 is still disabled and the previous flag is true, but without "#T1" in the text the
    // flag is cleared. It is kept only when the code is present and its station is off.
    EXPECT_FALSE(Decode("", m, previous).parsedTest1);
}

TEST(ControlFile, CommandCodesAloneSwitchTesterActivationsAndFlexibleBin)
{
    // "#A1" has no effect on tester 1 by itself. The second text differs only by "#C2", and that
    // is what turns it on together with the flexible bin.
    Options o = Decode("#FT#A1", AllStations(), {});
    EXPECT_FALSE(o.flexiBin);
    EXPECT_FALSE(o.activateTester1);
    o = Decode("#C2#FT#A1", AllStations(), {});
    EXPECT_EQ(o.flexiBin, true);
    EXPECT_EQ(o.flexiBinRS232, false);
    EXPECT_EQ(o.activateTester1, true);
    EXPECT_EQ(o.activateTester2, false);
}

TEST(ControlFile, HostLinkTestersBySiteOrMachineCodes)
{
    Machine twin = AllStations();
    twin.machineType = 1;
    Options o = Decode("#TA", twin, {});
    EXPECT_EQ(o.side1Testers, (std::array<int, 2>{1, 2}));
    EXPECT_EQ(o.side2Testers, (std::array<int, 2>{3, 4}));
    // The result holds 2 and 4 but neither 1 nor 3, so with "#M2" present "#T1" does not choose
    // the testers. A 0 marks a place without a tester.
    o = Decode("#T1#M2", twin, {});
    EXPECT_EQ(o.side1Testers, (std::array<int, 2>{0, 2}));
    EXPECT_EQ(o.side2Testers, (std::array<int, 2>{0, 4}));
    o = Decode("#T2", AllStations(), {});
    EXPECT_EQ(o.side1Testers, (std::array<int, 2>{0, 2}));
    EXPECT_EQ(o.side2Testers, (std::array<int, 2>{0, 0})) << "only the twin machine has side 2";
}

TEST(ControlFile, TcpTestersFollowTheParsedFlagsWithIOEOT)
{
    using Links = std::array<bool, 4>;
    struct Case {
        const char* codes;
        int machineType;
        // No value means that the decoder returns no TCP settings at all.
        std::optional<int> mode;
        int datalog;
        // No value here, with a mode given, means that the mode and datalog option are set but the
        // links are not.
        std::optional<Links> links;
    } cases[] = {
        {"#BS#T1", 0, 3, 0, Links{true, false, false, false}},
        {"#BS#T2", 1, 4, 1, Links{false, true, false, true}},
        {"#BS#T1#T2", 2, 0, 2, Links{}},
        {"#BS#T1#T2#SC", 0, 2, 2, Links{true, true, false, false}},
        {"#BS#T1#T2#PA", 3, 5, 3, Links{true, true, true, true}},
        {"#T1", 2, 6, 0, Links{true, false, true, false}},
        {"#T1#T2#ST", 0, 1, 2, Links{true, true, false, false}},
        {"#T1#T2#PA#SS", 1, 6, 3, Links{true, true, true, true}},
        {"#T1", 4, 6, 0, std::nullopt},
        {"#T1#T2", 0, std::nullopt, 0, std::nullopt},  // no row: nothing changes
        {"#BS#ST", 0, std::nullopt, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        Machine m = AllStations();
        m.machineType = c.machineType;
        m.ioeot = true;
        const Options o = Decode(c.codes, m, {});
        // Stops the test on a mismatch, so the mode is not read below when the case has none.
        ASSERT_EQ(o.tcp.has_value(), c.mode.has_value()) << c.codes;
        // For cases without a result the datalog number in the table is a filler and is not
        // compared.
        if (!o.tcp) continue;
        EXPECT_EQ(o.tcp->transmissionMode, *c.mode) << c.codes;
        EXPECT_EQ(o.tcp->datalogOption, c.datalog) << c.codes;
        EXPECT_EQ(o.tcp->links, c.links) << c.codes << " type " << c.machineType;
    }
    EXPECT_FALSE(Decode("#T1", AllStations(), {}).tcp) << "without IOEOT the links stay";
}

}  // namespace
