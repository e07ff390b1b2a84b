// The PLC I/O monitor's error-reset push-button in the variant program, judged from outside:
// halbreck-variant beside the soft PLC laid out as the variant's, the button being the soft PLC's
// input E4.3 (idle 1). Held at 0 for half a second on a stopped machine it resets the shown error
// as the error window's own button does; held at 0 it locks a machine the QM host is in charge
// of from an automatic run.
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kKavron = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";
const std::string kLocked =
    "Machine has been locked from running!! Please check STOP button or QM interlock or Stop "
    "reset setting!";

class ResetButtonRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }
    void Start() { ASSERT_TRUE(StartProgram()) << "no operator socket"; }
    bool Logged(const std::string& line)
    {
        const std::vector<std::string> lines = plc_.Command("LOG").lines;
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> Errors() { return op_.Command("LINES frmErrorMsg txtErrorMsg").lines; }
    bool ErrorShown(const std::string& part)
    {
        const std::vector<std::string> lines = Errors();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// The error shown is the lock's own posting: Auto Run while the input is low. Released and
// pressed again for half a second, the button resets it.
TEST_F(ResetButtonRunTest, TheButtonResetsTheShownErrorOfAStoppedMachine)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron +
                   "\\PLC\\ErrorReset]\r\n\"ErrorResetActivate\"=dword:00000001\r\n\r\n[" +
                   kKavron + "\\QuelmMaster]\r\n\"Activated\"=dword:00000001\r\n"));
    Start();
    // The soft PLC's initialisation clears its errors once; the button's reset is the next one.
    ASSERT_TRUE(kvtest::WaitFor([&] { return Logged("MAILBOX AC 0"); }, 60s));
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(plc_.Command("SET E4.3 0").ok);
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return ErrorShown(kLocked); }, 30s));
    ASSERT_TRUE(plc_.Command("SET E4.3 1").ok);
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(ErrorShown(kLocked)) << "a release alone resets nothing";

    ASSERT_TRUE(plc_.Command("SET E4.3 0").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return Logged("MAILBOX AC 0"); }, 30s));
    EXPECT_TRUE(kvtest::WaitFor([&] { return Errors().empty(); }, 30s));
    ASSERT_TRUE(plc_.Command("SET E4.3 1").ok);
    Terminate();
}

// The lock is the input's state alone (the sequence's own switch is off here); released, the
// next Auto Run goes past it to the start's later checks.
TEST_F(ResetButtonRunTest, AutoRunOfAQmMachineIsRefusedWhileTheResetInputIsLow)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron + "\\QuelmMaster]\r\n\"Activated\"=dword:00000001\r\n"));
    Start();
    ASSERT_TRUE(TwoExchanges());
    ASSERT_TRUE(plc_.Command("SET E4.3 0").ok);
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    EXPECT_TRUE(kvtest::WaitFor([&] { return ErrorShown(kLocked); }, 30s));
    ASSERT_TRUE(plc_.Command("LOG CLEAR").ok);
    ASSERT_TRUE(plc_.Command("SET E4.3 1").ok);
    ASSERT_TRUE(op_.Command("CLICK frmMainForm btnAutoRun").ok);
    // No test program is verified yet: the start's own refusal, and no second lock line.
    EXPECT_TRUE(kvtest::WaitFor(
        [&] {
            for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
                if (b.text == "Verify Test Program through 'Continue Lot' or 'New Lot'")
                    return true;
            return false;
        },
        30s));
    const std::vector<std::string> lines = Errors();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find(kLocked) != std::string::npos; }),
        1);
    EXPECT_FALSE(Logged("AUTORUN"));
    Terminate();
}

}  // namespace
