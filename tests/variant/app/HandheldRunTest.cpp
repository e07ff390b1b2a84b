// The variant program's handheld bin scanner, as the system setup window makes it: the window's
// bin barcode opens the main window's scanner on the port its page names (a pseudo-terminal
// mapped to that COM port, the handheld reader's simulator at its far end), the page says it is
// connected, and a bin container's scan reaches the main window's scan over the bin barcode; a
// high-yield container's scan labels the count the worker's refresh last read.
#include "sim/handheld/HandheldSim.h"
#include "sim/printer/PrintServer.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/support/SoftPlcProcess.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class HandheldRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }
    void TearDown() override
    {
        if (program_) {
            program_->Signal(SIGTERM);
            EXPECT_EQ(program_->Wait(), 0);
        }
    }
    // The program with the handheld page's key as `activate` and the printer say (and the
    // further keys of `more`), its COM7 the pseudo-terminal.
    void Start(bool activate, const std::string& more = "")
    {
        ASSERT_TRUE(varianttest::ImportSettings(
            home_,
            "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode]\r\n"
            "\"ActivateScanner\"=dword:0000000" +
                std::string(activate ? "1" : "0") +
                "\r\n\"ComPort\"=dword:00000006\r\n\"BaudRate\"=\"9600\"\r\n"
                "\"Parity\"=dword:00000000\r\n\"DataBits\"=\"8\"\r\n\"StopBits\"=\"1\"\r\n"
                "\"PrinterName\"=\"" +
                printer_.PrinterName() + "\"\r\n\r\n" + more));
        env_["KAVRON_SERIAL_MAP"] = "COM7=" + pty_.DevicePath();
        ASSERT_TRUE(StartProgram()) << "no operator socket";
    }
    // The setup page's status once the scanner's port is open (at most 30 s).
    bool Connected()
    {
        return kvtest::WaitFor(
            [&] { return Text("frmSystemSetupForm", "lblStatus") == "Status:Connected"; }, 30s);
    }

    // Bin 7 full at the bin-full limit of 5 the test's settings give, as the bin display shows
    // it, and the soft PLC's log cleared.
    // Labels go to `printer`; a bin is full at 5.
    void StartPrintingTo(const printersim::PrintServer& printer)
    {
        Start(true,
              "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode]\r\n"
              "\"PrinterName\"=\"" +
                  printer.PrinterName() +
                  "\"\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSorter\\Settings]\r\n"
                  "\"BinQtyLimit\"=dword:00000005\r\n\r\n");
    }

    // Full bin 7 scanned, its label read whole by `printer`, which holds the job; then 2 more
    // units counted into the bin while the label prints.
    void LabelBin7AndTwoMore(const printersim::PrintServer& printer)
    {
        StartPrintingTo(printer);
        ASSERT_NO_FATAL_FAILURE(FillBin7());
        ASSERT_EQ(reader_.Execute("SCAN Bin A7").rfind("OK", 0), 0u);
        ASSERT_TRUE(printer.WaitForJobsRead(1, 30000));
        ASSERT_TRUE(plc_.Command("BIN 7 2").ok);
        ASSERT_EQ(Get("DB12.DBW12"), 7) << "the two units counted while the label prints";
    }

    void FillBin7()
    {
        EXPECT_TRUE(Connected()) << Text("frmSystemSetupForm", "lblStatus");
        ASSERT_TRUE(TwoExchanges());
        ASSERT_TRUE(plc_.Command("BIN 7 5").ok);
        ASSERT_TRUE(kvtest::WaitFor(
            [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "5"; }, 30s))
            << Text("frmDisplayBinsQty", "txtMEditSortBin7Qty");
        ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    }

    kvtest::PtyPair pty_;
    handheldsim::Handheld reader_{pty_.FarFd()};
    printersim::PrintServer printer_{printersim::PrintServer::Options{}};
};

TEST_F(HandheldRunTest, TheSetupsBinBarcodeOpensThePortAndABinScanReachesTheMainWindow)
{
    Start(true);
    EXPECT_TRUE(Connected()) << Text("frmSystemSetupForm", "lblStatus");
    // The page shows the key's port and printer.
    EXPECT_EQ(Text("frmSystemSetupForm", "cmbComPort"), "7");
    EXPECT_EQ(Text("frmSystemSetupForm", "txtPrinterName"), printer_.PrinterName());
    ASSERT_TRUE(TwoExchanges());
    // An empty bin 7 is not full: the scan says so on the bin display, no label is printed.
    ASSERT_EQ(reader_.Execute("SCAN Bin A7").rfind("OK", 0), 0u);
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            return Text("frmDisplayBinsQty", "lblCondition") ==
                   "Cannot print: Requested bin qty < bin full limit";
        },
        30s))
        << Text("frmDisplayBinsQty", "lblCondition");
    EXPECT_TRUE(printer_.Jobs().empty());
}

TEST_F(HandheldRunTest, AnInactiveScannerLeavesThePortClosed)
{
    Start(false);
    ASSERT_TRUE(op_.Command("PING").ok);
    EXPECT_EQ(Text("frmSystemSetupForm", "lblStatus"), "Status:Not Connected");
}

// The soft PLC counts 250 units into container 7 (mapped to test bin 12) and posts a sorter
// change; the worker's high-yield refresh reads DB84 again, so the container's scan labels 250,
// shows the container on the bin display and clears its count in the soft PLC. The label's lot
// is the one the main window shows (the last use's at the start; no lot has been started).
TEST_F(HandheldRunTest, AContainerScanLabelsTheCountTheWorkersRefreshRead)
{
    Start(
        true,
        "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\HYBDB]\r\n"
        "\"Activated\"=dword:00000001\r\n\"DB88DBW[ref+7]\"=dword:0000000c\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n\"StartLotNo\"=\"LOTMAIN7\"\r\n\r\n");
    ASSERT_EQ(Text("frmMainForm", "txtLotNo"), "LOTMAIN7");
    EXPECT_TRUE(Connected()) << Text("frmSystemSetupForm", "lblStatus");
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(CountIntoContainer("DB84.DBW14", 250));

    ASSERT_EQ(reader_.Execute("SCAN Can H7").rfind("OK", 0), 0u);
    EXPECT_TRUE(ContainerScanShown("DB84.DBW14", "250", "Can H7"));
    EXPECT_EQ(Text("frmDisplayBinsQty", "lblGroup"), "Can H7 map Bin 12");
    ASSERT_TRUE(kvtest::WaitFor([&] { return !printer_.Jobs().empty(); }, 30s));
    // The label's 2D code ends with its lot.
    EXPECT_NE(printer_.Jobs().front().find("@LOTMAIN7\""), std::string::npos)
        << printer_.Jobs().front();
}

// A full bin's container read twice in one go (the reader's two scans in the same write): the
// first labels the bin and clears it in the soft PLC; the second comes before the program has
// read the cleared count back, and is not taken: one label, one clear.
TEST_F(HandheldRunTest, AContainerScannedTwiceBeforeItsClearIsSeenIsLabelledAndClearedOnce)
{
    Start(true,
          "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSorter\\Settings]\r\n"
          "\"BinQtyLimit\"=dword:00000005\r\n\r\n");
    ASSERT_NO_FATAL_FAILURE(FillBin7());

    ASSERT_EQ(reader_.Execute("SEND Bin A7\\rBin A7\\r").rfind("OK", 0), 0u);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW12") == 0; }, 30s)) << "bin 7's clear";
    // Both scans have been handled once the program has read bin 7 back as cleared.
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "0"; }, 30s));
    ASSERT_TRUE(op_.Command("PING").ok);
    const std::vector<std::string> log = plc_.Command("LOG").lines;
    EXPECT_EQ(std::count(log.begin(), log.end(), "MAILBOX US 7"), 1) << "clears sent";
    EXPECT_EQ(printer_.Jobs().size(), 1u) << "labels printed";

    // Once the clear is seen, the bin's next container is taken again.
    ASSERT_TRUE(plc_.Command("BIN 7 5").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "5"; }, 30s));
    ASSERT_EQ(reader_.Execute("SCAN Bin A7").rfind("OK", 0), 0u);
    EXPECT_TRUE(kvtest::WaitFor([&] { return printer_.Jobs().size() == 2; }, 30s))
        << printer_.Jobs().size();
}

// A full bin's scan whose clear the soft PLC has taken ("US 7"), the program killed there (the
// store's writer held, so only what the scan made durable itself is on disk) and started again
// beside the same soft PLC: the bin stays cleared, though the registry's copy of its count is
// the full bag's, and its next bag is labelled with its own count.
TEST_F(HandheldRunTest, ABinScanKilledOnceItsClearWasTakenLeavesTheBinClearedAfterTheRestart)
{
    Start(true,
          "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinSorter\\Settings]\r\n"
          "\"BinQtyLimit\"=dword:00000005\r\n\r\n");
    ASSERT_NO_FATAL_FAILURE(FillBin7());
    ASSERT_TRUE(op_.Command("STORE HOLD").ok);

    ASSERT_EQ(reader_.Execute("SCAN Bin A7").rfind("OK", 0), 0u);
    const auto cleared = [&] {
        const std::vector<std::string> log = plc_.Command("LOG").lines;
        return std::count(log.begin(), log.end(), "MAILBOX US 7") == 1;
    };
    ASSERT_TRUE(kvtest::WaitFor(cleared, 30s)) << "bin 7's clear";
    program_->Signal(SIGKILL);
    ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
    ASSERT_EQ(Get("DB12.DBW12"), 0);
    ASSERT_EQ(printer_.Jobs().size(), 1u) << "the bag's label";

    ASSERT_TRUE(StartProgram()) << "no operator socket after the restart";
    EXPECT_TRUE(Connected()) << Text("frmSystemSetupForm", "lblStatus");
    ASSERT_TRUE(TwoExchanges());
    EXPECT_EQ(Get("DB12.DBW12"), 0) << "the full bag's count went back into the cleared bin";
    ASSERT_TRUE(plc_.Command("BIN 7 5").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "5"; }, 30s))
        << Text("frmDisplayBinsQty", "txtMEditSortBin7Qty");
    ASSERT_EQ(reader_.Execute("SCAN Bin A7").rfind("OK", 0), 0u);
    EXPECT_TRUE(kvtest::WaitFor([&] { return printer_.Jobs().size() == 2; }, 30s))
        << printer_.Jobs().size();
    EXPECT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW12") == 0; }, 30s)) << "its clear";
}

// While a full bin's label is with a printer that holds the job open, each press of the run
// strip, the references and both End Lots is refused with its box naming the bag; once the job
// ends the bag is cleared, and the soft PLC started nothing and took no end lot meanwhile.
TEST_F(HandheldRunTest, WhileALabelIsWithThePrinterTheMachineIsHeld)
{
    printersim::PrintServer::Options talking;
    talking.chatterMs = 200;
    printersim::PrintServer printer(talking);
    ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n";
    StartPrintingTo(printer);
    ASSERT_NO_FATAL_FAILURE(FillBin7());
    ASSERT_EQ(reader_.Execute("SCAN Bin A7").rfind("OK", 0), 0u);
    ASSERT_TRUE(printer.WaitForJobsRead(1, 30000));

    const auto boxes = [&](const std::string& shown) {
        size_t n = 0;
        for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
            n += b.caption + ": " + b.text == shown;
        return n;
    };
    // The operator logged in, whose level opens the Start Lot window.
    ASSERT_EQ(Menu("mnuLogout"), "");
    ASSERT_TRUE(op_.Command("SHOW frmStartLot").ok);
    for (const auto& p : varianttest::kHeldPresses) {
        SCOPED_TRACE(std::string(p.form) + " " + p.control);
        const std::string refusal =
            apptest::HeldRefusal(p.caption, "the label and clear of bag S7");
        const size_t before = boxes(refusal);
        const auto click = op_.Command(std::string("CLICK ") + p.form + " " + p.control);
        ASSERT_TRUE(click.ok) << click.text;
        EXPECT_EQ(boxes(refusal), before + 1);
    }
    EXPECT_EQ(Text("frmDisplayBinsQty", "lblCondition"), "Printing...");

    printer.SetChatter(0);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get("DB12.DBW12") == 0; }, 30s)) << "bin 7's clear";
    ASSERT_TRUE(op_.Command("PING").ok);
    for (const std::string& entry : plc_.Command("LOG").lines)
        EXPECT_NE(entry.rfind("MAILBOX LE", 0), 0u) << entry;
    const std::string status = plc_.Command("STATUS").text;
    EXPECT_EQ(apptest::StatusField(status, "stopped"), 1) << status;
    EXPECT_EQ(printer.Jobs().size(), 1u);
}

// Units the soft PLC moves into a bin while its bag's label is with a slow printer (the machine
// standing) are not the bag's: the label says 5, and the clear leaves the 2 that came after it
// in the bin for the next bag, in the soft PLC and on the bin display.
TEST_F(HandheldRunTest, UnitsThatReachABagWhileItsLabelPrintsStayInTheBinAfterItsClear)
{
    printersim::PrintServer::Options talking;
    talking.chatterMs = 200;
    printersim::PrintServer printer(talking);
    ASSERT_NO_FATAL_FAILURE(LabelBin7AndTwoMore(printer));

    printer.SetChatter(0);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> log = plc_.Command("LOG").lines;
            return std::count(log.begin(), log.end(), "MAILBOX US 7") == 1;
        },
        30s))
        << "bin 7's clear";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "2"; }, 30s))
        << Text("frmDisplayBinsQty", "txtMEditSortBin7Qty");
    EXPECT_EQ(Get("DB12.DBW12"), 2) << "the units after the label's count";
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_EQ(apptest::LabelQuantity(printer.Jobs()[0]), "5") << printer.Jobs()[0];
}

// The program killed at that clear's post, before the read that gives the 2 back: the process
// after it puts the 2 back into the bin for the next bag, once.
TEST_F(HandheldRunTest, UnitsKeptOverABagsClearAreGivenBackByTheProcessAfterAKill)
{
    printersim::PrintServer::Options talking;
    talking.chatterMs = 200;
    printersim::PrintServer printer(talking);
    ASSERT_NO_FATAL_FAILURE(LabelBin7AndTwoMore(printer));
    ASSERT_TRUE(op_.Command("KILLAT 1 mailbox US 7").ok);

    printer.SetChatter(0);
    ASSERT_EQ(program_->Wait(), 128 + SIGKILL);
    const auto clears = [&] {
        const std::vector<std::string> log = plc_.Command("LOG").lines;
        return std::count(log.begin(), log.end(), "MAILBOX US 7");
    };
    ASSERT_TRUE(kvtest::WaitFor([&] { return clears() == 1; }, 30s)) << "bin 7's clear";
    ASSERT_EQ(Get("DB12.DBW12"), 0) << "the clear taken with no program to give the 2 back";

    ASSERT_TRUE(StartProgram()) << "no operator socket after the restart";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmDisplayBinsQty", "txtMEditSortBin7Qty") == "2"; }, 30s))
        << Text("frmDisplayBinsQty", "txtMEditSortBin7Qty");
    ASSERT_TRUE(plc_.Command("SYNC 20").ok);
    EXPECT_EQ(Get("DB12.DBW12"), 2) << "given back once";
    EXPECT_EQ(clears(), 1);
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_EQ(apptest::LabelQuantity(printer.Jobs()[0]), "5") << printer.Jobs()[0];
}

// The same for the other kinds of bag the handheld labels: an other reject bin (top vision's all
// reject on side A, RA20, counted in DB12.DBW920, cleared by "UR 20") and a high-yield container
// (Can H7, DB84.DBW14, whose count the program resets itself). The label says 5; the 2 units the
// soft PLC counted into the bag while its label printed stay in its word.
struct LaterUnitsCase {
    const char* name;
    const char* settings;
    const char* scan;
    const char* word;
    const char* clear;  // the soft PLC's log of the bag's clear, if it takes one
};

void PrintTo(const LaterUnitsCase& c, std::ostream* os) { *os << c.name; }

class HandheldLaterUnitsTest : public HandheldRunTest,
                               public ::testing::WithParamInterface<LaterUnitsCase> {};

TEST_P(HandheldLaterUnitsTest, UnitsThatReachABagWhileItsLabelPrintsStayInItAfterItsClear)
{
    const LaterUnitsCase& c = GetParam();
    printersim::PrintServer::Options talking;
    talking.chatterMs = 200;
    printersim::PrintServer printer(talking);
    Start(true,
          "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\BinBarcode]\r\n"
          "\"PrinterName\"=\"" +
              printer.PrinterName() + "\"\r\n\r\n" + c.settings);
    EXPECT_TRUE(Connected()) << Text("frmSystemSetupForm", "lblStatus");
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(CountIntoContainer(c.word, 5));
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_EQ(reader_.Execute(std::string("SCAN ") + c.scan).rfind("OK", 0), 0u);
    ASSERT_TRUE(printer.WaitForJobsRead(1, 30000));
    ASSERT_TRUE(plc_.Command(std::string("BUMP ") + c.word + " 2").ok);

    printer.SetChatter(0);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Get(c.word) != 7; }, 30s)) << "the bag's clear";
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return Text("frmDisplayBinsQty", "lblCondition") == "Ready"; }, 30s))
        << Text("frmDisplayBinsQty", "lblCondition");
    ASSERT_TRUE(plc_.Command("SYNC 20").ok);
    EXPECT_EQ(Get(c.word), 2) << "the units after the label's count";
    const std::vector<std::string> log = plc_.Command("LOG").lines;
    if (*c.clear) EXPECT_EQ(std::count(log.begin(), log.end(), c.clear), 1) << "clears sent";
    ASSERT_EQ(printer.Jobs().size(), 1u);
    EXPECT_NE(printer.Jobs()[0].find("\"5\""), std::string::npos) << printer.Jobs()[0];
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HandheldLaterUnitsTest,
    ::testing::Values(
        LaterUnitsCase{"OtherRejectBin",
                       "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\OtherRejectBin\\Settings]"
                       "\r\n\"Activated\"=dword:00000001\r\n\r\n",
                       "Bin RA20", "DB12.DBW920", "MAILBOX UR 20"},
        LaterUnitsCase{"Container",
                       "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\HYBDB]\r\n"
                       "\"Activated\"=dword:00000001\r\n\"DB88DBW[ref+7]\"=dword:0000000c\r\n\r\n",
                       "Can H7", "DB84.DBW14", ""}),
    [](const ::testing::TestParamInfo<LaterUnitsCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
