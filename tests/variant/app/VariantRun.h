#pragma once
// What the variant program's system tests share: a fresh home whose PLC data-block list holds
// DB3 and DB12, as an installed machine's does (the yield counter is mirrored through DB3, the
// bins' and tape stations' counters are put back into DB12), and the registry read back through
// the registry tool.
#include "sim/qmhost/QmHost.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/SoftPlcProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace varianttest {

// Imports `body` (the lines after the REGEDIT4 header) into the home's registry; true when done.
bool ImportSettings(const std::filesystem::path& home, const std::string& body);
// One key of such a body: the key in brackets, its value lines, the blank line after them.
std::string Key(const std::string& key, const std::string& values);
// A dword value as those lines write it: eight hexadecimal digits.
std::string Hex(long n);
// The TCP client link `name` (its key under "TCPClient") activated towards `port` of this machine.
std::string LinkKey(const std::string& name, int port);
// The payloads the QM host's lot channel got, in order.
std::vector<std::string> Payloads(qmhostsim::QmHost& host);
// The host's order, then its answer: the first frame after those the host had that begins with
// `code` (at most `within`; empty when none came).
std::string Answer(qmhostsim::QmHost& host, const std::string& order, const std::string& code,
                   std::chrono::seconds within = std::chrono::seconds(30));

// One press of the machine's start as the soft PLC sees it: AutoRun raised for a scan, then
// lowered for a scan. The program writes its own request bits back at every exchange, clearing a
// raised bit, and its cycle and the soft PLC's scans keep a fixed phase: a bit only raised (and
// left for the program to lower) can be lowered before every scan for as long as a test waits.
// Lowering it here gives each press its rising edge. `ask` sends one control line.
void RaiseAutoRun(const std::function<std::string(const std::string&)>& ask);
// The blocks ("DB 3", "DB 12") in the PLC manager's block list.
bool RegisterBlocks(const std::filesystem::path& home, const std::vector<std::string>& blocks);
// DB3 and DB12 in the list.
bool RegisterYieldBlock(const std::filesystem::path& home);

// Every text value under `key` and its subkeys: "<key>\<name>" -> text (no escapes undone).
std::map<std::string, std::string> ExportStrings(const std::filesystem::path& home,
                                                 const std::string& key);

// One row of the user table "access.DB": staff ID, name, level, password (stored as given).
struct User {
    std::string StaffID, Name;
    long Level;
    std::string Password;
};
// The user table in the home's "DB\" folder, as an installed machine's is; true when written.
bool WriteUsers(const std::filesystem::path& home, const std::vector<User>& users);

// What the operator may press while a step holds the machine (an end lot, a bag's label before
// its clear), with the caption of the box that refuses each (apptest::HeldRefusal).
struct HeldPress {
    const char* form;
    const char* control;
    const char* caption;
};
extern const std::vector<HeldPress> kHeldPresses;

// The lines of the reports in `folder` of the home whose names begin with `start` and end with
// `end`, each without its CR; none when the folder does not exist.
std::vector<std::string> ReportLines(const std::filesystem::path& home, const std::string& folder,
                                     const std::string& start, const std::string& end);

// Every integer value under `key` and its subkeys: "<key>\<name>" -> value.
std::map<std::string, long> ExportIntegers(const std::filesystem::path& home,
                                           const std::string& key);

// The running lot as the last use left it: the master data's product with its four programs,
// unless a test changes one.
struct RunningLot {
    std::string chipType = "DEMO-SOT23", controlFile = "#AL";
    std::string programs[4] = {"SOT23A.PRG", "SOT23B.PRG", "SOT23C.PRG", "SOT23.CAL"};
};
// No lot ran before: the last use names no chip type, control codes or programs.
RunningLot NoRunningLot();
// The last-use settings of that lot, lot LOT1 of staff OP5 its last lot.
std::string LastUse(const RunningLot& lot);
// A host-file-link side ("Orvonet", "Orvonet2") with its lot open (or not) and continuing
// allowed.
std::string HostSide(const std::string& key, bool lotOpen);
// The count engine on, its report written but not printed.
std::string CountEngineOn();
// The lot's template report gives its output ("Output: n"), the machine data's lot report
// template the statistics' input and output ("Input: n", "Output: n"): the templates written
// into the home.
void WriteReportTemplates(const std::filesystem::path& home);
// The rows of the machine statistics' lot table (the "DB\" folder's tables) that name `lot`;
// -1 when the table cannot be read.
long StatsRows(const std::filesystem::path& home, const std::string& lot);

// The program in a home of its own beside the soft PLC laid out as the variant's, with its
// dialogs, trace and operator socket in that home.
class ProgramRun {
protected:
    // The soft PLC and the home's block list; false when either failed.
    bool StartSimulator();
    // The program, once its operator socket answers; false when it never did.
    bool StartProgram();
    // A data-block value as the soft PLC holds it; -1 when it cannot be read.
    long Get(const std::string& address);
    // Two of the program's exchanges, so its PLC link has seen what the soft PLC shows now: each
    // writes DB1.DBB2 whole, with its always-set bit 2. False also when the soft PLC refuses
    // the bit's clearing.
    bool TwoExchanges();
    // A control's text as the operator reads it ("ERR ..." when it cannot be read).
    std::string Text(const std::string& form, const std::string& control);
    // A menu item of the main window as the operator picks it: "" when it ran, else the refusal.
    std::string Menu(const std::string& item);
    // A supervisor of level 8 in the user table ("SUP8"), the login dialog answered by them
    // `logins` times before the rest of the modal script: set before the start. ShownBySupervisor
    // then shows a window behind a setup level as they open it: logged in, the window shown, logged
    // out again (the window stays up, and an Exit the window runs keeps a logged-out program up).
    bool WithSupervisor(int logins = 1);
    ::testing::AssertionResult ShownBySupervisor(const std::string& form);
    // A command on a control that lies on a page of its window, once the operator has picked
    // that page by its tab (the hook names the page it is not picked for), as they go to it.
    softplc::ControlClient::Reply OnItsPage(const std::string& line);
    // The program's trace so far, one event a line; whether it holds `line`.
    std::vector<std::string> Trace() const;
    bool Traced(const std::string& line) const;
    // The last "links ..." line of the trace (the main window's link rows), without its word;
    // whether it holds `part`.
    std::string LinkRows() const;
    bool RowsShow(const std::string& part) const;
    // A first start lays out the settings groups; `settings` (REGEDIT4 lines) then go over them.
    // False when the first start failed or the import did.
    bool LayOut(const std::string& settings);
    // The start's end in the trace: the hand-over thread released (at most 60 s).
    bool HandOverReleased();
    // The machine into auto as the operator's start button puts it: the rising AutoRun bit
    // DB1.DBX2.4, raised with the soft PLC scanning on until its STATUS says stopped=0 (at most
    // `within`). Fails also when the soft PLC refuses one of those commands, naming it.
    ::testing::AssertionResult IntoAuto(std::chrono::seconds within = std::chrono::seconds(30));
    // The soft PLC counts `count` units into a high-yield container's DB84 word `word` and posts
    // the sorter change (DB1.DBB4 1): done once the program's worker has taken it (it clears
    // the byte, at most 30 s) and two exchanges have followed.
    ::testing::AssertionResult CountIntoContainer(const std::string& word, long count);
    // A container's scan as the bin display shows it: `word` cleared in the soft PLC, then the
    // display's quantity `qty` (each waited for at most 30 s) beside the container `bin`. Every
    // miss is named.
    ::testing::AssertionResult ContainerScanShown(const std::string& word, const std::string& qty,
                                                  const std::string& bin);
    // A handshake the soft PLC starts ("TURRET", "TRANSFERIN B", "DETAPEINFO 1"), with the data
    // it hands over if any (`data`, "1 5 3 40"): signalled, taken by the program (the soft PLC
    // dropped its request on the program's answer) and the answer `answer` let down again, each
    // waited for at most `within`. Every miss is named.
    ::testing::AssertionResult Signal(const std::string& what, const std::string& answer,
                                      const std::string& data = "",
                                      std::chrono::seconds within = std::chrono::seconds(30));
    // The soft PLC's log entries of answered handshakes `what` ("ANSWERED what", with or
    // without more after a blank: "EOV TOPA" counts "ANSWERED EOV TOPA RESULT 3"). The log keeps
    // its last 10000 entries: a test that signals more than that clears it now and then.
    size_t Answered(const std::string& what);

    // The boxes and modal forms the program showed, in order; the message boxes alone; whether
    // one has this caption and text.
    std::vector<apptest::Box> Boxes() const;
    std::vector<apptest::Box> MessageBoxes() const;
    bool HasBox(const std::string& caption, const std::string& text) const;
    // The soft PLC's log entries "MAILBOX <command>" ("US 129").
    size_t Mailbox(const std::string& command);
    // Whether a line of the lot history holds `text` ("LotID LOT8 ended.").
    bool LotInfoHas(const std::string& text) const;
    // The program ended as the operator's close does: SIGTERM, and its exit status 0.
    void Terminate();
    // The Start Lot window opened as the modal script goes on, and the program killed once the
    // lot history says `lot` started, the store's writer held so that only what the start made
    // durable itself is on disk.
    void KillOnceStarted(const std::string& lot);
    // The lines of the reports in `folder` whose names begin with `start` and end with `end`, the
    // CR cut off.
    std::vector<std::string> Report(const std::string& folder, const std::string& start,
                                    const std::string& end) const;

    std::filesystem::path home_;
    std::unique_ptr<kvtest::SoftPlcProcess> simulator_;
    softplc::ControlClient plc_;
    softplc::ControlClient op_;
    std::unique_ptr<apptest::ProgramProcess> program_;
    // The modal dialogs' scripts (one a line, as KAVRON_TEST_MODAL takes them); empty: none.
    std::string modal_;
    // More of the program's environment (a serial port's device: KAVRON_SERIAL_MAP).
    std::map<std::string, std::string> env_;
};

}  // namespace varianttest
