// The multi-bin module setup, opened from the main window's Edit menu: one grid row per
// displayed handler multi-bin, each edit typed into the grid's cell editor and applied on Enter
// to the handler bin model and the soft PLC's DB11, audited into the audit trail and the change
// log (newest line first).
#include "links/tester/Tester.h"
#include "model/HandlerBinSorter.h"
#include "platform/rtl/Files.h"
#include "plc/PLCManager.h"
#include "tests/ui/main/ErrorWindowSupport.h"
#include "ui/main/SystemLog.h"
#include "ui/setup/MultiBinModuleSetup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using F = TfrmMultiBinModuleSetup;

class MultiBinSetup : public kvtest::ErrorWindowFixture {
protected:
    MultiBinSetup()
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
        bins_ = std::make_unique<CHandlerBinSorter>(82);
        bins_->Activated = true;
        bins_->GetBin(33)->SetBinModuleName("Bin A");
        bins_->GetBin(43)->SetMultipleBinResult(0, 9);
        tester_ = std::make_unique<TfrmTester>(nullptr);
        testerBins_ = tester_->HandlerBinSorter;
        tester_->HandlerBinSorter = bins_.get();
        frmTester = tester_.get();
        log_ = std::make_unique<TfrmSystemLog>(nullptr);
        frmSystemLog = log_.get();
        main_->SetLoginState(true, 10, "S123", "Ann Lee");
        form_ = std::make_unique<F>(nullptr);
        frmMultiBinModuleSetup = form_.get();
        dialogs_.clear();
    }
    ~MultiBinSetup() override
    {
        frmMultiBinModuleSetup = nullptr;
        form_.reset();
        frmSystemLog = nullptr;
        log_.reset();
        tester_->HandlerBinSorter = testerBins_;
        frmTester = nullptr;
        tester_.reset();
        bins_.reset();
        CPLCManager::DestroyInstance();
    }

    // The Edit menu's item, the script running in the shown form.
    void Open(std::function<void(F&)> script)
    {
        dialogs_.onModal("frmMultiBinModuleSetup",
                         [script](vcl::TForm& f) { script(static_cast<F&>(f)); });
        main_->mnuMultiBinSetupClick(nullptr);
    }
    // Typed into the cell editor of the row's cell under the header, then Enter.
    static void Type(F& f, F::Column column, int row, const AnsiString& text)
    {
        vcl::TStringGrid& g = *f.StringGridOfMultiBinTypeModuleSetup;
        g.setCol(f.Col(column));
        g.setRow(row);
        QTableView* view = g.View();
        const QModelIndex cell = view->model()->index(row, f.Col(column));
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->setText(QString::fromLatin1(text.c_str()));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(editor, &enter);
    }
    static AnsiString Cell(F& f, F::Column column, int row)
    {
        return f.StringGridOfMultiBinTypeModuleSetup->Cells(f.Col(column), row);
    }
    std::vector<std::string> AuditLines() const
    {
        std::vector<std::string> out;
        const auto& lines = *log_->txtRESystemLog->Lines();
        for (int i = lines.Count() - 1; i >= 0; --i) out.push_back(lines[i]);  // oldest first
        return out;
    }
    // A line without its date and time.
    static std::string Unstamped(const std::string& line)
    {
        const size_t at = line.find(", S123");
        return at == std::string::npos ? line : line.substr(at + 2);
    }
    std::vector<std::pair<std::string, std::string>> Boxes()
    {
        std::vector<std::pair<std::string, std::string>> out;
        for (const vcl::DialogBox& b : dialogs_.boxes())
            if (b.kind != vcl::DialogBox::kModalForm) out.emplace_back(b.caption, b.text);
        dialogs_.clear();
        return out;
    }

    std::unique_ptr<CHandlerBinSorter> bins_;
    std::unique_ptr<TfrmTester> tester_;
    CHandlerBinSorter* testerBins_ = nullptr;
    std::unique_ptr<TfrmSystemLog> log_;
    std::unique_ptr<F> form_;
};

// Rows 1 to 20 hold handler bins 33-36, 43-46 ... 73-76, a trailing empty row follows.
TEST_F(MultiBinSetup, TheGridHoldsTheTwentyDisplayedBins)
{
    F& f = *form_;
    const vcl::TStringGrid& g = *f.StringGridOfMultiBinTypeModuleSetup;
    EXPECT_EQ(f.Caption(), "Multi Bin Module Setup");
    EXPECT_EQ(g.RowCount(), 22);
    const char* const headers[] = {"No",
                                   "Activated",
                                   "ModuleNo",
                                   "BinNo",
                                   "BinName",
                                   "BinResult",
                                   "IsGoodBin",
                                   "UseSimiliarResultWithPrevBin",
                                   "MultipleBinResult"};
    for (int c = 0; c < F::kColumns; ++c) EXPECT_EQ(g.Cells(c, 0), headers[c]);
    EXPECT_EQ(Cell(f, F::colBinName, 1), "Bin A");
    EXPECT_EQ(Cell(f, F::colModuleNo, 10), "3");
    EXPECT_EQ(Cell(f, F::colBinNo, 10), "2");
    EXPECT_EQ(Cell(f, F::colActivated, 10), "No");
    EXPECT_EQ(Cell(f, F::colBinResult, 10), "1000");
    EXPECT_EQ(Cell(f, F::colMultipleBinResult, 5), "9");
    EXPECT_EQ(Cell(f, F::colMultipleBinResult, 10), "1000");
    EXPECT_EQ(Cell(f, F::colNo, 21), "");
    EXPECT_EQ(g.ColWidths(f.Col(F::colIsGoodBin)), 0);
    EXPECT_EQ(g.ColWidths(f.Col(F::colMultipleBinResult)), 0) << "single results";
    EXPECT_EQ(g.ColWidths(f.Col(F::colBinResult)), 90);
}

// Module 3 bin 2 (handler bin 54) takes result 12 from the grid: the model, DB11.DBW318 of the
// soft PLC, one audit line and the change log's newest line.
TEST_F(MultiBinSetup, AResultEditLandsInDB11AndIsAudited)
{
    Open([](F& f) {
        Type(f, F::colBinResult, 10, "12");
        Type(f, F::colBinResult, 10, "abc");
        Type(f, F::colBinResult, 10, "-1");
    });
    EXPECT_EQ(bins_->GetBin(54)->BinResult, 12);
    EXPECT_EQ(Get("DB11.DBW318"), 12);
    const std::string expected =
        "S123, Ann Lee, Bin Module Config (Parameter Setting) : \"BinModule54 Config - "
        "BinResult\", Before: \"1000\", After: \"12\"";
    ASSERT_EQ(AuditLines().size(), 1u);
    EXPECT_EQ(Unstamped(AuditLines()[0]), expected);
    const std::string changes = rtl::ReadWholeFile(F::kChangesLog);
    EXPECT_EQ(changes.substr(0, changes.find("\r\n")), AuditLines()[0]);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes)
        EXPECT_EQ(box, std::make_pair(std::string("Bin Module Config - BinResult"),
                                      std::string("Invalid input. Please enter a valid number.")));
    EXPECT_EQ(bins_->GetBin(54)->BinResult, 12) << "the refused edits changed nothing";
}

// Multiple results: a trailing comma adds nothing, refusals restore the cell with their box.
TEST_F(MultiBinSetup, MultipleResultsAreParsedAndRefused)
{
    bins_->SetActivateMultiResult(true);
    struct Case {
        const char* typed;
        const char* box;  // "" when accepted
    };
    const Case cases[] = {
        {"3, 5,7,", ""},
        {"3,,5", "Invalid Integer Bin Result : Space\n"},
        {"4, x", "Invalid Integer Bin Result : x\n"},
        {"4, 4", "Please Enter Unique Integer Bin Result.\nDuplicates Result : 4\n"},
        {"8, 9", "Please Enter Unique Integer Bin Result.\nDuplicates With Other Bin Result : 9\n"},
        {" ", "This Field Cannot Be Blank.\n"},
    };
    std::vector<std::string> boxes;
    Open([&](F& f) {
        for (const Case& c : cases) {
            Type(f, F::colMultipleBinResult, 10, c.typed);
            EXPECT_EQ(Cell(f, F::colMultipleBinResult, 10), "3, 5, 7") << c.typed;
        }
        Type(f, F::colMultipleBinResult, 10, "1,2,3,4,5,6,7,8,10,11,12,13,14,15,16,17");
    });
    const CHandlerBin& b = *bins_->GetBin(54);
    EXPECT_EQ(b.GetMultipleBinResult(0), 3);
    EXPECT_EQ(b.GetMultipleBinResult(2), 7);
    EXPECT_EQ(b.GetMultipleBinResult(3), 1000);
    EXPECT_EQ(Get("DB11.DBW890"), 3);
    EXPECT_EQ(Get("DB11.DBW894"), 7);
    EXPECT_EQ(Get("DB11.DBW896"), 1000);
    std::vector<std::pair<std::string, std::string>> expected;
    for (const Case& c : cases)
        if (*c.box)
            expected.emplace_back(
                "Bin Module Config - MultipleBinResult",
                std::string(c.box) + "Please Enter Valid Integer Bin Results. Example: 1, 2");
    expected.emplace_back("Bin Module Config - MultipleBinResult",
                          "Maximum Of 15 Bin Results Is Allowed.\nPlease Enter A Value Within "
                          "The Range Of 1 to 15.");
    EXPECT_EQ(Boxes(), expected);
    ASSERT_EQ(AuditLines().size(), 1u);
    EXPECT_EQ(Unstamped(AuditLines()[0]),
              "S123, Ann Lee, Bin Module Config (Parameter Setting) : \"BinModule54 Config - "
              "MultipleBinResult\", Before: \"1000\", After: \"3, 5,7,\"");
}

// Names: a duplicate (exact comparison) and a blank one are refused; a moved "BinName" column
// is still found by its header.
TEST_F(MultiBinSetup, NamesAreUniqueAndFoundByHeaderAfterAMove)
{
    Open([](F& f) {
        Type(f, F::colBinName, 7, "Bin A");
        EXPECT_EQ(Cell(f, F::colBinName, 7), "Multi Bin A2-Bin 3");
        Type(f, F::colBinName, 7, "   ");
        f.StringGridOfMultiBinTypeModuleSetup->MoveColumn(f.Col(F::colBinName), 1);
        EXPECT_EQ(f.Col(F::colBinName), 1);
        Type(f, F::colBinName, 7, "bin a");
    });
    EXPECT_EQ(bins_->GetBin(45)->BinModuleName, "bin a");
    EXPECT_EQ(Boxes(), (std::vector<std::pair<std::string, std::string>>{
                           {"Bin Module Config - BinModuleName",
                            "Duplicate multi bin name. Please enter a unique name."},
                           {"Bin Module Config - BinModuleName",
                            "Multi bin name can't be empty. Please enter a unique name."},
                       }));
    ASSERT_EQ(AuditLines().size(), 1u);
    EXPECT_EQ(Unstamped(AuditLines()[0]),
              "S123, Ann Lee, Bin Module Config (Parameter Setting) : \"BinModule45 Config - "
              "BinModuleName\", Before: \"Multi Bin A2-Bin 3\", After: \"bin a\"");
}

// A user at exactly the menu item's level may not select "Activated" or "BinName"; one level
// higher may. The wheel neither scrolls nor moves.
TEST_F(MultiBinSetup, TheMenuLevelCannotSelectActivationOrName)
{
    main_->SetLoginState(true, 7, "S123", "Ann Lee");
    F& f = *form_;
    vcl::TStringGrid& g = *f.StringGridOfMultiBinTypeModuleSetup;
    g.setCol(f.Col(F::colBinResult));
    g.setRow(3);
    g.setCol(f.Col(F::colBinName));
    EXPECT_EQ(g.Col(), f.Col(F::colBinResult));
    g.setCol(f.Col(F::colModuleNo));
    EXPECT_EQ(g.Col(), f.Col(F::colBinResult));
    main_->SetLoginState(true, 8, "S123", "Ann Lee");
    g.setCol(f.Col(F::colBinName));
    EXPECT_EQ(g.Col(), f.Col(F::colBinName));
    g.setRow(21);
    EXPECT_EQ(g.Row(), 3) << "the trailing empty row";
    bool handled = false;
    g.OnMouseWheelDown(&g, 0, vcl::TPoint{}, handled);
    EXPECT_TRUE(handled);
}

// Activation through its drop-down list: audited 0/1, stored in the model, the grid refilled.
TEST_F(MultiBinSetup, ActivationListAppliesAtOnce)
{
    main_->SetLoginState(true, 10, "S123", "Ann Lee");
    F& f = *form_;
    vcl::TStringGrid& g = *f.StringGridOfMultiBinTypeModuleSetup;
    g.setCol(f.Col(F::colActivated));
    g.setRow(2);
    f.cmbMultiBinTypeActivation->setItemIndex(1);
    EXPECT_TRUE(bins_->GetBin(34)->IsActivated);
    EXPECT_EQ(Cell(f, F::colActivated, 2), "Yes");
    ASSERT_EQ(AuditLines().size(), 1u);
    EXPECT_EQ(Unstamped(AuditLines()[0]),
              "S123, Ann Lee, Bin Module Config (Parameter Setting) : \"BinModule34 Config - "
              "Activation\", Before: \"0\", After: \"1\"");
}

// The automatic log-off while the window is open, before the master timer's next tick: a cell's
// save asks the level the window was opened for of the one saving, and a refused one leaves the
// model, DB11 and the audit trail as they were.
TEST_F(MultiBinSetup, ACellSavedAfterTheLevelIsGoneIsRefused)
{
    Set("DB11.DBW318", 0);
    Open([this](F& f) {
        main_->SetLoginState(true, 6, "S123", "Ann Lee");  // below the item's 7
        Type(f, F::colBinResult, 10, "12");
        vcl::TStringGrid& g = *f.StringGridOfMultiBinTypeModuleSetup;
        g.setCol(f.Col(F::colActivated));
        g.setRow(2);
        f.cmbMultiBinTypeActivation->setItemIndex(1);
        f.setModalResult(vcl::mrCancel);
    });
    EXPECT_EQ(bins_->GetBin(54)->BinResult, 1000);
    EXPECT_EQ(Get("DB11.DBW318"), 0);
    EXPECT_FALSE(bins_->GetBin(34)->IsActivated);
    EXPECT_TRUE(AuditLines().empty());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& box : boxes)
        EXPECT_NE(box.second.find("Master password is not valid !"), std::string::npos)
            << box.second;
}

}  // namespace
