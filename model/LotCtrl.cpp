/*
 * Shows the recorded lots in a read-only grid and writes a yield report for the current one, which
 * can be saved to a file. The grid and the navigator share one data source, so either moves the
 * table's current record, and ShowLotReport then reads that record straight from the table.
 * Opening is tried at creation and again at each showing while the table is closed. Saving writes
 * the report area as it stands and takes only the proposed file name from the table.
 */
#include "model/LotCtrl.h"

#include "core/ShowException.h"
#include "core/StringTable.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <cstdint>

TfrmLotCtrl* frmLotCtrl = nullptr;

namespace {

constexpr int kReportBins = 20;
// As wide as a quantity line: a head of 8, two numbers of 10 and the percent sign make 29 columns.
const AnsiString kRule(29, '=');

// Blanks on the left up to `width`; a longer number is written whole.
AnsiString Right(std::int64_t n, size_t width)
{
    // The size test also guards the subtraction: both sides are unsigned, so a 4-digit number in a
    // width of 3 would wrap round to a huge count of blanks.
    AnsiString s = std::to_string(n);
    return s.size() < width ? AnsiString(width - s.size(), ' ') + s : s;
}

// A blank bin field counts as no units.
int Units(const db::TTable& table, const char* field)
{
    const db::TField* f = table.FieldByName(field);
    return f->IsNull() ? 0 : f->AsInteger();
}

// Whole percent, the remainder dropped; wide enough for any pair of 32-bit counts.
std::int64_t Yield(int units, int total) { return std::int64_t(units) * 100 / total; }

// The total must not be 0, since Yield divides by it; ShowLotReport turns that case away
// beforehand. 2 units of 3 give 200 / 3 = 66, so the percentages of a report can add up to less
// than 100.
AnsiString QuantityLine(const AnsiString& head, int units, int total)
{
    return head + Right(units, 10) + Right(Yield(units, total), 10) + "%";
}

}  // namespace

TfrmLotCtrl::TfrmLotCtrl(vcl::TComponent* owner)
    : vcl::TForm(owner),
      dboTableLotCtrl(std::make_unique<db::TTable>()),
      dboDSLotCtrl(std::make_unique<db::TDataSource>())
{
    dboTableLotCtrl->setDatabaseName(AliasName);
    dboTableLotCtrl->setTableName(LotTableName);
    // Read-only here as well as in the grid, so browsing cannot alter a lot record.
    dboTableLotCtrl->setReadOnly(true);
    dboDSLotCtrl->setDataSet(dboTableLotCtrl.get());

    using namespace vcl;
    using T = TfrmLotCtrl;
    // The Init functions below capture this plain pointer by value; ownership stays with
    // dboDSLotCtrl.
    db::TDataSource* source = dboDSLotCtrl.get();
    Build(*this,
          FormRow("frmLotCtrl")
              .Caption("Lot Information Control ")
              .ClientSize(632, 453)
              .BorderStyle(bsDialog)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(Panel1).Align(alTop).Bounds(0, 0, 632, 41),
              VCL_ROW(btnClose)
                  .Caption("Close")
                  .Bounds(8, 8, 75, 25)
                  .In("Panel1")
                  .OnClick(&T::btnCloseClick),
              VCL_ROW(ctlDBNavigator)
                  .Bounds(96, 8, 240, 25)
                  .In("Panel1")
                  .Init([source](TDBNavigator& n) { n.setDataSource(source); })
                  .On(&TDBNavigator::OnClick, &T::ctlDBNavigatorClick),
              VCL_ROW(btnSave)
                  .Caption("Save")
                  .Bounds(352, 8, 75, 25)
                  .In("Panel1")
                  .OnClick(&T::btnSaveClick),
              VCL_ROW(RichEdit1)
                  .Align(alBottom)
                  .Font("Courier New", -13)
                  .Bounds(0, 248, 632, 205)
                  .Init([](TRichEdit& r) {
                      r.setReadOnly(true);
                      r.setWordWrap(false);
                  }),
              VCL_ROW(DBGrid1)
                  .Align(alClient)
                  .Bounds(0, 41, 632, 207)
                  .Init([source](TDBGrid& g) {
                      g.setDataSource(source);
                      g.setReadOnly(true);
                  })
                  .On(&TDBGrid::OnCellClick, &T::DBGrid1CellClick),
          });
}

TfrmLotCtrl::~TfrmLotCtrl()
{
    // The controls let go of the data source before it goes.
    ctlDBNavigator->setDataSource(nullptr);
    DBGrid1->setDataSource(nullptr);
}

// True means the table is open, also when it already was. A table that does not exist gives false
// without a message, while a failure to check or open it is shown. Either way the form stays
// usable and the next FormShow tries again.
bool TfrmLotCtrl::OpenLotTable()
{
    if (dboTableLotCtrl->Active()) return true;
    try {
        if (!dboTableLotCtrl->Exists()) return false;
        dboTableLotCtrl->Open();
    } catch (...) {
        ShowException("Lot table " + AnsiString(LotTableName) +
                      " cannot be opened: " + CurrentExceptionMessage());
        return false;
    }
    return true;
}

void TfrmLotCtrl::FormCreate(vcl::TObject*) { OpenLotTable(); }

// Lots recorded since the window was last shown come into view.
void TfrmLotCtrl::FormShow(vcl::TObject*)
{
    if (!dboTableLotCtrl->Active())
        OpenLotTable();
    else
        dboTableLotCtrl->Refresh();
}

void TfrmLotCtrl::btnCloseClick(vcl::TObject*)
{
    if (Modal())
        setModalResult(vcl::mrOk);
    else
        Close();
}

void TfrmLotCtrl::ctlDBNavigatorClick(vcl::TObject*, vcl::TNavigateBtn Button)
{
    // Only the four moves rebuild the report; other navigator buttons leave the area as it is.
    if (Button == vcl::nbFirst || Button == vcl::nbPrior || Button == vcl::nbNext ||
        Button == vcl::nbLast)
        ShowLotReport();
}

void TfrmLotCtrl::DBGrid1CellClick(vcl::TColumn*) { ShowLotReport(); }

void TfrmLotCtrl::ShowLotReport()
{
    const db::TTable& t = *dboTableLotCtrl;
    // With no record to read, the area keeps its last content.
    if (!t.Active() || t.IsEmpty()) return;
    // Everything is read into locals before the area is cleared, so an exception at the seventh
    // bin, say, cannot leave half a report behind.
    int bins[kReportBins];
    int above = 0, total = 0;
    AnsiString lotNo, timeStamp, staffID;
    // A table copied in from elsewhere may lack a field or hold text in a count: the record is
    // refused with its reason and the area keeps the report it showed.
    try {
        for (int n = 1; n <= kReportBins; ++n)
            bins[n - 1] = Units(t, ("Bin" + std::to_string(n)).c_str());
        above = Units(t, "GT20");
        total = Units(t, "TOTAL");
        lotNo = t.FieldByName("LotNo")->AsString();
        timeStamp = t.FieldByName("TimeStamp")->AsString();
        staffID = t.FieldByName("StaffID")->AsString();
    } catch (...) {
        ShowException("The lot record cannot be shown: " + CurrentExceptionMessage());
        return;
    }

    vcl::TRichEditStrings* lines = RichEdit1->Lines();
    RichEdit1->Clear();
    // TOTAL is taken as stored, not summed from the bins, and is the divisor of each yield below.
    // A total of 0 therefore ends here with a placeholder text.
    if (total == 0) {
        RichEdit1->setText("NANA");
        return;
    }
    lines->Add(kRule);
    lines->Add("Lot No     :" + lotNo);
    lines->Add("Time Stamp :" + timeStamp);
    lines->Add("Staff ID   :" + staffID);
    lines->Add(kRule);
    lines->Add(" Bin No | Quantity | Yield |");
    lines->Add(kRule);
    for (int n = 1; n <= kReportBins; ++n)
        lines->Add(QuantityLine(Right(n, 8), bins[n - 1], total));
    // The head is padded to 8 characters by hand to line up with Right(n, 8) above.
    lines->Add(QuantityLine("     >20", above, total));
    lines->Add(AnsiString(29, '-'));
    lines->Add("           Total  " + Right(total, 10));
    lines->Add(kRule);
}

void TfrmLotCtrl::btnSaveClick(vcl::TObject*)
{
    static const CStringTable messages;
    const db::TTable& t = *dboTableLotCtrl;
    // The lot number comes from the table: proposed only when it is a plain file name, so a
    // stored "..\x" cannot steer the file elsewhere unseen. What the operator types is used.
    AnsiString name = "LotReport.RTF";
    if (t.Active() && !t.IsEmpty()) {
        try {
            // The name is assigned only after SafeFileName has accepted it, so a refused lot
            // number leaves "LotReport.RTF" as the proposal.
            name = rtl::SafeFileName(t.FieldByName("LotNo")->AsString() + ".RTF");
        } catch (const rtl::EUnsafePath&) {
        }
    }
    // The name goes in as the proposal and comes back as typed; a cancelled question saves
    // nothing.
    if (!vcl::Dialogs::InputQuery(messages.GetMsgSaveFile(), messages.GetMsgFilename(), name))
        return;
    try {
        RichEdit1->Lines()->SaveToFile(name);
    } catch (const Exception& e) {
        vcl::Dialogs::MessageBox("Unable to save into file " + name + ": " + e.what(),
                                 "Lot Control", vcl::MB_OK | vcl::MB_ICONERROR);
        // Without this return the success message would follow the error.
        return;
    }
    vcl::Dialogs::MessageBox("Saved into file " + name, "Lot Control", vcl::MB_OK);
}
