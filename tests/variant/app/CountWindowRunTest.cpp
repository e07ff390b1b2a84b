// The variant program's count window, judged from outside: halbreck-variant beside the soft PLC
// laid out as the variant's and the vision PC's simulator. The worker cycle brings a reject
// class's DB12 counter to its edit; the operator's retest tells the vision PC the count and sends
// "UR" with the class code.
#include "sim/softplc/ControlClient.h"
#include "sim/visionpc/VisionPC.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

size_t Count(const std::vector<std::string>& lines, const std::string& line)
{
    return size_t(std::count(lines.begin(), lines.end(), line));
}

TEST(CountWindowRunTest, AnOperatorsRetestTellsTheVisionPcAndSendsTheClassCode)
{
    const fs::path home = apptest::FreshProgramHome();
    visionpcsim::VisionPC pc("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(pc.Start(&error)) << error;
    kvtest::SoftPlcProcess plcProcess(std::vector<std::string>{"--variant"});
    softplc::ControlClient plc;
    ASSERT_TRUE(plc.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home));
    char port[16];
    std::snprintf(port, sizeof port, "%08x", unsigned(pc.Port()));
    ASSERT_TRUE(varianttest::ImportSettings(
        home, std::string("[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\VisionTCPClient]\r\n"
                          "\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n"
                          "\"IPAddressC\"=\"0\"\r\n\"IPAddressD\"=\"1\"\r\n"
                          "\"IPPort\"=dword:") +
                  port +
                  "\r\n\"ConnectVision\"=dword:00000001\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\OtherRejectBin\\Settings]\r\n"
                  "\"Activated\"=dword:00000001\r\n"
                  "\"ActivateVisionRejectBinRetest\"=dword:00000001\r\n\r\n"));

    const std::string operatorSocket = (home / "operator.sock").string();
    apptest::Environment env = apptest::ProgramEnvironment(home);
    env["KAVRON_TEST_DIALOGS"] = (home / "dialogs.txt").string();
    env["KAVRON_TEST_OPERATOR"] = operatorSocket;
    // The count window is for a logged-in user: nobody's windows of a level are closed again on
    // each tick, so the operator logs in before pressing in it.
    ASSERT_TRUE(varianttest::WriteUsers(home, {{"TOP10", "Cy Ng", 10, "1010"}}));
    env["KAVRON_TEST_MODAL"] =
        "frmPassword|txtEditStaffID=TOP10|txtEditPassword=1010|btnPasswordOK\n";
    apptest::ProgramProcess program(KAVRON_VARIANT_EXE, {}, home, env, "run.log");
    softplc::ControlClient op;
    ASSERT_TRUE(op.ConnectWithin(operatorSocket, 120s)) << "no operator socket";
    ASSERT_TRUE(kvtest::WaitFor([&] { return pc.HasHandler(); }, 60s))
        << "the program does not connect to the vision PC";
    // Top vision all reject A's counter, once the program has put its bins' stored counts back.
    ASSERT_TRUE(plc.Command("SET DB12.DBW920 37").ok);
    ASSERT_TRUE(kvtest::WaitFor(
        [&] { return op.Command("TEXT TfrmVarianceCount edtTopVisionAllRejectA").text == "37"; },
        60s))
        << "the worker cycle does not bring the counter to its edit";

    ASSERT_TRUE(plc.Command("LOG CLEAR").ok);
    ASSERT_TRUE(op.Command("MENU frmMainForm mnuLogout").ok);  // nobody logged in: the login
    const size_t beforeRetest = apptest::ReadBoxes(home / "dialogs.txt").size();
    ASSERT_TRUE(op.Command("SHOW TfrmVarianceCount").ok);
    ASSERT_TRUE(op.Command("CLICK TfrmVarianceCount tabTopVisionReject").ok);
    const auto click = op.Command("CLICK TfrmVarianceCount btnTopVisionAllRejectA");
    EXPECT_TRUE(click.ok) << click.text;
    ASSERT_TRUE(kvtest::WaitFor([&] { return pc.CommandCount() >= 1; }, 30s));
    const visionpcsim::Command told = pc.Commands().back();
    EXPECT_EQ(told.word, "Retest");
    EXPECT_EQ(told.station, "TopVisionA");
    EXPECT_EQ(told.bin, "0");
    EXPECT_EQ(told.quantity, "37");
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Count(plc.Command("LOG").lines, "MAILBOX UR 20") == 1; }, 30s))
        << "the soft PLC does not get UR 20";
    // The soft PLC cleared the class's counter, which the cycle brings back to the edit.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return op.Command("TEXT TfrmVarianceCount edtTopVisionAllRejectA").text == "0"; },
        30s));

    program.Signal(SIGTERM);
    ASSERT_EQ(program.Wait(), 0);
    // The question was asked and answered Yes; nothing else was shown after the login.
    const std::vector<apptest::Box> boxes = apptest::ReadBoxes(home / "dialogs.txt");
    ASSERT_EQ(boxes.size(), beforeRetest + 1);
    EXPECT_EQ(boxes.back().text, "Are you sure want to retest Top Vision All Reject A?");
}

}  // namespace
