// A production day of the variant program, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's, the SECS/GEM converter, the QM host on both channels, a TCP
// tester and the temperature controllers. The operator logs in, the SECS/GEM host creates the lot
// through the QM host with its recipe select, the machine runs its units in auto with the combined
// datalog on, the QM host stops and releases the machine with its alarm, and the host's abort
// ends the lot. On the way the peers misbehave: the tester never answers, the QM host drops both
// of its connections, the converter sends bytes that are no frame and the temperature
// controllers answer the lot's end late. The day is judged by what the program sent and wrote:
// one combined-datalog record and one event 104 per station and unit, every record a document
// the QM host reads, the bin counts the soft PLC's, and the lot's files.
#include "platform/db/Pxlib.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "sim/shinko/ControllerBank.h"
#include "sim/softplc/ControlClient.h"
#include "sim/tcptester/TcpTester.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"
#include "tests/variant/sequence/VariantWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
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

std::string Hex(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(n));
    return text;
}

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
// under AddressSanitizer: every unit is one soft-PLC sort and one table and turret index with
// its four records acknowledged.
constexpr int kUnits = 1000;
constexpr int kRecordsPerUnit = 4;  // table drive A1's two reject stations, the turret's two

class VariantDayRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        std::string error;
        host_.ChipType = "CHIP-Q";
        ASSERT_TRUE(host_.Start(&error)) << error;
        ASSERT_TRUE(converter_.Start(&error)) << error;
        tcptester::Options o;
        o.port = 0;
        tester_ = std::make_unique<tcptester::TcpTester>(o);
        ASSERT_TRUE(tester_->Start(&error)) << error;
        ASSERT_TRUE(StartSimulator());
    }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Stopped() { return apptest::StatusField(Ask("STATUS"), "stopped"); }
    bool IntoAuto()
    {
        return kvtest::WaitFor(
            [&] {
                Ask("SET DB1.DBX2.4 1");
                Ask("SYNC 2");
                return Stopped() == 0;
            },
            60s);
    }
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
        // The rest of the set the QM host's acceptance copies into "DB\" with the table.
        for (const char* f :
             {"CHIP_TYPE.PX", "CHIP_TYPE.VAL", "SUB_TYPE.DB", "SUB_TYPE.PX", "SUB_TYPE.VAL"})
            std::ofstream(product / f) << "set " << f;

        std::string settings =
            "[" + kKavron + "\\TCPClient\\QM]\r\n" + kLoopback +
            "\"PortNo\"=dword:" + Hex(host_.LotPort()) + "\r\n\"Activate\"=dword:00000001\r\n\r\n" +
            "[" + kKavron + "\\TCPClient\\QMCombineDatalog]\r\n" + kLoopback +
            "\"PortNo\"=dword:" + Hex(host_.DatalogPort()) +
            "\r\n\"Activate\"=dword:00000001\r\n"
            "\"ActivateCombineDatalogLogOption\"=dword:00000001\r\n\r\n" +
            "[" + kKavron + "\\VelmSECSGEM]\r\n" + kLoopback +
            "\"IPPort\"=dword:" + Hex(converter_.Port()) +
            "\r\n\"Activate\"=dword:00000001\r\n\r\n" + "[" + kKavron +
            "\\Orvonet\\Settings]\r\n\"ProductDirectoryPath\"=\"" +
            RegText(product.string() + "/") + "\"\r\n\"AllowMachineToRun\"=dword:00000000\r\n\r\n" +
            // The index jobs run in auto once the testers' end of test comes over the I/O, with
            // the DB53 reader switched on as on the machine.
            "[" + kKavron + "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n\r\n";
        for (int n = 1; n <= 6; ++n)
            settings += "[" + kKavron + "\\TCPClient\\" + std::to_string(n) +
                        "]\r\n\"IOEOT\"=dword:00000001\r\n\r\n";
        // Tester A1 is connected and never answers.
        settings += "[" + kKavron + "\\TCPClient\\1]\r\n" + kLoopback +
                    "\"IPPort\"=dword:" + Hex(tester_->Port()) +
                    "\r\n\"ConnectTester\"=dword:00000001\r\n\r\n";
        settings += "[" + kKavron +
                    "\\MachineDatalog\\TableDriveA1]\r\n"
                    "\"TopVisionRejectBinPosition\"=dword:00000002\r\n"
                    "\"TopVisionRejectBin2Position\"=dword:00000004\r\n\r\n"
                    "[" +
                    kKavron +
                    "\\MachineDatalog\\TurretA1]\r\n"
                    "\"SorterBinPosition\"=dword:00000006\r\n"
                    "\"5SVisionRejectPosition\"=dword:00000008\r\n\r\n";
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
             {"DB100.DBX140.1", "DB100.DBX148.3", "DB110.DBX156.5", "DB110.DBX164.7"})
            Ask(std::string("SET ") + flag + " 1");
    }

    // One unit: sorted into its bin by the soft PLC, then the index that moves it past the four
    // datalog stations, every record acknowledged and the soft PLC released.
    void Unit(int unit)
    {
        Ask("BIN " + std::to_string(1 + unit * 37 % 128));
        Ask("SIGNAL INDEX");
        Ask("SET DB53.DBX5.1 1");
        ASSERT_TRUE(kvtest::WaitFor([&] { return Ask("GET DB52.DBX155.3") == "1"; }, 60s))
            << "unit " << unit << ": the index is not taken, " << host_.RecordCount() << " records";
        Ask("SET DB53.DBX5.1 0");
        const size_t records = size_t(kRecordsPerUnit * (unit + 1));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                return host_.RecordCount() >= records && Ask("GET DB53.DBX1.7") == "0" &&
                       Ask("GET DB52.DBX152.7") == "0" && Ask("GET DB52.DBX155.6") == "0";
            },
            60s))
            << "unit " << unit << ": " << host_.RecordCount() << " records";
        // A datalog job ends in the pass after it releases the soft PLC; the next index comes
        // a scan later, as the machine's does.
        Ask("SYNC 2");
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
            out += b.caption + ": " + b.text + "\n";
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

    qmhostsim::QmHost host_{"127.0.0.1", 0, 0};
    secsgemsim::Converter converter_{"127.0.0.1", 0};
    std::unique_ptr<tcptester::TcpTester> tester_;
};

TEST_F(VariantDayRunTest, ADayOfAThousandUnitsLosesNoRecordEventCountOrLotFileThroughItsFaults)
{
    kvtest::PtyPair line;
    shinkosim::ControllerBank controllers{line.FarFd()};
    tester_->SetAutoReply(false);
    ASSERT_NO_FATAL_FAILURE(Install());

    // The operator's login; the QM host's reply waits are left to the host, as an operator
    // watches them.
    modal_ = Login("SUP8", "954") + "frmVisionWait|~btnCancel\n";
    env_["KAVRON_SERIAL_MAP"] = "COM11=" + line.DevicePath();
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(HandOverReleased());
    ASSERT_TRUE(op_.Command("MENU frmMainForm mnuLogout").ok);
    EXPECT_EQ(op_.Command("TEXT frmMainForm txtStaffID").text, "SUP8");
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            return host_.Lot().HasClient() && host_.Datalog().HasClient() &&
                   converter_.HasHandler() && tester_->Peer().HasClient();
        },
        60s))
        << "lot " << host_.Lot().HasClient() << " datalog " << host_.Datalog().HasClient()
        << " converter " << converter_.HasHandler();

    // The SECS/GEM host's recipe select creates the lot through the QM host.
    ASSERT_TRUE(converter_.SendCommand("PP-SELECT", "EQ01", "5",
                                       "PPID,RCP1;LOTID,DAY-1;OPID,SUP8;PRODUCT,P-5"));
    ASSERT_TRUE(kvtest::WaitFor([&] { return !Events("103").empty(); }, 60s))
        << "no event 103; " << Conversation();
    EXPECT_TRUE(LotFrame("HLNP;PPID,RCP1|LOTID,DAY-1|OPID,SUP8|PRODUCT,P-5"));
    // The two hosts hear of the lot on two connections: the QM host's copy may come later.
    EXPECT_TRUE(kvtest::WaitFor([&] { return LotFrame("LNP;DAY-1;CHIP-Q;SUP8;P-5;"); }, 60s))
        << Conversation();
    EXPECT_EQ(Events("103")[0].Value("VID"), "101,DAY-1;24,RCP1");
    secsgemsim::Frame ack;
    ASSERT_TRUE(converter_.FindReply("CMD_ACK", "5", ack));
    EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;

    // The lot start verified the lot's test program: the link's start check passes (before,
    // the variant's PLC link asked a host that never saw the settings and refused every start
    // with its box, leaving its stop request up).
    for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
        EXPECT_NE(b.caption, "Manual Mode") << b.text;
    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    for (int unit = 0; unit < kUnits; ++unit) {
        SCOPED_TRACE("unit " + std::to_string(unit));
        if (unit == kUnits / 5) {
            // Bytes before STX, a frame of no command, a piece that never ends: none is a host
            // command, and the link goes on with the next good frame.
            ASSERT_TRUE(
                converter_.SendRaw("noise\x02"
                                   "CMD/A=NOSUCH MID/A=EQ01 TID/U4=9\x03"));
            ASSERT_TRUE(
                converter_.SendRaw("\x02"
                                   "CMD/A=PP-SEL"));
        }
        if (unit == 2 * kUnits / 5) {
            // The QM host's alarm stops the machine until it releases it.
            ASSERT_TRUE(host_.SendOrder("RAL01"));
            ASSERT_TRUE(kvtest::WaitFor([&] { return Stopped() == 1; }, 60s))
                << "the host's alarm does not stop the machine";
            ASSERT_TRUE(host_.SendOrder("RAL00"));
            ASSERT_TRUE(IntoAuto()) << "the machine does not start again after the release";
        }
        if (unit == 3 * kUnits / 5) {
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
        ASSERT_NO_FATAL_FAILURE(Unit(unit));
    }
    EXPECT_EQ(Stopped(), 0) << "the machine left auto";

    // What the host got: one record per station and unit, each a document it parsed and
    // acknowledged; one event 104 per record, every frame the converter reads.
    const auto records = host_.Records();
    EXPECT_EQ(records.size(), size_t(kRecordsPerUnit * kUnits));
    EXPECT_EQ(host_.Unparsed(), 0u);
    EXPECT_EQ(host_.Answered(), records.size());
    for (const auto& r : records) ASSERT_TRUE(r.parsed) << r.fault;
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Events("104").size() >= size_t(kRecordsPerUnit * kUnits); }, 60s))
        << Events("104").size() << " events 104";
    EXPECT_EQ(Events("104").size(), size_t(kRecordsPerUnit * kUnits));
    for (const secsgemsim::Frame& f : converter_.Frames())
        EXPECT_TRUE(f.accepted) << f.fault << ": " << f.raw;

    std::map<int, long> sorter;
    long sorted = 0;
    for (int n = 1; n <= 128; ++n) {
        sorter[n] = std::stol(Ask("GET DB12.DBW" + std::to_string(SorterWord(n))));
        sorted += sorter[n];
    }
    EXPECT_EQ(sorted, kUnits);

    // The operator stops the machine; the host's abort ends the lot, the temperature
    // controllers answering its reads late.
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnStopRun").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            Ask("SYNC 2");
            return Stopped() == 1;
        },
        60s));
    for (int n = 1; n <= shinkosim::ControllerBank::Count; ++n)
        controllers.SetMode(n, shinkosim::Mode::Late);
    ASSERT_TRUE(converter_.SendCommand("ABORT", "EQ01", "7"));
    ASSERT_TRUE(controllers.WaitForFrames(1, 60s))
        << "the lot's end reads no temperature; " << Conversation() << "\nboxes:\n"
        << Shown();
    controllers.ReleaseLate();
    ASSERT_TRUE(kvtest::WaitFor([&] { return !Events("102").empty(); }, 60s)) << "no event 102";
    ASSERT_TRUE(converter_.FindReply("CMD_ACK", "7", ack));
    EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;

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
    // The lot report from its template: the host's lot is the one the main window shows, so its
    // number fills the report's first line.
    const std::vector<std::string> reports = FilesNamed("_RPT1_DAY-1.txt");
    ASSERT_EQ(reports.size(), 1u) << "no lot report";
    const std::vector<std::string> report = apptest::ReadLines(home_ / reports[0]);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].substr(0, report[0].find('\r')), "Lot: DAY-1");
    const std::vector<std::string> logs = FilesNamed("_DAY-1_");
    ASSERT_FALSE(logs.empty()) << "no combined datalog";
    size_t written = 0;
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
        }
    }
    EXPECT_EQ(written, size_t(kRecordsPerUnit * kUnits));
}

}  // namespace
