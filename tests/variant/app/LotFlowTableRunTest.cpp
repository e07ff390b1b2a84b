// The variant program's lot flows under the PLC link's faults, a restarted soft PLC and a kill,
// judged from outside: halbreck-variant beside the soft PLC laid out as the variant's, the
// operator's steps answered by modal scripts, the QM host's order on its lot channel. Each row runs
// lots LOTA and LOTB through one flow under one condition and starts LOTC, whose start writes
// LOTB's count report. A condition that keeps a step from the PLC refuses the step with its box and
// starts or ends nothing; the same step taken once the fault is gone goes through. Whatever the
// row, each lot has one "started." and one "ended." line, its template report and its statistics
// report count the units the soft PLC sorted in it, its count report its own insertions, and the
// machine statistics' table one row; the PLC was told each lot's clear once and the QM host
// answered once. A bag-scan row scans a full bin's bag of the open lot with the handheld reader:
// one label with the bag's own count and the bin's clear once (a refused clear leaves the bag
// labelled and the bin full until the rescan). A units row sorts units in the open lot before the
// condition, while it holds and after it: each is the lot's once. The SECS/GEM rows put the station
// under the SECS/GEM host, online, which hides the operator's New Lot: the host's recipe selects
// start LOTA and LOTC, and LOTB through the remote start or the operator's offline dialog, each
// through the QM host's new lot. A refused start tells the QM host (and the dialog's operator) its
// true reason once; each lot started tells the QM host once, and the SECS/GEM host each remote one.
#include "sim/handheld/HandheldSim.h"
#include "sim/masterdata/MasterDataSim.h"
#include "sim/printer/PrintServer.h"
#include "sim/qmhost/QmHost.h"
#include "sim/secsgem/Converter.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/TextFiles.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kSettingsRoot = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kOperatorLogin =
    "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK";

// BagScan: a full bin's bag scanned with the handheld reader in the open lot. Units: units
// sorted in the open lot before the condition, while it holds and after it. SecsGemLot: the
// SECS/GEM host's recipe select (PP-SELECT) starts the lot; OfflineLot: the operator's
// "S.GEM New Lot " dialog does.
enum class Flow { NewLot, ContinuedLot, EndLot, QmLot, BagScan, Units, SecsGemLot, OfflineLot };

// MailboxRefuses: the mailbox DB9 takes no write. ClearRefused: it refuses the clear of the last
// lot's bin counts ("US") and takes every other command; UpdateRefused: it refuses the bin update
// ("UB") that follows the clear, once the new-lot command and the clear were taken. Db1Refuses,
// Db11Refuses: the block takes no write (the program's exchange, the tape stations' settings).
// LinkDown: no exchange at all, and LinkDownAtStart the same from before the program starts until
// its start-up is through. PlcRestarted: the soft PLC killed as a crash would and started afresh.
// Killed: the program killed (the store's writer held) once the step is on record, and started
// again. PowerCut: killed so, and the soft PLC started afresh before the program.
// PowerCutLinkDown: a power cut whose program starts beside a link that answers nothing, the
// link back once its start is through.
enum class Condition {
    Healthy,
    MailboxRefuses,
    ClearRefused,
    UpdateRefused,
    Db1Refuses,
    Db11Refuses,
    LinkDown,
    LinkDownAtStart,
    PlcRestarted,
    Killed,
    PowerCut,
    PowerCutLinkDown
};

struct FlowRow {
    const char* name;
    Flow flow;
    Condition condition;
};

void PrintTo(const FlowRow& r, std::ostream* os) { *os << r.name; }

class LotFlowTableRunTest : public ::testing::TestWithParam<FlowRow>,
                            protected varianttest::ProgramRun {
protected:
    static constexpr const char* kNewProgram = "NEW Lot: Uploading test program completed";
    static constexpr const char* kSameProgram = "NEW Lot(CT): Successful";
    // A host's order waits for its answer as long as the start's steps may take against a link
    // that fails each of them by its time-out.
    static constexpr std::chrono::seconds kHostWait{120};

    Flow flow() const { return GetParam().flow; }
    bool UnderSecsGem() const { return flow() == Flow::SecsGemLot || flow() == Flow::OfflineLot; }
    Condition condition() const { return GetParam().condition; }
    bool Refuses(Condition c) const
    {
        return c == Condition::MailboxRefuses || c == Condition::ClearRefused ||
               c == Condition::UpdateRefused || c == Condition::Db1Refuses ||
               c == Condition::Db11Refuses || c == Condition::LinkDown;
    }

    // Whether the condition refuses the row's lot start. A new lot sends its commands through
    // the mailbox, so a DB1 that takes no write leaves it to go through; a continued lot ends
    // the open one first, whose stop DB1 must take.
    bool StartRefused(Condition c) const
    {
        return Refuses(c) && !(c == Condition::Db1Refuses && flow() == Flow::NewLot);
    }

    // The operator's lot start of `lot` in the Start Lot window's script: its number in Create
    // New Lot, a new test program taken by its chip type or the running one kept.
    void ScriptNewLot(const std::string& lot, bool newProgram, bool asked = true)
    {
        if (asked)
            create_.push_back(std::string("frmCreateNewLot|rgTestProgram=") +
                              (newProgram ? "1" : "0") +
                              "|txtShiftID=B2|txtOperatorID=OP1|txtLotInputQty=1000|"
                              "txtEditLotStHeaderLotNo=" +
                              lot + "|btnOK");
        startLot_.push_back(newProgram ? "frmStartLot|btnNewLot|@grdDBGridChipType|btnOK|btnClose"
                                       : "frmStartLot|btnNewLot|btnClose");
    }
    void ScriptEndLot() { startLot_.push_back("frmStartLot|btnEndLot|btnClose"); }
    // An end of lot waits for the machine's stop, which a refused DB1 or a lost link keeps
    // from the PLC.
    static bool EndRefusedUnder(Condition c)
    {
        return c == Condition::Db1Refuses || c == Condition::LinkDown;
    }
    // A new lot over the open lot ends it first: a refused end asks no number.
    bool EndRefused(Condition c) const
    {
        return flow() == Flow::ContinuedLot && EndRefusedUnder(c);
    }
    // The conditions that refuse a bag's clear (a mailbox command).
    static bool ScanRefusedUnder(Condition c)
    {
        return c == Condition::MailboxRefuses || c == Condition::LinkDown;
    }

    // The modal script from the showings of each form not taken yet (a restarted program's
    // forms begin again at their first line).
    std::string Script() const
    {
        std::string script = kOperatorLogin + "\n";
        for (const auto& [lines, taken] :
             {std::pair{&create_, createShown_}, std::pair{&startLot_, startShown_},
              std::pair{&dialog_, dialogShown_}})
            for (size_t i = std::min(taken, lines->size() - 1); i < lines->size(); ++i)
                script += (*lines)[i] + "\n";
        // The QM host's reply wait closes itself on the host's answer.
        if (UnderSecsGem()) script += "frmVisionWait|~btnCancel\n";
        return script;
    }
    // The Start Lot window opened for a lot start (its Create New Lot too) or an end.
    std::string OpenStartLot(bool start, bool asked = true)
    {
        ++startShown_;
        createShown_ += start && asked;
        return Menu("mnuStartLot");
    }

    // The row's settings, the program started on them and the operator logged in.
    void Begin()
    {
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
        masterdatasim::LotProduct product;
        product.ControlFile = "#AL";
        ASSERT_EQ(masterdatasim::WriteLotMasterData(home_ / "DB", product), "");
        varianttest::WriteReportTemplates(home_);
        std::string settings =
            "[HKEY_CURRENT_USER\\Software\\ORVO\\SOFTWARE]\r\n"
            "\"ActivateTesterNo1\"=dword:00000000\r\n\"ActivateTesterNo2\"=dword:00000000\r\n"
            "\"ActivateTesterNo3\"=dword:00000000\r\n\r\n" +
            varianttest::LastUse(varianttest::NoRunningLot()) +
            varianttest::HostSide("Orvonet", false) + varianttest::CountEngineOn();
        if (flow() == Flow::QmLot || UnderSecsGem()) {
            // The host's product directory holds the station's product: its order's copy of the
            // tables brings the same chip type.
            std::string error;
            host_.ChipType = "DEMO-SOT23";
            ASSERT_TRUE(host_.Start(&error)) << error;
            const fs::path share = home_ / "drives" / "C" / "SHARE" / "PRODUCT";
            fs::create_directories(share);
            ASSERT_EQ(masterdatasim::WriteLotMasterData(share, product), "");
            fs::rename(share / "Chip_Type.DB", share / "CHIP_TYPE.DB");
            fs::rename(share / "Sub_Type.DB", share / "SUB_TYPE.DB");
            for (const char* f : {"CHIP_TYPE.PX", "CHIP_TYPE.VAL", "SUB_TYPE.PX", "SUB_TYPE.VAL"})
                std::ofstream(share / f) << "index";
            settings +=
                varianttest::LinkKey("QM", host_.LotPort()) +
                varianttest::Key(kSettingsRoot + "\\Orvonet\\Settings",
                                 "\"ProductDirectoryPath\"=\"C:\\\\SHARE\\\\PRODUCT\\\\\"\r\n");
        }
        if (UnderSecsGem()) {
            std::string error;
            ASSERT_TRUE(converter_.Start(&error)) << error;
            settings += varianttest::Key(
                kSettingsRoot + "\\VelmSECSGEM",
                "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
                "\"IPAddressD\"=\"1\"\r\n\"IPPort\"=dword:" +
                    varianttest::Hex(converter_.Port()) + "\r\n\"Activate\"=dword:00000001\r\n");
        }
        if (flow() == Flow::BagScan) {
            // The handheld reader on COM7 (a pseudo-terminal), a barcode printer, and a sort bin
            // full at 5 units.
            pty_ = std::make_unique<kvtest::PtyPair>();
            reader_ = std::make_unique<handheldsim::Handheld>(pty_->FarFd());
            printer_ =
                std::make_unique<printersim::PrintServer>(printersim::PrintServer::Options{});
            env_["KAVRON_SERIAL_MAP"] = "COM7=" + pty_->DevicePath();
            settings += varianttest::Key(
                            kSettingsRoot + "\\BinBarcode",
                            "\"ActivateScanner\"=dword:00000001\r\n\"ComPort\"=dword:00000006\r\n"
                            "\"BaudRate\"=\"9600\"\r\n\"Parity\"=dword:00000000\r\n"
                            "\"DataBits\"=\"8\"\r\n\"StopBits\"=\"1\"\r\n\"PrinterName\"=\"" +
                                printer_->PrinterName() + "\"\r\n") +
                        varianttest::Key(kSettingsRoot + "\\BinSorter\\Settings",
                                         "\"BinQtyLimit\"=dword:00000005\r\n");
        }
        if (condition() == Condition::LinkDownAtStart) {
            // A stored user word of DB52, a stored count of bin 50 (DB12.DBW154) and the yield
            // counter's copy of bin 129's count (DB3.DBD552), saved from a soft PLC before this
            // one, which the start puts into the soft PLC once the link is up.
            settings += varianttest::Key(kSettingsRoot + "\\PLC\\UserSettings",
                                         "\"Activated\"=dword:00000001\r\n"
                                         "\"DBW[ref+5]\"=dword:000004d2\r\n") +
                        varianttest::Key(kSettingsRoot + "\\BinSorter\\Bin50",
                                         "\"CounterCurrent\"=dword:00000004\r\n") +
                        varianttest::Key(kSettingsRoot + "\\PCPLC",
                                         "\"SorterBin129_Yield\"=dword:00000007\r\n"
                                         "\"Yield_Image\"=\"an earlier soft PLC\"\r\n");
        }
        ASSERT_TRUE(LayOut(settings));
        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
        if (condition() == Condition::LinkDownAtStart) {
            ASSERT_TRUE(plc_.Command("LINK DOWN").ok);
        }
        ASSERT_NO_FATAL_FAILURE(RunProgram());
        if (flow() == Flow::QmLot) {
            ASSERT_TRUE(kvtest::WaitFor([&] { return host_.Lot().HasClient(); }, 60s))
                << "the program does not connect to the QM host";
        }
        if (condition() == Condition::LinkDownAtStart) {
            ASSERT_EQ(Mailbox("BL 2000"), 0u) << "the bin limit went through a link that is down";
            ASSERT_NO_FATAL_FAILURE(LinkUpAfterTheStart());
        }
        ASSERT_TRUE(TwoExchanges()) << "the program does not exchange with the soft PLC";
        // The start-up values reach the PLC once, also when they waited for the link.
        EXPECT_TRUE(kvtest::WaitFor([&] { return Mailbox("BL 2000") == 1; }, 30s))
            << "the bin limit: " << ::testing::PrintToString(plc_.Command("LOG").lines);
    }

    // A start beside a link that is down tells it once, with the link box, and no box of the
    // blocks' start-up transfers;
    // once the link is up every start-up transfer is made: the user settings' block with its
    // stored word, DB53, the high-yield and unit-ID blocks, the flexible bins' block, the
    // counters' restore into DB12, the machine datalog's three status blocks and the lifespan
    // counters' DB18 and DB19. The link is still told once.
    void LinkUpAfterTheStart()
    {
        const auto shown = [&] {
            std::string all;
            for (const apptest::Box& b : MessageBoxes())
                all += " [" + b.caption + ": " + b.text + "]";
            return all;
        };
        // The link box once, and none of the boxes of these blocks' start-up transfers.
        const auto toldOnce = [&] {
            static const char* const owed[] = {"PLC User Setting - DB52 Read",
                                               "CPLCUserSettings - ReadCounter",
                                               "CPLCUserSettings - WriteCounter",
                                               "CPLCReadDB53 - ReadCounter",
                                               "CPLCHYBDB - ReadCounter",
                                               "CPLCHYBDB - WriteCounter",
                                               "PLC Unit ID Counter - Read",
                                               "UnitID Counter - ReadCounter",
                                               "CFlexiBin - Read",
                                               "CFlexiBin - Write PrintLocBin",
                                               "Tape Counter",
                                               "Sorter Bin Counter",
                                               "Other Reject Bin Counter",
                                               "Input Counter",
                                               "Insertion Counter",
                                               "DB12 Bin Counter - Write Counter",
                                               "MT1 Status Read",
                                               "MT2 Status Read",
                                               "MT3 Status Read",
                                               "Counter Life Span - DB18 Read",
                                               "Counter Life Span - DB19 Read",
                                               "Lifespan Counter - ReadCounter",
                                               "Lifespan Counter - WriteCounter",
                                               "Machine Statistic",
                                               "Machine Yield Counter",
                                               "Machine Yield Counter - Write"};
            long links = 0;
            for (const apptest::Box& b : MessageBoxes()) {
                links += b.caption == "PC<>PLC Link Error" &&
                         b.text == "There is no link between PC and PLC";
                if (std::find(std::begin(owed), std::end(owed), b.caption) != std::end(owed))
                    return false;
            }
            return links == 1;
        };
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return HasBox("PC<>PLC Link Error", "There is no link between PC and PLC"); },
            120s))
            << shown();
        EXPECT_TRUE(toldOnce()) << shown();
        const auto get = [&](const std::string& address) { return plc_.Number("GET " + address); };
        const auto calls = [&](const std::string& block) { return plc_.Number("CALLS " + block); };
        ASSERT_TRUE(plc_.Command("CALLS CLEAR").ok);
        ASSERT_TRUE(plc_.Command("LINK UP").ok);
        const std::vector<std::string> blocks = {"DB52",  "DB53",  "DB84",  "DB86", "DB87", "DB88",
                                                 "DB201", "DB211", "DB221", "DB12", "DB61", "DB100",
                                                 "DB110", "DB120", "DB18",  "DB19"};
        const auto given = [&] {
            if (get("DB52.DBW10") != 1234 || get("DB12.DBW154") != 4) return false;
            if (get("DB3.DBD552") != 7) return false;
            for (const std::string& block : blocks)
                if (calls(block) <= 0) return false;
            return true;
        };
        std::string unmade;
        EXPECT_TRUE(kvtest::WaitFor(given, 60s)) << [&] {
            for (const std::string& block : blocks)
                unmade += " " + block + ":" + std::to_string(calls(block));
            return "DB52.DBW10 " + std::to_string(get("DB52.DBW10")) + " DB12.DBW154 " +
                   std::to_string(get("DB12.DBW154")) + " DB3.DBD552 " +
                   std::to_string(get("DB3.DBD552")) + unmade;
        }();
        EXPECT_TRUE(toldOnce()) << shown();
    }

    // The program started with the script's showings still to come, its start through and the
    // operator logged in.
    void RunProgram()
    {
        modal_ = Script();
        fs::remove(home_ / "trace.txt");
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased());
        ASSERT_EQ(Menu("mnuLogout"), "");
        if (UnderSecsGem()) {
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return host_.Lot().HasClient() && converter_.HasHandler(); }, 60s))
                << "the program does not connect to both hosts";
            // The SECS/GEM host puts the machine online (control state 3), which a program
            // started again has forgotten.
            const std::string tid = std::to_string(++tid_);
            ASSERT_TRUE(converter_.SendCommand("VID_UPDATE", "EQ01", tid, "20,3"));
            secsgemsim::Frame ack;
            ASSERT_TRUE(kvtest::WaitFor(
                [&] { return converter_.FindReply("VID_UPDATE_ACK", tid, ack); }, 30s));
            ASSERT_EQ(ack.Value("ECD"), "0") << ack.raw;
        }
    }

    // The soft PLC's log so far joins the row's (a restarted soft PLC starts a log of its own).
    void Account()
    {
        for (const std::string& line : plc_.Command("LOG").lines) told_.push_back(line);
        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    }
    long Told(const std::string& entry)
    {
        Account();
        return long(std::count(told_.begin(), told_.end(), entry));
    }

    // n units sorted into bin `bin` in the open lot; `inserted` insertions counted with them.
    void Sort(long n, int bin, long inserted)
    {
        ASSERT_TRUE(plc_.Command("BIN " + std::to_string(bin) + " " + std::to_string(n)).ok);
        sorted_[lot_] += n;
        if (inserted > 0) {
            ASSERT_TRUE(plc_.Command("INSERTION A " + std::to_string(inserted)).ok);
            inserted_[lot_] += inserted;
        }
    }
    // Those units sorted and read by the program: it shows all the lot's units and insertions.
    void Units(long n, int bin = 3, long inserted = 0)
    {
        ASSERT_NO_FATAL_FAILURE(Sort(n, bin, inserted));
        const std::string total = std::to_string(sorted_[lot_]);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmMachineStats", "txtTotalOutput") == total; }, 30s))
            << Text("frmMachineStats", "txtTotalOutput") << " for " << total;
        const std::string counted = std::to_string(inserted_[lot_]);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Text("TfrmVarianceCount", "edtInsertionA") == counted; }, 30s))
            << Text("TfrmVarianceCount", "edtInsertionA") << " for " << counted;
    }

    // The open lot's units under the condition: some read before it, some sorted while it
    // holds (no exchange, DB1 refused, the program dead: the PLC counts on alone), the rest
    // once it is gone. A restarted soft PLC gets the read units back, and a program killed
    // (the store's writer held) and started again takes up the lot and what the PLC counted
    // meanwhile: every unit and insertion is the lot's once.
    void UnitsUnder(Condition c)
    {
        if (c == Condition::Healthy || c == Condition::LinkDownAtStart) return Units(6, 3, 3);
        ASSERT_NO_FATAL_FAILURE(Units(2, 3, InsertedBeforeTheCondition(1)));
        if (c == Condition::Killed) {
            ASSERT_NO_FATAL_FAILURE(KillOutright());
            ASSERT_NO_FATAL_FAILURE(Sort(2, 3, 1));
            ASSERT_NO_FATAL_FAILURE(RunProgram());
            ASSERT_TRUE(TwoExchanges());
            EXPECT_EQ(Text("frmMainForm", "txtLotNo"), lot_) << "the restarted program's lot";
        } else if (c == Condition::PowerCutLinkDown) {
            const size_t yieldBoxes = BoxCount(kYieldBox);
            ASSERT_NO_FATAL_FAILURE(PowerCutBesideADeadLink());
            ASSERT_NO_FATAL_FAILURE(Units(2, 3, 1));
            EXPECT_LE(BoxCount(kYieldBox), yieldBoxes + 1)
                << "the yield read refused while its copy waited for the link" << Boxed(0);
            return;
        } else {
            ASSERT_NO_FATAL_FAILURE(Apply(c));
            if (c != Condition::PlcRestarted) {
                ASSERT_NO_FATAL_FAILURE(Sort(2, 3, 1));
                ASSERT_NO_FATAL_FAILURE(Restore(c));
            }
        }
        ASSERT_NO_FATAL_FAILURE(Units(2, 3, 1));
    }

    static constexpr const char* kYieldBox = "PLC - Yield Data: Not able to retrieve yield data !";
    // The insertions the open lot counts before the condition. The insertion counters live only
    // in the soft PLC, so a power cut empties them with its image and nothing gives them back
    // yet: the power cut's row inserts nothing before it.
    long InsertedBeforeTheCondition(long n) const
    {
        return condition() == Condition::PowerCutLinkDown ? 0 : n;
    }

    // A power cut (the program killed, the soft PLC started afresh), then the program started
    // beside a link that answers nothing, and the link back: the lot's totals and counts kept
    // from before the cut reach the fresh image once the link takes them, the hourly
    // statistics' read error stays on the status bar only until a read succeeds, and the lot
    // goes on.
    void PowerCutBesideADeadLink()
    {
        ASSERT_NO_FATAL_FAILURE(KillOutright());
        ASSERT_NO_FATAL_FAILURE(FreshSoftPlc());
        ASSERT_TRUE(plc_.Command("LINK DOWN").ok);
        ASSERT_NO_FATAL_FAILURE(RunProgram());
        const auto statusBar = [&] { return Text("frmMainForm", "barMainStatusBar"); };
        const auto hourlyError = [&] {
            return statusBar().find("Error in reading Hourly Statistic Data from PLC") !=
                   std::string::npos;
        };
        ASSERT_TRUE(kvtest::WaitFor(hourlyError, 30s)) << statusBar();
        ASSERT_TRUE(plc_.Command("LINK UP").ok);
        ASSERT_TRUE(TwoExchanges()) << "the program never exchanged once the link was up";
        EXPECT_EQ(Text("frmMainForm", "txtLotNo"), lot_) << "the restarted program's lot";
        // The machine runs on once the program's start is through: the fresh image holds the
        // lot's units again, in the yield counters and in the statistics block.
        const auto get = [&](const std::string& address) { return plc_.Number("GET " + address); };
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return get("DB3.DBD84") == sorted_[lot_] && get("DB59.DBD10") == sorted_[lot_]; },
            30s))
            << "DB3.DBD84 " << get("DB3.DBD84") << ", DB59.DBD6 " << get("DB59.DBD6")
            << ", DB59.DBD10 " << get("DB59.DBD10") << " for " << sorted_[lot_];
        EXPECT_EQ(get("DB59.DBD6"), sorted_[lot_]) << "the statistics' input";
        EXPECT_TRUE(kvtest::WaitFor([&] { return !hourlyError(); }, 30s)) << statusBar();
    }

    // The program killed as a crash would, the store's writer held: only what it flushed itself
    // is on disk.
    void KillOutright()
    {
        ASSERT_TRUE(op_.Command("STORE HOLD").ok);
        program_->Signal(SIGKILL);
        ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
    }

    void Apply(Condition c)
    {
        const char* fault = c == Condition::MailboxRefuses  ? "FAULT DB9 UNWRITABLE"
                            : c == Condition::ClearRefused  ? "FAULT DB9 REFUSES 7 US"
                            : c == Condition::UpdateRefused ? "FAULT DB9 REFUSES 7 UB"
                            : c == Condition::Db1Refuses    ? "FAULT DB1 UNWRITABLE"
                            : c == Condition::Db11Refuses   ? "FAULT DB11 UNWRITABLE"
                            : c == Condition::LinkDown      ? "LINK DOWN"
                                                            : nullptr;
        if (fault) {
            ASSERT_TRUE(plc_.Command(fault).ok) << fault;
        }
        if (c == Condition::PlcRestarted) {
            ASSERT_NO_FATAL_FAILURE(RestartSoftPlc());
        }
    }

    void Restore(Condition c)
    {
        if (!Refuses(c)) return;
        ASSERT_TRUE(plc_.Command(c == Condition::LinkDown ? "LINK UP" : "FAULT CLEAR").ok);
        ASSERT_TRUE(TwoExchanges()) << "the program never exchanged again";
    }

    // The soft PLC killed as a crash would and started afresh with empty blocks.
    void FreshSoftPlc()
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        plc_.Close();
        simulator_->Signal(SIGKILL);
        (void)simulator_->Wait();
        simulator_ =
            std::make_unique<kvtest::SoftPlcProcess>(std::vector<std::string>{"--variant"});
        ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    }

    // The soft PLC restarted once the program read what it sorted; the program takes the new
    // one up and says what went back.
    void RestartSoftPlc()
    {
        ASSERT_NO_FATAL_FAILURE(FreshSoftPlc());
        ASSERT_TRUE(TwoExchanges()) << "the program never took up the restarted soft PLC";
        EXPECT_TRUE(kvtest::WaitFor(
            [&] {
                const std::vector<apptest::Box> boxes = MessageBoxes();
                return std::any_of(boxes.begin(), boxes.end(), [](const apptest::Box& b) {
                    return b.text.rfind("The soft PLC has been restarted", 0) == 0;
                });
            },
            60s))
            << "the restart was not told";
    }

    // Killed (the store's writer held) once the lot history has `line`, then started again.
    // at: the write the program kills itself at (KILLAT), so that the kill falls at one point
    // whatever the test happened to see; none: killed from outside once the line is there.
    void KillAndRestart(const std::function<void()>& step, const std::string& line,
                        const std::string& at = "", bool powerCut = false)
    {
        ASSERT_TRUE(op_.Command("STORE HOLD").ok);
        if (!at.empty()) ASSERT_TRUE(op_.Command("KILLAT 1 " + at).ok);
        std::thread taken(step);
        const bool reached = kvtest::WaitFor([&] { return LotInfoHas(line); }, 60s);
        if (!at.empty()) kvtest::WaitFor([&] { return !program_->Running(); }, 30s);
        if (program_->Running()) program_->Signal(SIGKILL);
        const int status = program_->Wait();
        taken.join();
        ASSERT_TRUE(reached) << "never: " << line;
        ASSERT_EQ(status, 128 + SIGKILL);
        if (powerCut) {
            ASSERT_NO_FATAL_FAILURE(FreshSoftPlc());
        }
        ASSERT_NO_FATAL_FAILURE(RunProgram());
        ASSERT_TRUE(TwoExchanges());
    }

    std::string Boxed(size_t from) const
    {
        std::string shown;
        const std::vector<apptest::Box> boxes = MessageBoxes();
        for (size_t i = from; i < boxes.size(); ++i)
            shown += " [" + boxes[i].caption + ": " + boxes[i].text + "]";
        return shown.empty() ? " no box" : shown;
    }

    // How many boxes "caption: text" the program has shown.
    size_t BoxCount(const std::string& box) const
    {
        const std::vector<apptest::Box> boxes = MessageBoxes();
        return std::count_if(boxes.begin(), boxes.end(), [&](const apptest::Box& b) {
            return b.caption + ": " + b.text == box;
        });
    }

    // The box that tells the operator's start of `lot` refused under the condition.
    std::string StartRefusal(Condition c, const std::string& lot) const
    {
        const std::string notStarted =
            ": lot " + lot + " is not started. Start it again once the PLC link answers.";
        // The open lot's end could not stop the machine.
        if (EndRefused(c)) return "End Lot - PC<>PLC Link: PC-PLC link error. Abort operation";
        // A continued lot's own command comes before the clear.
        if (c == Condition::MailboxRefuses && flow() == Flow::ContinuedLot)
            return "Start Lot - New Lot: The PLC did not take the new lot's command" + notStarted;
        // DB11 holds the tape stations' settings, which the start sends before the clear.
        if (c == Condition::Db11Refuses)
            return "Start Lot - New Lot: The PLC did not take the tape settings of tape station 1" +
                   notStarted;
        return "Start Lot - New Lot: The PLC did not take the clear of the last lot's bin counts" +
               notStarted;
    }

    // The program killed once `step` has started `lot`, and started again: the lot is the
    // restarted program's.
    void KilledOnceStarted(const std::function<void()>& step, const std::string& lot,
                           const std::string& at = "", bool powerCut = false)
    {
        ASSERT_NO_FATAL_FAILURE(KillAndRestart(step, "LotID " + lot + " started.", at, powerCut));
        EXPECT_EQ(Text("frmMainForm", "txtLotNo"), lot) << "the restarted program's lot";
    }
    // A refused start of `lot` began nothing: no start in the lot history, its number free
    // again and the lot `shown` before still shown.
    void ExpectNothingBegun(const std::string& lot, const std::string& shown, size_t boxes)
    {
        EXPECT_FALSE(LotInfoHas("LotID " + lot + " started.")) << Boxed(boxes);
        EXPECT_FALSE(fs::exists(home_ / "LotID.DB" / (lot + ".dat"))) << "the number kept";
        EXPECT_EQ(Text("frmMainForm", "txtLotNo"), shown) << "the lot shown";
    }

    // The operator's start of `lot` under the condition: refused with its box and nothing
    // begun, then taken once the fault is gone; killed once it started, the restarted program's
    // lot.
    void StartLotUnder(Condition c, const std::string& lot, const char* started)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        if (c == Condition::Killed) {
            ASSERT_NO_FATAL_FAILURE(KilledOnceStarted([&] { (void)OpenStartLot(true); }, lot));
            lot_ = lot;
            return;
        }
        if (c == Condition::PowerCut) {
            // Cut as the start's record is written: the last lot's counts the program read
            // before the start's clear are no longer the soft PLC's to be given back.
            ASSERT_NO_FATAL_FAILURE(KilledOnceStarted([&] { (void)OpenStartLot(true); }, lot,
                                                      "file LotInfo.Log", true));
            lot_ = lot;
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        if (StartRefused(c)) {
            SCOPED_TRACE("the start refused");
            const size_t boxes = MessageBoxes().size();
            const std::string shown = Text("frmMainForm", "txtLotNo");
            const std::string open = lot_;
            // The refusal's own box: with the link down the program's reads tell boxes of their
            // own, which any new box would count.
            const std::string refusal = StartRefusal(c, lot);
            const size_t refusals = BoxCount(refusal);
            ASSERT_EQ(OpenStartLot(true, !EndRefused(c)), "");
            EXPECT_EQ(BoxCount(refusal), refusals + 1)
                << "the refusal was not told" << Boxed(boxes);
            if (EndRefused(c)) {
                // The open lot's end could not stop the machine: it stays open.
                EXPECT_FALSE(LotInfoHas("LotID " + open + " ended.")) << Boxed(boxes);
            } else {
                EXPECT_EQ(Text("frmStartLot", "paMessage"), "NEW Lot: Lot not started")
                    << Boxed(boxes);
            }
            ExpectNothingBegun(lot, shown, boxes);
            if (c == Condition::ClearRefused) {
                // The station's lot is the last one for a program killed now too.
                ASSERT_NO_FATAL_FAILURE(KillOutright());
                ASSERT_NO_FATAL_FAILURE(RunProgram());
                ASSERT_TRUE(TwoExchanges());
                EXPECT_EQ(Text("frmMainForm", "txtLotNo"), shown) << "after a restart";
                EXPECT_FALSE(LotInfoHas("LotID " + lot + " started.")) << "after a restart";
            }
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        const size_t boxes = MessageBoxes().size();
        ASSERT_EQ(OpenStartLot(true), "");
        EXPECT_EQ(Text("frmStartLot", "paMessage"), started) << Boxed(boxes);
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot) << Boxed(boxes);
        lot_ = lot;
        if (!StartRefused(c)) ASSERT_NO_FATAL_FAILURE(Restore(c));
    }

    // The operator's End Lot in the Start Lot window, under the condition: where the machine's
    // stop cannot reach the PLC, refused with its box and the lot left open, then taken once
    // the condition is gone.
    void EndLotUnder(Condition c)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        if (c == Condition::Killed) {
            ASSERT_NO_FATAL_FAILURE(
                KillAndRestart([&] { (void)OpenStartLot(false); }, "LotID " + lot_ + " ended."));
        } else {
            ASSERT_NO_FATAL_FAILURE(Apply(c));
            if (EndRefusedUnder(c)) {
                SCOPED_TRACE("the end refused");
                const std::string refusal =
                    "End Lot - PC<>PLC Link: PC-PLC link error. Abort operation";
                const size_t refusals = BoxCount(refusal);
                const size_t boxes = MessageBoxes().size();
                ASSERT_EQ(OpenStartLot(false), "");
                EXPECT_EQ(BoxCount(refusal), refusals + 1)
                    << "the refusal was not told" << Boxed(boxes);
                EXPECT_FALSE(LotInfoHas("LotID " + lot_ + " ended.")) << Boxed(boxes);
                EXPECT_EQ(Text("frmMainForm", "txtLotNo"), lot_) << "the lot shown";
                ASSERT_NO_FATAL_FAILURE(Restore(c));
            }
            ASSERT_EQ(OpenStartLot(false), "");
            if (!EndRefusedUnder(c)) ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        EXPECT_TRUE(kvtest::WaitFor([&] { return LotInfoHas("LotID " + lot_ + " ended."); }, 60s))
            << Boxed(0);
        lot_.clear();
    }

    // The QM host's order of lot `lot` under the condition: refused to the host with code 3 and
    // nothing begun, then its repeat taken once the fault is gone; killed once its "started."
    // line was written (before its echo went), the restarted program's lot, its echo owed to the
    // restarted link, and a repeat of the order refused as the lot running (2).
    void QmLotUnder(Condition c, const std::string& lot)
    {
        ASSERT_NO_FATAL_FAILURE(Account());
        const std::string order = "LNP;" + lot + ";DEMO-SOT23;OP5;P-100;G1";
        if (c == Condition::Killed) {
            ASSERT_NO_FATAL_FAILURE(
                KilledOnceStarted([&] { (void)host_.SendOrder(order); }, lot, "file LotInfo.Log"));
            ASSERT_TRUE(kvtest::WaitFor([&] { return host_.Lot().HasClient(); }, 60s));
            EXPECT_TRUE(kvtest::WaitFor(
                [&] {
                    const std::vector<std::string> p = varianttest::Payloads(host_);
                    return std::count(p.begin(), p.end(), order) == 1;
                },
                kHostWait))
                << "the order's echo: " << ::testing::PrintToString(varianttest::Payloads(host_));
            EXPECT_EQ(varianttest::Answer(host_, order, "LNP", kHostWait), "LNP;2")
                << "the host's repeat";
            lot_ = lot;
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        if (Refuses(c)) {
            SCOPED_TRACE("the host's start refused");
            const size_t boxes = MessageBoxes().size();
            const std::string shown = Text("frmMainForm", "txtLotNo");
            EXPECT_EQ(varianttest::Answer(host_, order, "LNP", kHostWait), "LNP;3") << Boxed(boxes);
            ExpectNothingBegun(lot, shown, boxes);
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        ASSERT_EQ(varianttest::Answer(host_, order, "LNP", kHostWait), order) << Boxed(0);
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot);
        lot_ = lot;
    }

    // The QM host's new-lot answer of a SECS/GEM lot: its start "LNP;<lot>;<chip type>;<staff
    // ID>;<product>;" or its refusal "LNP;<code>;<text>".
    static std::string LotStarted(const std::string& lot)
    {
        return "LNP;" + lot + ";DEMO-SOT23;OP5;P-100;";
    }
    // The SECS/GEM lot `lot` ordered (`offline`: through the operator's dialog in the Start Lot
    // window, else the host's recipe select); "" when the order was not taken, else why not.
    std::string SendSecsGemOrder(const std::string& lot, bool offline)
    {
        if (offline) {
            ++dialogShown_;
            return OpenStartLot(false);
        }
        return converter_.SendCommand(
                   "PP-SELECT", "EQ01", std::to_string(++tid_),
                   "PPID,RCP1;LOTID," + lot + ";OPID,OP5;LOTQTY,1000;PRODUCT,P-100")
                   ? ""
                   : "the converter could not send the recipe select";
    }
    // That order, and the first "LNP;" the QM host got after it ("" when none came in the
    // host's wait).
    std::string OrderSecsGemLot(const std::string& lot, bool offline)
    {
        const size_t before = host_.LotFrameCount();
        EXPECT_EQ(SendSecsGemOrder(lot, offline), "");
        std::string answer;
        kvtest::WaitFor(
            [&] {
                const std::vector<std::string> p = varianttest::Payloads(host_);
                for (size_t i = before; i < p.size() && answer.empty(); ++i)
                    if (p[i].rfind("LNP;", 0) == 0) answer = p[i];
                return !answer.empty();
            },
            kHostWait);
        return answer;
    }
    // The SECS/GEM host's lot-start events 103 of `lot` (its VID 101).
    size_t LotStartEvents(const std::string& lot) const
    {
        const std::vector<secsgemsim::Frame> frames = converter_.Frames();
        return size_t(std::count_if(frames.begin(), frames.end(), [&](const secsgemsim::Frame& f) {
            return f.Value("EVENT_ID") == "103" && f.Value("VID").rfind("101," + lot + ";", 0) == 0;
        }));
    }
    // The script's lines of one start of LOTB through the offline dialog: the Start Lot
    // window's SECS/GEM New Lot and the dialog's entries; a refused start leaves the dialog open
    // with its box, and the operator cancels it.
    void ScriptOfflineLot(const std::string& lot, bool refused)
    {
        startLot_.push_back("frmStartLot|btnSecsGemNewLot|btnClose");
        dialog_.push_back("frmSecsGEMCreateNewLot|txtPPID=RCP1|txtLotID=" + lot +
                          "|txtOperatorID=OP5|txtLotQty=1000|txtProductNo=P-100|btnOK" +
                          (refused ? "|btnCancel" : ""));
    }
    // What a refusal under the condition names after the code's head: the step the PLC did not
    // take, not the yield data the code's own text speaks of. With the link down the yield read
    // fails without refusing the start, and the new lot's command is the first step refused.
    static std::string ReasonOf(Condition c)
    {
        switch (c) {
            case Condition::ClearRefused:
            case Condition::UpdateRefused:
                return "The PLC did not take the clear of the last lot's bin counts";
            case Condition::Db11Refuses:
                return "The PLC did not take the tape settings";
            default:
                return "The PLC did not take the new lot's command";
        }
    }

    // A SECS/GEM lot `lot` started as the row's flow starts LOTB, under the condition: refused
    // to the QM host with code 3 and its true reason (the dialog's box says the same) and nothing
    // begun, then taken once the fault is gone; killed once its "started." line was written
    // (before its hosts were told), the restarted program's lot, told to both hosts by the
    // restarted links, and the host's repeat refused as the lot running (2).
    void SecsGemLotUnder(Condition c, const std::string& lot)
    {
        const bool offline = flow() == Flow::OfflineLot;
        ASSERT_NO_FATAL_FAILURE(Account());
        if (c == Condition::Killed) {
            ASSERT_NO_FATAL_FAILURE(KilledOnceStarted([&] { (void)SendSecsGemOrder(lot, offline); },
                                                      lot, "file LotInfo.Log"));
            EXPECT_TRUE(kvtest::WaitFor(
                [&] {
                    const std::vector<std::string> p = varianttest::Payloads(host_);
                    return std::count(p.begin(), p.end(), LotStarted(lot)) == 1;
                },
                kHostWait))
                << "the lot's start owed to the QM host: "
                << ::testing::PrintToString(varianttest::Payloads(host_));
            // The host's remote repeat: the code's text, as the host reads it.
            EXPECT_EQ(OrderSecsGemLot(lot, false),
                      "LNP;2;TH unable to complete start new lot process with Error Code: 2, "
                      "Error Message: Previous Lot is not end properly !!")
                << Boxed(0);
            lot_ = lot;
            return;
        }
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        if (Refuses(c)) {
            SCOPED_TRACE("the host's start refused");
            const size_t boxes = MessageBoxes().size();
            const std::string shown = Text("frmMainForm", "txtLotNo");
            const std::string answer = OrderSecsGemLot(lot, offline);
            const std::string head =
                offline ? "TH unable to complete start new lot process with error code: 3: "
                        : "TH unable to complete start new lot process with Error Code: 3, "
                          "Error Message: ";
            EXPECT_EQ(answer.rfind("LNP;3;" + head, 0), 0u) << answer << Boxed(boxes);
            EXPECT_NE(answer.find(ReasonOf(c)), std::string::npos) << answer;
            if (offline) {
                EXPECT_TRUE(HasBox("SECSGEM - Offline Create New Lot", answer.substr(6)))
                    << Boxed(boxes);
            }
            ExpectNothingBegun(lot, shown, boxes);
            EXPECT_EQ(LotStartEvents(lot), 0u) << "the SECS/GEM host told of a lot not started";
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        ASSERT_EQ(OrderSecsGemLot(lot, offline), LotStarted(lot)) << Boxed(0);
        ASSERT_EQ(Text("frmMainForm", "txtLotNo"), lot);
        lot_ = lot;
    }

    // Bin 7 of the open lot filled to its bag's 5 units, as the bin display shows it.
    void FillBin7()
    {
        ASSERT_NO_FATAL_FAILURE(Units(5, 7));
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "5"; }, 30s))
            << Text("frmDisplayBinsQty", "txtMEditSortBin7Qty");
    }
    // The bag of bin 7 scanned with the handheld reader: its label is the `label`-th, with the
    // bin, the bag's own count and the open lot, the bin cleared in the soft PLC and shown so.
    void ExpectBagScanned(size_t label, size_t boxes)
    {
        EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW12") == 0; }, 30s))
            << "bin 7's clear; " << Text("frmDisplayBinsQty", "lblCondition") << Boxed(boxes);
        EXPECT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "0"; }, 30s))
            << Text("frmDisplayBinsQty", "txtMEditSortBin7Qty");
        EXPECT_EQ(Text("frmDisplayBinsQty", "lblCondition"), "Ready") << Boxed(boxes);
        EXPECT_EQ(Text("frmDisplayBinsQty", "lblQty"), "5") << "the last scan's count";
        const std::vector<std::string> jobs = printer_->Jobs();
        ASSERT_EQ(jobs.size(), label) << "the bags' labels";
        // The label's 2D code: type, binning, quantity, brightness group and lot.
        EXPECT_NE(jobs.back().find("@7@5@"), std::string::npos) << jobs.back();
        EXPECT_NE(jobs.back().find("@" + lot_ + "\""), std::string::npos) << jobs.back();
    }
    bool ScannerConnected()
    {
        return kvtest::WaitFor(
            [&] { return Text("frmSystemSetupForm", "lblStatus") == "Status:Connected"; }, 30s);
    }

    // The open lot's full bag of bin 7 scanned with the handheld reader under the condition:
    // one label with the bag's own count and the bin's clear once. A restarted soft PLC gets
    // the bin's count back from the program first; a program killed right after the clear was
    // handed over leaves the bin cleared after its restart, and the bin's next bag is labelled
    // with its own count.
    void BagScanUnder(Condition c)
    {
        EXPECT_TRUE(ScannerConnected()) << Text("frmSystemSetupForm", "lblStatus");
        ASSERT_NO_FATAL_FAILURE(FillBin7());
        ASSERT_NO_FATAL_FAILURE(Account());
        ASSERT_NO_FATAL_FAILURE(Apply(c));
        if (c == Condition::PlcRestarted) {
            EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW12") == 5; }, 30s))
                << "bin 7's count in the new soft PLC: " << Get("DB12.DBW12");
        }
        const size_t boxes = MessageBoxes().size();
        if (c == Condition::Killed) {
            ASSERT_TRUE(op_.Command("STORE HOLD").ok);
            ASSERT_TRUE(op_.Command("KILLAT 1 mailbox US 7").ok);
            ASSERT_EQ(reader_->Execute("SCAN Bin A7").rfind("OK", 0), 0u);
            ASSERT_EQ(program_->Wait(), 128 + SIGKILL) << "not killed at the bag's clear";
            EXPECT_EQ(Told("MAILBOX US 7"), 1) << "the bag's clear";
            ASSERT_EQ(printer_->Jobs().size(), 1u) << "the bag's label";
            ASSERT_NO_FATAL_FAILURE(RunProgram());
            ASSERT_TRUE(TwoExchanges());
            EXPECT_EQ(Text("frmMainForm", "txtLotNo"), lot_) << "the restarted program's lot";
            EXPECT_EQ(Get("DB12.DBW12"), 0) << "the full bag's count went back into the bin";
            EXPECT_TRUE(ScannerConnected()) << Text("frmSystemSetupForm", "lblStatus");
            ASSERT_NO_FATAL_FAILURE(FillBin7());
            ASSERT_EQ(reader_->Execute("SCAN Bin A7").rfind("OK", 0), 0u);
            ASSERT_NO_FATAL_FAILURE(ExpectBagScanned(2, 0));
            EXPECT_EQ(Told("MAILBOX US 7"), 2) << "each bag's clear once";
            return;
        }
        if (ScanRefusedUnder(c)) {
            // The bag is labelled, its clear refused with its box and the bin left full; once
            // the condition is gone the bin is still full until the rescan clears it.
            SCOPED_TRACE("the bag's clear refused");
            const std::string refusal = "Manual Mode: Send command unsuccessful !";
            const size_t refusals = BoxCount(refusal);
            ASSERT_EQ(reader_->Execute("SCAN Bin A7").rfind("OK", 0), 0u);
            EXPECT_TRUE(kvtest::WaitFor(
                [&] {
                    return Text("frmDisplayBinsQty", "lblCondition") ==
                           "Send command unsuccessful !";
                },
                30s))
                << Text("frmDisplayBinsQty", "lblCondition") << Boxed(boxes);
            EXPECT_EQ(BoxCount(refusal), refusals + 1)
                << "the refusal was not told" << Boxed(boxes);
            EXPECT_EQ(Get("DB12.DBW12"), 5) << "cleared under the condition";
            ASSERT_NO_FATAL_FAILURE(Restore(c));
            EXPECT_EQ(Get("DB12.DBW12"), 5) << "cleared with the condition gone, unscanned";
        }
        ASSERT_EQ(reader_->Execute("SCAN Bin A7").rfind("OK", 0), 0u);
        if (!ScanRefusedUnder(c)) {
            // The clear goes through the mailbox; the bin as the program shows it waits for its
            // exchange, which a DB1 that takes no write holds up until the fault is gone.
            EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW12") == 0; }, 30s))
                << "bin 7's clear; " << Text("frmDisplayBinsQty", "lblCondition") << Boxed(boxes);
            ASSERT_NO_FATAL_FAILURE(Restore(c));
        }
        ASSERT_NO_FATAL_FAILURE(ExpectBagScanned(1, boxes));
        EXPECT_EQ(Told("MAILBOX US 7"), 1) << "the bag's clear";
    }

    // The lot's reports, history, count report and statistics row agree with what the soft PLC
    // sorted in it.
    void ExpectLotAgrees(const std::string& lot)
    {
        SCOPED_TRACE("lot " + lot);
        const std::string units = std::to_string(sorted_[lot]);
        EXPECT_EQ(Report("Report", "", "_RPT1_" + lot + ".txt"),
                  std::vector<std::string>{"Output: " + units})
            << "the template report";
        EXPECT_EQ(Report("MachineReport", lot + "_", ".txt"),
                  (std::vector<std::string>{"Input: " + units, "Output: " + units}))
            << "the statistics report";
        const std::vector<std::string> history = apptest::ReadLines(home_ / "LotInfo.Log");
        const auto lines = [&](const std::string& line) {
            return std::count_if(history.begin(), history.end(), [&](const std::string& l) {
                return l.find(line) != std::string::npos;
            });
        };
        EXPECT_EQ(lines("LotID " + lot + " started."), 1) << ::testing::PrintToString(history);
        EXPECT_EQ(lines("LotID " + lot + " ended."), 1) << ::testing::PrintToString(history);
        EXPECT_EQ(varianttest::StatsRows(home_, lot), 1) << "the lot's statistics rows";
        std::string counted = kvtest::ReadTextFile((home_ / "Variance" / (lot + ".rtf")).string());
        counted = std::regex_replace(counted, std::regex(R"(\\tab )"), "\t");
        counted = std::regex_replace(counted, std::regex("\\\\par\r?\n"), "\n");
        EXPECT_NE(counted.find("Insertion\t:  " + std::to_string(inserted_[lot]) + "\n"),
                  std::string::npos)
            << "the count report: " << counted;
    }

    qmhostsim::QmHost host_{"127.0.0.1", 0, 0};
    secsgemsim::Converter converter_{"127.0.0.1", 0};
    int tid_ = 0;  // the SECS/GEM host's last transaction
    // The modal script's lines of Create New Lot, Start Lot and the offline dialog, and their
    // showings so far.
    std::vector<std::string> create_, startLot_, dialog_;
    size_t createShown_ = 0, startShown_ = 0, dialogShown_ = 0;
    std::string lot_;                                // the lot open now, "" between lots
    std::map<std::string, long> sorted_, inserted_;  // the units sorted and inserted, by lot
    std::vector<std::string> told_;                  // the soft PLC's log of the row
    std::unique_ptr<kvtest::PtyPair> pty_;           // the bag scan's reader and printer
    std::unique_ptr<handheldsim::Handheld> reader_;
    std::unique_ptr<printersim::PrintServer> printer_;
};

TEST_P(LotFlowTableRunTest, TheCountsReportsAndPeersAgree)
{
    const Condition c = condition();
    const int starts = StartRefused(c) ? 2 : 1;  // the starts the row's own start takes
    // The row's script: LOTA started, LOTB through the flow, LOTC started (under SECS/GEM by the
    // host's recipe select).
    if (!UnderSecsGem()) ScriptNewLot("LOTA", true);
    switch (flow()) {
        case Flow::NewLot:
            ScriptEndLot();
            for (int i = 0; i < starts; ++i) ScriptNewLot("LOTB", true);
            break;
        case Flow::ContinuedLot:
            if (StartRefused(c)) ScriptNewLot("LOTB", false, !EndRefused(c));
            ScriptNewLot("LOTB", false);
            break;
        case Flow::EndLot:
            for (int i = 0; i < (EndRefusedUnder(c) ? 2 : 1); ++i) ScriptEndLot();
            ScriptNewLot("LOTB", true);
            break;
        case Flow::QmLot:
            ScriptEndLot();
            break;
        case Flow::BagScan:
        case Flow::Units:
            ScriptEndLot();
            ScriptNewLot("LOTB", true);
            break;
        case Flow::SecsGemLot:
            ScriptEndLot();
            break;
        case Flow::OfflineLot:
            ScriptEndLot();
            for (int i = 0; i < starts; ++i) ScriptOfflineLot("LOTB", i + 1 < starts);
            break;
    }
    ScriptEndLot();
    if (!UnderSecsGem()) ScriptNewLot("LOTC", true);
    ASSERT_NO_FATAL_FAILURE(Begin());

    if (UnderSecsGem()) {
        ASSERT_EQ(OrderSecsGemLot("LOTA", false), LotStarted("LOTA")) << Boxed(0);
        lot_ = "LOTA";
    } else {
        ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTA", kNewProgram));
    }
    switch (flow()) {
        case Flow::NewLot:
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, 4));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(Condition::Healthy));
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(c, "LOTB", kNewProgram));
            break;
        case Flow::ContinuedLot:
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, 4));
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(c, "LOTB", kSameProgram));
            break;
        case Flow::EndLot:
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, 4));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(c));
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTB", kNewProgram));
            break;
        case Flow::QmLot:
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, 4));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(Condition::Healthy));
            ASSERT_NO_FATAL_FAILURE(QmLotUnder(c, "LOTB"));
            break;
        case Flow::BagScan:
            // The new lot froze the bins' counts until the machine's reference, which the
            // operator runs before the lot's first units.
            ASSERT_TRUE(TwoExchanges());
            ASSERT_TRUE(op_.Command("CLICK frmMainForm btnStepperRef").ok);
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, 4));
            ASSERT_NO_FATAL_FAILURE(BagScanUnder(c));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(Condition::Healthy));
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTB", kNewProgram));
            break;
        case Flow::Units:
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, InsertedBeforeTheCondition(4)));
            ASSERT_NO_FATAL_FAILURE(UnitsUnder(c));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(Condition::Healthy));
            ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTB", kNewProgram));
            break;
        case Flow::SecsGemLot:
        case Flow::OfflineLot:
            ASSERT_NO_FATAL_FAILURE(Units(4, 3, 4));
            ASSERT_NO_FATAL_FAILURE(EndLotUnder(Condition::Healthy));
            ASSERT_NO_FATAL_FAILURE(SecsGemLotUnder(c, "LOTB"));
            break;
    }
    ASSERT_NO_FATAL_FAILURE(Units(3, 3, 2));
    ASSERT_NO_FATAL_FAILURE(EndLotUnder(Condition::Healthy));
    if (UnderSecsGem()) {
        ASSERT_EQ(OrderSecsGemLot("LOTC", false), LotStarted("LOTC")) << Boxed(0);
    } else {
        ASSERT_NO_FATAL_FAILURE(StartLotUnder(Condition::Healthy, "LOTC", kNewProgram));
    }
    ASSERT_NO_FATAL_FAILURE(Account());
    std::string log;
    for (const std::string& l : told_)
        if (l.rfind("MAILBOX", 0) == 0) log += l + "; ";
    SCOPED_TRACE("mailbox: " + log);
    ExpectLotAgrees("LOTA");
    ExpectLotAgrees("LOTB");
    // A start refused after its clear was taken clears again when it is repeated.
    EXPECT_EQ(Told("MAILBOX US 129"), c == Condition::UpdateRefused ? 4 : 3)
        << "each lot start cleared the last lot's counts once";
    if (flow() == Flow::QmLot) {
        std::vector<std::string> answers;
        for (const std::string& p : varianttest::Payloads(host_))
            if (p.rfind("LNP", 0) == 0) answers.push_back(p);
        // The order is answered once, the one killed once its lot started by the restarted
        // link; its repeat is refused as the lot running.
        EXPECT_EQ(std::count(answers.begin(), answers.end(), "LNP;LOTB;DEMO-SOT23;OP5;P-100;G1"), 1)
            << ::testing::PrintToString(answers);
    }
    if (UnderSecsGem()) {
        // The QM host heard of each lot's start once, a refusal before it, and a start killed
        // once it began from the restarted link (the host's repeat then refused as the lot
        // running).
        std::vector<std::string> answers;
        for (const std::string& p : varianttest::Payloads(host_))
            if (p.rfind("LNP;", 0) == 0) answers.push_back(p);
        std::vector<std::string> expected{LotStarted("LOTA")};
        if (Refuses(c)) expected.push_back("LNP;3;");
        expected.push_back(LotStarted("LOTB"));
        if (c == Condition::Killed) expected.push_back("LNP;2;");
        expected.push_back(LotStarted("LOTC"));
        ASSERT_EQ(answers.size(), expected.size()) << ::testing::PrintToString(answers);
        for (size_t i = 0; i < answers.size(); ++i)
            EXPECT_EQ(answers[i].rfind(expected[i], 0), 0u) << ::testing::PrintToString(answers);
        // The SECS/GEM host heard of each remote start once (LOTC's event follows its "LNP;").
        EXPECT_TRUE(kvtest::WaitFor([&] { return LotStartEvents("LOTC") > 0; }, 30s));
        EXPECT_EQ(LotStartEvents("LOTA"), 1u);
        EXPECT_EQ(LotStartEvents("LOTB"), flow() == Flow::SecsGemLot ? 1u : 0u);
        EXPECT_EQ(LotStartEvents("LOTC"), 1u);
    }
    Terminate();
}

std::string RowName(const ::testing::TestParamInfo<FlowRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    FlowsUnderConditions, LotFlowTableRunTest,
    ::testing::Values(
        FlowRow{"NewLot_Healthy", Flow::NewLot, Condition::Healthy},
        FlowRow{"NewLot_MailboxRefuses", Flow::NewLot, Condition::MailboxRefuses},
        FlowRow{"NewLot_Db1Refuses", Flow::NewLot, Condition::Db1Refuses},
        FlowRow{"NewLot_UpdateRefusedAfterTheClearWasTaken", Flow::NewLot,
                Condition::UpdateRefused},
        FlowRow{"NewLot_Db11Refuses", Flow::NewLot, Condition::Db11Refuses},
        FlowRow{"NewLot_LinkDown", Flow::NewLot, Condition::LinkDown},
        FlowRow{"NewLot_PlcRestarted", Flow::NewLot, Condition::PlcRestarted},
        FlowRow{"NewLot_LinkDownAtStartUp", Flow::NewLot, Condition::LinkDownAtStart},
        FlowRow{"NewLot_KilledOnceStarted", Flow::NewLot, Condition::Killed},
        FlowRow{"NewLot_PowerCutOnceStarted", Flow::NewLot, Condition::PowerCut},
        FlowRow{"ContinuedLot_Healthy", Flow::ContinuedLot, Condition::Healthy},
        FlowRow{"ContinuedLot_MailboxRefuses", Flow::ContinuedLot, Condition::MailboxRefuses},
        FlowRow{"ContinuedLot_ClearRefused", Flow::ContinuedLot, Condition::ClearRefused},
        FlowRow{"ContinuedLot_UpdateRefusedAfterTheClearWasTaken", Flow::ContinuedLot,
                Condition::UpdateRefused},
        FlowRow{"ContinuedLot_Db1Refuses", Flow::ContinuedLot, Condition::Db1Refuses},
        FlowRow{"ContinuedLot_LinkDown", Flow::ContinuedLot, Condition::LinkDown},
        FlowRow{"ContinuedLot_PlcRestarted", Flow::ContinuedLot, Condition::PlcRestarted},
        FlowRow{"ContinuedLot_KilledOnceStarted", Flow::ContinuedLot, Condition::Killed},
        FlowRow{"EndLot_MailboxRefuses", Flow::EndLot, Condition::MailboxRefuses},
        FlowRow{"EndLot_Db1Refuses", Flow::EndLot, Condition::Db1Refuses},
        FlowRow{"EndLot_LinkDown", Flow::EndLot, Condition::LinkDown},
        FlowRow{"EndLot_PlcRestarted", Flow::EndLot, Condition::PlcRestarted},
        FlowRow{"EndLot_KilledOnceEnded", Flow::EndLot, Condition::Killed},
        FlowRow{"QmLot_Healthy", Flow::QmLot, Condition::Healthy},
        FlowRow{"QmLot_MailboxRefuses", Flow::QmLot, Condition::MailboxRefuses},
        FlowRow{"QmLot_LinkDown", Flow::QmLot, Condition::LinkDown},
        FlowRow{"QmLot_KilledOnceStarted", Flow::QmLot, Condition::Killed},
        FlowRow{"BagScan_Healthy", Flow::BagScan, Condition::Healthy},
        FlowRow{"BagScan_MailboxRefuses", Flow::BagScan, Condition::MailboxRefuses},
        FlowRow{"BagScan_Db1Refuses", Flow::BagScan, Condition::Db1Refuses},
        FlowRow{"BagScan_LinkDown", Flow::BagScan, Condition::LinkDown},
        FlowRow{"BagScan_PlcRestarted", Flow::BagScan, Condition::PlcRestarted},
        FlowRow{"BagScan_KilledOnceCleared", Flow::BagScan, Condition::Killed},
        FlowRow{"Units_Healthy", Flow::Units, Condition::Healthy},
        FlowRow{"Units_LinkDownAtStartUp", Flow::Units, Condition::LinkDownAtStart},
        FlowRow{"Units_Db1Refuses", Flow::Units, Condition::Db1Refuses},
        FlowRow{"Units_LinkDown", Flow::Units, Condition::LinkDown},
        FlowRow{"Units_PlcRestarted", Flow::Units, Condition::PlcRestarted},
        FlowRow{"Units_KilledMidRun", Flow::Units, Condition::Killed},
        FlowRow{"Units_PowerCutThenLinkDownAtStartUp", Flow::Units, Condition::PowerCutLinkDown},
        FlowRow{"SecsGemLot_NewLotCommandRefused", Flow::SecsGemLot, Condition::MailboxRefuses},
        FlowRow{"SecsGemLot_ClearRefused", Flow::SecsGemLot, Condition::ClearRefused},
        FlowRow{"SecsGemLot_LinkDown", Flow::SecsGemLot, Condition::LinkDown},
        FlowRow{"SecsGemLot_KilledOnceStarted", Flow::SecsGemLot, Condition::Killed},
        FlowRow{"OfflineLot_ClearRefused", Flow::OfflineLot, Condition::ClearRefused},
        FlowRow{"OfflineLot_PlcRestarted", Flow::OfflineLot, Condition::PlcRestarted}),
    RowName);

}  // namespace
