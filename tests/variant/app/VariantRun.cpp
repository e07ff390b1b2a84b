#include "tests/variant/app/VariantRun.h"

#include "platform/db/Pxlib.h"
#include "sim/masterdata/MasterDataSim.h"
#include "tests/support/StatsRows.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

namespace varianttest {

bool ImportSettings(const std::filesystem::path& home, const std::string& body)
{
    const std::filesystem::path file = home / "import.reg";
    std::ofstream(file, std::ios::binary) << "REGEDIT4\r\n\r\n" << body;
    return apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", file.string()}, home,
                             apptest::ProgramEnvironment(home)) == 0;
}

std::string Key(const std::string& key, const std::string& values)
{
    return "[" + key + "]\r\n" + values + "\r\n";
}

std::string Hex(long n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(n));
    return text;
}

std::string LinkKey(const std::string& name, int port)
{
    return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient\\" + name +
           "]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
           "\"IPAddressD\"=\"1\"\r\n\"PortNo\"=dword:" +
           Hex(port) + "\r\n\"Activate\"=dword:00000001\r\n\r\n";
}

std::vector<std::string> Payloads(qmhostsim::QmHost& host)
{
    std::vector<std::string> out;
    for (const qmhostsim::LotFrame& f : host.LotFrames()) out.push_back(f.payload);
    return out;
}

std::string Answer(qmhostsim::QmHost& host, const std::string& order, const std::string& code,
                   std::chrono::seconds within)
{
    const size_t before = host.LotFrameCount();
    EXPECT_TRUE(host.SendOrder(order));
    std::string answer;
    kvtest::WaitFor(
        [&] {
            const std::vector<std::string> p = Payloads(host);
            for (size_t i = before; i < p.size() && answer.empty(); ++i)
                if (p[i].rfind(code, 0) == 0) answer = p[i];
            return !answer.empty();
        },
        within);
    return answer;
}

bool RegisterBlocks(const std::filesystem::path& home, const std::vector<std::string>& blocks)
{
    std::string body = "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks]\r\n";
    for (const std::string& block : blocks) body += "\"" + block + "\"=dword:00001fa0\r\n";
    return ImportSettings(home, body);
}

bool RegisterYieldBlock(const std::filesystem::path& home)
{
    return RegisterBlocks(home, {"DB 3", "DB 12"});
}

namespace {

// Each value line of the export of `key` (NULs and CRs dropped), with the key it stands under.
template <class Each>
bool ForEachExported(const std::filesystem::path& home, const std::string& key, Each each)
{
    const std::filesystem::path file = home / "export.reg";
    if (apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"export", key, file.string()}, home,
                          apptest::ProgramEnvironment(home)) != 0)
        return false;
    std::string section;
    for (const std::string& raw : apptest::ReadLines(file)) {
        std::string line;
        for (char c : raw)
            if (c != '\0' && c != '\r') line += c;
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        if (line.size() > 1 && line.front() == '"') each(section, line);
    }
    return true;
}

}  // namespace

std::map<std::string, long> ExportIntegers(const std::filesystem::path& home,
                                           const std::string& key)
{
    std::map<std::string, long> values;
    ForEachExported(home, key, [&](const std::string& section, const std::string& line) {
        const size_t at = line.find("\"=dword:");
        if (at == std::string::npos) return;
        values[section + "\\" + line.substr(1, at - 1)] =
            std::stol(line.substr(at + 8), nullptr, 16);
    });
    return values;
}

std::map<std::string, std::string> ExportStrings(const std::filesystem::path& home,
                                                 const std::string& key)
{
    std::map<std::string, std::string> values;
    ForEachExported(home, key, [&](const std::string& section, const std::string& line) {
        const size_t at = line.find("\"=\"");
        if (at == std::string::npos || line.back() != '"') return;
        values[section + "\\" + line.substr(1, at - 1)] = line.substr(at + 3, line.size() - at - 4);
    });
    return values;
}

std::vector<std::string> ReportLines(const std::filesystem::path& home, const std::string& folder,
                                     const std::string& start, const std::string& end)
{
    std::vector<std::string> lines;
    std::error_code ec;  // no folder: no report
    for (const auto& e : std::filesystem::directory_iterator(home / folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() < start.size() + end.size() || name.rfind(start, 0) != 0 ||
            name.compare(name.size() - end.size(), end.size(), end) != 0)
            continue;
        for (std::string l : apptest::ReadLines(e.path())) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
    }
    return lines;
}

bool WriteUsers(const std::filesystem::path& home, const std::vector<User>& users)
{
    std::vector<masterdatasim::User> table;
    for (const User& u : users) table.push_back({u.StaffID, u.Name, u.Level, u.Password});
    return masterdatasim::WriteUsers(home / "DB", table).empty();
}

RunningLot NoRunningLot()
{
    RunningLot none;
    none.chipType = "";
    none.controlFile = "";
    for (std::string& p : none.programs) p = "";
    return none;
}

std::string LastUse(const RunningLot& lot)
{
    return "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n\"ChipType\"=\"" + lot.chipType +
           "\"\r\n\"ControlFile\"=\"" + lot.controlFile + "\"\r\n\"MC1TestFile\"=\"" +
           lot.programs[0] + "\"\r\n\"MC2TestFile\"=\"" + lot.programs[1] +
           "\"\r\n\"MC1CalFile\"=\"" + lot.programs[2] + "\"\r\n\"MC2CalFile\"=\"" +
           lot.programs[3] + "\"\r\n\"StartLotNo\"=\"LOT1\"\r\n\"StaffID\"=\"OP5\"\r\n\r\n";
}

std::string HostSide(const std::string& key, bool lotOpen)
{
    return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\" + key +
           "\\Settings]\r\n\"AllowMachineToRun\"=dword:0000000" + (lotOpen ? "1" : "0") +
           "\r\n\"AllowContinueReel\"=dword:00000001\r\n\r\n";
}

std::string CountEngineOn()
{
    return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\CFT]\r\n"
           "\"ActivateCFT\"=dword:00000001\r\n\"PrintReport\"=dword:00000000\r\n\r\n";
}

void WriteReportTemplates(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home / "Template");
    std::ofstream(home / "Template" / "ReportTemplate1.txt", std::ios::binary)
        << "Output: &&TS_TOTAL_OUTPUT&&\r\n";
    std::ofstream(home / "Template" / "LotReportTemplate.txt", std::ios::binary)
        << "Input: &&MD_TOTAL_INPUT&&\r\nOutput: &&MD_TOTAL_OUTPUT&&\r\n";
}

long StatsRows(const std::filesystem::path& home, const std::string& lot)
{
    return kvtest::StatsRows(home / "DB" / "tables.sqlite", lot);
}

std::vector<apptest::Box> ProgramRun::Boxes() const
{
    return apptest::ReadBoxes(home_ / "dialogs.txt");
}

std::vector<apptest::Box> ProgramRun::MessageBoxes() const
{
    std::vector<apptest::Box> out;
    for (const apptest::Box& b : Boxes())
        if (b.kind != "ModalForm") out.push_back(b);
    return out;
}

bool ProgramRun::HasBox(const std::string& caption, const std::string& text) const
{
    const std::vector<apptest::Box> boxes = MessageBoxes();
    return std::any_of(boxes.begin(), boxes.end(), [&](const apptest::Box& b) {
        return b.caption == caption && b.text == text;
    });
}

size_t ProgramRun::Mailbox(const std::string& command)
{
    const std::vector<std::string> log = plc_.Command("LOG").lines;
    return size_t(std::count(log.begin(), log.end(), "MAILBOX " + command));
}

bool ProgramRun::LotInfoHas(const std::string& text) const
{
    for (const std::string& line : apptest::ReadLines(home_ / "LotInfo.Log"))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

void ProgramRun::Terminate()
{
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
}

void ProgramRun::KillOnceStarted(const std::string& lot)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(op_.Command("STORE HOLD").ok);
    std::thread open([&] { (void)Menu("mnuStartLot"); });
    const bool reached =
        kvtest::WaitFor([&] { return LotInfoHas("LotID " + lot + " started."); }, 60s);
    program_->Signal(SIGKILL);
    const int status = program_->Wait();
    open.join();
    ASSERT_TRUE(reached) << lot << " never started: "
                         << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
    ASSERT_EQ(status, 128 + SIGKILL);
}

std::vector<std::string> ProgramRun::Report(const std::string& folder, const std::string& start,
                                            const std::string& end) const
{
    return ReportLines(home_, folder, start, end);
}

bool ProgramRun::StartSimulator()
{
    using namespace std::chrono_literals;
    home_ = apptest::FreshProgramHome();
    simulator_ = std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
    return plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s) && RegisterYieldBlock(home_);
}

bool ProgramRun::StartProgram()
{
    using namespace std::chrono_literals;
    const std::string socket = (home_ / "operator.sock").string();
    apptest::Environment env = apptest::ProgramEnvironment(home_);
    env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
    env["KAVRON_TEST_TRACE"] = (home_ / "trace.txt").string();
    env["KAVRON_TEST_OPERATOR"] = socket;
    if (!modal_.empty()) env["KAVRON_TEST_MODAL"] = modal_;
    for (const auto& [name, value] : env_) env[name] = value;
    program_ = std::make_unique<apptest::ProgramProcess>(
        KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
    return op_.ConnectWithin(socket, 120s);
}

long ProgramRun::Get(const std::string& address) { return plc_.Number("GET " + address); }

bool ProgramRun::LayOut(const std::string& settings)
{
    apptest::Environment first = apptest::ProgramEnvironment(home_);
    first["KAVRON_TEST_DIALOGS"] = (home_ / "first-dialogs.txt").string();
    return apptest::FirstStart(KAVRON_VARIANT_EXE, home_, first) == 0 &&
           ImportSettings(home_, settings);
}

bool ProgramRun::TwoExchanges()
{
    using namespace std::chrono_literals;
    for (int i = 0; i < 2; ++i) {
        if (!plc_.Command("SET DB1.DBX2.2 0").ok) return false;
        if (!kvtest::WaitFor([&] { return Get("DB1.DBX2.2") == 1; }, 30s)) return false;
    }
    return true;
}

size_t ProgramRun::Answered(const std::string& what)
{
    const std::string entry = "ANSWERED " + what;
    size_t n = 0;
    for (const std::string& l : plc_.Command("LOG").lines)
        n += l == entry || l.rfind(entry + " ", 0) == 0;
    return n;
}

::testing::AssertionResult ProgramRun::Signal(const std::string& what, const std::string& answer,
                                              const std::string& data, std::chrono::seconds within)
{
    const size_t before = Answered(what);
    const std::string line = "SIGNAL " + what + (data.empty() ? "" : " " + data);
    const softplc::ControlClient::Reply r = plc_.Command(line);
    if (!r.ok)
        return ::testing::AssertionFailure() << "the soft PLC refuses " << line << ": " << r.text;
    if (!kvtest::WaitFor([&] { return Answered(what) > before; }, within))
        return ::testing::AssertionFailure()
               << what << " is not answered: " << answer << " is " << Get(answer);
    if (!kvtest::WaitFor([&] { return Get(answer) == 0; }, within))
        return ::testing::AssertionFailure() << what << ": the answer " << answer << " stands";
    return ::testing::AssertionSuccess();
}

std::string ProgramRun::Text(const std::string& form, const std::string& control)
{
    const auto r = op_.Command("TEXT " + form + " " + control);
    return r.ok ? r.text : "ERR " + r.text;
}

std::string ProgramRun::Menu(const std::string& item)
{
    const auto r = op_.Command("MENU frmMainForm " + item);
    return r.ok ? std::string() : r.text;
}

bool ProgramRun::WithSupervisor(int logins)
{
    for (int i = 0; i < logins; ++i)
        modal_ = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n" + modal_;
    return WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}});
}

::testing::AssertionResult ProgramRun::ShownBySupervisor(const std::string& form)
{
    const std::string logout = "MENU frmMainForm mnuLogout";
    for (const std::string& step : {logout, "SHOW " + form, logout}) {
        const auto r = op_.Command(step);
        if (!r.ok) return ::testing::AssertionFailure() << step << ": " << r.text;
    }
    return ::testing::AssertionSuccess();
}

softplc::ControlClient::Reply ProgramRun::OnItsPage(const std::string& line)
{
    softplc::ControlClient::Reply r = op_.Command(line);
    const std::string form =
        line.substr(line.find(' ') + 1, line.find(' ', line.find(' ') + 1) - line.find(' ') - 1);
    // A page within a page: each picked in turn, the outermost first.
    for (int depth = 0; depth < 3 && !r.ok; ++depth) {
        const std::string before = "its page ", after = " is not picked";
        const size_t at = r.text.find(before), end = r.text.find(after);
        if (at == std::string::npos || end == std::string::npos || end < at) break;
        const std::string page = r.text.substr(at + before.size(), end - at - before.size());
        if (const auto pick = op_.Command("CLICK " + form + " " + page); !pick.ok) return pick;
        r = op_.Command(line);
    }
    return r;
}

std::vector<std::string> ProgramRun::Trace() const
{
    return apptest::ReadLines(home_ / "trace.txt");
}

bool ProgramRun::Traced(const std::string& line) const
{
    const std::vector<std::string> t = Trace();
    return std::find(t.begin(), t.end(), line) != t.end();
}

std::string ProgramRun::LinkRows() const
{
    std::string last;
    for (const std::string& line : Trace())
        if (line.rfind("links ", 0) == 0) last = line.substr(6);
    return last;
}

bool ProgramRun::RowsShow(const std::string& part) const
{
    return LinkRows().find(part) != std::string::npos;
}

bool ProgramRun::HandOverReleased()
{
    using namespace std::chrono_literals;
    return kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s);
}

void RaiseAutoRun(const std::function<std::string(const std::string&)>& ask)
{
    ask("SET DB1.DBX2.4 1");
    ask("SYNC 1");
    ask("SET DB1.DBX2.4 0");
    ask("SYNC 1");
}

::testing::AssertionResult ProgramRun::IntoAuto(std::chrono::seconds within)
{
    std::string refused;
    const auto ask = [&](const std::string& line) {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        if (!r.ok && refused.empty()) refused = line + ": " + r.text;
        return r.text;
    };
    const bool running = kvtest::WaitFor(
        [&] {
            RaiseAutoRun(ask);
            return apptest::StatusField(ask("STATUS"), "stopped") == 0;
        },
        within);
    if (!refused.empty()) return ::testing::AssertionFailure() << "refused: " << refused;
    if (!running)
        return ::testing::AssertionFailure()
               << "still stopped after " << within.count() << " s: " << ask("STATUS");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramRun::CountIntoContainer(const std::string& word, long count)
{
    using namespace std::chrono_literals;
    for (const std::string& line :
         {"SET " + word + " " + std::to_string(count), std::string("SET DB1.DBB4 1")}) {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        if (!r.ok) return ::testing::AssertionFailure() << line << ": " << r.text;
    }
    if (!kvtest::WaitFor([&] { return Get("DB1.DBB4") == 0; }, 30s))
        return ::testing::AssertionFailure() << "the worker does not take the sorter change";
    if (!TwoExchanges()) return ::testing::AssertionFailure() << "no two exchanges after it";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult ProgramRun::ContainerScanShown(const std::string& word,
                                                          const std::string& qty,
                                                          const std::string& bin)
{
    using namespace std::chrono_literals;
    std::string misses;
    if (!kvtest::WaitFor([&] { return Get(word) == 0; }, 30s))
        misses += " " + word + " stays " + std::to_string(Get(word)) + ";";
    if (!kvtest::WaitFor([&] { return Text("frmDisplayBinsQty", "lblQty") == qty; }, 30s))
        misses += " quantity " + Text("frmDisplayBinsQty", "lblQty") + ";";
    const std::string shown = Text("frmDisplayBinsQty", "lblBinNo");
    if (shown != bin) misses += " bin " + shown + ";";
    if (!misses.empty()) return ::testing::AssertionFailure() << "the bin display:" << misses;
    return ::testing::AssertionSuccess();
}

const std::vector<HeldPress> kHeldPresses = {
    {"frmMainForm", "btnAutoRun", "Machine Action"},
    {"frmMainForm", "btnCycleRun", "Machine Action"},
    {"frmMainForm", "btnEndLot", "MainForm - Machine End Lot"},
    {"frmMainForm", "btnStepperRef", "Stepper Motor"},
    {"frmMainForm", "btnServoRef", "Servo Motor"},
    {"frmStartLot", "btnEndLot", "End Lot"},
};

}  // namespace varianttest
