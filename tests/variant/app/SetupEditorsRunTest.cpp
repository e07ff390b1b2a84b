// The primary's small setup windows in the variant program, judged from outside: each opens from
// the main window's Edit menu for a supervisor and its edit reaches the master-data store (the
// bin definitions, reel information and shift schedule of the chip data module, the product
// directory's programs picked in the tester folders, the error catalogue and its categories of
// the error data module); the lot control window reads the lot table the host handed over; the
// module timer window shows the DB98 timers the soft PLC measures while the machine runs.
#include "platform/db/Pxlib.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "sim/masterdata/MasterDataSim.h"
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kLogin = "frmPassword|txtEditStaffID=SUP8|txtEditPassword=954|btnPasswordOK\n";

class SetupEditorsRun : public varianttest::ProgramRun {
protected:
    void Begin()
    {
        ASSERT_TRUE(StartSimulator());
        ASSERT_TRUE(varianttest::WriteUsers(home_, {{"SUP8", "Ann Lee", 8, "954"}}));
    }
    void Launch()
    {
        ASSERT_TRUE(StartProgram()) << "no operator socket";
        ASSERT_TRUE(kvtest::WaitFor([&] { return Traced("show hand-over released"); }, 60s));
    }
    // The supervisor logs in, as each setup window's use needs.
    void LogIn() { ASSERT_EQ(Menu("mnuPassword"), ""); }
    void Terminate()
    {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(), 0);
    }
    std::vector<apptest::Box> Boxes() const { return apptest::ReadBoxes(home_ / "dialogs.txt"); }
    // The boxes other than the modal windows' showings.
    std::vector<apptest::Box> Messages() const
    {
        std::vector<apptest::Box> out;
        for (const apptest::Box& b : Boxes())
            if (b.kind != "ModalForm") out.push_back(b);
        return out;
    }
    std::vector<std::string> ShownCaptions() const
    {
        std::vector<std::string> out;
        for (const apptest::Box& b : Boxes())
            if (b.kind == "ModalForm") out.push_back(b.caption);
        return out;
    }
    // Each row's field as the program stored it in its master-data store, read once it ended.
    std::vector<std::string> Stored(const char* table, const char* field) const
    {
        db::Session().AddAlias("Orvo", (home_ / "DB").string() + "/");
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName(table);
        t.setReadOnly(true);
        t.Open();
        std::vector<std::string> out;
        for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field)->AsString());
        return out;
    }
};

std::string Join(const std::vector<std::string>& v)
{
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : "|") + s;
    return out;
}

std::string Shown(const std::vector<apptest::Box>& boxes)
{
    std::string out;
    for (const apptest::Box& b : boxes) out += "[" + b.caption + ": " + b.text + "] ";
    return out;
}

// One editor: the menu item that opens it, the operator's steps in it (and in the dialogs it
// opens, one a line), the captions of the windows shown after the login, and the stored
// columns ("table field" -> the rows' values joined by "|").
struct EditorCase {
    const char* name;
    const char* menu;
    std::string steps;
    std::vector<std::string> captions;
    std::map<std::pair<std::string, std::string>, std::string> stored;
};

void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

class SetupEditorsRunTest : public ::testing::TestWithParam<EditorCase>,
                            protected SetupEditorsRun {};

TEST_P(SetupEditorsRunTest, TheEditMenuOpensTheEditorWhoseEditReachesTheStore)
{
    const EditorCase& c = GetParam();
    Begin();
    modal_ = kLogin + c.steps;
    Launch();
    LogIn();
    ASSERT_EQ(Menu(c.menu), "");
    Terminate();
    std::vector<std::string> captions = ShownCaptions();
    ASSERT_FALSE(captions.empty());
    captions.erase(captions.begin());  // the login
    EXPECT_EQ(captions, c.captions);
    for (const auto& [column, rows] : c.stored)
        EXPECT_EQ(Join(Stored(column.first.c_str(), column.second.c_str())), rows)
            << column.first << " " << column.second << "; boxes: " << Shown(Messages());
}

INSTANTIATE_TEST_SUITE_P(
    Editors, SetupEditorsRunTest,
    ::testing::Values(
        EditorCase{"BinDefinition",
                   "mnuBinDef",
                   "frmBinDef|btnAdd|txtDBEditBinNo=7|txtDBEditBinNoTag=GDX9|btnOK|btnClose\n",
                   {"Test Results Bin Defination"},
                   {{{"BinDef.db", "BinNo"}, "7"}, {{"BinDef.db", "BinNoTag"}, "GDX"}}},
        EditorCase{"ReelSetup",
                   "mnuReelSetup",
                   "frmReelSetup|btnAdd|txtDBEditReelType=R13|txtDBEditReelQty=2500|"
                   "txtDBEditLeader=40|txtDBEditTrailer=30|cmbDBComboBoxSizeType=L|btnOK|"
                   "btnClose\n",
                   {"Reel Infomation Setup"},
                   {{{"ReelInfo.DB", "ReelType"}, "R13"},
                    {{"ReelInfo.DB", "ReelQty"}, "2500"},
                    {{"ReelInfo.DB", "Leader"}, "40"},
                    {{"ReelInfo.DB", "Trailer"}, "30"},
                    {{"ReelInfo.DB", "SizeType"}, "L"}}},
        // The day picked in the list gives the row's day number (Tue: 2).
        EditorCase{"ShiftSetup",
                   "mnuShiftSetup",
                   "frmShift|btnAdd|cmbDBComboBoxShift=2|cmbDBComboBoxDay=Tue|"
                   "txtDBEditStartTime=07:00:00|txtDBEditEndTime=15:00:00|btnOK|btnClose\n",
                   {"Shift Setup"},
                   {{{"shiftsetup.db", "Shift"}, "2"},
                    {{"shiftsetup.db", "Day"}, "Tue"},
                    {{"shiftsetup.db", "DayInNo"}, "2"}}},
        // The product directory's file pickers start in the tester folders of the variant's
        // own settings (the first start's defaults): a bare name picked there is stored as the
        // dialog gives it, its full path (the drive as the system names it) with the default
        // extension.
        EditorCase{
            "ProductDirectory",
            "mnuProductDirectory",
            "frmProductDirectory|btnAdd|txtDBEditChipType=CHIPX|btnTesterNo1TestProg|"
            "btnTesterNo2CalProg|btnOK|btnClose\n"
            "OpenDialog|PROG1\nOpenDialog|CAL2\n",
            {"Product Directory"},
            {{{"Chip_Type.DB", "ChipType"}, "CHIPX"},
             {{"Chip_Type.DB", "ZU300No1TestFile"}, "C:\\Tester\\program\\First\\PROG1.QSC"},
             {{"Chip_Type.DB", "ZU300No2CalFile"}, "C:\\Tester\\calibration\\Second\\CAL2.QSC"}}},
        // A category added in the category editor, then an error message of it in the add
        // dialog: the first number of an empty catalogue is 1.
        EditorCase{"ErrorMessages",
                   "mnuErrorMsgSetup",
                   "frmEditErrorMsg|btnCategory|btnAdd|btnClose\n"
                   "TfrmEditCategory|btnAdd|txtDBCategory=Vacuum|btnOK|btnClose\n"
                   "TfrmAddErrorMsg|cmbDBCategory=Vacuum|edtType=W|"
                   "MemoDesc=Pick-up vacuum lost|btnOK\n",
                   {"Edit Category", "Add Error Message", "Edit Machine Error Messages"},
                   {{{"ErrCategory.db", "Category"}, "Vacuum"},
                    {{"error.DB", "ErrorNo"}, "1"},
                    {{"error.DB", "Category"}, "Vacuum"},
                    {{"error.DB", "Type"}, "W"},
                    {{"error.DB", "Description"}, "Pick-up vacuum lost"}}}));

class SetupWindowsRunTest : public ::testing::Test, protected SetupEditorsRun {};

// The lot control window browses the lot table the host handed over; Save proposes the current
// lot's number with ".RTF" and says where it saved.
TEST_F(SetupWindowsRunTest, LotControlOpensFromTheEditMenuOnTheLotTable)
{
    Begin();
    // One lot of 2026-12-01 08:00 (a Paradox time stamp counts milliseconds from 0001-01-01).
    std::vector<masterdatasim::PxField> fields = {{"StaffID", pxfAlpha, 8},
                                                  {"TimeStamp", pxfTimestamp, 8},
                                                  {"LotNo", pxfAlpha, 20},
                                                  {"ChipType", pxfAlpha, 100}};
    std::vector<masterdatasim::PxValue> row = {std::string("SUP8"), 63931795200000.0,
                                               std::string("L77"), std::string("DEMO-SOT23")};
    for (int n = 1; n <= 20; ++n) {
        fields.push_back({"Bin" + std::to_string(n), pxfLong, 4});
        row.push_back(long(n == 1 ? 90 : 0));
    }
    fields.push_back({"GT20", pxfLong, 4});
    row.push_back(10L);
    fields.push_back({"Total", pxfLong, 4});
    row.push_back(100L);
    ASSERT_EQ(masterdatasim::WriteTable(home_ / "DB" / "Lotinfo.DB", fields, 0, {row}), "");
    modal_ = kLogin + "frmLotCtrl|btnSave|btnClose\n";
    Launch();
    LogIn();
    ASSERT_EQ(Menu("mnuLotControl"), "");
    Terminate();
    const std::vector<std::string> captions = ShownCaptions();
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[1], "Lot Information Control ");
    bool saved = false;
    for (const apptest::Box& b : Messages())
        if (b.caption == "Lot Control" && b.text == "Saved into file L77.RTF") saved = true;
    EXPECT_TRUE(saved) << Shown(Messages());
    EXPECT_TRUE(fs::exists(home_ / "L77.RTF"));
}

// While the machine runs the worker shows DB98 on the module timer window: the longest allowed
// time is DBD0 plus the machine cycle time (100 + 2500 ms), and a timer above it is yellow.
TEST_F(SetupWindowsRunTest, TheModuleTimerWindowShowsTheDb98TimersOfTheRunningMachine)
{
    Begin();
    Launch();
    const auto ask = [&](const std::string& line) {
        const auto r = plc_.Command(line);
        EXPECT_TRUE(r.ok) << line << ": " << r.text;
        return r.text;
    };
    ask("TIMES 2500 1200");
    ask("SET DB98.DBD0 100");
    ask("SET DB98.DBD4 3000");
    ask("SET DB98.DBD8 450");
    ASSERT_TRUE(IntoAuto());
    ASSERT_TRUE(op_.Command("SHOW frmModuleTimer").ok);
    EXPECT_TRUE(kvtest::WaitFor(
        [&] { return Text("frmModuleTimer", "txtOverallModuleTimer") == "2600"; }, 30s))
        << Text("frmModuleTimer", "txtOverallModuleTimer");
    EXPECT_TRUE(
        kvtest::WaitFor([&] { return Text("frmModuleTimer", "txtCurrentTimer1") == "3000"; }, 30s))
        << Text("frmModuleTimer", "txtCurrentTimer1");
    EXPECT_EQ(Text("frmModuleTimer", "txtCurrentTimer2"), "450");
    const auto colour = [&](const char* box) {
        return op_.Command(std::string("COLOR frmModuleTimer ") + box).text;
    };
    EXPECT_TRUE(kvtest::WaitFor([&] { return colour("txtCurrentTimer1") == "65535"; }, 30s))
        << "yellow: " << colour("txtCurrentTimer1");
    EXPECT_NE(colour("txtCurrentTimer2"), "65535");
    Terminate();
}

}  // namespace
