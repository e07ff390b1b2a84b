// The variant program with both QM host links activated, judged from outside: halbreck-variant
// beside the soft PLC laid out as the variant's and the QM host's simulator; the program connects
// both channels at its start, a host alarm stops the machine in auto and its release lets the
// machine be started again.
#include "sim/qmhost/QmHost.h"
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string LinkKey(const std::string& name, int port)
{
    char dword[16];
    std::snprintf(dword, sizeof dword, "%08x", unsigned(port));
    return "[HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient\\" + name +
           "]\r\n\"IPAddressA\"=\"127\"\r\n\"IPAddressB\"=\"0\"\r\n\"IPAddressC\"=\"0\"\r\n"
           "\"IPAddressD\"=\"1\"\r\n\"PortNo\"=dword:" +
           dword + "\r\n\"Activate\"=dword:00000001\r\n\r\n";
}

class QmHostRunTest : public ::testing::Test {
protected:
    void SetUp() override { home_ = apptest::FreshProgramHome(); }

    std::string Ask(const std::string& line)
    {
        const softplc::ControlClient::Reply r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    }
    long Status(const std::string& field) { return apptest::StatusField(Ask("STATUS"), field); }

    bool IntoAuto()
    {
        return kvtest::WaitFor(
            [&] {
                Ask("SET DB1.DBX2.4 1");
                Ask("SYNC 2");
                return Status("stopped") == 0;
            },
            30s);
    }

    fs::path home_;
    softplc::ControlClient plc_;
};

TEST_F(QmHostRunTest, BothChannelsConnectAtTheStartAndAHostAlarmStopsTheMachineUntilReleased)
{
    qmhostsim::QmHost host("127.0.0.1", 0, 0);
    std::string error;
    ASSERT_TRUE(host.Start(&error)) << error;
    kvtest::SoftPlcProcess plc({"--variant"});
    ASSERT_TRUE(plc_.ConnectWithin(kvtest::SoftPlcControlPath(), 20s));
    ASSERT_TRUE(varianttest::RegisterYieldBlock(home_));
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, LinkKey("QM", host.LotPort()) + LinkKey("QMCombineDatalog", host.DatalogPort())));
    apptest::Environment env = apptest::ProgramEnvironment(home_);
    env["KAVRON_TEST_DIALOGS"] = (home_ / "dialogs.txt").string();
    auto program = std::make_unique<apptest::ProgramProcess>(
        KAVRON_VARIANT_EXE, std::vector<std::string>{}, home_, env, "run.log");
    ASSERT_TRUE(
        kvtest::WaitFor([&] { return host.Lot().HasClient() && host.Datalog().HasClient(); }, 60s))
        << "the program does not connect to the QM host";

    ASSERT_TRUE(IntoAuto()) << "the machine does not go into auto";
    ASSERT_TRUE(host.SendOrder("RAL01"));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Status("stopped") == 1; }, 30s))
        << "the host's alarm does not stop the machine";
    ASSERT_TRUE(host.SendOrder("RAL00"));
    EXPECT_TRUE(IntoAuto()) << "the machine does not start again once the alarm is released";

    program->Signal(SIGTERM);
    ASSERT_EQ(program->Wait(), 0);
    EXPECT_EQ(apptest::ReadBoxes(home_ / "dialogs.txt"), std::vector<apptest::Box>{});
    // The links' settings were kept, the port the host listens on among them.
    const auto values = varianttest::ExportIntegers(
        home_, "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient");
    const auto port =
        values.find("HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\TCPClient\\QM\\PortNo");
    ASSERT_NE(port, values.end());
    EXPECT_EQ(port->second, host.LotPort());
}

}  // namespace
