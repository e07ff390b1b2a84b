// The IXE tape-motor controller from outside, as an operator meets it: the program beside the
// soft-PLC simulator and the IXE simulator, which refuses tape station 2's enable; "Switch On" of
// station 2 ends in its box, and the controller heard the enable and the stop that followed it.
#include "sim/masterdata/MasterDataSim.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(IXESwitchOn, ARefusedEnableEndsInTheStationsBox)
{
    const fs::path home = apptest::FreshProgramHome();
    const std::string ixeControl = kvtest::Home() + "/ixe.ctl";
    const std::string ixeLine = kvtest::Home() + "/ixe.pty";
    const std::string operatorSocket = kvtest::Home() + "/operator.ctl";
    const fs::path dialogs = home / "dialogs.txt";

    kvtest::SoftPlcProcess plc;
    softplc::ControlClient plcControl;
    ASSERT_TRUE(plcControl.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    kvtest::ChildProcess ixe({KAVRON_IXE_EXE, "--control", ixeControl, "--link", ixeLine, "--plc",
                              kvtest::SoftPlcControlPath(), "--nak", "2SE"});
    softplc::ControlClient ixeClient;
    ASSERT_TRUE(ixeClient.ConnectWithin(ixeControl, 20s));

    apptest::Environment env = apptest::ProgramEnvironment(home);
    ASSERT_EQ(apptest::FirstStart(KAVRON_HALBRECK_EXE, home, env), 0);
    const fs::path reg = home / "ixe.reg";
    std::ofstream(reg) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Orvo\\DEFAULT]\r\n"
                          "\"ActivatedTS2\"=dword:00000001\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Orvo\\SOFTWARE]\r\n"
                          "\"ActivateIXE\"=dword:00000001\r\n";
    ASSERT_EQ(apptest::RunToEnd(KAVRON_REGEDIT_EXE, {"import", reg.string()}, home, env), 0);

    // The first start's worker may have set its handshake bit already: cleared, so that the wait
    // below sees this program's own first handshake.
    ASSERT_TRUE(plcControl.Command("SET DB1.DBX2.2 0").ok);
    env["KAVRON_SERIAL_MAP"] = "COM14=" + ixeLine;
    env["KAVRON_TEST_OPERATOR"] = operatorSocket;
    env["KAVRON_TEST_DIALOGS"] = dialogs.string();
    // Manual mode's presses ask the level of the one pressing: a supervisor logs in first.
    ASSERT_EQ(masterdatasim::WriteUsers(home / "DB", {{"SUP8", "Ann Lee", 8, "954"}}), "");
    env["KAVRON_TEST_MODAL"] =
        "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";
    apptest::ProgramProcess program(KAVRON_HALBRECK_EXE, {}, home, env, "halbreck.log");
    softplc::ControlClient operatorClient;
    ASSERT_TRUE(operatorClient.ConnectWithin(operatorSocket, 120s)) << "no operator socket";
    // The worker's first handshake (its bit DB1.DBX2.2) tells the machine's stop to the program;
    // the IXE port was opened at the first showing before the worker started.
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return plcControl.Command("GET DB1.DBX2.2").text == "1"; }, 60s));
    const auto login = operatorClient.Command("CLICK frmMainForm btnPassword");
    ASSERT_TRUE(login.ok) << login.text;
    ASSERT_TRUE(operatorClient.Command("SHOW frmManualMode").ok);
    ASSERT_TRUE(operatorClient.Command("CLICK frmManualMode ctlTabManualTape").ok);
    const auto reply = operatorClient.Command("CLICK frmManualMode btnOnTS2");
    EXPECT_TRUE(reply.ok) << reply.text;

    const auto log = ixeClient.Command("LOG").lines;
    EXPECT_EQ(log, (std::vector<std::string>{"REMOTE", "2SE", "QPS"}));
    std::ifstream in(dialogs);
    const std::string boxes(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(boxes.find("Send IXE axis command unsuccessful."), std::string::npos) << boxes;
    EXPECT_NE(boxes.find("Enable IXE power command for TS2 unsuccessful !"), std::string::npos)
        << boxes;
}

}  // namespace
