// The variant program's control codes decoded into lot options: its own codes ("#XTE01", the
// E-codes, "#NA", "#NB"), the twin stations of machine types 1 and 3, and the thirteen-row table
// that sets the six TCP testers' SETVAR and datalog modes and which of them stay connected.
#include "model/ControlFile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace controlfile;

// Station numbers count from 1 while testStation is indexed from 0, so Stations({4}, 1) sets
// element 3 on a machine of type 1. A number below 1 must not be passed, as n - 1 is converted to
// size_t. Stations left out keep the default of Machine.
Machine Stations(std::set<int> fitted, int machineType = 0)
{
    Machine m;
    for (int n : fitted) m.testStation[size_t(n - 1)] = true;
    m.machineType = machineType;
    return m;
}

Machine AllStations(int machineType = 0) { return Stations({1, 2, 3, 4, 5, 6}, machineType); }

// Gathers the set flags into a set, so that one comparison catches a box ticked by mistake as well
// as one that is missing.
std::set<Box> Ticked(const Options& o)
{
    std::set<Box> ticked;
    for (int b = 0; b < BoxCount; ++b)
        if (o.box[size_t(b)]) ticked.insert(Box(b));
    return ticked;
}

TEST(VariantControlFile, TheBoxesAreTheSharedOnesAndTheSplitFT1FT2FC3Box)
{
    // The names are held as std::string so that the lookups compare the characters and not the
    // addresses of the literals.
    std::set<std::string> names;
    for (const BoxRow& row : Boxes()) names.insert(row.name);
    EXPECT_TRUE(names.count("cbSplitTestFT1FT2FC3"));
    for (const char* primaryOnly : {"cbBarcodeInspection", "cbDisableLCT", "cbPusherDown"})
        EXPECT_FALSE(names.count(primaryOnly)) << primaryOnly;
    // The caption is checked only if a row carries this box, so the loop alone would pass on a
    // table without it; the name lookup above covers that.
    for (const BoxRow& row : Boxes())
        if (row.box == SplitTestFT1FT2FC3) EXPECT_STREQ(row.caption, "#XTE01 (Split FT1+FT2, FC3)");
}

TEST(VariantControlFile, EdgeCasesOfTheCodes)
{
    // Each row gives the whole outcome of one text. An empty tag is therefore a statement too:
    // "#PA#SS" must leave no parallel tag, whereas "#PA" alone leaves "+#PA".
    struct Case {
        const char* codes;
        Machine machine;
        std::set<Box> ticked;
        // A "B" package wins over "3" in either order: "#R3#Rb" and "#RB#R3" both give PKGB. The
        // letter after the R may be of either case, but "#rb" with a small r is not taken as a
        // code.
        const char* package;
        const char* parallelTag;
        // Holds one tag even when two boxes are ticked: "#SC#ST" ticks both split boxes and yields
        // "+#SC" alone.
        const char* splitTag;
        const char* xteTag;
        // The character after "#E" is read as a hexadecimal digit, so "#EA" gives 10. Of two
        // E-codes a single value remains: "#E5#E3" gives 5 and "#EA#E9" gives 10.
        int eCode;
    } cases[] = {
        {"", AllStations(), {}, "PKGDEFAULT", "", "", "", 0},
        // Reverse polarity and orientation 1 position 3 exclude each other.
        {"#RP#OC", AllStations(), {}, "PKGDEFAULT", "", "", "", 0},
        {"#RP", AllStations(), {ReversePolarity}, "PKGDEFAULT", "", "", "", 0},
        // Two test modes at once are none, and lose the tag.
        {"#PA#SS", AllStations(), {}, "PKGDEFAULT", "", "", "", 0},
        {"#PA", AllStations(), {TestModeParallel}, "PKGDEFAULT", "+#PA", "", "", 0},
        {"#R3#Rb", AllStations(), {}, "PKGB", "", "", "", 0},
        {"#RB#R3", AllStations(), {}, "PKGB", "", "", "", 0},
        {"#R4", AllStations(), {}, "PKG4", "", "", "", 0},
        {"#rb", AllStations(), {}, "PKGDEFAULT", "", "", "", 0},
        {"#E3", AllStations(), {}, "PKGDEFAULT", "", "", "", 3},
        {"#E5#E3", AllStations(), {}, "PKGDEFAULT", "", "", "", 5},
        {"#EA#E9", AllStations(), {}, "PKGDEFAULT", "", "", "", 10},
        {"#ST", AllStations(), {SplitTestFT}, "PKGDEFAULT", "", "+#ST", "", 0},
        {"#SC", AllStations(), {SplitTestFC}, "PKGDEFAULT", "", "+#SC", "", 0},
        {"#SC#ST", AllStations(), {SplitTestFT, SplitTestFC}, "PKGDEFAULT", "", "+#SC", "", 0},
        {"#XTE01", AllStations(), {SplitTestFT1FT2FC3}, "PKGDEFAULT", "", "", "+#XTE01", 0},
        // Twin stations: station 4 tests for station 1 on machine types 1 and 3 only.
        {"#T1", Stations({4}, 1), {EnableTest1}, "PKGDEFAULT", "", "", "", 0},
        {"#T1", Stations({4}, 3), {EnableTest1}, "PKGDEFAULT", "", "", "", 0},
        {"#T1", Stations({4}, 0), {}, "PKGDEFAULT", "", "", "", 0},
        {"#T3", Stations({6}, 1), {EnableTest3}, "PKGDEFAULT", "", "", "", 0},
        {"#T4", Stations({1}, 1), {}, "PKGDEFAULT", "", "", "", 0},
        {"#TA", Stations({2, 5}, 0), {EnableTest2, EnableTest5}, "PKGDEFAULT", "", "", "", 0},
    };
    for (const Case& c : cases) {
        // Decoding starts from default options for each row, so no box, tag or E-code is carried
        // over and the order of the rows does not matter.
        const Options o = Decode(c.codes, c.machine, {});
        EXPECT_EQ(Ticked(o), c.ticked) << c.codes;
        EXPECT_EQ(o.package, c.package) << c.codes;
        EXPECT_EQ(o.parallelMarker, c.parallelTag) << c.codes;
        EXPECT_EQ(o.splitMarker, c.splitTag) << c.codes;
        EXPECT_EQ(o.xteMarker, c.xteTag) << c.codes;
        EXPECT_EQ(o.eCode, c.eCode) << c.codes;
    }
}

TEST(VariantControlFile, EmptyTextClearsEverythingButTheBoxesNoCodeDrives)
{
    Options before;
    // Ticking every box first is what separates a box that decoding clears from one it never
    // touches; from default options both would look the same.
    before.box.fill(true);
    before.parsedTest1 = before.parsedTest3 = before.parsedSplitFT1FT2FC3 = true;
    Machine m = AllStations();
    // Opens the gate of the TCP table, so that the absent TCP result below comes from the lack of
    // a matching row and not from a closed gate.
    m.ioeot = true;
    const Options o = Decode("", m, before);
    EXPECT_EQ(Ticked(o), (std::set<Box>{EnableTest5, EnableTest6, M1, M2}));
    EXPECT_EQ(o.eCode, 0);
    EXPECT_FALSE(o.pusherDown || o.optionNA || o.optionNB || o.visionAlignment);
    EXPECT_EQ(o.tapePitch, 0) << "the pitch flags stay";
    EXPECT_FALSE(o.tcp) << "no row has every flag clear: the links stay as they are";
}

TEST(VariantControlFile, ParallelWithTheSettingOffIsAbsent)
{
    Machine m = AllStations();
    m.testParallelDisable = true;
    const Options o = Decode("#PA", m, {});
    EXPECT_FALSE(o.box[TestModeParallel]);
    // The setting removes the parsed flag along with the box. "#PA" with "#SS" differs: it clears
    // the box but keeps the flag, and so still matches a parallel row of the TCP table.
    EXPECT_FALSE(o.parsedParallel);
    EXPECT_EQ(o.parallelMarker, "");
}

TEST(VariantControlFile, FlagsOfItsOwnCodes)
{
    const Options o = Decode("#PD#NA#NB#VA", AllStations(), {});
    EXPECT_TRUE(o.pusherDown);
    EXPECT_TRUE(o.optionNA);
    EXPECT_TRUE(o.optionNB);
    EXPECT_TRUE(o.visionAlignment);
    EXPECT_EQ(o.pusherDownLine, "") << "the variant keeps no pusher-down log";
}

// The links of the six TCP testers, by number; nullopt where the machine type touches none.
using LinkSet = std::optional<std::set<int>>;
// One row of the table. The two modes must be the same for all machine types, while the connected
// links depend on the type and, for type 3, on the option codes.
struct TcpCase {
    const char* codes;
    int setvar, datalog;
    // Machine types 0, 1, 2, then 3 with "#NA", with "#NB" and with neither.
    LinkSet type0, type1, type2, type3NA, type3NB, type3;
};

// Gives nullopt both when no row matched and when a row matched without touching the links. A test
// that must tell these apart has to check o.tcp itself first.
std::optional<std::set<int>> Connected(const Options& o)
{
    if (!o.tcp || !o.tcp->links) return std::nullopt;
    std::set<int> on;
    for (size_t i = 0; i < o.tcp->links->size(); ++i)
        if ((*o.tcp->links)[i]) on.insert(int(i) + 1);
    return on;
}

TEST(VariantControlFile, TheThirteenTcpRowsByMachineType)
{
    // An engaged but empty set is not the same as nullopt: none demands that every link is listed
    // as off, nullopt that there is no link list at all.
    const std::set<int> none, all{1, 2, 3, 4, 5, 6}, four{1, 2, 3, 4};
    // The columns cannot be derived from one another. "#T1#T2#T3#PA" connects 1, 2 and 3 on type 0
    // but 1, 2 and 5 on type 3 with "#NA", and "#T1" is the one row that connects anything on type
    // 2.
    const TcpCase cases[] = {
        {"#BS#T1", 4, 0, {{1}}, {{1, 3}}, none, {{1}}, {{3}}, {{1, 3}}},
        {"#BS#T2", 5, 1, {{2}}, {{2, 4}}, none, {{2}}, {{4}}, {{2, 4}}},
        {"#BS#T1#T2", 0, 2, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
        {"#BS#T1#T2#SC", 2, 2, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
        {"#BS#T1#T2#ST", 1, 2, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
        {"#BS#T1#T2#PA", 6, 3, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
        {"#BS#T1#T2#T3#XTE01", 3, 4, {{1, 2, 5}}, all, none, {{1, 2, 5}}, {{3, 4, 6}}, all},
        {"#BS#T2#T3", 7, 5, {{2, 5}}, {{2, 4, 5, 6}}, none, {{2, 5}}, {{4, 6}}, {{2, 4, 5, 6}}},
        {"#T1", 8, 0, {{1}}, {{1, 3}}, {{1, 3}}, {{1}}, {{3}}, {{1, 3}}},
        {"#T2", 8, 1, {{2}}, {{2, 4}}, none, {{2}}, {{4}}, {{2, 4}}},
        {"#T1#T2#ST", 1, 2, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
        {"#T1#T2#PA", 8, 3, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
        {"#T1#T2#T3#PA", 8, 5, {{1, 2, 3}}, all, none, {{1, 2, 5}}, {{3, 4, 6}}, all},
        // "#PA" with "#SS" clears the mode boxes but keeps the parallel flag: row 6 still matches.
        {"#SS#BS#T1#T2#PA", 6, 3, {{1, 2}}, four, none, {{1, 2}}, {{3, 4}}, four},
    };
    for (const TcpCase& c : cases) {
        // Pairs a machine type with the code appended to the row's text. "#NB#NA" is compared with
        // the "#NA" links, so "#NA" wins when both are given.
        struct Column {
            int type;
            const char* extra;
            // For types 4 and 5 this binds to a temporary made from std::nullopt. Brace
            // initialization of the aggregate extends its life to that of the array; a constructor
            // taking the reference would not.
            const LinkSet& links;
        } columns[] = {{0, "", c.type0},      {1, "", c.type1},         {2, "", c.type2},
                       {3, "#NA", c.type3NA}, {3, "#NB#NA", c.type3NA}, {3, "#NB", c.type3NB},
                       {3, "", c.type3},      {4, "", std::nullopt},    {5, "#NA", std::nullopt}};
        for (const Column& col : columns) {
            Machine m = AllStations(col.type);
            m.ioeot = true;
            const AnsiString codes = AnsiString(c.codes) + col.extra;
            const Options o = Decode(codes, m, {});
            // Has to be an ASSERT, because the next lines dereference o.tcp.
            ASSERT_TRUE(o.tcp) << codes << " type " << col.type;
            EXPECT_EQ(o.tcp->transmissionMode, c.setvar) << codes;
            EXPECT_EQ(o.tcp->datalogOption, c.datalog) << codes;
            EXPECT_EQ(Connected(o), col.links) << codes << " type " << col.type;
        }
    }
}

TEST(VariantControlFile, ACombinationOfNoRowOrWithoutTheGateLeavesTheTestersAlone)
{
    Machine m = AllStations();
    m.ioeot = true;
    for (const char* codes :
         {"#T1#T2", "#BS", "#BS#T1#T3", "#T1#XTE01", "#BS#T1#T2#ST#SC", "#BS#T1#T2#T3", "#T2#T3"})
        EXPECT_FALSE(Decode(codes, m, {}).tcp) << codes;
    m.ioeot = false;
    // The same text matched with the gate open in the table test above, so the gate alone explains
    // the missing result.
    EXPECT_FALSE(Decode("#BS#T1#T2#ST", m, {}).tcp) << "neither IOEOT nor the full feature";
    // A station not fitted clears its flag, so the row of the stations that are matches.
    m = Stations({1});
    m.ioeot = true;
    const Options o = Decode("#BS#T1#T2", m, {});
    ASSERT_TRUE(o.tcp);
    // With station 2 not fitted the text counts as "#BS#T1", whose mode is 4; the row for
    // "#BS#T1#T2" would have given 0.
    EXPECT_EQ(o.tcp->transmissionMode, 4);
}

TEST(VariantControlFile, ASplitTestOnMachineTypeZeroConnectsLinksOneAndTwo)
{
    // Only stations 1 and 2 are fitted, yet modes and links equal those of the same text with all
    // six fitted on type 0.
    Machine m = Stations({1, 2});
    m.ioeot = true;
    const Options o = Decode("#BS#T1#T2#ST", m, {});
    ASSERT_TRUE(o.tcp);
    EXPECT_EQ(o.tcp->transmissionMode, 1);
    EXPECT_EQ(o.tcp->datalogOption, 2);
    EXPECT_EQ(Connected(o), (std::set<int>{1, 2}));
}

}  // namespace
