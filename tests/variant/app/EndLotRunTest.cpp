// The variant program's end of a lot, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's and the SECS/GEM converter's simulator. The host's lot abort ends the
// lot through the SECS/GEM end lot, with no question, over the program's own links: the abort is
// acknowledged, event 102 reaches the converter and the lot's side bit of DB52 goes down in the
// soft PLC, and host-file-link side 1 closes its lot with the SECS/GEM lot end.
#include "sim/secsgem/Converter.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(EndLotRunTest, TheHostsLotAbortEndsTheLotWithEvent102AndClearsTheLotsBitInDB52)
{
    const fs::path home = apptest::FreshProgramHome();
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    kvtest::SoftPlcProcess plcProcess(std::vector<std::string>{"--variant"});
    softplc::ControlClient plc;
    ASSERT_TRUE(plc.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home));
    char port[16];
    std::snprintf(port, sizeof port, "%08x", unsigned(converter.Port()));
    ASSERT_TRUE(varianttest::ImportSettings(
        home, std::string("[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\VelmSECSGEM]\r\n"
                          "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
                          "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n"
                          "\"IPPort\"=dword:") +
                  port +
                  "\r\n\"Activate\"=dword:00000001\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings]\r\n"
                  "\"LotID\"=\"LOTSG\"\r\n\"AllowMachineToRun\"=dword:00000001\r\n\r\n"));
    ASSERT_TRUE(plc.Command("SET DB52.DBX151.3 1").ok);

    apptest::Environment env = apptest::ProgramEnvironment(home);
    env["KAVRON_TEST_DIALOGS"] = (home / "dialogs.txt").string();
    env["KAVRON_TEST_TRACE"] = (home / "trace.txt").string();
    apptest::ProgramProcess program(KAVRON_VARIANT_EXE, {}, home, env, "run.log");
    ASSERT_TRUE(kvtest::WaitFor([&] { return converter.HasHandler(); }, 60s))
        << "the program does not connect to the SECS/GEM converter";
    // The start puts the pre-run and lot-side bits down (host-file-link side 1 has no pre-run);
    // the lot's bit is raised again after that.
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            const std::vector<std::string> trace = apptest::ReadLines(home / "trace.txt");
            return std::find(trace.begin(), trace.end(), "show db52 start-up bits written") !=
                   trace.end();
        },
        60s));
    EXPECT_EQ(plc.Command("GET DB52.DBX151.3").text, "0") << "the start left the lot's bit up";
    ASSERT_TRUE(plc.Command("SET DB52.DBX151.3 1").ok);

    ASSERT_TRUE(converter.SendCommand("ABORT", "EQ01", "7"));
    ASSERT_TRUE(kvtest::WaitFor(
        [&] {
            for (const secsgemsim::Frame& f : converter.Frames())
                if (f.Value("EVENT_ID") == "102") return true;
            return false;
        },
        30s))
        << "no event 102";
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            const auto r = plc.Command("GET DB52.DBX151.3");
            return r.ok && r.text == "0";
        },
        30s))
        << "the lot's side bit stays up";

    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(), 0);
    secsgemsim::Frame ack;
    ASSERT_TRUE(converter.FindReply("CMD_ACK", "7", ack));
    EXPECT_EQ(ack.Value("ECD"), "0") << ack.raw;
    // No question: only the end of the lot.
    const std::vector<apptest::Box> boxes = apptest::ReadBoxes(home / "dialogs.txt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "End lot process completed !!");
    EXPECT_EQ(boxes[0].caption, "SECSGEM - TH-QM End Lot Communication");
    // Host-file-link side 1 ends its lot with the SECS/GEM lot end: the "ended." line in its
    // history, its permission to run taken back and saved, the outcome in the online log.
    const std::vector<std::string> history = apptest::ReadLines(home / "LotInfo.Log");
    ASSERT_FALSE(history.empty());
    EXPECT_NE(history[0].find(" - LotID LOTSG ended."), std::string::npos) << history[0];
    const std::string side1 = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\Orvonet\\Settings";
    const std::map<std::string, long> side = varianttest::ExportIntegers(home, side1);
    ASSERT_TRUE(side.count(side1 + "\\AllowMachineToRun"));
    EXPECT_EQ(side.at(side1 + "\\AllowMachineToRun"), 0);
    const std::vector<std::string> online = apptest::ReadLines(home / "Orvonet.RTF");
    EXPECT_TRUE(std::any_of(online.begin(), online.end(), [](const std::string& line) {
        return line.find(" # OrvoNet: End Lot Process OK.") != std::string::npos;
    }));
}

}  // namespace
