/*
 * Lets the user name the vision reject bins, on two tabbed pages of 20 rows each. The constructor
 * builds both pages, FormShow fits them to the machine type and fills the edits from the bin
 * sorter, and OK writes the edits back and has them made durable. Edit slot i - 1 belongs to bin i
 * throughout. FormShow has to run before OK, since OK writes every edit, including those on a
 * hidden page.
 */
#include "ui/setup/VisionRejectBinMap.h"

#include "links/tester/Tester.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"
#include "ui/setup/SetupLinks.h"

#include <vector>

TfrmVisionRejectBinMap* frmVisionRejectBinMap = nullptr;

namespace {

using F = TfrmVisionRejectBinMap;
using Row = vcl::design::Row<F>;
using vcl::design::MakeOffsetRows;

constexpr int kRowHeight = 28;
constexpr int kColumnWidth = 380;

// Row n (1 to 20) of a page: two columns of ten.
std::pair<int, int> Cell(int n)
{
    // Rows 1 to 10 fill the left column and 11 to 20 the right: n = 1 gives (16, 40), n = 11 gives
    // (396, 40) and n = 20 gives (396, 292).
    return {16 + kColumnWidth * ((n - 1) / 10), 40 + kRowHeight * ((n - 1) % 10)};
}

// One page: the column headings, then the 20 rows of the side (slot offset: bin = n + first - 1).
void SideRows(std::vector<Row>& rows, const char* tab, char side, int first)
{
    const AnsiString s(1, side);
    for (int column = 0; column < 2; ++column) {
        const AnsiString c = std::to_string(column + 1);
        rows.push_back(vcl::design::MakeRow<vcl::TLabel, F>(("lblVisionBin" + s + c).c_str())
                           .In(tab)
                           .Caption("Vision Bin ")
                           .Bounds(16 + kColumnWidth * column, 12, 150, 16));
        rows.push_back(
            vcl::design::MakeRow<vcl::TLabel, F>(("lblVisionRejectBinName" + s + c).c_str())
                .In(tab)
                .Caption("Vision Reject Bin Name")
                .Bounds(176 + kColumnWidth * column, 12, 180, 16));
    }
    // For first = 1 the offset is 1, so row 1 uses slot 0. For first = 21 it is -19, so row 1 uses
    // slot 20, which is bin 21.
    const int offset = 2 - first;  // slot n - offset = bin - 1
    rows.push_back(MakeOffsetRows(&F::lblVisionRejectBin, ("lblVisionRejectBin" + s + "#").c_str(),
                                  1, F::kPerSide, offset)
                       .In(tab)
                       .Caption("Vision Reject Bin " + s + "#")
                       .Init([](vcl::TLabel& l, int n) {
                           // n is the row within the page, so both pages get the same layout
                           // whatever their offset.
                           const auto [x, y] = Cell(n);
                           l.SetBounds(x, y + 3, 150, 16);
                       }));
    rows.push_back(MakeOffsetRows(&F::edtVisionRejectBinDesc,
                                  ("edtVisionRejectBin" + s + "#Desc").c_str(), 1, F::kPerSide,
                                  offset)
                       .In(tab)
                       .Init([](vcl::TEdit& e, int n) {
                           const auto [x, y] = Cell(n);
                           e.SetBounds(x + 160, y, 200, 21);
                           e.setMaxLength(30);
                       }));
}

}  // namespace

TfrmVisionRejectBinMap::TfrmVisionRejectBinMap(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    std::vector<Row> rows = {
        VCL_ROW(PageControl1).Bounds(8, 8, 776, 360),
        VCL_ROW(tabVisionRejectBinA).In("PageControl1").Caption("Vision Reject Bin (A Side)"),
        VCL_ROW(tabVisionRejectBinB).In("PageControl1").Caption("Vision Reject Bin (B Side)"),
    };
    SideRows(rows, "tabVisionRejectBinA", 'A', 1);
    // Starts right after side A's last bin, so the two pages share the arrays without overlapping.
    SideRows(rows, "tabVisionRejectBinB", 'B', kPerSide + 1);
    rows.push_back(VCL_ROW(btnCancel)
                       .Caption("Cancel")
                       .Bounds(584, 380, 90, 30)
                       .Init([](TButton& b) { b.setCancel(true); })
                       .OnClick(&F::btnCancelClick));
    rows.push_back(VCL_ROW(btnOK)
                       .Caption("OK")
                       .Bounds(690, 380, 90, 30)
                       .Init([](TButton& b) {
                           b.setDefault(true);
                           b.setModalResult(mrOk);
                       })
                       .OnClick(&F::btnOKClick));
    Build(*this,
          FormRow("frmVisionRejectBinMap")
              .Caption("Vision Reject Bin")
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .ClientSize(792, 420),
          rows);
    PageControl1->setActivePage(tabVisionRejectBinA);
}

int TfrmVisionRejectBinMap::MachineType() const
{
    // Any override from 0 up wins, so 0 is a real type here and a negative value means none is
    // set.
    if (MachineTypeOverride >= 0) return MachineTypeOverride;
    return StationMain() ? StationMain()->MachineType.load() : 0;
}

CVisionRejectBinSorter* TfrmVisionRejectBinMap::Bins() const
{
    // A sorter set on the form comes before the tester's. The result is null when there is
    // neither, and callers have to check for it.
    if (Sorter) return Sorter;
    return frmTester ? frmTester->VisionRejectBinSorter : nullptr;
}

void TfrmVisionRejectBinMap::FormShow(vcl::TObject*)
{
    const int type = MachineType();
    // Other types see page A only, though the edits of page B are still filled and written back.
    const bool sideB = type == 1 || type == 2 || type == 3;
    tabVisionRejectBinB->setTabVisible(sideB);
    // Type 3 counts its bins straight through from 1 to 40, so the tabs show number ranges in
    // place of sides.
    if (type == 3) {
        tabVisionRejectBinA->setCaption("Vision Reject Bin 1-20");
        tabVisionRejectBinB->setCaption("Vision Reject Bin 21-40");
    }
    CVisionRejectBinSorter* bins = Bins();
    for (int i = 1; i <= kBins; ++i) {
        // Without a sorter or without this bin the edit is emptied, so no text from an earlier
        // showing remains.
        const CVisionRejectBin* b = bins ? bins->GetBin(i) : nullptr;
        edtVisionRejectBinDesc[size_t(i - 1)]->setText(b ? b->BinName : AnsiString());
    }
}

void TfrmVisionRejectBinMap::btnOKClick(vcl::TObject*)
{
    // Bins the sorter does not have are skipped. With no sorter no name is set, but the durable
    // step below still runs.
    if (CVisionRejectBinSorter* bins = Bins())
        for (int i = 1; i <= kBins; ++i)
            if (CVisionRejectBin* b = bins->GetBin(i))
                b->SetBinName(edtVisionRejectBinDesc[size_t(i - 1)]->Text());
    // Said saved only once the names are on disk: a restart would bring back the ones before.
    if (!setup::MakeValuesDurable("vision reject bin map", "Vision Reject Bin Map")) return;
    vcl::Dialogs::MessageBox("Setting Saved.", "Vision Reject Bin Map", vcl::MB_OK);
}

// There is nothing to undo, as the names are changed only in btnOKClick.
void TfrmVisionRejectBinMap::btnCancelClick(vcl::TObject*) { Close(); }
