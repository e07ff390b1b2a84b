// The variant program stopped dead at each durable write of the steps that count or record, judged
// from outside: each flow runs once healthy to learn its writes (the operator socket's WRITES),
// then, for each point the sweep picks (tests/support/KillSweep.h), a fresh home and soft PLC, the
// same steps up to the flow, KILLAT at that write, the flow (the program dies there), a restart
// the operator leaves alone until it has recovered (at most 60 s, waited on conditions), then the
// operator's own next steps to the end of the lot. Whatever the point, each lot has one
// "started." and one "ended." line, its reports hold what the soft PLC sorted in it, no lot
// number is left taken, each bag gets one label with its own count, and no count the soft PLC
// holds is raised from a copy older than it. Each point runs in three modes (KillSweep.h): the
// kill; a power cut (the soft PLC started again with a fresh image before the restart); and the
// soft PLC restarted under the program stopped at the write, which goes on until the flow ends
// or tells why not, and is then closed and started again for the operator's steps after.
#include "sim/handheld/HandheldSim.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/printer/PrintServer.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "platform/rtl/Strings.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/KillSweep.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace killsweeprun {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kLastUse = "HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData";
const std::string kLogin = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
const std::string kSupervisor =
    "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
// Create New Lot filled in for lot `lot`: a new test program (taken from the chip type picked in
// the directory) or the running one kept.
std::string CreateNewLot(const std::string& lot, bool newProgram)
{
    return std::string("frmCreateNewLot|rgTestProgram=") + (newProgram ? "1" : "0") +
           "|txtShiftID=B2|txtOperatorID=OP1|txtLotInputQty=1000|"
           "txtEditLotStHeaderLotNo=" +
           lot + "|btnOK";
}
const std::string kNewLotByChipType = "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose";
const std::string kNewLotKeepingProgram = "frmStartLot|btnNewLot|btnClose";
const std::string kEndLot = "frmStartLot|btnEndLot|btnClose";

// How many points of each flow a run without KAVRON_SWEEP=all kills at.
// The wall clock `ahead` from now, as the program's test clock takes it.
std::string ClockIn(std::chrono::minutes ahead)
{
    const std::time_t t =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() + ahead);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

int Sample()
{
    const char* given = std::getenv("KAVRON_SWEEP_SAMPLE");
    return given != nullptr && *given != '\0' ? std::max(1, std::atoi(given)) : 1;
}

// One lot of a flow: its number and the units the soft PLC sorts into it.
struct Lot {
    std::string id;
    long units;
};

// The modal scripts of one program run, form by form in the order of their showings.
struct Script {
    // On the twin machine with dual lot each Start Lot showing first asks the side.
    std::vector<std::string> sides, createNewLot, startLot;
    std::string Text(const std::string& login) const
    {
        std::string out = login;
        for (const auto* lines : {&sides, &createNewLot, &startLot})
            for (const std::string& l : *lines) out += l + "\n";
        return out;
    }
};

class KillSweepRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void TearDown() override { Stop(); }

    // The program, if it runs, ended as the operator closes it.
    void Stop()
    {
        if (program_ && program_->Running()) {
            program_->Signal(SIGTERM);
            EXPECT_EQ(program_->Wait(), 0) << "the program did not end cleanly";
        }
        program_.reset();
    }

    // A fresh home and soft PLC: the machine as installed, with its users, the host's master
    // data, the report templates and no lot run before; `laidOut`, its settings groups laid out
    // whole by a first start before (a switch is read only with the rest of its group).
    void FreshMachine(bool laidOut = false)
    {
        Stop();
        simulator_.reset();
        env_.erase("KAVRON_TEST_CLOCK");
        std::error_code ec;
        fs::remove_all(fs::path(kvtest::Home()) / "prog", ec);
        ASSERT_TRUE(StartSimulator());
        if (laidOut) ASSERT_TRUE(LayOut(""));
        ASSERT_TRUE(varianttest::WriteUsers(
            home_, {{"OP5", "Bo Tan", 5, "5151"}, {"SUP8", "Ann Lee", 8, "954"}}));
        masterdatasim::LotProduct product;
        product.ControlFile = "#AL";
        ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
        fs::create_directories(home_ / "Template");
        std::ofstream(home_ / "Template" / "ReportTemplate1.txt", std::ios::binary)
            << "Output: &&TS_TOTAL_OUTPUT&&\r\n";
        std::ofstream(home_ / "Template" / "LotReportTemplate.txt", std::ios::binary)
            << "Input: &&MD_TOTAL_INPUT&&\r\nOutput: &&MD_TOTAL_OUTPUT&&\r\n";
        ASSERT_TRUE(varianttest::ImportSettings(
            home_,
            "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
            "\"ActivateTesterNo1\"=dword:00000000\r\n\"ActivateTesterNo2\"=dword:00000000\r\n"
            "\"ActivateTesterNo3\"=dword:00000000\r\n\r\n[" +
                kLastUse +
                "]\r\n\"ChipType\"=\"\"\r\n\"ControlFile\"=\"\"\r\n\"MC1TestFile\"=\"\"\r\n"
                "\"MC2TestFile\"=\"\"\r\n\"MC1CalFile\"=\"\"\r\n\"MC2CalFile\"=\"\"\r\n"
                "\"StartLotNo\"=\"LOT1\"\r\n\"StaffID\"=\"OP5\"\r\n\r\n[" +
                kKavron +
                "\\Orvonet\\Settings]\r\n\"AllowMachineToRun\"=dword:00000000\r\n"
                "\"AllowContinueReel\"=dword:00000001\r\n\r\n"));
    }

    // The program started (again) in the home with the modal `script`, its start through, and
    // (`logIn`) the script's user logged in.
    void Launch(const std::string& script, bool logIn = true)
    {
        modal_ = script;
        fs::remove(home_ / "trace.txt");
        ASSERT_TRUE(StartProgram()) << "no operator socket: " << RunLog();
        ASSERT_TRUE(HandOverReleased()) << "the start never handed over: " << RunLog();
        if (logIn) {
            ASSERT_EQ(Menu("mnuLogout"), "");
        }
    }

    // The flow run to its end with the program's durable writes counted from its start: the
    // names of the writes (the store's writer held, as in the killed runs).
    std::vector<std::string> Healthy(const std::function<void()>& flow,
                                     const std::function<bool()>& done)
    {
        EXPECT_TRUE(op_.Command("STORE HOLD").ok);
        EXPECT_TRUE(op_.Command("WRITES").ok);  // only the flow's own from here
        flow();
        EXPECT_TRUE(kvtest::WaitFor(done, 60s)) << "the healthy flow never ended";
        const softplc::ControlClient::Reply writes = op_.Command("WRITES");
        EXPECT_TRUE(writes.ok) << writes.text;
        EXPECT_TRUE(op_.Command("STORE FREE").ok);
        return writes.lines;
    }

    // The soft PLC killed as a crash would and started again with a fresh image; what the words
    // of `watched_` held and what it logged are kept (AtStop, Logged).
    bool ReplaceSoftPlc()
    {
        // The scans after the point's write first: a mailbox the write posted is taken or not
        // before what the soft PLC holds and logged is kept, not in between (a clear taken after
        // the look would be told to a soft PLC whose log says it never was).
        if (!plc_.Command("SYNC 2").ok) return false;
        for (const std::string& word : watched_) atStop_[word] = Get(word);
        for (const std::string& line : plc_.Command("LOG").lines) logged_.push_back(line);
        plc_.Close();
        simulator_->Signal(SIGKILL);
        (void)simulator_->Wait();
        simulator_.reset();
        simulator_ =
            std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
        return plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s);
    }
    // A watched word as the soft PLC held it when the point was reached: the one replaced, if
    // the point replaced it.
    long AtStop(const std::string& word)
    {
        const auto it = atStop_.find(word);
        return it != atStop_.end() ? it->second : Get(word);
    }
    // The soft PLC's log, the replaced one's first.
    std::vector<std::string> Logged()
    {
        std::vector<std::string> all = logged_;
        for (const std::string& line : plc_.Command("LOG").lines) all.push_back(line);
        return all;
    }
    // A soft PLC restarted under the program has been taken up again and the flow has gone on to
    // its end or a box: what a test checks of the running program then, before it is closed and
    // started again as after a kill.
    virtual void WhileRunningAfterTheRestart() {}

    // The flow with the soft PLC restarted right after its `n`-th write, the program stopped at
    // it meanwhile and going on after; once the flow has ended or told why not (at most 60 s),
    // the program is closed as the operator closes it, for the steps after a kill to follow.
    ::testing::AssertionResult RestartedAt(int n, const std::function<void()>& flow,
                                           const std::function<bool()>& done)
    {
        const auto armed = op_.Command(kvtest::sweep::KillAt(learned_, n, "STOPAT"));
        if (!armed.ok) return ::testing::AssertionFailure() << "STOPAT: " << armed.text;
        const size_t boxes = MessageBoxes().size();
        std::atomic<bool> returned{false};
        std::thread run([&] {
            flow();
            returned = true;
        });
        const bool stopped =
            kvtest::WaitFor([&] { return kvtest::sweep::Stopped(program_->pid()); }, 90s);
        // The scans the replacement waits for cannot run while the stopped program holds the
        // image's lock.
        const bool outside = stopped && kvtest::sweep::StoppedOutsideTheImage(program_->pid());
        const bool replaced = outside && ReplaceSoftPlc();
        if (stopped) program_->Signal(SIGCONT);
        // The program takes the new soft PLC up: the start's sends go to it again (the bin
        // limit among them), unless the flow ends the program (a setup's OK that closes it).
        const bool takenUp =
            replaced && kvtest::WaitFor(
                            [&] {
                                for (const std::string& l : plc_.Command("LOG").lines)
                                    if (l.rfind("MAILBOX BL ", 0) == 0) return true;
                                return !program_->Running();
                            },
                            60s);
        const bool went =
            stopped &&
            kvtest::WaitFor([&] { return (returned && done()) || MessageBoxes().size() > boxes; },
                            60s);
        if (went && replaced) WhileRunningAfterTheRestart();
        Stop();
        run.join();
        if (!stopped) return ::testing::AssertionFailure() << "the stop point was never reached";
        if (!outside)
            return ::testing::AssertionFailure()
                   << "the program never stopped outside a transfer of the soft PLC's image";
        if (!replaced) return ::testing::AssertionFailure() << "the soft PLC did not start again";
        if (!takenUp)
            return ::testing::AssertionFailure()
                   << "the restarted soft PLC was never given the start's sends";
        if (!went)
            return ::testing::AssertionFailure()
                   << "the flow neither ended nor told why a minute after the restart: "
                   << ::testing::PrintToString(Shown());
        return ::testing::AssertionSuccess();
    }

    // The flow run with the program set to kill itself at its `n`-th write: true once it died
    // there (the writes' list is then in the failure message when it ended without); in a power
    // cut the soft PLC is then started again with a fresh image. The sweep's restart mode has
    // the soft PLC restarted under the running program instead (RestartedAt).
    ::testing::AssertionResult KilledAt(int n, const std::function<void()>& flow,
                                        const std::function<bool()>& done)
    {
        if (mode_ == kvtest::sweep::Mode::PlcRestart) return RestartedAt(n, flow, done);
        ::testing::AssertionResult killed = KilledAtAlone(n, flow, done);
        if (killed && mode_ == kvtest::sweep::Mode::PowerCut && !ReplaceSoftPlc())
            return ::testing::AssertionFailure() << "the soft PLC did not start again";
        return killed;
    }
    ::testing::AssertionResult KilledAtAlone(int n, const std::function<void()>& flow,
                                             const std::function<bool()>& done)
    {
        if (!op_.Command("STORE HOLD").ok) return ::testing::AssertionFailure() << "STORE HOLD";
        // The k-th write of the learned write's name, as the primary's sweep kills: counted
        // unnamed, a write the healthy run did not make (a "UB 0" of the exchange) moves the point.
        const auto armed =
            op_.Command(learned_.size() >= size_t(n) ? kvtest::sweep::KillAt(learned_, n)
                                                     : "KILLAT " + std::to_string(n));
        if (!armed.ok) return ::testing::AssertionFailure() << "KILLAT: " << armed.text;
        std::atomic<bool> returned{false};
        std::thread run([&] {
            flow();
            returned = true;
        });
        const bool ended =
            kvtest::WaitFor([&] { return !program_->Running() || (returned && done()); }, 90s);
        // A write the flow makes after its press has returned is still the flow's.
        const bool died = kvtest::WaitFor([&] { return !program_->Running(); }, 15s);
        std::vector<std::string> writes;
        if (!died) writes = op_.Command("WRITES").lines;
        if (!died) program_->Signal(SIGKILL);
        const int status = program_->Wait();
        run.join();
        if (!ended) return ::testing::AssertionFailure() << "the flow neither ended nor died";
        if (!died)
            return ::testing::AssertionFailure()
                   << "the flow ended before its write " << n
                   << "; its writes: " << ::testing::PrintToString(writes);
        if (status != 128 + SIGKILL)
            return ::testing::AssertionFailure() << "the program ended with " << status;
        return ::testing::AssertionSuccess();
    }

    // The lines of LotInfo.Log that say `what` ("started.", "ended.") of lot `lot`.
    size_t LotLines(const std::string& lot, const std::string& what) const
    {
        size_t n = 0;
        for (const std::string& line : apptest::ReadLines(home_ / "LotInfo.Log"))
            n += line.find("LotID " + lot + " " + what) != std::string::npos;
        return n;
    }
    // The program's output of its last start, its last lines.
    std::string RunLog() const
    {
        const std::vector<std::string> lines = apptest::ReadLines(home_ / "run.log");
        std::string out;
        for (size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i)
            out += "\n  " + lines[i];
        return out;
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
            shown.push_back(b.caption + ": " + b.text);
        return shown;
    }

    // The soft PLC sorts `units` into bin 3 of the running lot, whose yield count is then
    // `inLot`, and the program has read it.
    ::testing::AssertionResult Sort(long units, long inLot)
    {
        if (!plc_.Command("BIN 3 " + std::to_string(units)).ok)
            return ::testing::AssertionFailure() << "BIN refused";
        if (!kvtest::WaitFor([&] { return Get("DB3.DBD84") == inLot; }, 30s))
            return ::testing::AssertionFailure()
                   << "the lot's yield count reads " << Get("DB3.DBD84") << ", not " << inLot;
        if (!kvtest::WaitFor(
                [&] { return Text("frmMachineStats", "txtTotalOutput") == std::to_string(inLot); },
                30s))
            return ::testing::AssertionFailure()
                   << "the statistics show " << Text("frmMachineStats", "txtTotalOutput");
        return TwoExchanges() ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << "no exchanges";
    }

    // The restarted program left alone as the operator would until it has recovered: the start
    // through, and a lot close the kill cut short completed (at most 60 s).
    void Recover()
    {
        const auto owed = [&] {
            return varianttest::ExportIntegers(home_, kLastUse)
                       .count(kLastUse + "\\LotCloseUnfinishedStage") != 0;
        };
        EXPECT_TRUE(kvtest::WaitFor([&] { return !owed(); }, 60s))
            << "the close cut short is still owed after 60 s";
        ASSERT_TRUE(TwoExchanges());
    }

    // Every lot has one start and one end in the lot history, reports holding what the soft
    // PLC sorted in it, and its number, and no other, in the lot-id register.
    void CheckLots(const std::vector<Lot>& lots)
    {
        for (const Lot& lot : lots) {
            SCOPED_TRACE(lot.id);
            EXPECT_EQ(LotLines(lot.id, "started."), 1u)
                << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
            EXPECT_EQ(LotLines(lot.id, "ended."), 1u)
                << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
            const std::string units = std::to_string(lot.units);
            EXPECT_EQ(Report("Report", "", "_RPT1_" + lot.id + ".txt"),
                      (std::vector<std::string>{"Output: " + units}))
                << "the template report";
            EXPECT_EQ(Report("MachineReport", lot.id + "_", ".txt"),
                      (std::vector<std::string>{"Input: " + units, "Output: " + units}))
                << "the machine statistics";
        }
        EXPECT_EQ(Report("MachineReport", "_", ".txt"), std::vector<std::string>{})
            << "a statistics report of no lot";
        // The lot-id register holds each lot's number and nothing else: no killed start's
        // number kept for a lot that never ran, no start left marked unfinished.
        std::vector<std::string> registered, numbers;
        if (fs::is_directory(home_ / "LotID.DB"))
            for (const auto& e : fs::directory_iterator(home_ / "LotID.DB"))
                registered.push_back(e.path().filename().string());
        for (const Lot& lot : lots) numbers.push_back(lot.id + ".dat");
        std::sort(registered.begin(), registered.end());
        std::sort(numbers.begin(), numbers.end());
        EXPECT_EQ(registered, numbers) << "the lot-id register";
    }

    // The flow's points of the sweep from its healthy run's writes, each run by `point` in each
    // mode of `modes`; the points that failed are named at the end.
    void Sweep(const std::string& flow, const std::vector<std::string>& writes,
               const std::function<void(int)>& point,
               const std::vector<kvtest::sweep::Mode>& modes = kvtest::sweep::Modes())
    {
        learned_ = writes;
        std::fprintf(stderr, "%s: %zu writes\n", flow.c_str(), writes.size());
        for (size_t i = 0; i < writes.size(); ++i)
            std::fprintf(stderr, "  %zu %s\n", i + 1, writes[i].c_str());
        ASSERT_FALSE(writes.empty()) << "the flow announced no write";
        for (const kvtest::sweep::Mode mode : modes) {
            mode_ = mode;
            const std::string stream = kvtest::sweep::Stream(flow, mode);
            std::vector<int> failed;
            for (int n : SweepPoints(stream, int(writes.size()))) {
                SCOPED_TRACE(stream + ": " + kvtest::sweep::ModeName(mode) + " at write " +
                             std::to_string(n) + " (" +
                             (n <= int(writes.size()) ? writes[size_t(n - 1)] : "?") + ")");
                const int before = Parts();
                atStop_.clear();
                logged_.clear();
                point(n);
                Stop();
                if (Parts() != before) {
                    failed.push_back(n);
                    std::fprintf(stderr, "kill sweep %s point %d: the program's last output:%s\n",
                                 stream.c_str(), n, RunLog().c_str());
                }
            }
            std::string listed;
            for (int n : failed) listed += " " + std::to_string(n);
            std::fprintf(stderr, "kill sweep %s: failing points:%s\n", stream.c_str(),
                         listed.empty() ? " none" : listed.c_str());
        }
        mode_ = kvtest::sweep::Mode::Kill;
    }
    // The hosts beside the machine: the QM host (whose product directory holds the station's
    // product) and, `secsGem`, the SECS/GEM converter; the program's settings name them.
    void StartHosts(bool secsGem)
    {
        host_ = std::make_unique<qmhostsim::QmHost>("127.0.0.1", 0, 0);
        host_->ChipType = "DEMO-SOT23";
        std::string error;
        ASSERT_TRUE(host_->Start(&error)) << error;
        const fs::path share = home_ / "drives" / "C" / "SHARE" / "PRODUCT";
        fs::create_directories(share);
        masterdatasim::LotProduct product;
        product.ControlFile = "#AL";
        ASSERT_EQ(masterdatasim::WriteLotMasterData(share, product), "");
        fs::rename(share / "Chip_Type.DB", share / "CHIP_TYPE.DB");
        fs::rename(share / "Sub_Type.DB", share / "SUB_TYPE.DB");
        for (const char* f : {"CHIP_TYPE.PX", "CHIP_TYPE.VAL", "SUB_TYPE.PX", "SUB_TYPE.VAL"})
            std::ofstream(share / f) << "index";
        std::string settings =
            varianttest::LinkKey("QM", host_->LotPort()) +
            varianttest::Key(kKavron + "\\Orvonet\\Settings",
                             "\"ProductDirectoryPath\"=\"C:\\\\SHARE\\\\PRODUCT\\\\\"\r\n");
        converter_.reset();
        if (secsGem) {
            converter_ = std::make_unique<secsgemsim::Converter>("127.0.0.1", 0);
            ASSERT_TRUE(converter_->Start(&error)) << error;
            settings += varianttest::Key(
                kKavron + "\\VelmSECSGEM",
                "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
                "\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
                    varianttest::Hex(converter_->Port()) + "\r\n\"Activate\"=dword:00000001\r\n");
        }
        ASSERT_TRUE(varianttest::ImportSettings(home_, settings));
    }
    void StopHosts()
    {
        host_.reset();
        converter_.reset();
    }
    // The program's links to the hosts up (when there are any), the SECS/GEM host putting the
    // machine online, which a program started again has forgotten.
    void HostsUp()
    {
        if (host_)
            ASSERT_TRUE(kvtest::WaitFor([&] { return host_->Lot().HasClient(); }, 60s))
                << "the program does not connect to the QM host";
        if (converter_) {
            ASSERT_TRUE(kvtest::WaitFor([&] { return converter_->HasHandler(); }, 60s))
                << "the program does not connect to the SECS/GEM converter";
            const std::string tid = std::to_string(++tid_);
            ASSERT_TRUE(converter_->SendCommand("VID_UPDATE", "EQ01", tid, "20,3"));
            secsgemsim::Frame ack;
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return converter_->FindReply("VID_UPDATE_ACK", tid, ack); }, 30s));
            ASSERT_EQ(ack.Value("ECD"), "0") << ack.raw;
        }
    }
    // The SECS/GEM host's events `id` of lot `lot` ("101,<lot>;" leads their values).
    size_t LotEvents(const std::string& id, const std::string& lot) const
    {
        size_t n = 0;
        if (converter_)
            for (const secsgemsim::Frame& f : converter_->Frames())
                n += f.Value("EVENT_ID") == id && f.Value("VID").rfind("101," + lot + ";", 0) == 0;
        return n;
    }
    std::unique_ptr<qmhostsim::QmHost> host_;
    std::unique_ptr<secsgemsim::Converter> converter_;
    int tid_ = 100;

    std::vector<std::string> learned_;  // the swept flow's writes, healthy
    kvtest::sweep::Mode mode_ = kvtest::sweep::Mode::Kill;
    // The words a point keeps of a soft PLC it replaces, what they held then, and its log.
    std::vector<std::string> watched_ = {"DB3.DBD84"};
    std::map<std::string, long> atStop_;
    std::vector<std::string> logged_;

    // Whether a flow runs in this run: in CI's sample, or in the whole sweep or its points asked
    // for again.
    static bool SweptHere(bool sampled)
    {
        return sampled || kvtest::sweep::All() || kvtest::sweep::Only(1);
    }
    static int Parts()
    {
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    }
    // The points of the sample, or every point.
    // CI's sample is drawn from the points whose faults are mended (kOpenFaults); the full
    // sweep runs all.
    std::vector<int> SweepPoints(const std::string& flow, int total) const
    {
        if (const std::optional<std::vector<int>> only = kvtest::sweep::Only(total)) {
            std::fprintf(stderr, "kill sweep %s: %d writes, killing at %s (KAVRON_SWEEP_ONLY)\n",
                         flow.c_str(), total, std::getenv("KAVRON_SWEEP_ONLY"));
            return *only;
        }
        const auto open = kOpenFaults.find(flow);
        std::vector<int> candidates;
        for (int n = 1; n <= total; ++n) {
            const std::string& name = learned_[size_t(n - 1)];
            const auto k = std::count(learned_.begin(), learned_.begin() + n, name);
            // A listed name ending in "*" names every write it begins (a report's stamped name).
            const auto names = [&](const std::pair<std::string, int>& listed) {
                const std::string& want = listed.first;
                const bool prefix = !want.empty() && want.back() == '*';
                return listed.second == int(k) &&
                       (prefix ? name.rfind(want.substr(0, want.size() - 1), 0) == 0
                               : name == want);
            };
            const bool known = open != kOpenFaults.end() &&
                               std::any_of(open->second.begin(), open->second.end(), names);
            if (kvtest::sweep::All() || !known) candidates.push_back(n);
        }
        std::vector<int> points;
        for (int i : kvtest::sweep::Points(flow, int(candidates.size()),
                                           kvtest::sweep::All() ? total : Sample()))
            points.push_back(candidates[size_t(i - 1)]);
        return points;
    }
    // Points that fail for a fault not mended yet, by the mode's stream: the write's name and
    // which of the flow's writes of that name it is (1 the first). A fault found and not yet
    // mended is listed here, so that CI's sample leaves its points out.
    inline static const std::map<std::string, std::vector<std::pair<std::string, int>>>
        kOpenFaults = {};
};

// A lot flow: the lots before it (each started and ended healthy), the lot it starts or ends.
struct LotFlow {
    const char* name;
    // The lot the flow starts (empty: it ends `last`), with the running program kept or not.
    std::string starts;
    bool newProgram;
    // Lots ended before the flow, and the lot the flow ends when it starts none.
    std::vector<Lot> before;
    Lot last;
    // In CI's seeded sample; the rest are swept by scripts/kill-sweep only.
    bool sampled = true;
};
void PrintTo(const LotFlow& f, std::ostream* os) { *os << f.name; }

class KillSweepLotRunTest : public KillSweepRunTest, public ::testing::WithParamInterface<LotFlow> {
protected:
    // The steps before the flow: each lot of `before` started, sorted into and ended, and the
    // lot the flow ends started and sorted into.
    void UpToTheFlow(const LotFlow& f, Script& s)
    {
        for (const Lot& lot : f.before) {
            s.createNewLot.push_back(CreateNewLot(lot.id, true));
            s.startLot.push_back(kNewLotByChipType);
            s.startLot.push_back(kEndLot);
        }
        const bool ends = f.starts.empty();
        if (ends) {
            // The lot the flow ends, started with a new program or continuing the running one.
            s.createNewLot.push_back(CreateNewLot(f.last.id, f.newProgram));
            s.startLot.push_back(f.newProgram ? kNewLotByChipType : kNewLotKeepingProgram);
            s.startLot.push_back(kEndLot);
        } else {
            s.createNewLot.push_back(CreateNewLot(f.starts, f.newProgram));
            s.startLot.push_back(f.newProgram ? kNewLotByChipType : kNewLotKeepingProgram);
        }
        ASSERT_NO_FATAL_FAILURE(Launch(s.Text(kLogin)));
        for (const Lot& lot : f.before) {
            ASSERT_EQ(Menu("mnuStartLot"), "");
            ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot.id);
            ASSERT_TRUE(Sort(lot.units, lot.units));
            ASSERT_EQ(Menu("mnuStartLot"), "");
            ASSERT_EQ(LotLines(lot.id, "ended."), 1u);
        }
        if (ends) {
            ASSERT_EQ(Menu("mnuStartLot"), "");
            ASSERT_EQ(Text("frmMainForm", "txtLotNo"), f.last.id);
            ASSERT_TRUE(Sort(f.last.units, f.last.units));
        }
    }
    // One point: the flow killed at its write `n`, the restart left alone until it has
    // recovered, then the operator's own steps to the end of the lot, and the lots checked.
    void Point(const LotFlow& f, int n)
    {
        const std::string lot = f.starts.empty() ? f.last.id : f.starts;
        const long more = 3;  // the units the operator's lot gets after the restart
        std::vector<Lot> lots = f.before;
        lots.push_back({lot, f.starts.empty() ? f.last.units : more});
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        Script s;
        ASSERT_NO_FATAL_FAILURE(UpToTheFlow(f, s));
        ASSERT_TRUE(KilledAt(
            n, [&] { Flow(); }, [&] { return Done(f); }));
        const long yieldAtKill = AtStop("DB3.DBD84");

        // The operator starts the lot again unless the restarted window shows it as the
        // station's lot; the modal scripts are the program's from its start, so the lot history
        // on disk picks them, and a window that shows otherwise has the program closed and
        // started again with the other.
        // The restarted program's clock stands some minutes on, as a machine's does after a kill:
        // what it names by the time (reports) does not fall on the names the killed one used.
        env_["KAVRON_TEST_CLOCK"] = ClockIn(std::chrono::minutes(3));
        const auto restart = [&](bool started) {
            Script next;
            if (!started) {
                next.createNewLot.push_back(CreateNewLot(lot, f.newProgram));
                next.startLot.push_back(f.newProgram ? kNewLotByChipType : kNewLotKeepingProgram);
            }
            next.startLot.push_back(kEndLot);
            ASSERT_NO_FATAL_FAILURE(Launch(next.Text(kLogin)));
            ASSERT_NO_FATAL_FAILURE(Recover());
        };
        bool started = f.starts.empty() || LotLines(lot, "started.") > 0;
        ASSERT_NO_FATAL_FAILURE(restart(started));
        EXPECT_LE(Get("DB3.DBD84"), yieldAtKill) << "the yield count raised from a stale copy";
        const bool shown = f.starts.empty() || Text("frmMainForm", "txtLotNo") == lot;
        EXPECT_EQ(shown, f.starts.empty() || LotLines(lot, "started.") > 0)
            << "the restarted window shows " << Text("frmMainForm", "txtLotNo")
            << ", the lot history "
            << ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
        if (shown != started) {
            Stop();
            started = shown;
            ASSERT_NO_FATAL_FAILURE(restart(started));
        }
        if (!started) {
            ASSERT_EQ(Menu("mnuStartLot"), "");
            ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot) << ::testing::PrintToString(Shown());
        }
        if (LotLines(lot, "ended.") == 0) {
            if (!f.starts.empty()) {
                ASSERT_TRUE(Sort(more, more));
            }
            ASSERT_EQ(Menu("mnuStartLot"), "");
        }
        EXPECT_TRUE(kvtest::WaitFor([&] { return LotLines(lot, "ended.") >= 1; }, 60s));
        Stop();
        CheckLots(lots);
    }
    // The flow's own press and when it is through.
    void Flow() { (void)Menu("mnuStartLot"); }
    bool Done(const LotFlow& f) const
    {
        return f.starts.empty() ? LotLines(f.last.id, "ended.") == 1
                                : LotLines(f.starts, "started.") == 1;
    }
};

TEST_P(KillSweepLotRunTest, KillSweepEachWriteOfTheFlowLeavesEveryLotWhole)
{
    const LotFlow& f = GetParam();
    if (!SweptHere(f.sampled)) GTEST_SKIP() << f.name << " is swept by scripts/kill-sweep only";
    ASSERT_NO_FATAL_FAILURE(FreshMachine());
    Script s;
    ASSERT_NO_FATAL_FAILURE(UpToTheFlow(f, s));
    const std::vector<std::string> writes = Healthy([&] { Flow(); }, [&] { return Done(f); });
    // The healthy End Lot leaves its lots whole as the killed ones must.
    if (f.starts.empty()) {
        std::vector<Lot> lots = f.before;
        lots.push_back(f.last);
        Stop();
        CheckLots(lots);
    }
    ASSERT_NO_FATAL_FAILURE(Sweep(f.name, writes, [&](int n) { Point(f, n); }));
}

INSTANTIATE_TEST_SUITE_P(
    Flows, KillSweepLotRunTest,
    ::testing::Values(LotFlow{"NewLot", "LOT8", true, {{"LOT7", 4}}, {}},
                      LotFlow{"ContinuedLot", "LKILL", false, {{"LOT8", 4}}, {}},
                      LotFlow{"EndLot", "", true, {}, {"LOT8", 4}},
                      // The continued lot's own close: LCONT continues LOT8's program.
                      // Its End Lot is EndLot's, which CI samples.
                      LotFlow{"ContinuedLotEnd", "", false, {{"LOT8", 4}}, {"LCONT", 3}, false}),
    [](const ::testing::TestParamInfo<LotFlow>& info) { return std::string(info.param.name); });

// Side B of a dual lot on the twin machine: side A's LOTA open with its 4 units in sorter A (bin
// 3), side B's last lot LOT0 ended with its 4 in sorter B (bin 67, sorter B's third); then side
// B's LOTB starts, gets its 4 units and ends. The sweep's writes are those of LOTB's start and
// then of its end. Killed, cut or with the soft PLC restarted at any of them, the restart and the
// operator take LOTB up (started again if it never did, its units sorted once, ended) and side
// A's lot is ended last: each lot has one "started." and one "ended." line under its side's name,
// its number in the lot-id register and no other, its reports; LOT0's units are not LOTB's, and
// side A's lot is neither ended nor cleared by side B's steps.
class KillSweepSideBRunTest : public KillSweepRunTest {
protected:
    static constexpr long kUnits = 4;
    // The lots as the lot history names them.
    const std::string kA = "LOTA_SideA", kLast = "LOT0_SideB", kB = "LOTB_SideB";
    // Each sorter's third bin: sort bin 3 counted in DB12.DBW4, sorter B's (bin 67) in DBW204.
    const std::string kSorterA = "DB12.DBW4", kSorterB = "DB12.DBW204";

    // A fresh twin machine with dual lot, neither side's lot open.
    void DualMachine()
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        ASSERT_TRUE(varianttest::ImportSettings(
            home_, varianttest::Key(kKavron, "\"MachineType\"=dword:00000001\r\n") +
                       varianttest::Key(kKavron + "\\DualLot", "\"Activated\"=dword:00000001\r\n") +
                       varianttest::HostSide("Orvonet2", false)));
        watched_ = {"DB3.DBD84", kSorterA, kSorterB};
    }
    // The Start Lot window's showings, each with its side: a new lot, or End Lot. While a side
    // runs its lot the other side's new lot keeps its test program (the dialog allows no other),
    // so only side A's, the first, takes a new one from the chip type.
    static void NewLotOn(Script& s, char side, const std::string& lot)
    {
        const bool newProgram = side == 'A';
        s.sides.push_back(std::string("frmDualLotSelection|btnLotSelect") + side);
        s.createNewLot.push_back(CreateNewLot(lot, newProgram));
        s.startLot.push_back(newProgram ? kNewLotByChipType : kNewLotKeepingProgram);
    }
    static void EndLotOn(Script& s, char side)
    {
        s.sides.push_back(std::string("frmDualLotSelection|btnLotSelect") + side);
        s.startLot.push_back(kEndLot);
    }
    size_t Started(const std::string& lot) const { return LotLines(lot, "started."); }
    size_t Ended(const std::string& lot) const
    {
        return LotLines(lot, std::string("(Side ") + lot.back() + ") ended.");
    }
    std::string History() const
    {
        return ::testing::PrintToString(apptest::ReadLines(home_ / "LotInfo.Log"));
    }
    // `units` more sorted into the bin counted in `word` (bin 3 or 67), which then holds
    // `inBin`, and the program has read them.
    ::testing::AssertionResult SortInto(int bin, const std::string& word, long units, long inBin)
    {
        const long total = Get("DB3.DBD84");
        if (!plc_.Command("BIN " + std::to_string(bin) + " " + std::to_string(units)).ok)
            return ::testing::AssertionFailure() << "BIN refused";
        if (!kvtest::WaitFor(
                [&] { return Get(word) == inBin && Get("DB3.DBD84") == total + units; }, 30s))
            return ::testing::AssertionFailure() << word << " reads " << Get(word) << ", not "
                                                 << inBin << "; DB3.DBD84 " << Get("DB3.DBD84");
        // The statistics have read them too (their output, DB59.DBD10): a cut before that read
        // leaves them out of the lot's statistics as it would units the program never saw.
        if (!kvtest::WaitFor(
                [&] {
                    return Text("frmMachineStats", "txtTotalOutput") ==
                           std::to_string(Get("DB59.DBD10"));
                },
                30s))
            return ::testing::AssertionFailure()
                   << "the statistics show " << Text("frmMachineStats", "txtTotalOutput")
                   << ", DB59.DBD10 " << Get("DB59.DBD10");
        return TwoExchanges() ? ::testing::AssertionSuccess()
                              : ::testing::AssertionFailure() << "no exchanges";
    }
    // The Start Lot window through its menu, the script's next showing.
    void Press() { ASSERT_EQ(Menu("mnuStartLot"), ""); }
    // A new lot froze the bins' counts until the machine's reference, which the operator runs
    // before the lot's first units; it needs the machine stopped as the PLC link sees it. Side
    // A's, the first, is enough for sorter A's counts to be the program's.
    void Reference()
    {
        ASSERT_TRUE(TwoExchanges());
        ASSERT_TRUE(op_.Command("CLICK frmMainForm btnStepperRef").ok);
    }
    ::testing::AssertionResult Until(const std::function<bool()>& done, const std::string& what)
    {
        if (kvtest::WaitFor(done, 60s)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << what << ": " << History() << "\n"
                                             << ::testing::PrintToString(Shown());
    }

    // The steps before the flow, with the flow's own (LOTB's start and end) and side A's end
    // in the script after them: LOTA started on side A with its units, LOT0 started on side B
    // with its units and ended.
    void UpToTheFlow()
    {
        ASSERT_NO_FATAL_FAILURE(DualMachine());
        Script s;
        NewLotOn(s, 'A', "LOTA");
        NewLotOn(s, 'B', "LOT0");
        EndLotOn(s, 'B');
        NewLotOn(s, 'B', "LOTB");
        EndLotOn(s, 'B');
        EndLotOn(s, 'A');
        ASSERT_NO_FATAL_FAILURE(Launch(s.Text(kLogin)));
        ASSERT_NO_FATAL_FAILURE(Press());
        ASSERT_EQ(Started(kA), 1u) << History() << ::testing::PrintToString(Shown());
        ASSERT_NO_FATAL_FAILURE(Reference());
        ASSERT_TRUE(SortInto(3, kSorterA, kUnits, kUnits));
        ASSERT_NO_FATAL_FAILURE(Press());
        ASSERT_EQ(Started(kLast), 1u) << History() << ::testing::PrintToString(Shown());
        ASSERT_TRUE(SortInto(67, kSorterB, kUnits, kUnits));
        ASSERT_NO_FATAL_FAILURE(Press());
        ASSERT_TRUE(Until([&] { return Ended(kLast) == 1; }, "LOT0's end"));
    }
    // Sorter A as LOTA left it, and LOTA open: a power cut's fresh soft PLC is given sorter A's
    // counts back as a single lot's are.
    void ExpectSideAUntouched()
    {
        EXPECT_TRUE(kvtest::WaitFor([&] { return Get(kSorterA) == kUnits; }, 20s))
            << "side A's bin 3 holds " << Get(kSorterA);
        EXPECT_EQ(Started(kA), 1u) << History();
        EXPECT_EQ(Ended(kA), 0u) << "side A's lot ended by side B's steps: " << History();
    }
    // Each lot with one start and one end in the lot history, its number in the lot-id
    // register and no other number, and its reports.
    void ExpectWhole()
    {
        for (const std::string& lot : {kA, kLast, kB}) {
            SCOPED_TRACE(lot);
            EXPECT_EQ(Started(lot), 1u) << History();
            EXPECT_EQ(Ended(lot), 1u) << History();
        }
        std::vector<std::string> registered;
        if (fs::is_directory(home_ / "LotID.DB"))
            for (const auto& e : fs::directory_iterator(home_ / "LotID.DB"))
                registered.push_back(e.path().filename().string());
        std::sort(registered.begin(), registered.end());
        EXPECT_EQ(registered, (std::vector<std::string>{"LOT0.dat", "LOTA.dat", "LOTB.dat"}))
            << "the lot-id register";
        // An end names its reports after the settings' lot, the last one started: LOTA's end,
        // after LOTB's start, writes LOTB's names (its template report beside LOTB's, or over it
        // in the same minute; no statistics report, LOTB's being there). The template reports
        // count the soft PLC's lot total, which a sorter's clear leaves (both sides' units: 8 at
        // LOT0's end, 12 from LOTB's); the statistics count what came since the last end.
        EXPECT_EQ(Reports("Report", "", "_RPT1_LOT0.txt"),
                  (std::vector<std::vector<std::string>>{{"Output: 8"}}))
            << "LOT0's template report";
        const auto templates = Reports("Report", "", "_RPT1_LOTB.txt");
        EXPECT_TRUE(!templates.empty() && templates.size() <= 2 &&
                    std::all_of(templates.begin(), templates.end(),
                                [](const std::vector<std::string>& r) {
                                    return r == std::vector<std::string>{"Output: 12"};
                                }))
            << "LOTB's template reports: " << ::testing::PrintToString(templates);
        EXPECT_EQ(Reports("Report", "", "_RPT1_LOTA.txt").size(), 0u);
        EXPECT_EQ(Reports("MachineReport", "LOT0_", ".txt"),
                  (std::vector<std::vector<std::string>>{{"Input: 8", "Output: 8"}}))
            << "LOT0's statistics";
        EXPECT_EQ(Reports("MachineReport", "LOTB_", ".txt"),
                  (std::vector<std::vector<std::string>>{{"Input: 4", "Output: 4"}}))
            << "LOTB's statistics";
        EXPECT_EQ(Reports("MachineReport", "LOTA_", ".txt").size(), 0u);
    }
    // Each report in `folder` whose name begins with `start` and ends with `end`, its lines
    // without their CR, the reports in the order of their lines.
    std::vector<std::vector<std::string>> Reports(const std::string& folder,
                                                  const std::string& start,
                                                  const std::string& end) const
    {
        std::vector<std::vector<std::string>> reports;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(home_ / folder, ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() < start.size() + end.size() || name.rfind(start, 0) != 0 ||
                name.compare(name.size() - end.size(), end.size(), end) != 0)
                continue;
            std::vector<std::string> lines;
            for (std::string l : apptest::ReadLines(e.path())) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                lines.push_back(l);
            }
            reports.push_back(lines);
        }
        std::sort(reports.begin(), reports.end());
        return reports;
    }

    // One point: LOTB's start stopped at its write n, or its end at write n past the start's;
    // the restart left alone until it has recovered; the operator then starts LOTB if it never
    // started, sorts its units once, ends it, and ends side A's lot.
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(UpToTheFlow());
        const int starts = int(starts_.size());
        const std::vector<std::string> all = learned_;
        if (n <= starts) {
            learned_ = starts_;
            const ::testing::AssertionResult killed = KilledAt(
                n, [&] { (void)Menu("mnuStartLot"); }, [&] { return Started(kB) == 1; });
            learned_ = all;
            ASSERT_TRUE(killed);
        } else {
            ASSERT_NO_FATAL_FAILURE(Press());
            ASSERT_EQ(Started(kB), 1u) << History() << ::testing::PrintToString(Shown());
            ASSERT_TRUE(SortInto(67, kSorterB, kUnits, kUnits));
            learned_ = ends_;
            const ::testing::AssertionResult killed = KilledAt(
                n - starts, [&] { (void)Menu("mnuStartLot"); }, [&] { return Ended(kB) == 1; });
            learned_ = all;
            ASSERT_TRUE(killed);
        }
        const long yieldAtKill = AtStop("DB3.DBD84");
        env_["KAVRON_TEST_CLOCK"] = ClockIn(std::chrono::minutes(3));
        // The modal script follows the lot history on disk: LOTB started again if it never
        // did, its End Lot unless a close cut short was completed by the restart, then side A's.
        // A restart that finds otherwise once it has recovered is closed and started again with
        // the script for what it found.
        const auto restart = [&](bool started, bool ended) {
            Script next;
            if (!started) NewLotOn(next, 'B', "LOTB");
            if (!ended) EndLotOn(next, 'B');
            EndLotOn(next, 'A');
            ASSERT_NO_FATAL_FAILURE(Launch(next.Text(kLogin)));
            ASSERT_NO_FATAL_FAILURE(Recover());
        };
        bool started = Started(kB) > 0, ended = Ended(kB) > 0;
        ASSERT_NO_FATAL_FAILURE(restart(started, ended));
        EXPECT_LE(Get("DB3.DBD84"), yieldAtKill) << "the yield count raised from a stale copy";
        if (started != (Started(kB) > 0) || ended != (Ended(kB) > 0)) {
            Stop();
            started = Started(kB) > 0;
            ended = Ended(kB) > 0;
            ASSERT_NO_FATAL_FAILURE(restart(started, ended));
        }
        ExpectSideAUntouched();
        if (!started) {
            ASSERT_NO_FATAL_FAILURE(Press());
            ASSERT_TRUE(Until([&] { return Started(kB) == 1; }, "LOTB's start"));
        }
        if (n <= starts) {
            // LOT0's units stay LOT0's: sorter B counts LOTB's from nothing.
            EXPECT_EQ(Get(kSorterB), 0) << "LOT0's units in LOTB's bin";
            ASSERT_TRUE(SortInto(67, kSorterB, kUnits, kUnits));
        }
        if (!ended) {
            ASSERT_NO_FATAL_FAILURE(Press());
        }
        EXPECT_TRUE(Until([&] { return Ended(kB) == 1; }, "LOTB's end"));
        ExpectSideAUntouched();
        ASSERT_NO_FATAL_FAILURE(Press());
        EXPECT_TRUE(Until([&] { return Ended(kA) == 1; }, "LOTA's end"));
        Stop();
        ExpectWhole();
    }

    std::vector<std::string> starts_, ends_;
};

TEST_F(KillSweepSideBRunTest, KillSweepEachWriteOfSideBsLotKeepsEachSidesLotsWhole)
{
    ASSERT_NO_FATAL_FAILURE(UpToTheFlow());
    starts_ = Healthy([&] { Press(); }, [&] { return Started(kB) == 1; });
    ExpectSideAUntouched();
    EXPECT_EQ(Get(kSorterB), 0) << "LOT0's units in LOTB's bin";
    ASSERT_TRUE(SortInto(67, kSorterB, kUnits, kUnits));
    ends_ = Healthy([&] { Press(); }, [&] { return Ended(kB) == 1; });
    ExpectSideAUntouched();
    ASSERT_NO_FATAL_FAILURE(Press());
    EXPECT_TRUE(Until([&] { return Ended(kA) == 1; }, "LOTA's end"));
    Stop();
    ExpectWhole();
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> writes = starts_;
    writes.insert(writes.end(), ends_.begin(), ends_.end());
    ASSERT_NO_FATAL_FAILURE(Sweep("SideBLot", writes, [&](int n) { Point(n); }));
}

}  // namespace killsweeprun

namespace killsweeprun {

// A bag's scan on the handheld reader, for each kind of bag the variant labels: a sorter bin (bin
// 7 full at the bin-full limit of 5, cleared by "US 7"), an other reject bin (top vision's all
// reject on side A, RA20, its 5 units in DB12.DBW920, cleared by "UR 20" once the operator agreed
// to its retest) and a high-yield container (Can H7, its 5 units in DB84.DBW14, which the program
// zeroes itself). Each kind's scan is a code path of its own, so each has its own sweep. After
// the restart the operator scans the bag again only when it has no label; then the bag fills
// again and is scanned. Each bag has one label with its own count, its count is never raised
// from the full bag's copy, and the soft PLC is told of each bag's clear once (under a restart,
// or a power cut after the bag's label was recorded, at most once: the first bag's may be lost
// with the old soft PLC, which leaves the new one at 0).
struct BagKind {
    const char* name;
    const char* flow;      // the sweep's stream of points
    std::string settings;  // the kind's own part of the machine's settings
    std::string scan;      // what the reader reads
    std::string word;      // where the soft PLC counts the bag's units
    std::string shown;     // the bag as its scan's boxes name it
    std::string caption;   // their caption
    std::string form;      // the window that shows the program's copy of the bag's count
    std::string display;   // its edit, if it shows one
    std::string clear;     // the soft PLC's log of the bag's clear, if it takes one
};

void PrintTo(const BagKind& kind, std::ostream* os) { *os << kind.name; }

const std::string kOtherRejectOn = "[" + kKavron +
                                   "\\OtherRejectBin\\Settings]\r\n"
                                   "\"Activated\"=dword:00000001\r\n\r\n";
const std::string kContainersOn = "[" + kKavron +
                                  "\\PLC\\HYBDB]\r\n\"Activated\"=dword:00000001\r\n"
                                  "\"DB88DBW[ref+7]\"=dword:0000000c\r\n\r\n";

// The kinds whose bags the later-units sweep also takes.
const BagKind kSortBinBag{"SortBin",
                          "BagScan",
                          "",
                          "Bin A7",
                          "DB12.DBW12",
                          "A7",
                          "Bin Barcode Scanner - Label",
                          "frmDisplayBinsQty",
                          "txtMEditSortBin7Qty",
                          "MAILBOX US 7"};
const BagKind kOtherRejectBinBag{
    "OtherRejectBin", "BagScanOtherRejectBin", kOtherRejectOn,
    "Bin RA20",       "DB12.DBW920",           "RA20",
    "Bin Scan RA",    "TfrmVarianceCount",     "edtTopVisionAllRejectA",
    "MAILBOX UR 20"};

class KillSweepBagRunTest : public KillSweepRunTest, public ::testing::WithParamInterface<BagKind> {
protected:
    const BagKind& Kind() const { return GetParam(); }
    std::string AskAgain() const
    {
        return Kind().caption + ": The label of bin " + Kind().shown +
               " may not have come out: the program ended or the printer did not end the job; its "
               "count was not cleared.\r\nPrint the label again?";
    }
    void TearDown() override
    {
        Stop();
        reader_.reset();
        pty_.reset();
    }
    void Machine()
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        reader_.reset();
        pty_ = std::make_unique<kvtest::PtyPair>();
        reader_ = std::make_unique<handheldsim::Handheld>(pty_->FarFd());
        printer_ = std::make_unique<printersim::PrintServer>(printing_);
        ASSERT_TRUE(varianttest::ImportSettings(
            home_, "[" + kKavron +
                       "\\BinBarcode]\r\n\"ActivateScanner\"=dword:00000001\r\n"
                       "\"ComPort\"=dword:00000006\r\n\"BaudRate\"=\"9600\"\r\n"
                       "\"Parity\"=dword:00000000\r\n\"DataBits\"=\"8\"\r\n\"StopBits\"=\"1\"\r\n"
                       "\"PrinterName\"=\"" +
                       printer_->PrinterName() + "\"\r\n\r\n[" + kKavron +
                       "\\BinSorter\\Settings]\r\n\"BinQtyLimit\"=dword:00000005\r\n\r\n[" +
                       kLastUse + "]\r\n\"StartLotNo\"=\"LOTBAG\"\r\n\r\n" + Kind().settings));
        env_["KAVRON_SERIAL_MAP"] = "COM7=" + pty_->DevicePath();
    }
    // The program (again), its scanner's port open and its PLC link through two exchanges.
    void Up()
    {
        ASSERT_NO_FATAL_FAILURE(Launch("", false));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmSystemSetupForm", "lblStatus") == "Status:Connected"; }, 30s))
            << Text("frmSystemSetupForm", "lblStatus");
        ASSERT_TRUE(TwoExchanges());
    }
    // The bag full: its 5 units counted in the soft PLC and taken by the program (as the bin
    // display shows them, or through the worker's next pass).
    void Fill()
    {
        if (Kind().word == "DB12.DBW12") {
            ASSERT_TRUE(plc_.Command("BIN 7 5").ok);
        } else if (Kind().word == "DB84.DBW14") {
            ASSERT_TRUE(CountIntoContainer(Kind().word, 5));
        } else {
            ASSERT_TRUE(plc_.Command("SET " + Kind().word + " 5").ok);
        }
        if (!Kind().display.empty())
            ASSERT_TRUE(
                kvtest::WaitFor([&] { return Text(Kind().form, Kind().display) == "5"; }, 30s))
                << Text(Kind().form, Kind().display);
        ASSERT_TRUE(TwoExchanges());
    }
    void Scan() { EXPECT_EQ(reader_->Execute("SCAN " + Kind().scan).rfind("OK", 0), 0u); }
    // The bag labelled and its count cleared, in the soft PLC and in the program's copy (so
    // the next bag's units count from 0 there too).
    bool Labelled(size_t labels)
    {
        return printer_->Jobs().size() == labels && Get(Kind().word) == 0 &&
               (Kind().display.empty() || Text(Kind().form, Kind().display) == "0");
    }
    // The bag's count as the program shows it cleared, where it shows one.
    bool ShownCleared()
    {
        return Kind().display.empty() ? Get(Kind().word) == 0
                                      : Text(Kind().form, Kind().display) == "0";
    }
    // The bag's clears in `log` (the soft PLC's whole log, the replaced one's first).
    size_t Clears(const std::vector<std::string>& log) const
    {
        return size_t(std::count(log.begin(), log.end(), Kind().clear));
    }
    size_t Clears() { return Clears(Logged()); }
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(Machine());
        ASSERT_NO_FATAL_FAILURE(Up());
        ASSERT_NO_FATAL_FAILURE(Fill());
        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
        watched_ = {"DB3.DBD84", Kind().word};
        ASSERT_TRUE(KilledAt(
            n, [&] { Scan(); }, [&] { return Labelled(1); }));
        const long atKill = AtStop(Kind().word);
        ASSERT_NO_FATAL_FAILURE(Up());
        // Once the bag's record said it labelled, its units are the label's, whether its clear
        // went out before the cut or not: the fresh soft PLC starts the next bag at 0 once the
        // new process has given it its copies (a sort bin's or reject class's from its settings
        // as the model is made; a container's, the counts copy's block, at the block's first
        // read; two calls on it since the soft PLC started either way).
        const bool labelledBeforeTheCut =
            mode_ == kvtest::sweep::Mode::PowerCut && RecordedBeforeItsClear(n);
        if (labelledBeforeTheCut) {
            const std::string block = "CALLS " + Kind().word.substr(0, Kind().word.find('.'));
            ASSERT_TRUE(kvtest::WaitFor([&] { return plc_.Number(block) >= 2; }, 20s))
                << block << ": " << plc_.Number(block);
            EXPECT_EQ(Get(Kind().word), 0)
                << Kind().shown << " given the labelled bag's units back after the cut";
        }
        EXPECT_LE(Get(Kind().word), atKill)
            << Kind().shown << "'s count raised from the full bag's copy";
        // The operator looks once the program shows the soft PLC's count (the count window
        // takes a reject class's word a pass after the link is up).
        if (!Kind().display.empty())
            EXPECT_TRUE(kvtest::WaitFor(
                [&] {
                    return Text(Kind().form, Kind().display) == std::to_string(Get(Kind().word));
                },
                30s))
                << Text(Kind().form, Kind().display) << " shown, " << Get(Kind().word) << " in "
                << Kind().word;
        size_t labels = printer_->Jobs().size();
        if (labels == 0) {
            // The printer never had the label: the program was killed before its job was with
            // the printer, so the rescan prints it without asking whether it came out.
            const std::vector<std::string> before = Shown();
            const size_t asked = size_t(std::count(before.begin(), before.end(), AskAgain()));
            Scan();
            EXPECT_TRUE(kvtest::WaitFor([&] { return Labelled(1); }, 30s))
                << "the first bag: " << printer_->Jobs().size() << " labels, " << Kind().word
                << " at " << Get(Kind().word) << ": " << ::testing::PrintToString(Shown());
            const std::vector<std::string> shown = Shown();
            EXPECT_EQ(size_t(std::count(shown.begin(), shown.end(), AskAgain())), asked)
                << "asked about a label the printer never had";
            labels = printer_->Jobs().size();
        } else if (!ShownCleared()) {
            // Labelled, but the bag's count stands: the operator scans the bag again, which
            // clears it without a second label.
            Scan();
            EXPECT_TRUE(kvtest::WaitFor([&] { return Labelled(labels); }, 30s))
                << "the labelled bag: " << printer_->Jobs().size() << " labels, " << Kind().word
                << " at " << Get(Kind().word) << ": " << ::testing::PrintToString(Shown());
        }
        // Under a restart a clear posted as the soft PLC went may be lost with it, untaken or
        // taken with its log: the new one then counts the bag from 0 (the bag is labelled and
        // shown cleared above only with 0 in the new soft PLC), and no clear is owed it.
        // So under a power cut after the bag's record: its clear went to the soft PLC that went,
        // or to none, and the fresh one, given nothing back, is owed none.
        const size_t firstClears = Clears();
        if (!Kind().clear.empty()) {
            if (mode_ == kvtest::sweep::Mode::PlcRestart) {
                EXPECT_LE(firstClears, 1u) << "the first bag's clear";
            } else if (labelledBeforeTheCut) {
                EXPECT_LE(firstClears, 1u) << "the first bag's clear";
                EXPECT_EQ(firstClears, Clears(logged_))
                    << "the labelled bag's clear told the fresh soft PLC after the cut";
            } else {
                EXPECT_EQ(firstClears, 1u) << "the first bag's clear";
            }
        }
        ASSERT_NO_FATAL_FAILURE(Fill());
        Scan();
        EXPECT_TRUE(kvtest::WaitFor([&] { return Labelled(labels + 1); }, 30s))
            << "the next bag: " << printer_->Jobs().size() << " labels, " << Kind().word << " at "
            << Get(Kind().word) << ": " << ::testing::PrintToString(Shown());
        EXPECT_EQ(Labels(), std::vector<std::string>(labels + 1, "5")) << "each bag's count";
        if (!Kind().clear.empty()) EXPECT_EQ(Clears(), firstClears + 1) << "the next bag's clear";
    }
    // The first of the learned writes from `at` whose name begins with `start`.
    size_t LearnedFrom(size_t at, const std::string& start) const
    {
        while (at < learned_.size() && learned_[at].rfind(start, 0) != 0) ++at;
        return at;
    }
    // The bag's record that its label is out: the first store flush after the label.
    size_t LabelRecord() const
    {
        return LearnedFrom(LearnedFrom(0, "frame printer"), "store flush");
    }
    // The n-th write comes after the bag's record and before its clear (the mailbox command, or
    // the program's own lowering of the word).
    bool RecordedBeforeItsClear(int n) const
    {
        const size_t record = LabelRecord();
        const std::string clear =
            Kind().clear.empty() ? "plc " + Kind().word + " 0" : "mailbox" + Kind().clear.substr(7);
        const size_t cleared = LearnedFrom(record, clear);
        return cleared < learned_.size() && size_t(n - 1) >= record && size_t(n - 1) < cleared;
    }
    // The count each label gives its bag.
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> counts;
        for (const std::string& job : printer_->Jobs()) counts.push_back(LabelCount(job));
        return counts;
    }
    static std::string LabelCount(const std::string& job);

    std::unique_ptr<kvtest::PtyPair> pty_;
    std::unique_ptr<handheldsim::Handheld> reader_;
    printersim::PrintServer::Options printing_;  // the printer each machine gets
    std::unique_ptr<printersim::PrintServer> printer_;
};

TEST_P(KillSweepBagRunTest, KillSweepEachWriteOfABagsScanLeavesItOneLabelWithItsCount)
{
    ASSERT_NO_FATAL_FAILURE(Machine());
    ASSERT_NO_FATAL_FAILURE(Up());
    ASSERT_NO_FATAL_FAILURE(Fill());
    const std::vector<std::string> writes = Healthy([&] { Scan(); }, [&] { return Labelled(1); });
    ASSERT_EQ(Labels(), std::vector<std::string>{"5"}) << "the healthy bag's label";
    ASSERT_NO_FATAL_FAILURE(Sweep(Kind().flow, writes, [&](int n) { Point(n); }));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, KillSweepBagRunTest,
    ::testing::Values(kSortBinBag, kOtherRejectBinBag,
                      BagKind{"Container", "BagScanContainer", kContainersOn, "Can H7",
                              "DB84.DBW14", "Can H7", "Printer", "", "", ""}),
    [](const ::testing::TestParamInfo<BagKind>& info) { return std::string(info.param.name); });

// The same scan of a sort bin's or a reject class's full bag, with 2 more units counted into it
// while its label is with a printer that has read the job and not let it go: the label's count is
// 5, the 2 are the next bag's. A power cut at any write of the scan once the bag's record says it
// labelled leaves the fresh soft PLC with none of the labelled 5 and, given back once, the 2, which
// the program shows as the bin's count; whether the clear went out before the cut, and was seen
// done or not, makes no difference.
class KillSweepBagLaterUnitsRunTest : public KillSweepBagRunTest {
protected:
    KillSweepBagLaterUnitsRunTest() { printing_.chatterMs = 200; }
    // The program's copy of the bag's count as it shows it.
    std::string ShownCount() { return Text(Kind().form, Kind().display); }
    // The scan, the 2 counted once the printer has the label and read by the program before the
    // printer lets the job go; what the program does not live to see is left out.
    void ScanWithLaterUnits()
    {
        const pid_t pid = program_->pid();
        Scan();
        const bool read = kvtest::WaitFor(
            [&] { return printer_->WaitForJobsRead(1, 0) || kvtest::sweep::Gone(pid); }, 30s);
        // Sorted into a sort bin, as its bag filled; counted in a reject class's word.
        const std::string more =
            Kind().word == "DB12.DBW12" ? "BIN 7 2" : "BUMP " + Kind().word + " 2";
        if (read && !kvtest::sweep::Gone(pid) && plc_.Command(more).ok)
            (void)kvtest::WaitFor([&] { return kvtest::sweep::Gone(pid) || ShownCount() == "7"; },
                                  30s);
        printer_->SetChatter(0);
    }
    // The label out, and its clear through with the 2 left in the bag.
    bool ThroughWithTheLaterUnits()
    {
        return printer_->Jobs().size() == 1 && Get(Kind().word) == 2 && ShownCount() == "2";
    }
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(Machine());
        ASSERT_NO_FATAL_FAILURE(Up());
        ASSERT_NO_FATAL_FAILURE(Fill());
        watched_ = {"DB3.DBD84", Kind().word};
        ASSERT_TRUE(KilledAt(
            n, [&] { ScanWithLaterUnits(); }, [&] { return ThroughWithTheLaterUnits(); }));
        const long atKill = AtStop(Kind().word);
        ASSERT_NO_FATAL_FAILURE(Up());
        // The program has read what the new soft PLC was given.
        EXPECT_TRUE(
            kvtest::WaitFor([&] { return ShownCount() == std::to_string(Get(Kind().word)); }, 30s))
            << ShownCount() << " shown, " << Get(Kind().word) << " in " << Kind().word;
        ASSERT_TRUE(plc_.Command("SYNC 20").ok);
        if (size_t(n - 1) < LabelRecord()) {
            EXPECT_LE(Get(Kind().word), atKill)
                << Kind().shown << "'s count raised from the full bag's copy";
            return;
        }
        EXPECT_EQ(Get(Kind().word), 2)
            << Kind().shown << ": the units counted after the label, in the fresh soft PLC";
        EXPECT_TRUE(kvtest::WaitFor([&] { return ShownCount() == "2"; }, 30s))
            << Kind().shown << "'s count shown: " << ShownCount();
        EXPECT_EQ(Labels(), std::vector<std::string>{"5"}) << "the bag's label";
    }
};

TEST_P(KillSweepBagLaterUnitsRunTest,
       PowerCutAtEachWriteOfABagsScanGivesTheFreshSoftPlcTheUnitsAfterTheLabelBack)
{
    ASSERT_NO_FATAL_FAILURE(Machine());
    ASSERT_NO_FATAL_FAILURE(Up());
    ASSERT_NO_FATAL_FAILURE(Fill());
    const std::vector<std::string> writes =
        Healthy([&] { ScanWithLaterUnits(); }, [&] { return ThroughWithTheLaterUnits(); });
    ASSERT_EQ(Labels(), std::vector<std::string>{"5"}) << "the healthy bag's label";
    std::vector<kvtest::sweep::Mode> modes = kvtest::sweep::Modes();
    std::erase_if(modes, [](kvtest::sweep::Mode m) { return m != kvtest::sweep::Mode::PowerCut; });
    ASSERT_NO_FATAL_FAILURE(Sweep(
        std::string(Kind().flow) + "LaterUnits", writes, [&](int n) { Point(n); }, modes));
}

INSTANTIATE_TEST_SUITE_P(Kinds, KillSweepBagLaterUnitsRunTest,
                         ::testing::Values(kSortBinBag, kOtherRejectBinBag),
                         [](const ::testing::TestParamInfo<BagKind>& info) {
                             return std::string(info.param.name);
                         });

// A setup's OK: Machine Data Setup's Save & Send with bin limit 7 over the 2000 in force, by a
// supervisor. Once "Sending Done" was shown the restart keeps 7 and hands the soft PLC no other
// limit; before it, the operator presses Save & Send again; either way the limit stored and the
// soft PLC's last are 7.
class KillSweepSetupRunTest : public KillSweepRunTest {
protected:
    const std::string kKey = "HKEY_CURRENT_USER\\Software\\KAVRON\\MachineData";
    void Up()
    {
        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
        ASSERT_NO_FATAL_FAILURE(Launch(kSupervisor));
        ASSERT_TRUE(TwoExchanges());
        ASSERT_TRUE(kvtest::WaitFor([&] { return !Limits().empty(); }, 30s))
            << "no bin limit handed to the soft PLC at the start";
    }
    // The bin limits the soft PLC took since the log was cleared, in order.
    std::vector<std::string> Limits()
    {
        std::vector<std::string> limits;
        for (const std::string& l : plc_.Command("LOG").lines)
            if (l.rfind("MAILBOX BL ", 0) == 0) limits.push_back(l.substr(11));
        return limits;
    }
    void SaveAndSend()
    {
        (void)op_.Command("CLICK frmMachineDataSetup ctlTabBinSorter");
        (void)op_.Command("SET frmMachineDataSetup meBinLimit 00007");
        (void)op_.Command("CLICK frmMachineDataSetup btnSaveAndSend");
    }
    bool Sent() const
    {
        const std::vector<std::string> shown = Shown();
        return std::count(shown.begin(), shown.end(), "Machine Data Setup: Sending Done") > 0;
    }
    // Whether the box `shown` ("caption: text") was shown.
    bool ShownBox(const std::string& shown) const
    {
        const std::vector<std::string> boxes = Shown();
        return std::count(boxes.begin(), boxes.end(), shown) > 0;
    }
    // A point of a setup's OK that closes the program: a fresh machine (`up` brings the program
    // up), the OK killed at its write `n`, the program up again; `saved` is whether the OK had
    // said so by then.
    void KilledInOk(int n, const std::function<void()>& up, const std::function<void()>& ok,
                    const std::function<bool()>& said, bool& saved)
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        ASSERT_NO_FATAL_FAILURE(up());
        ASSERT_TRUE(KilledAt(n, ok, said));
        saved = said();
        ASSERT_NO_FATAL_FAILURE(up());
    }
    // The writes of a setup's OK that closes the program, run healthy: the supervisor's close
    // as the OK runs it leaves the program up when the close is refused; a close that ends it
    // leaves its writes in the file `name`.
    std::vector<std::string> HealthyClosing(const std::string& name,
                                            const std::function<void()>& ok,
                                            const std::function<bool()>& saved)
    {
        const fs::path listed = home_ / name;
        EXPECT_TRUE(op_.Command("STORE HOLD").ok);
        EXPECT_TRUE(op_.Command("WRITES EXIT " + listed.string()).ok);
        ok();
        EXPECT_TRUE(kvtest::WaitFor([&] { return saved() || !program_->Running(); }, 60s));
        std::vector<std::string> writes;
        if (program_->Running()) writes = op_.Command("WRITES").lines;
        Stop();
        if (writes.empty()) writes = apptest::ReadLines(listed);
        return writes;
    }
    // Sent, and then the soft PLC restarted under the program: the new one gets the sent limit.
    void WhileRunningAfterTheRestart() override
    {
        if (!Sent()) return;
        EXPECT_TRUE(
            kvtest::WaitFor([&] { return !Limits().empty() && Limits().back() == "7"; }, 30s))
            << "the restarted soft PLC's limits: " << ::testing::PrintToString(Limits());
    }
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        ASSERT_NO_FATAL_FAILURE(Up());
        ASSERT_TRUE(KilledAt(
            n, [&] { SaveAndSend(); }, [&] { return Sent(); }));
        const bool sent = Sent();
        ASSERT_NO_FATAL_FAILURE(Up());
        if (sent) {
            EXPECT_EQ(Limits(), std::vector<std::string>{"7"})
                << "the restart after \"Sending Done\" handed the soft PLC another limit";
        } else {
            SaveAndSend();
            EXPECT_TRUE(Sent()) << ::testing::PrintToString(Shown());
            ASSERT_FALSE(Limits().empty());
            EXPECT_EQ(Limits().back(), "7");
        }
        Stop();
        EXPECT_EQ(varianttest::ExportIntegers(home_, kKey)[kKey + "\\BinLimit"], 7);
    }
};

TEST_F(KillSweepSetupRunTest, KillSweepEachWriteOfMachineDataSaveAndSendKeepsTheSentLimit)
{
    ASSERT_NO_FATAL_FAILURE(FreshMachine());
    ASSERT_NO_FATAL_FAILURE(Up());
    const std::vector<std::string> writes = Healthy([&] { SaveAndSend(); }, [&] { return Sent(); });
    ASSERT_NO_FATAL_FAILURE(Sweep("MachineDataSaveAndSend", writes, [&](int n) { Point(n); }));
}

// System Setup's OK, by a supervisor: the QA sample quantity 40 (which the soft PLC takes too,
// DB51.DBW14) and the scan rate 250 over the 25 and 300 in force, on two pages; the OK closes the
// program for the restart that takes them. Killed at any write, the restart holds both old values
// or both new ones, and the soft PLC holds the quantity the settings hold; once "Setting saved"
// was shown, the new ones. Before it, the supervisor presses OK again.
class KillSweepSystemSetupRunTest : public KillSweepSetupRunTest {
protected:
    const std::string kKey = "HKEY_CURRENT_USER\\Software\\ORVO\\Test";
    static constexpr long kQa = 40, kScanRate = 250;
    // The program up as for Machine Data Setup; its start handed the soft PLC the quantity the
    // settings hold.
    void Up()
    {
        ASSERT_TRUE(plc_.Command("SET DB51.DBW14 0").ok);
        ASSERT_NO_FATAL_FAILURE(KillSweepSetupRunTest::Up());
        const long qa = Stored("QASampleValue");
        EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB51.DBW14") == qa; }, 30s))
            << "the start handed the soft PLC " << Get("DB51.DBW14") << ", the settings hold "
            << qa;
    }
    long Stored(const std::string& name)
    {
        auto values = varianttest::ExportIntegers(home_, kKey);
        const auto it = values.find(kKey + "\\" + name);
        return it == values.end() ? -1 : long(it->second);
    }
    void Ok()
    {
        (void)op_.Command("SHOW frmSystemSetupForm");
        (void)OnItsPage("SET frmSystemSetupForm txtSampleQty " + std::to_string(kQa));
        (void)OnItsPage("SET frmSystemSetupForm txtScanRate " + std::to_string(kScanRate));
        (void)op_.Command("CLICK frmSystemSetupForm btnOK");
    }
    bool Saved() const
    {
        return ShownBox(
            "System Setup: Note: Setting saved !\nKAVRON will be close for setting "
            "to be taken effect.\nAfter re-launch KAVRON, please perform stepper and "
            "servo reference");
    }
    void Point(int n, long oldQa, long oldScanRate)
    {
        bool saved = false;
        ASSERT_NO_FATAL_FAILURE(KilledInOk(
            n, [&] { Up(); }, [&] { Ok(); }, [&] { return Saved(); }, saved));
        const long qa = Stored("QASampleValue"), scanRate = Stored("ScanRate");
        EXPECT_TRUE((qa == kQa && scanRate == kScanRate) ||
                    (qa == oldQa && scanRate == oldScanRate))
            << "the settings hold the quantity " << qa << " and the scan rate " << scanRate;
        if (saved) EXPECT_EQ(qa, kQa) << "said saved, and the restart brought the old values back";
        EXPECT_EQ(Get("DB51.DBW14"), qa) << "the soft PLC's quantity is not the settings'";
        if (qa != kQa || scanRate != kScanRate) {
            Ok();
            EXPECT_TRUE(Saved()) << ::testing::PrintToString(Shown());
        }
        Stop();
        EXPECT_EQ(Stored("QASampleValue"), kQa);
        EXPECT_EQ(Stored("ScanRate"), kScanRate);
        EXPECT_EQ(Get("DB51.DBW14"), kQa);
    }
};

TEST_F(KillSweepSystemSetupRunTest, KillSweepEachWriteOfSystemSetupsOkKeepsOneSetOfValues)
{
    ASSERT_NO_FATAL_FAILURE(FreshMachine());
    ASSERT_NO_FATAL_FAILURE(Up());
    const long oldQa = Stored("QASampleValue"), oldScanRate = Stored("ScanRate");
    ASSERT_NE(oldQa, kQa);
    ASSERT_NE(oldScanRate, kScanRate);
    const std::vector<std::string> writes = HealthyClosing(
        "system-setup-writes.txt", [&] { Ok(); }, [&] { return Saved(); });
    ASSERT_TRUE(Saved()) << ::testing::PrintToString(Shown());
    EXPECT_EQ(Stored("QASampleValue"), kQa);
    ASSERT_NO_FATAL_FAILURE(
        Sweep("SystemSetupOk", writes, [&](int n) { Point(n, oldQa, oldScanRate); }));
}

// Module Setup's OK, by a supervisor: test station 1 ticked on the modules page and the tape log
// on the tape page; the OK closes the program for the restart that takes them. Killed at any
// write, the restart holds both old switches or both new ones; once "Setting saved" was shown,
// the new ones. Before it, the supervisor presses OK again.
class KillSweepModuleSetupRunTest : public KillSweepSetupRunTest {
protected:
    const std::string kModules = "HKEY_CURRENT_USER\\Software\\Kavron\\Modules";
    // A stored switch, -1 when none is stored; the key's name is matched without its case, which
    // the key's first writer set.
    long Stored(const std::string& key, const std::string& name)
    {
        for (const auto& [stored, value] : varianttest::ExportIntegers(home_, key))
            if (UpperCase(stored) == UpperCase(key + "\\" + name)) return value;
        return -1;
    }
    std::pair<long, long> Switches()
    {
        return {Stored(kModules, "Test1"), Stored(kModules, "ActivateTapeLogFeature")};
    }
    void Ok()
    {
        (void)op_.Command("SHOW frmModuleSetupForm");
        (void)OnItsPage("CHECK frmModuleSetupForm cbTest1 1");
        (void)OnItsPage("CHECK frmModuleSetupForm cbActivateTapeLogFeature 1");
        (void)op_.Command("CLICK frmModuleSetupForm btnOK");
    }
    bool Saved() const
    {
        return ShownBox(
            "Module Setup: Note: Setting saved !\nKavron will be close for setting "
            "to be taken effect.\nAfter re-launch Kavron, please perform stepper and "
            "servo reference");
    }
    void Point(int n, std::pair<long, long> old)
    {
        const std::pair<long, long> now{1, 1};
        bool saved = false;
        ASSERT_NO_FATAL_FAILURE(KilledInOk(
            n, [&] { Up(); }, [&] { Ok(); }, [&] { return Saved(); }, saved));
        const std::pair<long, long> held = Switches();
        EXPECT_TRUE(held == now || held == old)
            << "the settings hold test station 1 at " << held.first << " and the tape log at "
            << held.second;
        if (saved) EXPECT_EQ(held, now) << "said saved, and the restart brought the old back";
        if (held != now) {
            Ok();
            EXPECT_TRUE(kvtest::WaitFor([&] { return Saved() || !program_->Running(); }, 60s))
                << ::testing::PrintToString(Shown());
        }
        Stop();
        EXPECT_EQ(Switches(), now);
    }
};

TEST_F(KillSweepModuleSetupRunTest, KillSweepEachWriteOfModuleSetupsOkKeepsOneSetOfValues)
{
    ASSERT_NO_FATAL_FAILURE(FreshMachine());
    ASSERT_NO_FATAL_FAILURE(Up());
    const std::pair<long, long> old = Switches();
    ASSERT_NE(old.first, 1);
    ASSERT_NE(old.second, 1);
    const std::vector<std::string> writes = HealthyClosing(
        "module-setup-writes.txt", [&] { Ok(); }, [&] { return Saved(); });
    ASSERT_TRUE(Saved()) << ::testing::PrintToString(Shown());
    EXPECT_EQ(Switches(), (std::pair<long, long>{1, 1}));
    ASSERT_NO_FATAL_FAILURE(Sweep("ModuleSetupOk", writes, [&](int n) { Point(n, old); }));
}

// A host's lot start: the QM host's order on its lot channel ("LNP;"), the SECS/GEM host's recipe
// select (PP-SELECT, with the machine online: its new lot asked of the QM host, "HLNP"), and the
// offline dialog the Start Lot window's "S.GEM New Lot " opens (its entries asked of the QM host
// the same way). A lot ran before, started and ended by the operator with the hosts on (LOTG, 5
// units): the host's lot gets none of its counts, and each host hears of each lot once. After the
// restart, a lot that did not start is asked for again as its host would (the QM host's order or
// the SECS/GEM host's select repeated, the operator's dialog filled again); a lot that started is
// the window's; then 3 units and the operator's End Lot. Each peer hears of the start once, a lot
// the kill left stored from the restarted program's links: the QM host's order answered with its
// echo once, a SECS/GEM lot's start told to the QM host once ("LNP;" with the lot) and the remote
// one to the SECS/GEM host (event 103) once; and the SECS/GEM link's lot record, which its unit
// events carry, is the lot's.
enum class HostStart { QmOrder, SecsGemRemote, SecsGemOffline };

struct HostFlow {
    const char* name;
    HostStart start;
    // The QM host is the lot's master: the End Lot asks it to end the lot ("LE") first.
    bool qmMaster = false;
    // In CI's seeded sample; the rest are swept by scripts/kill-sweep only.
    bool sampled = true;
    // The lot is closed by the SECS/GEM host's remote abort, which asks the QM master to abort
    // the lot ("LA"), in place of the operator's End Lot.
    bool hostAborts = false;
};
void PrintTo(const HostFlow& f, std::ostream* os) { *os << f.name; }

class KillSweepHostLotRunTest : public KillSweepRunTest,
                                public ::testing::WithParamInterface<HostFlow> {
protected:
    static constexpr const char* kLot = "LOTH";
    const std::string kOrder = "LNP;LOTH;DEMO-SOT23;OP5;P-100;G1";
    // What the SECS/GEM lot's start tells the QM host once the lot started.
    const std::string kResult = "LNP;LOTH;DEMO-SOT23;OP5;P-5;";
    // The lot before the host's, started and ended by the operator with the hosts on, and its
    // units: the host's lot gets none of its counts, and each host hears of each lot once.
    static constexpr const char* kBefore = "LOTG";
    static constexpr long kBeforeUnits = 5;
    // What the operator's SECS/GEM start of the lot before tells the QM host.
    const std::string kBeforeResult = "LNP;LOTG;DEMO-SOT23;OP5;P-5;";
    static std::string OfflineDialog(const std::string& lot)
    {
        return "frmSecsGEMCreateNewLot|txtPPID=RCP1|txtLotID=" + lot +
               "|txtOperatorID=OP5|txtProductNo=P-5|btnOK";
    }
    const std::string kOfflineDialog = OfflineDialog(kLot);
    HostStart start() const { return GetParam().start; }
    bool secsGem() const { return start() != HostStart::QmOrder; }

    void TearDown() override
    {
        Stop();
        StopHosts();
    }
    // A fresh machine beside the QM host and, for the SECS/GEM flows, the converter.
    void Machine()
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        ASSERT_NO_FATAL_FAILURE(StartHosts(secsGem()));
    }
    // The program (again) with `script`, connected to its hosts, the SECS/GEM host putting the
    // machine online.
    void Up(const std::string& script)
    {
        ASSERT_NO_FATAL_FAILURE(Launch(script));
        ASSERT_NO_FATAL_FAILURE(HostsUp());
        ASSERT_TRUE(TwoExchanges());
    }
    // The modal script of a run: (`lotBefore`) the operator's start and end of the lot before,
    // the offline dialog's press and entries once for each start the operator makes through it,
    // then End Lot.
    std::string ScriptFor(int offlineStarts, bool endLot, bool lotBefore = false) const
    {
        std::string s = kSupervisor;
        // The QM host's reply waits (the new lot's "HLNP", the end's) are left to its answer.
        for (int i = 0; i < 3; ++i) s += "frmVisionWait|~btnCancel\n";
        if (lotBefore) {
            s += secsGem() ? "frmStartLot|btnSecsGemNewLot|btnClose\n" + OfflineDialog(kBefore)
                           : CreateNewLot(kBefore, true) + "\n" + kNewLotByChipType;
            s += "\n" + kEndLot + "\n";
        }
        for (int i = 0; i < offlineStarts; ++i)
            s += "frmStartLot|btnSecsGemNewLot|btnClose\n" + kOfflineDialog + "\n";
        if (endLot) s += kEndLot + "\n";
        return s;
    }
    // The host's or the operator's start of the lot; how many answers it is owed.
    void Take()
    {
        switch (start()) {
            case HostStart::QmOrder:
                (void)host_->SendOrder(kOrder);
                break;
            case HostStart::SecsGemRemote:
                selectTid_ = std::to_string(++tid_);
                (void)converter_->SendCommand(
                    "PP-SELECT", "EQ01", selectTid_,
                    "PPID,RCP1;LOTID,LOTH;OPID,OP5;LOTQTY,1000;PRODUCT,P-5");
                break;
            case HostStart::SecsGemOffline:
                (void)Menu("mnuStartLot");
                break;
        }
    }
    size_t Count(const std::vector<std::string>& in, const std::string& what) const
    {
        return size_t(std::count(in.begin(), in.end(), what));
    }
    size_t Events103() const
    {
        size_t n = 0;
        for (const secsgemsim::Frame& f : converter_->Frames())
            n += f.Value("EVENT_ID") == "103" && f.raw.find("101,LOTH") != std::string::npos;
        return n;
    }
    // The start through as its host sees it.
    bool Done()
    {
        if (LotLines(kLot, "started.") != 1) return false;
        switch (start()) {
            case HostStart::QmOrder:
                return Count(varianttest::Payloads(*host_), kOrder) == 1;
            case HostStart::SecsGemRemote: {
                secsgemsim::Frame ack;
                return converter_->FindReply("CMD_ACK", selectTid_, ack) && Events103() == 1;
            }
            case HostStart::SecsGemOffline:
                return Count(varianttest::Payloads(*host_), kResult) == 1 &&
                       Text("frmMainForm", "txtLotNo") == kLot;
        }
        return false;
    }
    // The lot before the host's: started by the operator (through the SECS/GEM offline dialog
    // where that host is on), sorted into and ended, each host told.
    void LotBefore()
    {
        lotBefore_ = true;
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_TRUE(kvtest::WaitFor([&] { return LotLines(kBefore, "started.") == 1; }, 60s))
            << ::testing::PrintToString(Shown());
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), kBefore) << ::testing::PrintToString(Shown());
        ASSERT_TRUE(Sort(kBeforeUnits, kBeforeUnits));
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_TRUE(kvtest::WaitFor([&] { return LotLines(kBefore, "ended.") == 1; }, 60s))
            << ::testing::PrintToString(Shown());
        if (secsGem())
            ASSERT_TRUE(kvtest::WaitFor([&] { return LotEvents("102", kBefore) >= 1; }, 60s))
                << "the lot before's end never told to the SECS/GEM host";
    }
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(Machine());
        ASSERT_NO_FATAL_FAILURE(
            Up(ScriptFor(start() == HostStart::SecsGemOffline ? 1 : 0, false, true)));
        ASSERT_NO_FATAL_FAILURE(LotBefore());
        ASSERT_TRUE(KilledAt(
            n, [&] { Take(); }, [&] { return Done(); }));
        const long yieldAtKill = AtStop("DB3.DBD84");
        // The restart tells a lot the kill left stored without its "started." line as started
        // and continues it: the offline dialog's script is the one for the lot as the restarted
        // program holds it.
        const bool offline = start() == HostStart::SecsGemOffline;
        env_["KAVRON_TEST_CLOCK"] = ClockIn(std::chrono::minutes(3));
        bool started = LotLines(kLot, "started.") > 0;
        ASSERT_NO_FATAL_FAILURE(Up(ScriptFor(offline && !started ? 1 : 0, true)));
        ASSERT_NO_FATAL_FAILURE(Recover());
        if (!started && LotLines(kLot, "started.") > 0) {
            started = true;
            if (offline) {
                Stop();
                ASSERT_NO_FATAL_FAILURE(Up(ScriptFor(0, true)));
                ASSERT_NO_FATAL_FAILURE(Recover());
            }
        }
        EXPECT_LE(Get("DB3.DBD84"), yieldAtKill) << "the yield count raised from a stale copy";
        if (started) {
            EXPECT_EQ(Text("frmMainForm", "txtLotNo"), kLot) << "the restarted program's lot";
        }
        // The host that had no answer asks again; the operator presses again.
        switch (start()) {
            case HostStart::QmOrder:
                // A lot the kill left stored owes the order its echo, which the restarted link
                // gives when it connects: that host has its answer and orders nothing again.
                if (started) {
                    EXPECT_TRUE(kvtest::WaitFor(
                        [&] { return Count(varianttest::Payloads(*host_), kOrder) == 1; }, 60s))
                        << "the order of the lot started never answered: "
                        << ::testing::PrintToString(varianttest::Payloads(*host_));
                } else {
                    EXPECT_EQ(varianttest::Answer(*host_, kOrder, "LNP", 120s), kOrder)
                        << "the host's repeat";
                }
                break;
            case HostStart::SecsGemRemote:
                // The select is acknowledged before the lot starts: a host that never heard
                // its lot start (event 103) selects it again.
                if (!started) {
                    ASSERT_NO_FATAL_FAILURE(Take());
                    secsgemsim::Frame ack;
                    EXPECT_TRUE(kvtest::WaitFor(
                        [&] { return converter_->FindReply("CMD_ACK", selectTid_, ack); }, 120s))
                        << "the repeated select never answered";
                    EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;
                }
                break;
            case HostStart::SecsGemOffline:
                if (!started) Take();
                break;
        }
        ASSERT_TRUE(kvtest::WaitFor([&] { return LotLines(kLot, "started.") >= 1; }, 60s))
            << ::testing::PrintToString(Shown());
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), kLot) << ::testing::PrintToString(Shown());
        ASSERT_NO_FATAL_FAILURE(Finish());
    }
    // The lot's 3 units and the operator's End Lot, the program closed, and the lot and its
    // peers checked.
    void Finish()
    {
        ASSERT_TRUE(Sort(3, 3));
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_NO_FATAL_FAILURE(Closed(3));
        if (secsGem()) {
            // The record the SECS/GEM link's unit and reel events carry is the lot's, as the
            // program kept it to its end.
            const std::string key = kKavron + "\\VelmSECSGEM";
            std::map<std::string, std::string> saved = varianttest::ExportStrings(home_, key);
            EXPECT_EQ(saved[key + "\\LotID"], kLot) << "the SECS/GEM link's lot record";
            EXPECT_EQ(saved[key + "\\PPID"], "RCP1") << "the SECS/GEM link's lot record";
        }
    }
    // The lot's end through (its `units` in it), the program closed, and the lots and their
    // peers checked.
    void Closed(long units)
    {
        EXPECT_TRUE(kvtest::WaitFor([&] { return LotLines(kLot, "ended.") >= 1; }, 60s))
            << ::testing::PrintToString(Shown());
        // The SECS/GEM host's end event, owed since the close began, goes once the link takes
        // it.
        if (secsGem())
            EXPECT_TRUE(kvtest::WaitFor([&] { return LotEvents("102", kLot) >= 1; }, 60s))
                << "the lot's end never told to the SECS/GEM host";
        Stop();
        if (lotBefore_)
            CheckLots({{kBefore, kBeforeUnits}, {kLot, units}});
        else
            CheckLots({{kLot, units}});
        ExpectPeersToldOnce();
    }
    void ExpectPeersToldOnce()
    {
        const std::vector<std::string> payloads = varianttest::Payloads(*host_);
        // The QM host's order is answered once: its lot's start, owed across a kill.
        if (!secsGem())
            EXPECT_EQ(Count(payloads, kOrder), 1u) << ::testing::PrintToString(payloads);
        // The SECS/GEM lot's start is told to the QM host, and only the host's own (remote)
        // start to the SECS/GEM host (event 103).
        if (secsGem()) {
            EXPECT_EQ(Count(payloads, kResult), 1u) << ::testing::PrintToString(payloads);
            EXPECT_EQ(Events103(), start() == HostStart::SecsGemRemote ? 1u : 0u)
                << "the SECS/GEM host's lot start event";
        }
        // The operator's End Lot is told to the SECS/GEM host once (event 102 of the lot).
        if (secsGem()) EXPECT_EQ(LotEvents("102", kLot), 1u) << "the lot's end event";
        // So is the lot before, its start told to the QM host once and to the SECS/GEM host as
        // no start of its own.
        if (lotBefore_ && secsGem()) {
            EXPECT_EQ(Count(payloads, kBeforeResult), 1u) << ::testing::PrintToString(payloads);
            EXPECT_EQ(LotEvents("102", kBefore), 1u) << "the lot before's end event";
            EXPECT_EQ(LotEvents("103", kBefore), 0u) << "the lot before's start event";
        }
    }

    std::string selectTid_;
    bool lotBefore_ = false;  // the run began with the lot before
};

TEST_P(KillSweepHostLotRunTest, KillSweepEachWriteOfTheHostsStartLeavesTheLotWhole)
{
    ASSERT_NO_FATAL_FAILURE(Machine());
    ASSERT_NO_FATAL_FAILURE(
        Up(ScriptFor(start() == HostStart::SecsGemOffline ? 1 : 0, true, true)));
    ASSERT_NO_FATAL_FAILURE(LotBefore());
    const std::vector<std::string> writes = Healthy([&] { Take(); }, [&] { return Done(); });
    ASSERT_FALSE(HasFailure()) << ::testing::PrintToString(Shown()) << "\nlots: "
                               << ::testing::PrintToString(
                                      apptest::ReadLines(home_ / "LotInfo.Log"))
                               << "\nshown: " << Text("frmMainForm", "txtLotNo")
                               << ", events 103: " << (secsGem() ? Events103() : 0);
    // The healthy lot runs to its end as the killed ones do.
    ASSERT_NO_FATAL_FAILURE(Finish());
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(Sweep(GetParam().name, writes, [&](int n) { Point(n); }));
}

INSTANTIATE_TEST_SUITE_P(HostFlows, KillSweepHostLotRunTest,
                         ::testing::Values(HostFlow{"QmOrder", HostStart::QmOrder},
                                           HostFlow{"SecsGemRemote", HostStart::SecsGemRemote},
                                           HostFlow{"SecsGemOffline", HostStart::SecsGemOffline}),
                         [](const ::testing::TestParamInfo<HostFlow>& info) {
                             return std::string(info.param.name);
                         });

// End Lot with the hosts on, after the host's start of the lot and 4 units sorted into it: the
// QM host on its lot channel and, for the SECS/GEM starts, the converter; with the QM host the
// lot's master, the End Lot asks it to end the lot ("LE", the lot-handling dialog's End Lot)
// before the lot is closed. Killed at any write, the lot has one start and one end with its 4
// units, the SECS/GEM host hears the lot's end (event 102) once, and the QM host is asked "LE"
// once, or a second time only where the first ask's verdict was never seen (the restart's End
// Lot then asks again, the host refuses, and the lot is taken as ended by the host, with its
// box). The host's start is told once as in the start's own sweep. The host's remote abort
// closes the lot the same way, asking the QM master "LA" in place of "LE": after a restart with
// the lot still open the operator's End Lot completes it, asking the abort again where it may
// have gone out (its mark on disk) and the host's refusal then taken as its abort.
class KillSweepHostEndRunTest : public KillSweepHostLotRunTest {
protected:
    static constexpr long kUnits = 4;
    bool master() const { return GetParam().qmMaster; }
    // A fresh machine beside its hosts, the QM host the lot's master if the flow says so.
    void EndMachine()
    {
        ASSERT_NO_FATAL_FAILURE(Machine());
        if (master())
            ASSERT_TRUE(varianttest::ImportSettings(
                home_, "[" + kKavron + "\\QuelmMaster]\r\n\"Activated\"=dword:00000001\r\n\r\n"));
    }
    // The program's script: the flow's start (if the operator's) and End Lot, and the QM
    // master's lot-handling dialog answered with its End Lot.
    std::string EndScript(bool offlineStart) const
    {
        return ScriptFor(offlineStart ? 1 : 0, true) + (master() ? "frmLotCombine|btnNo\n" : "");
    }
    // The lot's close asked of the QM master: its end ("LE") or, ordered by the SECS/GEM host,
    // its abort ("LA"); a restart's End Lot asks an abort again, or ends a lot whose abort never
    // went out.
    size_t EndAsks() const
    {
        const std::vector<std::string> payloads = varianttest::Payloads(*host_);
        return Count(payloads, "LE") + Count(payloads, "LA");
    }
    bool Ended() const
    {
        return LotLines(kLot, "ended.") == 1 && (!secsGem() || LotEvents("102", kLot) >= 1) &&
               (!master() || EndAsks() >= 1);
    }
    // The lot started by its host (or the operator's offline dialog) and sorted into.
    void UpToTheEnd()
    {
        ASSERT_NO_FATAL_FAILURE(EndMachine());
        ASSERT_NO_FATAL_FAILURE(Up(EndScript(start() == HostStart::SecsGemOffline)));
        Take();
        ASSERT_TRUE(kvtest::WaitFor([&] { return Done(); }, 60s))
            << "the host's start never went through: " << ::testing::PrintToString(Shown());
        ASSERT_TRUE(Sort(kUnits, kUnits));
    }
    void EndLot()
    {
        if (!GetParam().hostAborts) {
            (void)Menu("mnuStartLot");
            return;
        }
        abortTid_ = std::to_string(++tid_);
        EXPECT_TRUE(converter_->SendCommand("ABORT", "EQ01", abortTid_));
    }
    std::string abortTid_;
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(UpToTheEnd());
        ASSERT_TRUE(KilledAt(
            n, [&] { EndLot(); }, [&] { return Ended(); }));
        const long yieldAtKill = AtStop("DB3.DBD84");
        env_["KAVRON_TEST_CLOCK"] = ClockIn(std::chrono::minutes(3));
        ASSERT_NO_FATAL_FAILURE(Up(EndScript(false)));
        ASSERT_NO_FATAL_FAILURE(Recover());
        EXPECT_LE(Get("DB3.DBD84"), yieldAtKill) << "the yield count raised from a stale copy";
        // A close the kill cut short was completed by the restart; else the lot is still the
        // station's and the operator presses End Lot again.
        if (LotLines(kLot, "ended.") == 0) {
            EXPECT_EQ(Text("frmMainForm", "txtLotNo"), kLot) << "the restarted program's lot";
            ASSERT_EQ(Menu("mnuStartLot"), "");
        }
        ASSERT_NO_FATAL_FAILURE(Through());
    }
    // The end told to every peer, the program closed, and the lot and its peers checked; the QM
    // master asked to end the lot once, or again only where it refused an end it had taken.
    void Through()
    {
        ASSERT_NO_FATAL_FAILURE(Closed(kUnits));
        if (master()) {
            const std::vector<std::string> shown = Shown();
            const size_t takenAsEnded =
                size_t(std::count_if(shown.begin(), shown.end(), [](const std::string& b) {
                    return b.find("QM refused to end lot LOTH again") != std::string::npos ||
                           b.find("QM refused to abort lot LOTH") != std::string::npos;
                }));
            EXPECT_LE(takenAsEnded, 1u) << ::testing::PrintToString(shown);
            EXPECT_EQ(EndAsks(), 1 + takenAsEnded)
                << "the QM host's end asks: "
                << ::testing::PrintToString(varianttest::Payloads(*host_));
        }
    }
};

TEST_P(KillSweepHostEndRunTest, KillSweepEachWriteOfTheEndLotLeavesTheLotWholeAndEachHostToldOnce)
{
    if (!SweptHere(GetParam().sampled))
        GTEST_SKIP() << GetParam().name << " is swept by scripts/kill-sweep only";
    ASSERT_NO_FATAL_FAILURE(UpToTheEnd());
    const std::vector<std::string> writes = Healthy([&] { EndLot(); }, [&] { return Ended(); });
    ASSERT_FALSE(HasFailure()) << ::testing::PrintToString(Shown());
    // The healthy end leaves the lot and its peers as the killed ones must.
    ASSERT_NO_FATAL_FAILURE(Through());
    ASSERT_FALSE(HasFailure());
    ASSERT_NO_FATAL_FAILURE(Sweep(GetParam().name, writes, [&](int n) { Point(n); }));
}

INSTANTIATE_TEST_SUITE_P(
    HostEndFlows, KillSweepHostEndRunTest,
    ::testing::Values(HostFlow{"QmMasterSecsGemEndLot", HostStart::SecsGemRemote, true},
                      HostFlow{"QmMasterEndLot", HostStart::QmOrder, true, false},
                      HostFlow{"SecsGemEndLot", HostStart::SecsGemOffline, false, false},
                      HostFlow{"QmMasterSecsGemAbort", HostStart::SecsGemRemote, true, true, true}),
    [](const ::testing::TestParamInfo<HostFlow>& info) { return std::string(info.param.name); });

// A reel's end on tape station 1 with the SECS/GEM host's reel completion summary on and the
// master host's unit IDs in the tape: the soft PLC's reel abort, which the program answers, then
// writes the reel's summary and unit ID list, tells the host of the complete reel (event 105,
// its 25 taped units the required quantity shown) and empties the tape's unit log. After the
// restart the operator leaves the program alone until its link is up and a reel abort the soft
// PLC still holds is taken, then the next reel of 25 ends. Whatever the point, each reel has one
// summary and the host is told of it once.
class KillSweepReelRunTest : public KillSweepRunTest {
protected:
    void TearDown() override
    {
        Stop();
        StopHosts();
    }
    virtual void Machine()
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine());
        converter_ = std::make_unique<secsgemsim::Converter>("127.0.0.1", 0);
        std::string error;
        ASSERT_TRUE(converter_->Start(&error)) << error;
        ASSERT_TRUE(varianttest::ImportSettings(
            home_,
            varianttest::Key(kKavron + "\\VelmSECSGEM",
                             "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
                             "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
                                 varianttest::Hex(converter_->Port()) +
                                 "\r\n\"Activate\"=dword:00000001\r\n"
                                 "\"ActivateReelCompletionSummary\"=dword:00000001\r\n") +
                varianttest::Key(kKavron + "\\QuelmMaster",
                                 "\"PartialOrFullReelAbortFeatureWithUnitIDInTape\"=dword:00000001"
                                 "\r\n") +
                varianttest::Key(kLastUse, "\"Tape1ScanQty\"=\"25\"\r\n") +
                varianttest::Key(kKavron + "\\PLC\\ReadDB53", "\"Activated\"=dword:00000001\r\n")));
    }
    // The program (again) with its modal script, its host link and its PLC link up, and a reel
    // abort the soft PLC holds taken and answered.
    void Up()
    {
        ASSERT_NO_FATAL_FAILURE(Launch(Script(), false));
        ASSERT_NO_FATAL_FAILURE(LinkUp());
        ASSERT_TRUE(TwoExchanges());
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return Get("DB53.DBX3.2") == 0 && Get("DB52.DBX153.1") == 0; }, 60s))
            << "the reel abort is not taken: DB53.DBX3.2 " << Get("DB53.DBX3.2")
            << ", DB52.DBX153.1 " << Get("DB52.DBX153.1");
    }
    virtual std::string Script() const { return ""; }
    virtual void LinkUp()
    {
        ASSERT_TRUE(kvtest::WaitFor([&] { return converter_->HasHandler(); }, 60s))
            << "the program does not connect to the SECS/GEM converter";
    }
    // What the operator does once the restarted program is up, before the reel after.
    virtual void Resume() {}
    // The reel full: its 25 taped units in the soft PLC and shown on the main window.
    void Fill()
    {
        ASSERT_TRUE(plc_.Command("SET DB12.DBW46 0").ok);
        ASSERT_TRUE(plc_.Command("TAPE 1 25").ok);
        ASSERT_TRUE(
            kvtest::WaitFor([&] { return Text("frmMainForm", "lblTape1QtyTaped") == "25"; }, 30s))
            << Text("frmMainForm", "lblTape1QtyTaped");
        ASSERT_TRUE(TwoExchanges());
    }
    void Abort() { EXPECT_TRUE(plc_.Command("SIGNAL TAPEABORT 1").ok); }
    // The reels the host was told are complete, and the summaries of station 1's reels.
    size_t Completions() const { return LotEvents("105", ""); }
    std::vector<std::string> Summaries() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::recursive_directory_iterator it(home_, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->path().parent_path().filename() == "TapeDatalog" &&
                it->path().filename().string().find("Tape1_") != std::string::npos)
                names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool Released() { return Get("DB53.DBX3.2") == 0 && Get("DB52.DBX153.1") == 0; }
    // The reel's end through: the host told and the abort's answer dropped.
    virtual bool Ended(size_t reels)
    {
        return Completions() == reels && Summaries().size() == reels && Released();
    }
    virtual std::string Told() const
    {
        return std::to_string(Completions()) + " completions told, summaries " +
               ::testing::PrintToString(Summaries());
    }
    void Point(int n)
    {
        ASSERT_NO_FATAL_FAILURE(Machine());
        ASSERT_NO_FATAL_FAILURE(Up());
        ASSERT_NO_FATAL_FAILURE(Resume());
        ASSERT_NO_FATAL_FAILURE(Fill());
        ASSERT_TRUE(KilledAt(
            n, [&] { Abort(); }, [&] { return Ended(1); }));
        env_["KAVRON_TEST_CLOCK"] = ClockIn(std::chrono::minutes(3));
        ASSERT_NO_FATAL_FAILURE(Up());
        EXPECT_TRUE(kvtest::WaitFor([&] { return Ended(1); }, 30s)) << "the first reel: " << Told();
        ASSERT_NO_FATAL_FAILURE(Resume());
        ASSERT_NO_FATAL_FAILURE(Fill());
        Abort();
        EXPECT_TRUE(kvtest::WaitFor([&] { return Ended(2); }, 30s)) << "the next reel: " << Told();
        for (const std::string& name : Summaries())
            EXPECT_EQ(name.find("_IncTape1_"), std::string::npos) << name << ": a full reel";
    }
    void Run(const std::string& flow)
    {
        ASSERT_NO_FATAL_FAILURE(Machine());
        ASSERT_NO_FATAL_FAILURE(Up());
        ASSERT_NO_FATAL_FAILURE(Resume());
        ASSERT_NO_FATAL_FAILURE(Fill());
        const std::vector<std::string> writes = Healthy([&] { Abort(); }, [&] { return Ended(1); });
        ASSERT_TRUE(Ended(1)) << Told() << "\n" << ::testing::PrintToString(Shown());
        ASSERT_NO_FATAL_FAILURE(Sweep(flow, writes, [&](int n) { Point(n); }));
    }
};

TEST_F(KillSweepReelRunTest, KillSweepEachWriteOfAReelsEndTellsTheHostOfEachReelOnce)
{
    Run("ReelEnd");
}

// A reel's end on tape station 1 reported to the QM host on its lot channel: the reel abort
// feature on, station 1's scanner on with its reel (Bau No. and the required 25) on the main
// window, and the running lot's control file asking for the barcode scan ("#BS"), which the
// Start Lot window ticks once the operator has it shown. The soft PLC's reel abort is answered
// with the reel's report, complete as it holds the required quantity ("TCR;1;;;;25", no label
// scanned), and the job waits for the host's acknowledgement. Whatever the point, each reel
// reaches the host once, whole, with its own 25.
class KillSweepQmReelRunTest : public KillSweepReelRunTest {
protected:
    static constexpr const char* kReport = "TCR;1;;;;25";
    void Machine() override
    {
        ASSERT_NO_FATAL_FAILURE(FreshMachine(true));
        host_ = std::make_unique<qmhostsim::QmHost>("127.0.0.1", 0, 0);
        std::string error;
        ASSERT_TRUE(host_->Start(&error)) << error;
        ASSERT_TRUE(varianttest::ImportSettings(
            home_,
            varianttest::LinkKey("QM", host_->LotPort()) +
                varianttest::Key(kKavron + "\\QuelmMaster",
                                 "\"Activated\"=dword:00000001\r\n"
                                 "\"PartialOrFullReelAbortFeature\"=dword:00000001\r\n") +
                varianttest::Key(kKavron + "\\PLC\\ReadDB53", "\"Activated\"=dword:00000001\r\n") +
                varianttest::Key("HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE",
                                 "\"ActivateScanner1\"=dword:00000001\r\n") +
                varianttest::Key(kLastUse,
                                 "\"Tape1ScanLotNo\"=\"BAU-4711\"\r\n"
                                 "\"Tape1ScanQty\"=\"25\"\r\n"
                                 "\"ControlFile\"=\"#BS\"\r\n")));
    }
    void LinkUp() override
    {
        ASSERT_TRUE(kvtest::WaitFor([&] { return host_->Lot().HasClient(); }, 60s))
            << "the program does not connect to the QM host";
    }
    std::string Script() const override { return kLogin + "frmStartLot|btnClose\n"; }
    // The operator logs in and has the Start Lot window shown and closed.
    void Resume() override
    {
        ASSERT_EQ(Menu("mnuLogout"), "");
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const auto r = op_.Command("STATE frmStartLot cbScanOption");
                return r.ok && r.text == "1";
            },
            30s))
            << "the lot's scan option is not ticked";
    }
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> reports;
        for (const std::string& p : varianttest::Payloads(*host_))
            if (p.rfind("TCR;", 0) == 0 || p.rfind("TAR;", 0) == 0) reports.push_back(p);
        return reports;
    }
    bool Ended(size_t reels) override
    {
        const std::vector<std::string> reports = Reports();
        return reports == std::vector<std::string>(reels, kReport) && Released();
    }
    std::string Told() const override
    {
        return "the reports the QM host took: " + ::testing::PrintToString(Reports());
    }
};

TEST_F(KillSweepQmReelRunTest, KillSweepEachWriteOfAReelsEndReportsEachReelToTheQmHostOnce)
{
    Run("QmReelEnd");
}

// The label's 2D code holds its fields apart by "@": chip type, bin, quantity, bin name, lot.
std::string KillSweepBagRunTest::LabelCount(const std::string& job)
{
    const std::string code = ",f0,\"";
    const size_t at = job.find(code);
    if (at == std::string::npos) return "no 2D code in " + job;
    const size_t from = at + code.size(), to = job.find('"', from);
    std::vector<std::string> fields;
    for (size_t f = from;;) {
        const size_t sep = job.find('@', f);
        if (sep == std::string::npos || sep > to) {
            fields.push_back(job.substr(f, to - f));
            break;
        }
        fields.push_back(job.substr(f, sep - f));
        f = sep + 1;
    }
    return fields.size() == 5 ? fields[2] : "no quantity in " + job;
}

}  // namespace killsweeprun
