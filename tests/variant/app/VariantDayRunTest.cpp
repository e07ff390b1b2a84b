// A production day of the variant program, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's, the SECS/GEM converter, the QM host on both channels, the six
// TCP testers, the vision PC, the temperature controllers, the handheld scanner and the label
// printer. The operator logs in, the SECS/GEM host creates the lot through the QM host with its
// recipe select, the lot's trolleys are scanned, the machine runs its units in auto with the
// combined datalog on, the QM host stops and releases the machine with its alarm, a high-yield
// container is scanned and labelled, and the host's abort ends the lot. The units go to the
// table's two sides in turn, and each is tested at its side's three stations, one a table turn,
// over the testers' full TCP mode: the soft PLC's start of test, the trigger, the tester's end of
// measurement and end of test, the data request and its reply, the result handed to the soft
// PLC, which sorts the unit once, off the third station, into the bin that tester gave; at each
// table index testers A3 and B3 get the bin their side's second tester gave the unit (SETVAR). On
// the way the peers misbehave: tester A1 falls silent for a unit (its trigger times out, the
// machine stops, and the operator's stepper reference tests the unit again once it answers), tester
// A2 repeats replies, the QM host drops both of its connections, the converter sends bytes that are
// no frame and the temperature controllers answer the lot's end late. The day is judged by what the
// program sent and wrote and by what the simulators handed out: one combined-datalog record and one
// event 104 per station and index, every record a document the QM host reads, the results the soft
// PLC took and the bin counts it sorted as the testers gave them, the program's own counts, the lot
// report's output of one a unit, and the lot's files.
//
// The same day is the variant's demo (scripts/demo --variant): DISABLED_TheDemosDay runs it on
// the demo's count of units without the faults and saves each window on the way.
#include "platform/db/Pxlib.h"
#include "sim/handheld/HandheldSim.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/printer/PrintServer.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "sim/shinko/ControllerBank.h"
#include "sim/softplc/ControlClient.h"
#include "sim/tcptester/TcpTester.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"
#include "tests/variant/sequence/VariantWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace variant_words;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

// The four address rows on 127.0.0.1; the port row is the link's own.
const std::string kLoopback =
    "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
    "\"IPAddressD\"=\"1\"\r\n";

// A registry string of a path: each backslash doubled.
std::string RegText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

std::string Login(const std::string& staffId, const std::string& password)
{
    return "frmPassword|txtEditStaffID=" + staffId + "|txtEditPassword=" + password +
           "|btnPasswordOK\n";
}

// The units of the day. A thousand at full rate run within the time a system test may take
// under AddressSanitizer: two units fed a table turn, the units on the table tested at their
// stations, then one table and turret index with its four records acknowledged.
constexpr int kUnits = 1000;
constexpr int kRecordsPerIndex = 4;  // table drive A1's two reject stations, the turret's two
constexpr int kTesters = 6;
// The testers of each side's road, in a unit's order.
constexpr int kRoadA[3] = {1, 2, 5};
constexpr int kRoadB[3] = {3, 4, 6};

// How the day runs: the system test's units through the faults, or the demo's, which saves each
// window on the way as a PNG in `shots`.
struct DayPlan {
    int units = kUnits;
    bool faults = true;
    fs::path shots;
};

class VariantDayRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        std::string error;
        host_.ChipType = "CHIP-Q";
        ASSERT_TRUE(host_.Start(&error)) << error;
        ASSERT_TRUE(converter_.Start(&error)) << error;
        for (int n = 1; n <= kTesters; ++n) {
            tcptester::Options o;
            o.port = 0;
            o.device = "QM000" + std::to_string(n);
            // Each tester's own bins, good and reject, over the sorter's three counter ranges.
            o.binSequence = {n, 20 + n, 60 + n, 100 + n, 5};
            testers_.push_back(std::make_unique<tcptester::TcpTester>(o));
            ASSERT_TRUE(testers_.back()->Start(&error)) << error;
        }
        ASSERT_TRUE(vision_.Start(&error)) << error;
        ASSERT_TRUE(StartSimulator());
    }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Stopped() { return apptest::StatusField(Ask("STATUS"), "stopped"); }
    ::testing::AssertionResult IntoAuto() { return ProgramRun::IntoAuto(60s); }
    // The run panel's Auto Run, as the operator presses it once the worker's STOP display has
    // given the button back.
    ::testing::AssertionResult PressStart()
    {
        std::string refusal;
        if (kvtest::WaitFor(
                [&] {
                    const softplc::ControlClient::Reply r =
                        op_.Command("CLICK frmMainForm btnAutoRun");
                    refusal = r.text;
                    return r.ok;
                },
                60s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "Auto Run: " << refusal;
    }

    // The installed machine: its users, the host's product directory, every link of the day.
    void Install()
    {
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
        const fs::path product = home_ / "product";
        std::vector<masterdatasim::PxField> fields = {{"ChipType", pxfAlpha, 30},
                                                      {"ControlFile", pxfAlpha, 20}};
        std::vector<masterdatasim::PxValue> row = {std::string("CHIP-Q"), std::string("")};
        for (const char* f :
             {"ZU300No1TestFile", "ZU300No1CalFile", "ZU300No2TestFile", "ZU300No2CalFile"}) {
            fields.push_back({f, pxfAlpha, 40});
            row.push_back(std::string("Q_") + f);
        }
        ASSERT_EQ(masterdatasim::WriteTable(product / "CHIP_TYPE.DB", fields, 1, {row}), "");
        // The chip type's one sub-type, a table the lot start opens with the chip types.
        masterdatasim::LotProduct subType;
        subType.ChipType = "CHIP-Q";
        subType.ProductNo = "P-5";
        ASSERT_EQ(masterdatasim::WriteSubTypes(product / "SUB_TYPE.DB", subType), "");
        // The rest of the set the QM host's acceptance copies into "DB\" with the tables.
        for (const char* f : {"CHIP_TYPE.PX", "CHIP_TYPE.VAL", "SUB_TYPE.PX", "SUB_TYPE.VAL"})
            std::ofstream(product / f) << "set " << f;

        std::string settings =
            "[" + kKavron + "\\TCPClient\\QM]\r\n" + kLoopback +
            "\"PortNo\"=dword:" + varianttest::Hex(host_.LotPort()) +
            "\r\n\"Activate\"=dword:00000001\r\n\r\n" + "[" + kKavron +
            "\\TCPClient\\QMCombineDatalog]\r\n" + kLoopback +
            "\"PortNo\"=dword:" + varianttest::Hex(host_.DatalogPort()) +
            "\r\n\"Activate\"=dword:00000001\r\n"
            "\"ActivateCombineDatalogLogOption\"=dword:00000001\r\n"
            // Each unit's records carry the replies of its side's three tests.
            "\"TestDatalogType\"=dword:00000004\r\n\r\n" +
            "[" + kKavron + "\\VelmSECSGEM]\r\n" + kLoopback +
            "\"IPPort\"=dword:" + varianttest::Hex(converter_.Port()) +
            "\r\n\"Activate\"=dword:00000001\r\n\r\n" + "[" + kKavron +
            "\\Orvonet\\Settings]\r\n\"ProductDirectoryPath\"=\"" +
            RegText(product.string() + "/") + "\"\r\n\"AllowMachineToRun\"=dword:00000000\r\n\r\n" +
            // The DB53 reader switched on as on the machine.
            "[" + kKavron + "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n\r\n";
        // The testers' full TCP mode (start of test, end of measurement and end of test over TCP),
        // with no end of test over the I/O; each link's key holds the shared values.
        for (int n = 1; n <= 6; ++n)
            settings += "[" + kKavron + "\\TCPClient\\" + std::to_string(n) +
                        "]\r\n\"IOEOT\"=dword:00000000\r\n"
                        "\"ActivateTesterFullTcpIpFeature\"=dword:00000001\r\n\r\n";
        // The six testers, each on its simulator, each at its place on its side's road: a
        // unit's results one slot on at each index, so the third station's slot holds the bin
        // the second gave the unit now before it.
        for (int n = 1; n <= kTesters; ++n)
            settings += "[" + kKavron + "\\TCPClient\\" + std::to_string(n) + "]\r\n" + kLoopback +
                        "\"IPPort\"=dword:" + varianttest::Hex(testers_[size_t(n - 1)]->Port()) +
                        "\r\n\"ConnectTester\"=dword:00000001\r\n\"PositionTester\"=dword:0000000" +
                        std::to_string(Place(n)) + "\r\n\r\n";
        // The vision PC; the handheld scanner on COM7 with its label printer and the trolley
        // exchange of a two-trolley machine; high-yield container 7 mapped to test bin 25, which
        // A3 gives every fifth unit of its side.
        settings += "[" + kKavron + "\\VisionTCPClient]\r\n" + kLoopback +
                    "\"IPPort\"=dword:" + varianttest::Hex(vision_.Port()) +
                    "\r\n\"ConnectVision\"=dword:00000001\r\n\r\n"
                    "[" +
                    kKavron +
                    "]\r\n\"MachineType\"=dword:00000002\r\n\r\n"
                    "[" +
                    kKavron +
                    "\\BinBarcode]\r\n\"ActivateScanner\"=dword:00000001\r\n"
                    "\"ComPort\"=dword:00000006\r\n\"BaudRate\"=\"9600\"\r\n"
                    "\"Parity\"=dword:00000000\r\n\"DataBits\"=\"8\"\r\n\"StopBits\"=\"1\"\r\n"
                    "\"PrinterName\"=\"" +
                    printer_.PrinterName() +
                    "\"\r\n"
                    "\"ActivateTrolleyExchange\"=dword:00000001\r\n"
                    "\"PrevLotTrolleyA\"=\"C\"\r\n\"PrevLotTrolleyB\"=\"D\"\r\n\r\n"
                    "[" +
                    kKavron +
                    "\\PLC\\HYBDB]\r\n\"Activated\"=dword:00000001\r\n"
                    "\"DB88DBW[ref+7]\"=dword:00000019\r\n\r\n";
        // The unit records: a table drive's indexes carry a unit's record from place 0 (its
        // first test) through 1 and 2 (its second and third) to 3, where a transfer-in takes it
        // to the turret's place 6; the turret's index carries it to 7, the sorter's report. The
        // vision-reject reports read the records past the table's road, which stay put.
        settings += "[" + kKavron +
                    "\\MachineDatalog\\TableDriveA1]\r\n"
                    "\"TopVisionRejectBinPosition\"=dword:00000005\r\n"
                    "\"TopVisionRejectBin2Position\"=dword:00000007\r\n"
                    "\"TransferOutPosition\"=dword:00000003\r\n"
                    "\"LastPositionInDriveStation\"=dword:00000003\r\n\r\n"
                    "[" +
                    kKavron +
                    "\\MachineDatalog\\TableDriveB1]\r\n"
                    "\"TransferOut2Position\"=dword:00000003\r\n"
                    "\"LastPositionInDriveStation\"=dword:00000003\r\n\r\n"
                    "[" +
                    kKavron +
                    "\\MachineDatalog\\TurretA1]\r\n"
                    "\"SorterBinPosition\"=dword:00000006\r\n"
                    "\"5SVisionRejectPosition\"=dword:00000008\r\n"
                    "\"TransferIn1Position\"=dword:00000006\r\n"
                    "\"TransferIn2Position\"=dword:00000006\r\n"
                    "\"LastPositionInDriveStation\"=dword:00000007\r\n\r\n";
        // The temperature controllers on COM11, tape station 2's activated.
        settings += "[" + kKavron +
                    "\\ShinkoTempController]\r\n\"Activate\"=dword:00000001\r\n"
                    "\"ComPort\"=dword:0000000a\r\n\r\n"
                    "[HKEY_CURRENT_USER\\Software\\ORVO\\DEFAULT]\r\n";
        for (int n = 1; n <= 6; ++n)
            settings += "\"ActivatedTS" + std::to_string(n) + "\"=dword:0000000" +
                        (n == 2 ? "1" : "0") + "\r\n";
        settings += "\r\n";
        ASSERT_TRUE(varianttest::ImportSettings(home_, settings));
        // The lot report the lot's end fills.
        fs::create_directories(home_ / "Template");
        std::ofstream(home_ / "Template" / "ReportTemplate1.txt", std::ios::binary)
            << "Lot: &&TS_LOT_ID&&\r\nInput: &&TS_LOT_INPUT_QTY&&\r\nOutput: "
               "&&TS_TOTAL_OUTPUT&&\r\n";
        // Presence flags: position n is flag n - 1 of DB100/DB110's double word at 128 + 4n.
        for (const char* flag :
             {"DB100.DBX152.4", "DB100.DBX160.6", "DB110.DBX156.5", "DB110.DBX164.7"})
            Ask(std::string("SET ") + flag + " 1");
    }

    // The results the soft PLC took from each station (index 1 to 6).
    std::vector<long> Taken()
    {
        const std::string reply = Ask("RESULTS");
        std::vector<long> taken(7, -1);
        for (int n = 1; n <= 6; ++n)
            taken[size_t(n)] = apptest::StatusField(reply, std::to_string(n));
        return taken;
    }
    // Each sorter bin's count the program keeps in the registry (accumulated and current).
    std::map<int, long> RegistryBinCounts() const
    {
        const std::map<std::string, long> bins =
            varianttest::ExportIntegers(home_, kKavron + "\\BinSorter");
        std::map<int, long> counts;
        for (int n = 1; n <= 128; ++n) {
            const std::string bin = kKavron + "\\BinSorter\\Bin" + std::to_string(n) + "\\";
            long& count = counts[n];
            for (const char* value : {"CounterAccumulated", "CounterCurrent"})
                if (const auto it = bins.find(bin + value); it != bins.end()) count += it->second;
        }
        return counts;
    }

    // The units' road: fed to the two sides in turn, side A first, each unit tested at its
    // side's three stations (A1, A2, A3 = testers 1, 2, 5; B1, B2, B3 = 3, 4, 6), one station a
    // table turn, and sorted once off the third.
    static int SideOf(int tester) { return tester == 3 || tester == 4 || tester == 6; }
    static int Place(int tester) { return tester == 5 || tester == 6 ? 2 : (tester - 1) % 2; }
    int PerSide(int side) const { return side == 0 ? (units_ + 1) / 2 : units_ / 2; }
    int Turns() const { return PerSide(0) + 2; }
    // Results a tester has given once the units of `turn` are tested.
    long TestedBy(int tester, int turn) const
    {
        return std::clamp(turn - Place(tester) + 1, 0, PerSide(SideOf(tester)));
    }
    bool AllTaken(int turn, int except = 0)
    {
        const std::vector<long> taken = Taken();
        for (int n = 1; n <= 6; ++n)
            if (n != except && taken[size_t(n)] < TestedBy(n, turn)) return false;
        return true;
    }
    std::string TakenText() { return Ask("RESULTS") + "; " + Ask("UNITS ROAD"); }
    // The turret takes a unit off the table to its sorter now and then, from side A one in nine
    // turns and from side B one in nine: each of the testers' bins in turn. 0: none, 1: A, 2: B.
    int Transferred(int turn) const
    {
        const int leaving = turn - 2;  // the side's unit off its third station at this index
        if (turn % 9 == 3 && leaving >= 0 && leaving < PerSide(0)) return 1;
        if (turn % 9 == 7 && leaving >= 0 && leaving < PerSide(1)) return 2;
        return 0;
    }
    // The next units of the feed: one for each side.
    void Feed()
    {
        const int more = std::min(2, units_ - fed_);
        if (more <= 0) return;
        Ask("UNITS " + std::to_string(more));
        fed_ += more;
    }

    // The error window's lines; whether one of them holds `source` and right after it `text`.
    std::string ErrorLines()
    {
        std::string all;
        for (const std::string& l : op_.Command("LINES frmErrorMsg txtErrorMsg").lines)
            all += l + "\n";
        return all;
    }
    bool ErrorShown(const std::string& source, const std::string& text)
    {
        return kvtest::WaitFor(
            [&] {
                const auto errors = op_.Command("LINES frmErrorMsg txtErrorMsg");
                return errors.ok &&
                       std::any_of(errors.lines.begin(), errors.lines.end(), [&](const auto& l) {
                           return l.find(source + text) != std::string::npos;
                       });
            },
            30s);
    }

    // One table turn: the next two units fed, the unit at each station tested, the soft PLC's
    // start of test, each tester's test and result handed over; then the index that moves each
    // unit one station on, the one off a side's third station sorted, and past the four datalog
    // stations, every record acknowledged and the soft PLC released.
    void Turn(int turn)
    {
        // The soft PLC's log keeps its last 10000 entries, and a handshake is judged by the
        // entries it adds: emptied between turns now and then.
        if (turn % 100 == 0) Ask("LOG CLEAR");
        Feed();
        ASSERT_TRUE(kvtest::WaitFor([&] { return AllTaken(turn); }, 60s))
            << "turn " << turn << ": results " << TakenText() << "\n"
            << ErrorLines();
        TurnIndex(turn);
    }
    void TurnIndex(int turn)
    {
        // Each station's end of test stood when its result was taken: its unit is done.
        if (const int side = Transferred(turn)) {
            // The table moves the unit one place on, to its transfer-out position, and the turret
            // takes it from there to the place before its sorter, where its index brings it.
            ASSERT_TRUE(Signal("INDEX", "DB52.DBX151.6", "", 60s)) << "turn " << turn;
            ASSERT_TRUE(side == 1 ? Signal("TRANSFERIN A", "DB52.DBX155.4", "", 60s)
                                  : Signal("TRANSFERIN B", "DB52.DBX155.5", "", 60s))
                << "turn " << turn;
        } else {
            Ask("SIGNAL INDEX");
        }
        ASSERT_TRUE(Signal("TURRET", "DB52.DBX155.3", "", 60s))
            << "turn " << turn << ": the index is not taken, " << host_.RecordCount() << " records";
        const size_t records = size_t(kRecordsPerIndex * (turn + 1));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                return host_.RecordCount() >= records && Ask("GET DB53.DBX1.7") == "0" &&
                       Ask("GET DB52.DBX152.7") == "0" && Ask("GET DB52.DBX155.6") == "0";
            },
            60s))
            << "turn " << turn << ": " << host_.RecordCount() << " records";
        // A datalog job ends in the pass after it releases the soft PLC; the next index comes
        // scans later, after the next unit's tests, as the machine's does.
    }

    // The converter's event reports of one event.
    std::vector<secsgemsim::Frame> Events(const std::string& id) const
    {
        std::vector<secsgemsim::Frame> out;
        for (const secsgemsim::Frame& f : converter_.Frames())
            if (f.accepted && f.Command() == "EVENT_REPORT" && f.Value("EVENT_ID") == id)
                out.push_back(f);
        return out;
    }
    bool LotFrame(const std::string& payload) const
    {
        for (const qmhostsim::LotFrame& f : host_.LotFrames())
            if (f.payload == payload) return true;
        return false;
    }

    // The boxes and modal forms shown so far, one "caption: text" a line.
    std::string Shown() const
    {
        std::string out;
        for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
            out += b.caption + ": " + b.text + (b.icon.empty() ? "" : " (" + b.icon + ")") + "\n";
        return out;
    }

    // What the two hosts got, for a failure's message.
    std::string Conversation() const
    {
        std::string out = "QM host:";
        for (const qmhostsim::LotFrame& f : host_.LotFrames()) out += "\n  " + f.payload;
        out += "\nconverter:";
        for (const secsgemsim::Frame& f : converter_.Frames()) out += "\n  " + f.raw;
        return out;
    }

    // Every file below the home whose name holds `part`, by its path from the home.
    std::vector<std::string> FilesNamed(const std::string& part) const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(home_))
            if (e.is_regular_file() && e.path().filename().string().find(part) != std::string::npos)
                out.push_back(fs::relative(e.path(), home_).string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // The window as it stands, as the demo's PNG "NN-form.png"; nothing outside the demo.
    void Shot(const DayPlan& plan, const std::string& number, const std::string& form)
    {
        if (plan.shots.empty()) return;
        fs::create_directories(plan.shots);
        const fs::path png = plan.shots / (number + "-" + form + ".png");
        const softplc::ControlClient::Reply r = op_.Command("SHOT " + form + " " + png.string());
        EXPECT_TRUE(r.ok && fs::exists(png)) << form << ": " << r.text;
    }
    // Shows a window the day does not open itself, for its shot.
    void ShowAndShot(const DayPlan& plan, const std::string& number, const std::string& form)
    {
        if (plan.shots.empty()) return;
        EXPECT_TRUE(op_.Command("SHOW " + form).ok) << form;
        Shot(plan, number, form);
    }
    bool Boxed(const std::string& text) const { return Shown().find(text) != std::string::npos; }

    void Day(const DayPlan& plan);

    qmhostsim::QmHost host_{"127.0.0.1", 0, 0};
    secsgemsim::Converter converter_{"127.0.0.1", 0};
    std::vector<std::unique_ptr<tcptester::TcpTester>> testers_;
    visionpcsim::VisionPC vision_{"127.0.0.1", 0};
    printersim::PrintServer printer_{printersim::PrintServer::Options{}};
    kvtest::PtyPair scanLine_;
    handheldsim::Handheld reader_{scanLine_.FarFd()};
    int units_ = 0;  // the day's units
    int fed_ = 0;    // of them fed to the road
};

void VariantDayRunTest::Day(const DayPlan& plan)
{
    kvtest::PtyPair line;
    shinkosim::ControllerBank controllers{line.FarFd()};
    ASSERT_NO_FATAL_FAILURE(Install());
    // The stations' next unit stands as soon as the day's own index has turned the table.
    Ask("UNITS TURN 0");
    units_ = plan.units;

    // The operator's login; the QM host's reply waits are left to the host, as an operator
    // watches them.
    modal_ = Login("SUP8", "954") + "frmVisionWait|~btnCancel\n";
    env_["KAVRON_SERIAL_MAP"] = "COM11=" + line.DevicePath() + ";COM7=" + scanLine_.DevicePath();
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(HandOverReleased());
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuLogout").ok);
    EXPECT_EQ(op_.Command("TEXT frmMainForm txtStaffID").text, "SUP8");
    // The demo's last shot is the vision window's log: its TCP diagnostic is ticked, as an
    // operator watching the vision PC's exchanges does, so the log holds them.
    if (!plan.shots.empty()) {
        ASSERT_TRUE(op_.Command("SHOW frmVision").ok);
        const auto tick = OnItsPage("CHECK frmVision cbVisionTcpIpResultDiagnostic 1");
        ASSERT_TRUE(tick.ok) << tick.text;
        // The bins' counts back in front, as the operator's menu brings them, for the shots.
        ASSERT_TRUE(op_.Command("MENU frmMainForm mnuBinSorterQty").ok);
    }
    const auto testersIn = [&] {
        return std::all_of(testers_.begin(), testers_.end(),
                           [](const auto& t) { return t->Peer().HasClient(); });
    };
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            return host_.Lot().HasClient() && host_.Datalog().HasClient() &&
                   converter_.HasHandler() && testersIn() && vision_.HasHandler();
        },
        60s))
        << "lot " << host_.Lot().HasClient() << " datalog " << host_.Datalog().HasClient()
        << " converter " << converter_.HasHandler() << " testers " << testersIn() << " vision "
        << vision_.HasHandler();
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmSystemSetupForm", "lblStatus") == "Status:Connected"; }, 30s))
        << "handheld scanner: " << Text("frmSystemSetupForm", "lblStatus");
    Shot(plan, "01", "frmMainForm");

    // The SECS/GEM host's recipe select creates the lot through the QM host.
    // The host's lot is as many units as the day runs.
    const std::string lotQty = std::to_string(plan.units);
    ASSERT_TRUE(converter_.SendCommand(
        "PP-SELECT", "EQ01", "5",
        "PPID,RCP1;LOTID,DAY-1;OPID,SUP8;LOTQTY," + lotQty + ";PRODUCT,P-5"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return !Events("103").empty(); }, 60s))
        << "no event 103; " << Conversation() << "\nboxes:\n"
        << Shown();
    EXPECT_TRUE(LotFrame("HLNP;PPID,RCP1|LOTID,DAY-1|OPID,SUP8|LOTQTY," + lotQty + "|PRODUCT,P-5"));
    // The two hosts hear of the lot on two connections: the QM host's copy may come later.
    EXPECT_TRUE(kvtest::WaitFor([&] { return LotFrame("LNP;DAY-1;CHIP-Q;SUP8;P-5;"); }, 60s))
        << Conversation();
    EXPECT_EQ(Events("103")[0].Value("VID"), "101,DAY-1;24,RCP1");
    // Without the Dunmir format the new lot asks the QM host for its bin definitions, and the
    // host file link's online window tells who asked.
    const auto online = op_.Command("LINES TfrmOrvonetOnline txtREOrvonet");
    ASSERT_TRUE(online.ok) << online.text;
    EXPECT_TRUE(std::any_of(online.lines.begin(), online.lines.end(), [](const std::string& l) {
        return l.find("mainform->btnStepperRef: TCP Dadudo command issued") != std::string::npos;
    })) << (online.lines.empty() ? std::string("no line") : online.lines.front());
    secsgemsim::Frame ack;
    ASSERT_TRUE(converter_.FindReply("CMD_ACK", "5", ack));
    EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;
    Shot(plan, "02", "frmMainForm");

    // The lot start verified the lot's test program: the link's start check passes (before,
    // the variant's PLC link asked a host that never saw the settings and refused every start
    // with its box, leaving its stop request up).
    for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
        EXPECT_NE(b.caption, "Manual Mode") << b.text;

    // The new lot asks for its trolleys: the previous lot's C is refused, A and B register.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmTrolleyExchange", "txtEditPrevTrolleyA") == "C"; }, 30s))
        << "no trolley exchange at the lot start";
    ASSERT_EQ(reader_.Execute("SCAN TR064C1").rfind("OK", 0), 0u);
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Boxed("New TrolleyID same as previous lot TrolleyID."); }, 30s))
        << Shown();
    ASSERT_EQ(reader_.Execute("SCAN TR064A1").rfind("OK", 0), 0u);
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Text("frmTrolleyExchange", "txtEditTrolleyA") == "A"; }, 30s));
    Shot(plan, "03", "frmTrolleyExchange");
    ASSERT_EQ(reader_.Execute("SCAN TR064B1").rfind("OK", 0), 0u);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Boxed("Successful register new Trolley ID !"); }, 30s))
        << Shown();

    // The new lot froze every sorter's counts until the machine's reference, which the operator
    // runs before the first start, as on the machine: without it no bin would count the lot.
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnStepperRef").ok);
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    // Tester A2 sends five of its replies a second time, late.
    if (plan.faults) testers_[1]->SetRepeat(5);
    const int turns = Turns();
    for (int turn = 0; turn < turns; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        if (plan.faults && turn == turns / 10) {
            // Tester A1 falls silent: its trigger is never acknowledged, the start of test times
            // out with its text and stops the machine, the other stations test their unit. Once
            // A1 answers again the operator's stepper reference releases the start of test, the
            // unit is triggered again and tested once, and the machine starts again.
            const auto triggers = [this] {
                const std::vector<tcptester::Frame> frames = testers_[0]->Frames();
                return std::count_if(frames.begin(), frames.end(), [](const tcptester::Frame& f) {
                    return f.command == "TRG     ";
                });
            };
            const auto triggersBefore = triggers();
            testers_[0]->SetAutoReply(false);
            Feed();
            ASSERT_TRUE(kvtest::WaitFor([&] { return Stopped() == 1; }, 60s))
                << "the silent tester does not stop the machine; results " << TakenText();
            ASSERT_TRUE(kvtest::WaitFor([&] { return AllTaken(turn, 1); }, 60s)) << TakenText();
            EXPECT_EQ(Taken()[1], TestedBy(1, turn) - 1) << "a result of the silent tester";
            // The error window names the station: its source and the message joined.
            EXPECT_TRUE(ErrorShown(
                "1677 : TcpIp : Tester_ExBox1_Or_A1",
                " Fail to exchange SOT signal with PLC (2. Kavron not receive SOT "
                "acknowledgement from tester, please perform stepper reference and check for "
                "Tester TCP connection status !), Timeout: 2300ms"))
                << ErrorLines();
            // The program's time-out runs on its own clock: A1 must have read the trigger it left
            // unanswered before it answers again, or it would acknowledge that trigger late.
            ASSERT_TRUE(kvtest::WaitFor([&] { return triggers() > triggersBefore; }, 60s))
                << "the silent tester never saw its trigger";
            testers_[0]->SetAutoReply(true);
            // The reference needs the machine stopped as the program's PLC link sees it.
            ASSERT_TRUE(TwoExchanges());
            ASSERT_TRUE(op_.Command("CLICK frmMainForm btnStepperRef").ok);
            ASSERT_TRUE(kvtest::WaitFor([&] { return AllTaken(turn); }, 60s))
                << "the unit is not tested again after the stepper reference; " << TakenText();
            ASSERT_TRUE(PressStart());
            ASSERT_TRUE(IntoAuto()) << "the machine does not start again after the reference";
            ASSERT_NO_FATAL_FAILURE(TurnIndex(turn));
            continue;
        }
        if (plan.faults && turn == turns / 5) {
            // Bytes before STX, a frame of no command, a piece that never ends: none is a host
            // command, and the link goes on with the next good frame.
            ASSERT_TRUE(
                converter_.SendRaw("noise\x02"
                                   "CMD/A=NOSUCH MID/A=EQ01 TID/U4=9\x03"));
            ASSERT_TRUE(
                converter_.SendRaw("\x02"
                                   "CMD/A=PP-SEL"));
        }
        if (turn == 2 * turns / 5) {
            // The QM host's alarm stops the machine until it releases it.
            ASSERT_TRUE(host_.SendOrder("RAL01"));
            ASSERT_TRUE(kvtest::WaitFor([&] { return Stopped() == 1; }, 60s))
                << "the host's alarm does not stop the machine";
            Shot(plan, "04", "frmMainForm");
            ASSERT_TRUE(host_.SendOrder("RAL00"));
            ASSERT_TRUE(IntoAuto()) << "the machine does not start again after the release";
        }
        if (plan.faults && turn == 3 * turns / 5) {
            // The QM host drops both connections between two indexes: the machine stops, and
            // each press of START tells the first link that is down to connect, until both
            // panels are green and the press starts the machine.
            host_.DropLot();
            host_.DropDatalog();
            ASSERT_TRUE(kvtest::WaitFor([&] { return Stopped() == 1; }, 60s))
                << "the dropped QM host does not stop the machine";
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return !RowsShow("QM: Connected") && !RowsShow("QMLog: Connected"); }, 60s))
                << LinkRows();
            for (const char* row : {"QM: Connected=green", "QMLog: Connected=green"}) {
                ASSERT_TRUE(PressStart());
                ASSERT_TRUE(kvtest::WaitFor([&] { return RowsShow(row); }, 60s)) << LinkRows();
            }
            ASSERT_TRUE(host_.Lot().HasClient() && host_.Datalog().HasClient());
            ASSERT_TRUE(PressStart());
            ASSERT_TRUE(IntoAuto()) << "the machine does not start again";
        }
        ASSERT_NO_FATAL_FAILURE(Turn(turn));
    }
    EXPECT_EQ(Stopped(), 0) << "the machine left auto:\n" << ErrorLines();
    Shot(plan, "05", "frmMainForm");

    // Every unit fed went its road and was sorted once, the last ones with the last index.
    const std::string road = "fed=" + std::to_string(plan.units) +
                             " sorted=" + std::to_string(plan.units) +
                             " unsorted=0 waiting=0,0 A1=- A2=- A3=- B1=- B2=- B3=-";
    EXPECT_TRUE(kvtest::WaitFor([&] { return Ask("UNITS ROAD") == road; }, 30s))
        << Ask("UNITS ROAD");

    // What the host got: one record per station and index, each a document it parsed and
    // acknowledged; one event 104 per record, every frame the converter reads.
    const size_t expected = size_t(kRecordsPerIndex * turns);
    const auto records = host_.Records();
    EXPECT_EQ(records.size(), expected);
    EXPECT_EQ(host_.Unparsed(), 0u);
    EXPECT_EQ(host_.Answered(), records.size());
    for (const auto& r : records) ASSERT_TRUE(r.parsed) << r.fault;
    // The vision stations report each unit too: with no result from the vision PC, as a defect
    // code out of range. Those aside, one event 104 per datalog record.
    const auto datalogEvents = [&] {
        size_t n = 0;
        for (const secsgemsim::Frame& f : Events("104"))
            if (f.Value("VID").find(";174,9999;175,DefectCodeOutOfRange") == std::string::npos) ++n;
        return n;
    };
    ASSERT_TRUE(kvtest::WaitFor([&] { return datalogEvents() >= expected; }, 60s))
        << datalogEvents() << " events 104";
    EXPECT_EQ(datalogEvents(), expected);
    for (const secsgemsim::Frame& f : converter_.Frames())
        EXPECT_TRUE(f.accepted) << f.fault << ": " << f.raw;

    // What the testers handed out, against what the soft PLC took and sorted: each station's
    // results bin for bin, one for each unit of its side, no repeated reply counted, the silent
    // tester's unit once; every sorter bin's DB12 word the units the third stations, A3 and B3,
    // gave that bin, each unit sorted once.
    std::map<int, long> given;
    for (int n = 1; n <= kTesters; ++n) {
        SCOPED_TRACE("tester " + std::to_string(n));
        const tcptester::TcpTester& tester = *testers_[size_t(n - 1)];
        EXPECT_EQ(tester.Results(), PerSide(SideOf(n)));
        std::string bins;
        for (const auto& [bin, count] : tester.ResultsByBin()) {
            bins += (bins.empty() ? "" : ",") + std::to_string(bin) + ":" + std::to_string(count);
            if (Place(n) == 2) given[bin] += count;
        }
        EXPECT_EQ(Ask("RESULTS " + std::to_string(n)),
                  "taken=" + std::to_string(tester.Results()) + " unsorted=0 bins=" + bins);
    }
    if (plan.faults) EXPECT_EQ(testers_[1]->Repeated(), 5);
    std::map<int, long> sorter;
    long sorted = 0;
    for (int n = 1; n <= 128; ++n) {
        const long word = std::stol(Ask("GET DB12.DBW" + std::to_string(SorterWord(n))));
        EXPECT_EQ(word, given.count(n) ? given[n] : 0) << "sorter bin " << n;
        sorter[n] = word;
        sorted += word;
    }
    EXPECT_EQ(sorted, plan.units);
    // The program's own counts, as it keeps them in the registry: each sorter bin's what the
    // soft PLC sorted, once its cycle has handed the last words over.
    EXPECT_TRUE(kvtest::WaitFor([&] { return RegistryBinCounts() == sorter; }, 30s))
        << ::testing::PrintToString(RegistryBinCounts());
    // At each index A3 and B3 hear the bin A2 and B2 gave the unit now before them (FTestBinNo),
    // 0 while no unit comes.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "A3" : "B3");
        const std::vector<int> second = testers_[side == 0 ? 1 : 3]->ResultBins();
        std::vector<int> heard, told;
        for (const tcptester::Frame& f : testers_[side == 0 ? 4 : 5]->Frames()) {
            if (f.command != "SETVAR  ") continue;
            const std::string name = "<Var Name=\"FTestBinNo\" Value=\"";
            const size_t at = f.body.find(name);
            heard.push_back(at == std::string::npos ? -1
                                                    : std::atoi(f.body.c_str() + at + name.size()));
        }
        for (int turn = 0; turn < turns; ++turn) {
            const int unit = turn - 1;  // the side's unit A2 or B2 tested at this turn
            told.push_back(unit >= 0 && unit < int(second.size()) ? second[size_t(unit)] : 0);
        }
        EXPECT_EQ(heard, told);
    }

    // The operator stops the machine and takes high-yield container 7 off: it holds what the
    // soft PLC sorted into its test bin 25 on the day, the units A3 gave that bin; the worker's
    // refresh reads its count, the scan prints its label and clears the count in the soft PLC.
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnStopRun").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            Ask("SYNC 2");
            return Stopped() == 1;
        },
        60s));
    const long inContainer = given.count(25) ? given[25] : 0;
    ASSERT_GT(inContainer, 0) << "no unit of the day went into container 7";
    EXPECT_EQ(Get("DB84.DBW14"), inContainer);
    ASSERT_EQ(reader_.Execute("SCAN Can H7").rfind("OK", 0), 0u);
    EXPECT_TRUE(ContainerScanShown("DB84.DBW14", std::to_string(inContainer), "Can H7"));
    EXPECT_EQ(Text("frmDisplayBinsQty", "lblGroup"), "Can H7 map Bin 25");
    EXPECT_TRUE(kvtest::WaitFor([&] { return !printer_.Jobs().empty(); }, 30s)) << "no label";
    ShowAndShot(plan, "06", "frmDisplayBinsQty");

    // The host's abort ends the lot, the temperature controllers answering its reads late.
    if (plan.faults)
        for (int n = 1; n <= shinkosim::ControllerBank::Count; ++n)
            controllers.SetMode(n, shinkosim::Mode::Late);
    ASSERT_TRUE(converter_.SendCommand("ABORT", "EQ01", "7"));
    ASSERT_TRUE(controllers.WaitForFrames(1, 60s))
        << "the lot's end reads no temperature; " << Conversation() << "\nboxes:\n"
        << Shown();
    if (plan.faults) controllers.ReleaseLate();
    ASSERT_TRUE(kvtest::WaitFor([&] { return !Events("102").empty(); }, 60s)) << "no event 102";
    ASSERT_TRUE(converter_.FindReply("CMD_ACK", "7", ack));
    EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;
    // The vision PC heard of the lot's start and of its end.
    const auto visionHeard = [&](const std::string& word) {
        const auto commands = vision_.Commands();
        return std::any_of(commands.begin(), commands.end(),
                           [&](const visionpcsim::Command& c) { return c.word == word; });
    };
    EXPECT_TRUE(visionHeard("NEWLOT"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return visionHeard("ENDLOT"); }, 30s));
    Shot(plan, "07", "frmMainForm");
    if (!plan.shots.empty()) {
        // The operator opens the vision PC's log from the Special menu.
        ASSERT_TRUE(op_.Command("MENU frmMainForm mnuVisionOnline").ok);
    }
    ShowAndShot(plan, "08", "frmVision");

    program_->Signal(SIGTERM);
    ASSERT_EQ(program_->Wait(), 0);

    // The lot's files: its register entry, its start and end in the lot history, and the
    // combined datalog whole over the files it rolled into (1, 2, ... without a gap), every
    // record sent written once and read by the host's parser.
    EXPECT_TRUE(fs::exists(home_ / "LotID.DB" / "DAY-1.dat"));
    const std::vector<std::string> history = apptest::ReadLines(home_ / "LotInfo.Log");
    const auto inHistory = [&](const std::string& text) {
        return std::any_of(history.begin(), history.end(), [&](const std::string& l) {
            return l.find(" - LotID DAY-1 " + text) != std::string::npos;
        });
    };
    EXPECT_TRUE(inHistory("started.")) << "no start in the lot history";
    EXPECT_TRUE(inHistory("ended.")) << "no end in the lot history";
    // The station had no lot before the host's: its start has none to continue.
    for (const std::string& line : history)
        EXPECT_EQ(line.find(" - LotID  "), std::string::npos) << "a line of no lot: " << line;
    // The lot report from its template: the host's lot is the one the main window shows, so its
    // number fills the report's first line.
    const std::vector<std::string> reports = FilesNamed("_RPT1_DAY-1.txt");
    ASSERT_EQ(reports.size(), 1u) << "no lot report";
    const std::vector<std::string> report = apptest::ReadLines(home_ / reports[0]);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].substr(0, report[0].find('\r')), "Lot: DAY-1");
    // Its input is the host's lot quantity, its output every unit of the day, each sorted once.
    ASSERT_GE(report.size(), 3u);
    EXPECT_EQ(report[1].substr(0, report[1].find('\r')), "Input: " + lotQty);
    EXPECT_EQ(report[2].substr(0, report[2].find('\r')), "Output: " + std::to_string(plan.units));
    const std::vector<std::string> logs = FilesNamed("_DAY-1_");
    ASSERT_FALSE(logs.empty()) << "no combined datalog";
    size_t written = 0;
    // The sorter's records of the units the turret took: the replies of the unit's side's three
    // tests, each with the bin the tester gave that unit.
    std::vector<std::vector<int>> sortedUnits;
    std::string sorterRecord;  // the first, for a failure's message
    for (size_t n = 1; n <= logs.size(); ++n) {
        const fs::path file = home_ / "Datalog" / "QMCombineDatalog" /
                              (fs::path(logs[0]).filename().string().substr(0, 15) + "DAY-1_" +
                               std::to_string(n) + ".txt");
        ASSERT_TRUE(fs::exists(file)) << file << " of " << logs.size() << " files";
        for (std::string line : apptest::ReadLines(file)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t at = line.find(" TX: ");
            if (at == std::string::npos) continue;
            // The record as it was framed: "--", STX, the document, ETX.
            const size_t xml = line.find("--\x02<CDATALOG", at);
            ASSERT_NE(xml, std::string::npos) << line;
            const qmhostsim::Record r = qmhostsim::ParseRecord(line.substr(xml + 2));
            EXPECT_TRUE(r.parsed) << r.fault << ": " << line;
            ++written;
            if (line.find(" TX: BinSort--", at) == std::string::npos) continue;
            if (sorterRecord.empty()) sorterRecord = line;
            std::vector<int> bins;
            for (size_t b = line.find("<Info Bin=\""); b != std::string::npos;
                 b = line.find("<Info Bin=\"", b + 1))
                bins.push_back(std::atoi(line.c_str() + b + 11));
            if (!bins.empty()) sortedUnits.push_back(bins);
        }
    }
    EXPECT_EQ(written, expected);
    std::vector<std::vector<int>> testedBins;
    for (int turn = 0; turn < turns; ++turn)
        if (const int side = Transferred(turn)) {
            const size_t unit = size_t(turn - 2);  // the side's unit off its third station
            const int* road = side == 1 ? kRoadA : kRoadB;
            testedBins.push_back({testers_[size_t(road[0] - 1)]->ResultBins().at(unit),
                                  testers_[size_t(road[1] - 1)]->ResultBins().at(unit),
                                  testers_[size_t(road[2] - 1)]->ResultBins().at(unit)});
        }
    EXPECT_EQ(sortedUnits, testedBins) << "the first sorter record: " << sorterRecord;
    // Nothing of the day but the trolley it scans again on purpose was a fault the operator had
    // to be told of in an error box.
    for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
        if (b.text.rfind("New TrolleyID same as previous lot TrolleyID.", 0) != 0)
            EXPECT_NE(b.icon, "error") << b.caption << ": " << b.text;
}

TEST_F(VariantDayRunTest, ADayOfAThousandUnitsLosesNoRecordEventCountOrLotFileThroughItsFaults)
{
    Day(DayPlan{});
}

// The demo's day (scripts/demo --variant runs it): KAVRON_DEMO_UNITS units (default 200), no
// faults, each window on the way saved in KAVRON_DEMO_SHOTS.
TEST_F(VariantDayRunTest, DISABLED_TheDemosDay)
{
    const char* shots = std::getenv("KAVRON_DEMO_SHOTS");
    const char* units = std::getenv("KAVRON_DEMO_UNITS");
    ASSERT_TRUE(shots && *shots) << "KAVRON_DEMO_SHOTS names the folder of the shots";
    DayPlan plan;
    plan.units = units && *units ? std::atoi(units) : 200;
    ASSERT_GT(plan.units, 0) << units;
    plan.faults = false;
    plan.shots = shots;
    // The program on the demo's display (scripts/demo names its platform).
    if (const char* platform = std::getenv("KAVRON_DEMO_PLATFORM"); platform && *platform)
        env_["QT_QPA_PLATFORM"] = platform;
    Day(plan);
    std::printf("demo: the day's station home: %s\n", home_.c_str());
}

}  // namespace
