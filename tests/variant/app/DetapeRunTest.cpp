// The detape window in the variant program, judged from outside: halbreck-variant beside the soft
// PLC laid out as the variant's and a detape label reader simulator on a pseudo-terminal. With
// detaper 1 on, the start opens each activated reader and tells the one whose port does not open,
// the worker shows the soft PLC's detaped counts, and the hand-over thread's detape information
// of DB53 becomes the tape's output record.
#include "sim/detapescanner/DetapeScannerSim.h"
#include "tests/support/PtyPair.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

class DetapeRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }

    // Detaper 1 on; reader 1 on COM1 (the simulator's line), reader 2 on COM99, which no device
    // stands behind; the lot "LOTD7".
    void Settings()
    {
        ASSERT_TRUE(varianttest::ImportSettings(
            home_, "[" + kKavron + "\\SerialPorts]\r\n\"COM1\"=\"" + pty_.DevicePath() +
                       "\"\r\n\r\n[" + kKavron +
                       "\\Detape\\1]\r\n\"DetapeActivated\"=dword:00000001\r\n\r\n[" + kKavron +
                       "\\DetapeScanner\\1]\r\n\"ActivateDetapeScanner\"=dword:00000001\r\n"
                       "\"DetapeScannerComPort\"=dword:00000000\r\n\r\n[" +
                       kKavron +
                       "\\DetapeScanner\\2]\r\n\"ActivateDetapeScanner\"=dword:00000001\r\n"
                       "\"DetapeScannerComPort\"=dword:00000062\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n"
                       "\"StartLotNo\"=\"LOTD7\"\r\n"));
    }
    void Start()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(HandOverReleased());
    }
    std::vector<apptest::Box> DetapeBoxes() const
    {
        std::vector<apptest::Box> out;
        for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
            if (b.caption.find("Detape") != std::string::npos) out.push_back(b);
        return out;
    }
    std::string Text(const std::string& control)
    {
        const auto r = op_.Command("TEXT frmDetape " + control);
        return r.ok ? r.text : "ERR " + r.text;
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }

    kvtest::PtyPair pty_;
    detapesim::DetapeScanner reader_{pty_.FarFd()};
};

// Reader 2's port does not open: its box, and the start goes on; reader 1 opened on the
// simulator's line, so its scan button triggers the reader, whose label is read and judged (no
// tape station is on in this program yet, so the reel is refused with its box).
TEST_F(DetapeRunTest, TheStartOpensTheActivatedReadersAndTellsTheOneThatDoesNotOpen)
{
    Settings();
    Start();
    const std::vector<apptest::Box> boxes = DetapeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Detape Scanner2 - Com Port");
    EXPECT_EQ(boxes[0].text, "Cannot open serial port for Detape Scanner 2");

    ASSERT_EQ(reader_.Execute("LABEL L1|D1|P1|G1|1000|200|"), "OK");
    ASSERT_TRUE(op_.Command("CLICK frmDetape btnDetapeScanner1").ok);
    ASSERT_TRUE(reader_.WaitForLog(1));
    EXPECT_EQ(reader_.Log()[0], "CMD ||>TRIGGER ON");
    ASSERT_TRUE(kvtest::WaitFor([&] { return DetapeBoxes().size() == 2; }, 30s));
    EXPECT_EQ(DetapeBoxes()[1].caption, "Detape Scanner 1");
    EXPECT_EQ(DetapeBoxes()[1].text,
              "No tape module activate to use this detape function !!\nPlease activate at least 1 "
              "tape module to continue !!");
    EXPECT_EQ(Get("DB52.DBX154.2"), 0) << "a refused reel raises no reel-loaded bit";
    Terminate();
}

// The worker shows each detaper's count of DB39 while detaper 1 is on; the count is saved with
// the detaper.
TEST_F(DetapeRunTest, TheWorkerShowsTheSoftPlcsDetapedCounts)
{
    Settings();
    Start();
    ASSERT_TRUE(plc_.Command("DETAPE 1 25").ok);
    ASSERT_TRUE(plc_.Command("DETAPE 3 7").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Text("lblDetape1DetapedQty") == "25"; }, 30s))
        << Text("lblDetape1DetapedQty");
    EXPECT_TRUE(kvtest::WaitFor([&] { return Text("lblDetape3DetapedQty") == "7"; }, 30s));
    EXPECT_EQ(Text("lblDetape2DetapedQty"), "0");
    Terminate();
    const auto saved = varianttest::ExportIntegers(home_, kKavron + "\\Detape");
    EXPECT_EQ(saved.at(kKavron + "\\Detape\\1\\DetapeCurrentCounter"), 25);
    EXPECT_EQ(saved.at(kKavron + "\\Detape\\3\\DetapeCurrentCounter"), 7);
}

// Tape 1's detape information (DB53 words 12 to 15, DBW44 to DBW50: detaper 1, running ID 5,
// splice 3, 40 taped) with its ready signal DBX4.0, on a station whose DB53 reads are switched on:
// the hand-over thread takes it (DB52.DBX154.0 while the signal stands) and the detape window
// writes the tape's output record from the reel of running ID 5 (from the lot's input log). The
// product text is the main window's tape panel texts, which the variant has not yet.
TEST_F(DetapeRunTest, TheSoftPlcsDetapeInformationBecomesTheTapesOutputRecord)
{
    Settings();
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\PLC\\ReadDB53]\r\n\"Activated\"=dword:00000001\r\n"));
    fs::create_directories(home_ / "Detape");
    std::ofstream(home_ / "Detape" / "LOTD7_Detape1_Log.txt", std::ios::binary)
        << "5,L1|D1|P1|G1|1000|200|\r\n";
    Start();
    ASSERT_TRUE(Signal("DETAPEINFO 1", "DB52.DBX154.0", "1 5 3 40"));
    const fs::path output = home_ / "Detape" / "LOTD7_Tape1.txt";
    const auto text = [&] {
        std::ifstream in(output, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The line is appended after the file is made: wait for the whole line.
    EXPECT_TRUE(kvtest::WaitFor([&] { return text().find("\r\n") != std::string::npos; }, 30s));
    EXPECT_EQ(text(), "Output;1;LOTD7;XQGS000;L1;40\r\n");
    Terminate();
}

}  // namespace
