// The variant PLC program's handshakes with the PC's result hand-over, as the soft PLC drives
// them: each request raised on its own DB53 bit, held until the PC's DB52 answer stands, then
// dropped; a second signal of a kind waits for the answer to the first to fall.
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using plc32::Image;
using softplc::Config;
using softplc::SoftPlc;
using softplc::VariantHandOverSim;

// A soft PLC with the variant's blocks, scanned by hand.
class VariantSignalTest : public ::testing::Test {
protected:
    VariantSignalTest()
        : config_(Variant()), image_(Image::CreatePrivate(config_.layout)), scoped_(image_)
    {
        plc_ = std::make_unique<SoftPlc>(image_, config_);
    }
    static Config Variant()
    {
        Config c = Config::Defaults();
        c.UseVariantLayout();
        return c;
    }

    std::string Cmd(const std::string& line) { return plc_->Execute(line); }
    void Set(const std::string& address, long value)
    {
        ASSERT_EQ(Cmd("SET " + address + " " + std::to_string(value)), "OK") << address;
    }
    long Get(const std::string& address)
    {
        const std::string reply = Cmd("GET " + address);
        EXPECT_EQ(reply.rfind("OK ", 0), 0u) << address << ": " << reply;
        return reply.size() > 3 ? std::stol(reply.substr(3)) : -1;
    }
    void Scans(int n)
    {
        for (int i = 0; i < n; ++i) plc_->Scan();
    }
    // The set bits of DB53's handshake bytes 0 to 9, as "DB53.DBXb.n" each.
    std::vector<std::string> RaisedBits()
    {
        std::vector<std::string> raised;
        for (int byte = 0; byte <= 9; ++byte)
            for (int bit = 0; bit < 8; ++bit) {
                const std::string a = "DB53.DBX" + std::to_string(byte) + "." + std::to_string(bit);
                if (Get(a) == 1) raised.push_back(a);
            }
        return raised;
    }
    // Log entries that are `line` or begin with it and a blank.
    size_t Logged(const std::string& line)
    {
        const std::string log = Cmd("LOG");
        size_t n = 0;
        for (size_t at = 0, end = 0; at < log.size(); at = end + 1) {
            end = log.find('\n', at);
            if (end == std::string::npos) end = log.size();
            const std::string entry = log.substr(at, end - at);
            n += entry == line || entry.rfind(line + " ", 0) == 0;
        }
        return n;
    }

    Config config_;
    std::shared_ptr<Image> image_;
    plc32::test::ScopedImage scoped_;
    std::unique_ptr<SoftPlc> plc_;
};

struct SignalCase {
    const char* signal;   // after "SIGNAL "
    const char* request;  // the PLC's DB53 bit
    const char* answer;   // the PC's DB52 bit
};

// Every handshake the variant's PLC starts, besides the start of test that the unit runner owns.
constexpr SignalCase kSignals[] = {
    {"INDEX", "DB53.DBX1.7", "DB52.DBX151.6"},
    {"TURRET", "DB53.DBX5.1", "DB52.DBX155.3"},
    {"TRANSFERIN A", "DB53.DBX5.2", "DB52.DBX155.4"},
    {"TRANSFERIN B", "DB53.DBX5.3", "DB52.DBX155.5"},
    {"EOT 1", "DB53.DBX2.4", "DB52.DBX152.1"},
    {"EOT 2", "DB53.DBX2.5", "DB52.DBX152.2"},
    {"EOT 3", "DB53.DBX2.6", "DB52.DBX152.3"},
    {"EOT 4", "DB53.DBX2.7", "DB52.DBX152.4"},
    {"EOT 5", "DB53.DBX3.0", "DB52.DBX152.5"},
    {"EOT 6", "DB53.DBX3.1", "DB52.DBX152.6"},
    {"EOV TOPA", "DB53.DBX5.4", "DB52.DBX156.0"},
    {"EOV TOPB", "DB53.DBX5.5", "DB52.DBX156.1"},
    {"EOV 5S", "DB53.DBX6.4", "DB52.DBX158.2"},
    {"TAPEABORT 1", "DB53.DBX3.2", "DB52.DBX153.1"},
    {"TAPEABORT 2", "DB53.DBX3.3", "DB52.DBX153.2"},
    {"TAPEABORT 3", "DB53.DBX3.4", "DB52.DBX153.3"},
    {"TAPEABORT 4", "DB53.DBX3.5", "DB52.DBX153.4"},
    {"TAPEABORT 5", "DB53.DBX3.6", "DB52.DBX153.5"},
    {"TAPEABORT 6", "DB53.DBX3.7", "DB52.DBX153.6"},
    {"POCKET 1", "DB53.DBX7.0", "DB52.DBX159.0"},
    {"POCKET 2", "DB53.DBX7.1", "DB52.DBX159.1"},
    {"DETAPEINFO 1", "DB53.DBX4.0", "DB52.DBX154.0"},
    {"DETAPEINFO 2", "DB53.DBX4.1", "DB52.DBX154.1"},
    {"DETAPED 1", "DB53.DBX4.5", "DB52.DBX154.5"},
    {"DETAPED 2", "DB53.DBX4.6", "DB52.DBX154.6"},
    {"DETAPED 3", "DB53.DBX4.7", "DB52.DBX154.7"},
};

// Raised on its own bit alone, held while the PC has not answered, dropped in the scan that sees
// the answer; a second signal given while that answer stands waits until it falls.
TEST_F(VariantSignalTest, EachHandshakeIsHeldUntilAnsweredAndTheNextWaitsForTheAnswerToFall)
{
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.signal);
        plc_ = std::make_unique<SoftPlc>(image_, config_);
        for (int byte = 0; byte < 320; byte += 2) Set("DB53.DBW" + std::to_string(byte), 0);
        for (int byte = 150; byte <= 160; byte += 2) Set("DB52.DBW" + std::to_string(byte), 0);

        ASSERT_EQ(Cmd(std::string("SIGNAL ") + c.signal), "OK");
        Scans(1);
        EXPECT_EQ(RaisedBits(), std::vector<std::string>{c.request});
        Scans(5);
        EXPECT_EQ(Get(c.request), 1) << "held until the PC answers";

        Set(c.answer, 1);
        Scans(1);
        EXPECT_EQ(Get(c.request), 0) << "dropped on the answer";
        EXPECT_EQ(Logged(std::string("ANSWERED ") + c.signal), 1u) << Cmd("LOG");

        ASSERT_EQ(Cmd(std::string("SIGNAL ") + c.signal), "OK");
        Scans(3);
        EXPECT_EQ(Get(c.request), 0) << "raised over the standing answer it would look answered";
        Set(c.answer, 0);
        Scans(1);
        EXPECT_EQ(Get(c.request), 1) << "the second signal, once the answer fell";
        Set(c.answer, 1);
        Scans(1);
        EXPECT_EQ(Get(c.request), 0);
        Set(c.answer, 0);
        Scans(3);
        EXPECT_EQ(RaisedBits(), std::vector<std::string>{}) << "two signals, two requests";
    }
}

// Handshakes of different kinds do not wait for each other: the transfer-in and the turret's
// index stand together, each dropped on its own answer.
TEST_F(VariantSignalTest, DifferentHandshakesStandTogether)
{
    ASSERT_EQ(Cmd("SIGNAL TRANSFERIN A"), "OK");
    ASSERT_EQ(Cmd("SIGNAL TURRET"), "OK");
    ASSERT_EQ(Cmd("SIGNAL EOT 3"), "OK");
    Scans(1);
    EXPECT_EQ(RaisedBits(),
              (std::vector<std::string>{"DB53.DBX2.6", "DB53.DBX5.1", "DB53.DBX5.2"}));
    Set("DB52.DBX155.3", 1);
    Scans(1);
    EXPECT_EQ(RaisedBits(), (std::vector<std::string>{"DB53.DBX2.6", "DB53.DBX5.2"}));
}

// The data the PLC hands over with a signal stands when its request rises: the detape
// information of tapes 1 and 2 in DB53 words 12 to 15 and 26 to 29 (detaper, running ID, splice,
// taped), the same words with a reel abort of those tapes, a detaper's detaped quantity in
// DB39.DBW44, 46, 48. A second signal's data waits until the PC has had the first's: not while
// its answer stands, nor in the scan it falls (the PC reads the words as its job ends, a pass
// after it dropped its answer).
TEST_F(VariantSignalTest, TheDataOfASignalStandsWithItsRequestAndIsNotOverwrittenEarly)
{
    const struct {
        const char* signal;
        const char* data;
        std::vector<long> expected;
        const char* request;
        const char* answer;
        std::vector<const char*> words;
    } cases[] = {
        {"DETAPEINFO 1",
         "1 5 3 40",
         {1, 5, 3, 40},
         "DB53.DBX4.0",
         "DB52.DBX154.0",
         {"DB53.DBW44", "DB53.DBW46", "DB53.DBW48", "DB53.DBW50"}},
        {"DETAPEINFO 2",
         "2 200 7 65535",
         {2, 200, 7, 65535},
         "DB53.DBX4.1",
         "DB52.DBX154.1",
         {"DB53.DBW72", "DB53.DBW74", "DB53.DBW76", "DB53.DBW78"}},
        {"TAPEABORT 1",
         "3 9 1 12",
         {3, 9, 1, 12},
         "DB53.DBX3.2",
         "DB52.DBX153.1",
         {"DB53.DBW44", "DB53.DBW46", "DB53.DBW48", "DB53.DBW50"}},
        {"TAPEABORT 2",
         "1 0 0 8",
         {1, 0, 0, 8},
         "DB53.DBX3.3",
         "DB52.DBX153.2",
         {"DB53.DBW72", "DB53.DBW74", "DB53.DBW76", "DB53.DBW78"}},
        {"DETAPED 1", "25", {25}, "DB53.DBX4.5", "DB52.DBX154.5", {"DB39.DBW44"}},
        {"DETAPED 2", "300", {300}, "DB53.DBX4.6", "DB52.DBX154.6", {"DB39.DBW46"}},
        {"DETAPED 3", "7", {7}, "DB53.DBX4.7", "DB52.DBX154.7", {"DB39.DBW48"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        const std::vector<long>& expected = c.expected;
        const bool one = c.words.size() == 1;
        const std::vector<long> second =
            one ? std::vector<long>{11} : std::vector<long>{11, 12, 13, 14};
        auto words = [&] {
            std::vector<long> v;
            for (const char* w : c.words) v.push_back(Get(w));
            return v;
        };
        for (const char* w : c.words) Set(w, 0);
        ASSERT_EQ(Cmd(std::string("SIGNAL ") + c.signal + " " + c.data), "OK");
        EXPECT_EQ(words(), std::vector<long>(c.words.size(), 0)) << "written as it is raised";
        Scans(1);
        EXPECT_EQ(Get(c.request), 1);
        EXPECT_EQ(words(), expected);

        // The second signal, with other words.
        ASSERT_EQ(Cmd(std::string("SIGNAL ") + c.signal + (one ? " 11" : " 11 12 13 14")), "OK");
        Set(c.answer, 1);
        Scans(2);
        EXPECT_EQ(Get(c.request), 0);
        EXPECT_EQ(words(), expected) << "the first signal's answer stands";
        Set(c.answer, 0);
        Scans(1);
        EXPECT_EQ(Get(c.request), 0) << "the PC has yet to end its job";
        EXPECT_EQ(words(), expected);
        Scans(1);
        EXPECT_EQ(Get(c.request), 1);
        EXPECT_EQ(words(), second);
        Set(c.answer, 1);
        Scans(1);
        Set(c.answer, 0);

        // Without data the words stay as they are.
        ASSERT_EQ(Cmd(std::string("SIGNAL ") + c.signal), "OK");
        Scans(2);
        EXPECT_EQ(Get(c.request), 1);
        EXPECT_EQ(words(), second);
        Set(c.answer, 1);
        Scans(1);
        Set(c.answer, 0);
        Scans(1);
    }
}

// The PC answers an end of vision with the camera's result in DB52.DBW136 (top vision A), 138
// (B) or 140 (the 5S vision): the PLC takes it with the answer, and the log tells it.
TEST_F(VariantSignalTest, AnEndOfVisionIsAnsweredWithTheCamerasResult)
{
    const struct {
        const char* camera;
        const char* request;
        const char* answer;
        const char* result;
    } cases[] = {{"TOPA", "DB53.DBX5.4", "DB52.DBX156.0", "DB52.DBW136"},
                 {"TOPB", "DB53.DBX5.5", "DB52.DBX156.1", "DB52.DBW138"},
                 {"5S", "DB53.DBX6.4", "DB52.DBX158.2", "DB52.DBW140"}};
    long code = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        ASSERT_EQ(Cmd(std::string("SIGNAL EOV ") + c.camera), "OK");
        Scans(1);
        Set(c.result, code);
        Set(c.answer, 1);
        Scans(1);
        EXPECT_EQ(Get(c.request), 0);
        EXPECT_EQ(
            Logged("ANSWERED EOV " + std::string(c.camera) + " RESULT " + std::to_string(code)), 1u)
            << Cmd("LOG");
        Set(c.answer, 0);
        Set(c.result, 99);
        code += 10;
    }
}

// The PC's full bin map request DB52.DBX151.1 raises the ready bit DB53.DBX0.6, which stands
// while the PC writes the map and falls once the request has.
TEST_F(VariantSignalTest, AFullBinMapRequestIsReadyUntilTheRequestFalls)
{
    Set("DB52.DBX151.1", 1);
    Scans(1);
    EXPECT_EQ(Get("DB53.DBX0.6"), 1);
    Scans(3);
    EXPECT_EQ(Get("DB53.DBX0.6"), 1);
    Set("DB52.DBX151.1", 0);
    Scans(1);
    EXPECT_EQ(Get("DB53.DBX0.6"), 0);
    EXPECT_EQ(Logged("BINMAP READY"), 1u);
    EXPECT_EQ(Logged("BINMAP DONE"), 1u);
}

// Unknown handshakes, units the machine has not and data that is not a word are refused and
// raise nothing; so is the primary program's ANSWER, which the variant's PLC has no use for.
TEST_F(VariantSignalTest, BadSignalsAreRefusedAndRaiseNothing)
{
    const char* const bad[] = {
        "SIGNAL",
        "SIGNAL COFFEE",
        "SIGNAL TAPE 1",  // the primary's name
        "SIGNAL INDEX 1",
        "SIGNAL TURRET 1",
        "SIGNAL TRANSFERIN",
        "SIGNAL TRANSFERIN C",
        "SIGNAL EOT",
        "SIGNAL EOT 0",
        "SIGNAL EOT 7",
        "SIGNAL EOT 1 5",
        "SIGNAL EOV",
        "SIGNAL EOV TOPC",
        "SIGNAL EOV TOPA 3",
        "SIGNAL TAPEABORT 7",
        "SIGNAL TAPEABORT 3 1 2 3 4",  // tapes 3 to 6 have no detaper
        "SIGNAL TAPEABORT 1 1 2 3",
        "SIGNAL POCKET 3",
        "SIGNAL DETAPEINFO 3",
        "SIGNAL DETAPEINFO 1 1 2 3",
        "SIGNAL DETAPEINFO 1 1 2 3 65536",
        "SIGNAL DETAPEINFO 1 1 2 3 x",
        "SIGNAL DETAPED 4",
        "SIGNAL DETAPED 1 -1",
        "SIGNAL DETAPED 1 1 2",
        "SIGNAL SOT",
        "SIGNAL SOT 0",
        "SIGNAL SOT 7",
        "SIGNAL SOT 1 2",
        "ANSWER INDEX NEVER",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Cmd(line).rfind("ERR ", 0), 0u) << Cmd(line);
    }
    Scans(3);
    EXPECT_EQ(RaisedBits(), std::vector<std::string>{});
    EXPECT_EQ(Get("DB53.DBW44"), 0);
    EXPECT_EQ(Get("DB39.DBW44"), 0);
    EXPECT_EQ(Cmd("signal turret"), "OK") << "commands are not case-sensitive";
}

// The PC's result hand-over of one station as the program's result job makes it: the bin word,
// the request raised, the PLC's acknowledge awaited, the request lowered, the acknowledge's fall.
// Which bin words then count the unit is the sorter's business.
class VariantResultTest : public VariantSignalTest {
protected:
    void HandOver(int station, int bin)
    {
        const std::string request = "DB52.DBX150." + std::to_string(station + 1);
        const std::string ack = "DB53.DBX0." + std::to_string(station - 1);
        Set("DB52.DBW" + std::to_string(110 + 2 * (station - 1)), bin);
        Set(request, 1);
        Scans(1);
        ASSERT_EQ(Get(ack), 1) << "station " << station;
        Set(request, 0);
        Scans(1);
        ASSERT_EQ(Get(ack), 0) << "station " << station;
    }
};

// In the full TCP mode (the PC's DB52.DBX156.2) each result taken is a unit sorted into its bin's
// DB12 word (bins 1 to 20 at DBW 2(n-1), 21 to 64 at 2(n-1)+56, 65 to 128 at 2(n-1)+72) and
// counted in DB3's total; a bin the sorter has not is sorted nowhere and logged. In the I/O mode
// results are only taken. RESULTS tells each station's results as handed over, sorted or not.
TEST_F(VariantResultTest, InTheFullTcpModeEachResultIsSortedIntoItsBinAndTalliedPerStation)
{
    struct Case {
        int station, bin;
        const char* word;  // the DB12 word that counts it; "" none
    } cases[] = {
        {2, 7, "DB12.DBW12"},
        {2, 7, "DB12.DBW12"},
        {2, 30, "DB12.DBW114"},
        {5, 100, "DB12.DBW270"},
        {6, 1, "DB12.DBW0"},
        {6, 128, "DB12.DBW326"},
        {5, 0, ""},
        {5, 129, ""},
    };
    Set("DB52.DBX156.2", 1);
    std::map<std::string, long> counted;
    long sorted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("station " + std::to_string(c.station) + " bin " + std::to_string(c.bin));
        ASSERT_NO_FATAL_FAILURE(HandOver(c.station, c.bin));
        if (*c.word) {
            ++counted[c.word];
            ++sorted;
        }
        for (const auto& [word, n] : counted) EXPECT_EQ(Get(word), n) << word;
        EXPECT_EQ(Get("DB3.DBD84"), sorted);
    }
    EXPECT_EQ(Logged("REFUSED SORT 5 0: no such sort bin"), 1u);
    EXPECT_EQ(Logged("REFUSED SORT 5 129: no such sort bin"), 1u);
    EXPECT_EQ(Cmd("RESULTS"), "OK 1=0 2=3 3=0 4=0 5=3 6=2");
    EXPECT_EQ(Cmd("RESULTS 2"), "OK taken=3 unsorted=0 bins=7:2,30:1");
    EXPECT_EQ(Cmd("RESULTS 5"), "OK taken=3 unsorted=2 bins=0:1,100:1,129:1");
    EXPECT_EQ(Cmd("RESULTS 1"), "OK taken=0 unsorted=0 bins=");

    // The I/O mode: taken and tallied, not sorted.
    Set("DB52.DBX156.2", 0);
    ASSERT_NO_FATAL_FAILURE(HandOver(2, 30));
    EXPECT_EQ(Get("DB12.DBW114"), 1);
    EXPECT_EQ(Get("DB3.DBD84"), sorted);
    EXPECT_EQ(Cmd("RESULTS 2"), "OK taken=4 unsorted=0 bins=7:2,30:2");

    for (const char* bad : {"RESULTS 0", "RESULTS 7", "RESULTS 1 2", "RESULTS x"})
        EXPECT_EQ(Cmd(bad).rfind("ERR ", 0), 0u) << bad << ": " << Cmd(bad);
}

// A unit of the full TCP mode end to end at one station: its start of test, the PC's SOT done,
// the result the PC hands over and its end of test. The next unit starts once the table turned:
// kIndexScans scans later, or as UNITS TURN sets.
TEST_F(VariantResultTest, AUnitOfTheFullTcpModeIsSortedWhenItsResultIsTaken)
{
    Set("DB52.DBX156.2", 1);
    ASSERT_EQ(Cmd("UNITS 2 4"), "OK");
    Scans(1);
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        // Station 4's start of test DB53.DBX6.1, its SOT done DB52.DBX156.6, its end DB52.DBX152.4.
        ASSERT_EQ(Get("DB53.DBX6.1"), 1);
        Set("DB52.DBX152.4", 0);
        Set("DB52.DBX156.6", 1);
        Scans(1);
        ASSERT_EQ(Get("DB53.DBX6.1"), 0);
        Set("DB52.DBX156.6", 0);
        ASSERT_NO_FATAL_FAILURE(HandOver(4, 40 + unit));
        Set("DB52.DBX152.4", 1);
        Scans(1);
        EXPECT_EQ(plc_->VariantUnitsDone()[4], unit + 1);
        EXPECT_EQ(Get("DB12.DBW" + std::to_string(2 * (40 + unit - 1) + 56)), 1);
        if (unit == 0) {
            Scans(VariantHandOverSim::kIndexScans);
            EXPECT_EQ(Get("DB53.DBX6.1"), 0) << "the table has not turned yet";
            ASSERT_EQ(Cmd("UNITS TURN 0"), "OK");
            Scans(1);
        } else if (unit == 1) {
            Scans(3);
            EXPECT_EQ(Get("DB53.DBX6.1"), 0) << "two units were asked for";
            ASSERT_EQ(Cmd("UNITS 1 4"), "OK");
            Scans(1);
        }
    }
    EXPECT_EQ(Cmd("RESULTS 4"), "OK taken=3 unsorted=0 bins=40:1,41:1,42:1");
    for (const char* bad : {"UNITS TURN", "UNITS TURN -1", "UNITS TURN 100001", "UNITS TURN x"})
        EXPECT_EQ(Cmd(bad).rfind("ERR ", 0), 0u) << bad << ": " << Cmd(bad);
}

// The units' road: fed to the two sides in turn, each carried through its side's three stations
// (A1, A2, A3 = stations 1, 2, 5; B1, B2, B3 = 3, 4, 6), one station a table turn, and sorted
// once, off the last station, into the bin that station's test gave it.
class VariantRoadTest : public VariantResultTest {
protected:
    static constexpr int kRoad[2][3] = {{1, 2, 5}, {3, 4, 6}};
    static std::string SotBit(int station)
    {
        const int bit = station + 5;
        return "DB53.DBX" + std::to_string(5 + bit / 8) + "." + std::to_string(bit % 8);
    }
    // The stations whose start of test stands.
    std::vector<int> Testing()
    {
        std::vector<int> out;
        for (int n = 1; n <= 6; ++n)
            if (Get(SotBit(n)) == 1) out.push_back(n);
        return out;
    }
    // The PC's side of one test at a station: SOT done, the result, the end of test.
    void Test(int station, int bin)
    {
        const int done = station + 2;
        const std::string doneBit =
            "DB52.DBX" + std::to_string(156 + done / 8) + "." + std::to_string(done % 8);
        const std::string eot = "DB52.DBX152." + std::to_string(station);
        Set(eot, 0);
        Set(doneBit, 1);
        Scans(1);
        ASSERT_EQ(Get(SotBit(station)), 0) << "station " << station;
        Set(doneBit, 0);
        ASSERT_NO_FATAL_FAILURE(HandOver(station, bin));
        Set(eot, 1);
        Scans(1);
    }
    // The table's index as the PC's index job answers it: the request seen, the answer raised
    // until the request falls, then dropped.
    void Index()
    {
        ASSERT_EQ(Cmd("SIGNAL INDEX"), "OK");
        Scans(1);
        ASSERT_EQ(Get("DB53.DBX1.7"), 1);
        Set("DB52.DBX151.6", 1);
        Scans(1);
        ASSERT_EQ(Get("DB53.DBX1.7"), 0);
        EXPECT_EQ(Testing(), std::vector<int>{}) << "a test before the index ended";
        Set("DB52.DBX151.6", 0);
        Scans(1);
    }
};

TEST_F(VariantRoadTest, EachUnitIsTestedOnceAtEveryStationOfItsSideAndSortedOnceWithItsLastBin)
{
    // Side A's units are 0, 2, 4, ..., side B's 1, 3, 5, ...; at turn t a side's place p holds
    // its unit t - p. The last station gives unit u bin u + 1 (DB12.DBW 2u), the others bin 40
    // and up, which no unit may be sorted into.
    for (int units : {1, 2, 5, 6}) {
        SCOPED_TRACE(std::to_string(units) + " units");
        image_ = Image::CreatePrivate(config_.layout);
        plc_ = std::make_unique<SoftPlc>(image_, config_);
        Set("DB52.DBX156.2", 1);
        ASSERT_EQ(Cmd("UNITS TURN 0"), "OK");
        ASSERT_EQ(Cmd("UNITS " + std::to_string(units)), "OK");
        const int perSide[2] = {(units + 1) / 2, units / 2};
        for (int turn = 0; turn < perSide[0] + 2; ++turn) {
            SCOPED_TRACE("turn " + std::to_string(turn));
            Scans(1);
            std::vector<std::pair<int, int>> standing;  // station, unit
            for (int side = 0; side < 2; ++side)
                for (int place = 0; place < 3; ++place) {
                    const int k = turn - place;
                    if (k >= 0 && k < perSide[side])
                        standing.push_back({kRoad[side][place], 2 * k + side});
                }
            std::sort(standing.begin(), standing.end());
            std::vector<int> expected;
            for (const auto& [station, unit] : standing) expected.push_back(station);
            ASSERT_EQ(Testing(), expected);
            for (const auto& [station, unit] : standing)
                ASSERT_NO_FATAL_FAILURE(Test(station, station >= 5 ? unit + 1 : 40 + station));
            // Off the road so far: each side's units tested at its last station before now.
            const long left =
                std::clamp(turn - 2, 0, perSide[0]) + std::clamp(turn - 2, 0, perSide[1]);
            EXPECT_EQ(Get("DB3.DBD84"), left) << "a unit sorted before it left the road";
            ASSERT_NO_FATAL_FAILURE(Index());
        }
        Scans(3);
        EXPECT_EQ(Testing(), std::vector<int>{});
        EXPECT_EQ(Get("DB3.DBD84"), units) << "one sort a unit";
        for (int unit = 0; unit < units; ++unit)
            EXPECT_EQ(Get("DB12.DBW" + std::to_string(2 * unit)), 1) << "unit " << unit;
        EXPECT_EQ(Cmd("UNITS ROAD"), "OK fed=" + std::to_string(units) +
                                         " sorted=" + std::to_string(units) +
                                         " unsorted=0 waiting=0,0 A1=- A2=- A3=- B1=- B2=- B3=-");
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(plc_->VariantUnitsDone()[size_t(n)], perSide[n == 3 || n == 4 || n == 6])
                << "station " << n;
    }
}

// Without the PC's index the table turns by itself, the set scans after the road's last test;
// a station of the road takes no units of its own while a road's unit stands at it.
TEST_F(VariantRoadTest, ATableThatTurnsByItselfWaitsItsScansAndTheRoadKeepsItsStations)
{
    Set("DB52.DBX156.2", 1);
    ASSERT_EQ(Cmd("UNITS TURN 3"), "OK");
    ASSERT_EQ(Cmd("UNITS 3"), "OK");
    EXPECT_EQ(Cmd("UNITS ROAD"),
              "OK fed=3 sorted=0 unsorted=0 waiting=2,1 A1=- A2=- A3=- B1=- "
              "B2=- B3=-");
    Scans(1);
    EXPECT_EQ(Testing(), (std::vector<int>{1, 3}));
    EXPECT_EQ(Cmd("UNITS ROAD"),
              "OK fed=3 sorted=0 unsorted=0 waiting=1,0 A1=0 A2=- A3=- B1=1 "
              "B2=- B3=-");
    for (const char* busy : {"UNITS 1 1", "UNITS 1 3"})
        EXPECT_EQ(Cmd(busy).rfind("ERR ", 0), 0u) << busy;
    ASSERT_NO_FATAL_FAILURE(Test(1, 7));
    EXPECT_EQ(Cmd("UNITS ROAD"),
              "OK fed=3 sorted=0 unsorted=0 waiting=1,0 A1=0* A2=- A3=- B1=1 "
              "B2=- B3=-");
    Scans(5);
    EXPECT_EQ(Testing(), std::vector<int>{3}) << "the table turned before B1's test";
    ASSERT_NO_FATAL_FAILURE(Test(3, 8));
    Scans(2);
    EXPECT_EQ(Testing(), std::vector<int>{}) << "the table turned before its scans";
    Scans(2);
    EXPECT_EQ(Testing(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(Cmd("UNITS ROAD"),
              "OK fed=3 sorted=0 unsorted=0 waiting=0,0 A1=2 A2=0 A3=- B1=- "
              "B2=1 B3=-");
    EXPECT_EQ(Get("DB3.DBD84"), 0);
    // A station off the road still runs units of its own, each sorted with its result.
    ASSERT_EQ(Cmd("UNITS 1 6"), "OK");
    Scans(1);
    ASSERT_NO_FATAL_FAILURE(Test(6, 9));
    EXPECT_EQ(Get("DB12.DBW16"), 1);
    for (const char* bad :
         {"UNITS", "UNITS -1", "UNITS x", "UNITS 1 7", "UNITS 1 2 3", "UNITS ROAD 1"})
        EXPECT_EQ(Cmd(bad).rfind("ERR ", 0), 0u) << bad << ": " << Cmd(bad);
}

}  // namespace
