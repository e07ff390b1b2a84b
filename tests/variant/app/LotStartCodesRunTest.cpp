// The variant program's lot start, judged from outside: halbreck-variant beside the soft PLC laid
// out as the variant's, a logged-in operator opening the lot start. Its activation parses the
// running lot's control file after the alias mapping and the code table have expanded it, so the
// codes an active alias or a code-table command stands for reach the soft PLC; Continue Lot asks
// the confirmation dialog and goes on only on its OK.
#include "sim/softplc/ControlClient.h"
#include "tests/app/ProgramProcess.h"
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

// The running lot's control file, as the last use left it.
std::string LastControlFile(const std::string& codes)
{
    return "[HKEY_CURRENT_USER\\Software\\ORVO\\LastUseData]\r\n\"ControlFile\"=\"" + codes +
           "\"\r\n\r\n";
}

class LotStartCodesRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"OP5", "Bo Tan", 5, "5151"}}));
    }
    // The program, once its start is through, with OP5 logged in.
    void StartLoggedIn()
    {
        modal_ = "frmPassword|txtEditStaffID=OP5|txtEditPassword=5151|btnPasswordOK\n" + modal_;
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor(
            [&] {
                const std::vector<std::string> t = apptest::ReadLines(home_ / "trace.txt");
                return std::find(t.begin(), t.end(), "show hand-over released") != t.end();
            },
            60s));
        ASSERT_EQ(Menu("mnuLogout"), "");
        ASSERT_EQ(Text("frmMainForm", "txtStaffID"), "OP5");
    }
    // The lot start opened by the logged-in operator over `settings` with the running lot's
    // `controlFile`; its activation has parsed the file, and its E-code and pitch flags are in the
    // soft PLC (the E-code at once, the flags with the next exchanges of DB1).
    void OpenLotStart(const std::string& settings, const std::string& controlFile)
    {
        ASSERT_TRUE(varianttest::ImportSettings(home_, settings + LastControlFile(controlFile)));
        modal_ = "frmStartLot|btnClose\n";
        ASSERT_NO_FATAL_FAILURE(StartLoggedIn());
        ASSERT_EQ(Menu("mnuStartLot"), "");
        ASSERT_EQ(Shown("frmStartLot"), 1u);
        ASSERT_TRUE(TwoExchanges());
    }
    std::string Menu(const std::string& item)
    {
        const auto r = op_.Command("MENU frmMainForm " + item);
        return r.ok ? std::string() : r.text;
    }
    std::string Text(const std::string& form, const std::string& control)
    {
        const auto r = op_.Command("TEXT " + form + " " + control);
        return r.ok ? r.text : "ERR " + r.text;
    }
    // A bit of DB1 by the address the variant's documents give it: the PC side's buffer order,
    // S7 byte k at k XOR 1 (the pitch flags' "DB1.DBX19.n" are the soft PLC's DBX18.n).
    long Db1(int byte, int bit)
    {
        return Get("DB1.DBX" + std::to_string(byte ^ 1) + "." + std::to_string(bit));
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    size_t Shown(const std::string& form) const
    {
        const std::vector<apptest::Box> all = Boxes();
        return size_t(std::count_if(all.begin(), all.end(), [&](const apptest::Box& b) {
            return b.kind == "ModalForm" && b.text == form;
        }));
    }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
};

// Alias row 2 "#Q7" stands for "#P3" (position 18 of the codes) and is active; row 3 "#Q8" for
// "#P4" (position 19) but is not; the code table's "#C1" stands for "#E4". The control file
// "#Q7#Q8#C1" thus sets tape pitch 3 alone (an applied "#P4" would win over it) and E-code 4.
TEST_F(LotStartCodesRunTest, TheControlFileIsParsedWithItsAliasesAndCodeTableCommandsExpanded)
{
    ASSERT_NO_FATAL_FAILURE(
        OpenLotStart("[HKEY_CURRENT_USER\\Software\\KAVRON\\Alias]\r\n"
                     "\"Alias2\"=\"#Q7\"\r\n\"MapControl2\"=dword:00000012\r\n"
                     "\"ActivateAlias2\"=dword:00000001\r\n"
                     "\"Alias3\"=\"#Q8\"\r\n\"MapControl3\"=dword:00000013\r\n"
                     "\"ActivateAlias3\"=dword:00000000\r\n\r\n"
                     "[HKEY_CURRENT_USER\\Software\\KAVRON\\CodeTable]\r\n\"#C1\"=\"#E4\"\r\n\r\n",
                     "#Q7#Q8#C1"));
    // The edit keeps the text as given; only the parse sees the expansion.
    EXPECT_EQ(Text("frmStartLot", "txtEditControlFile"), "#Q7#Q8#C1");
    EXPECT_EQ(Get("DB51.DBW16"), 4);
    EXPECT_EQ(Db1(19, 1), 0);
    EXPECT_EQ(Db1(19, 2), 0);
    EXPECT_EQ(Db1(19, 3), 1);
    EXPECT_EQ(Db1(19, 4), 0);
    EXPECT_EQ(Db1(31, 6), 1);
    Terminate();
}

// Without aliases or commands in it the control file sets none of those: the default alias "#V1"
// and an empty "#C1" add nothing.
TEST_F(LotStartCodesRunTest, AControlFileWithoutAliasesOrCommandsIsParsedAsItIs)
{
    ASSERT_NO_FATAL_FAILURE(OpenLotStart(
        "[HKEY_CURRENT_USER\\Software\\KAVRON\\CodeTable]\r\n\"#C1\"=\"#E4\"\r\n\r\n", "#P2"));
    EXPECT_EQ(Get("DB51.DBW16"), 0);
    EXPECT_EQ(Db1(19, 2), 1);
    EXPECT_EQ(Db1(19, 3), 0);
    EXPECT_EQ(Db1(31, 6), 0);
    Terminate();
}

// With a lot open, Continue Lot shows message 1719 in the confirmation dialog. Cancel there stops
// the continue with message 603; OK goes on to the test programs' upload, which fails here (no
// tester program upload is bound yet), and says so.
TEST_F(LotStartCodesRunTest, ContinueLotAsksTheConfirmationDialogAndGoesOnOnlyOnItsOk)
{
    ASSERT_TRUE(varianttest::ImportSettings(
        home_, "[" + kKavron +
                   "\\Orvonet\\Settings]\r\n\"AllowMachineToRun\"=dword:00000001\r\n"
                   "\"AllowContinueReel\"=dword:00000001\r\n\r\n"));
    modal_ =
        "frmStartLot|btnContinueLot|btnClose\n"
        "frmConfirmSelection|btnCancel\n"
        "frmConfirmSelection|btnOK\n";
    ASSERT_NO_FATAL_FAILURE(StartLoggedIn());

    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Shown("frmConfirmSelection"), 1u);
    EXPECT_EQ(Text("frmConfirmSelection", "lblConfirmSelection"),
              "To confirm CONTINUE LOT selection, click [OK]. Else to cancel selection, click "
              "[Cancel]");
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "CONTINUE Lot cancel by user");
    const std::vector<apptest::Box> boxes = Boxes();
    const auto failed = std::find_if(boxes.begin(), boxes.end(), [](const apptest::Box& b) {
        return b.kind != "ModalForm" && b.caption == "Start Lot";
    });
    ASSERT_NE(failed, boxes.end());
    EXPECT_EQ(failed->text, "Fail to CONTINUE LOT ! Please re-do to enable machine to run.");

    ASSERT_EQ(Menu("mnuStartLot"), "");
    ASSERT_EQ(Shown("frmConfirmSelection"), 2u);
    EXPECT_EQ(Text("frmStartLot", "paMessage"), "CONTINUE Lot fail. Uploading test program fail");
    Terminate();
}

}  // namespace
