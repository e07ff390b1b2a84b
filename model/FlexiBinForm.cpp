/*
 * Builds a stay-on-top window from one table of control descriptions and fills it from two objects
 * fetched through callbacks at each use. The constructor lays out four pages and stores the field
 * pointers that the handlers later index. FormShow refreshes the location pages, clears the
 * program bin entry and selects the first data block; selecting a block reads it through
 * CFlexiBin, and the list click then pages through the entries fifty at a time. Nearly all numbers
 * pass through ShowPlaces, which pads them to four digits. If either object is missing, the
 * handlers show zeros or a message instead of failing.
 */
#include "model/FlexiBinForm.h"

#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "model/PgmBin.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

#include <cstdint>

TfrmFlexiBin* frmFlexiBin = nullptr;

namespace {

// Bins on one location page; 64 bins in columns of fifteen need five columns, the last holding
// four.
constexpr int kDrawerBins = 64;
constexpr int kRowsPerColumn = 15;
constexpr int kMapLines = 20;  // "PgmBin 1 to 50" .. "PgmBin 951 to 1000"
// Highest index that may be asked of the read-back entries; PgmBinToLocBinMapListClick checks
// against it before each call.
constexpr int kLastReadBack = CFlexiBin::ReadBackEntries - 1;
// VCL edit mask: up to four optional digits, literal characters left out of the text, and a space
// as the filler for empty places.
const AnsiString kFourPlaces = "9999;0; ";
// A value of five digits (program bin 10000, a block word above 9999) is shown whole.
const AnsiString kFivePlaces = "99999;0; ";

// Where the n-th (1-based) of a page's fields sits: columns of fifteen, left to right.
int Column(int n) { return (n - 1) / kRowsPerColumn; }
// Both helpers subtract 1 first because n starts at 1: n = 15 gives column 0, row 14, and n = 16
// gives column 1, row 0.
int Row(int n) { return (n - 1) % kRowsPerColumn; }

// Gives a field its starting state of four places. ShowPlaces may later swap the mask, so the mask
// set here is not fixed for the field's life.
void FourPlaceField(vcl::TMaskEdit& e)
{
    e.setEditMask(kFourPlaces);
    e.setMaxLength(4);
}

// Pads to at least four digits, then picks the mask by the length of the text: 7 becomes "0007"
// with four places, 10000 stays "10000" with five. A field that showed five digits returns to the
// four-place mask when a shorter value follows.
void ShowPlaces(vcl::TMaskEdit* field, int value)
{
    const AnsiString text = Format("%0.4d", value);
    const AnsiString& mask = text.size() > 4 ? kFivePlaces : kFourPlaces;
    // The mask has to fit before the text goes in, since a four-place mask has no room for a fifth
    // digit. Comparing first leaves the mask alone in the usual case where it already fits.
    if (field->EditMask() != mask) field->setEditMask(mask);
    field->setText(text);
}

void Box(const AnsiString& text) { vcl::Dialogs::MessageBox(text, "frmFlexiBin", vcl::MB_OK); }

}  // namespace

// Declares the controls as rows of a table and hands them to Build in one call. The small lambdas
// ahead of it hold the layout arithmetic that the repeated rows share, so a change to a column
// width or row height has to be made in both the label and the field version. The strings given to
// In name the parent page and must match the names of the tab sheets declared at the top of the
// table.
TfrmFlexiBin::TfrmFlexiBin(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using T = TfrmFlexiBin;
    const Style field = Style().Color(clInfoBk);
    const Style head = Style().FontStyle(fsBold);
    // The location-bin pages: bin n of a page in column Column(n), row Row(n).
    const auto locLabel = [](TLabel& l, int n) {
        // The second page reuses the positions of the first: bin 80 becomes m = 16, which is
        // column 1, row 0, so its label stands at x = 178, y = 32.
        const int m = n > kDrawerBins ? n - kDrawerBins : n;
        l.SetBounds(8 + 170 * Column(m), 32 + 25 * Row(m), 36, 13);
    };
    const auto locField = [this](TMaskEdit& e, int n) {
        const int m = n > kDrawerBins ? n - kDrawerBins : n;
        e.SetBounds(48 + 170 * Column(m), 28 + 25 * Row(m), 57, 21);
        FourPlaceField(e);
        // The fields are for display, so they cannot be typed in.
        e.setEnabled(false);
        // These controls are described by name pattern rather than by a member, so their pointers
        // are stored here. btRefreshClick uses all 128 entries without a null check; the two
        // binFields rows together must therefore cover bins 1 to 128 without a gap.
        txtMEditSortBinPB[size_t(n - 1)] = &e;
    };
    // The rows of one location page: five column heads of each kind, then its bins' labels
    // ("1 :") and fields.
    const auto headRow = [&](const char* name, const char* caption, const char* page, int dx,
                             int width) -> design::Row<T> {
        // The name is a parameter because the heads of both pages belong to one form, where VCL
        // wants component names to be unique; the second page passes patterns ending in "B#". The
        // bin labels and fields need no such suffix, as their numbers run on from 64 to 65.
        return VCL_ROW_OF(TLabel, name)
            .Over(1, 5)
            .Like(head)
            .Caption(caption)
            .In(page)
            .Init([dx, width](TLabel& l, int c) { l.SetBounds(dx + 170 * (c - 1), 8, width, 13); });
    };
    const auto binLabels = [&](const char* page, int first, int last) -> design::Row<T> {
        return VCL_ROW_OF(TLabel, "lblLocBin#")
            .Over(first, last)
            .Caption("# :")
            .In(page)
            .Init(locLabel);
    };
    const auto binFields = [&](const char* page, int first, int last) -> design::Row<T> {
        return VCL_ROW_OF(TMaskEdit, "txtMEditSortBin#PB")
            .Over(first, last)
            .Like(field)
            .In(page)
            .Init(locField);
    };
    // The PLC page: program bin row j in column Column(j), row Row(j).
    const auto mapHead = [](int dx, int top, int width) {
        // The three values are captured by copy because the returned lambda is called after
        // mapHead has returned.
        return
            [dx, top, width](TLabel& l, int c) { l.SetBounds(dx + 150 * (c - 1), top, width, 13); };
    };
    Build(*this,
          FormRow("frmFlexiBin")
              .Caption("FlexiBin")
              .ClientSize(862, 450)
              .BorderStyle(bsSingle)
              .BorderIcons(biSystemMenu)
              .FormStyle(fsStayOnTop)
              .Position(poScreenCenter)
              .Font("MS Sans Serif", -11),
          {
              VCL_ROW(PageControl1).Align(alClient).Bounds(0, 0, 862, 450),
              VCL_ROW(tsLB1to64).Caption("Location Bin 1 to 64").In("PageControl1"),
              VCL_ROW(tsLB65to128).Caption("Location Bin 65 to 128").In("PageControl1"),
              VCL_ROW(tsPBInfo).Caption("Program Bin").In("PageControl1"),
              VCL_ROW(tsPB1to1000).Caption("PLC Program Bin 1 to 1000").In("PageControl1"),

              // ---- Location bins 1 to 64 and 65 to 128 ----
              headRow("lblLocBinHead#", "Loc Bin", "tsLB1to64", 4, 48),
              headRow("lblPgmBinHead#", "Pgm Bin", "tsLB1to64", 56, 57),
              binLabels("tsLB1to64", 1, kDrawerBins),
              binFields("tsLB1to64", 1, kDrawerBins),
              VCL_ROW(btRefresh)
                  .Caption("Refresh")
                  .Bounds(760, 376, 75, 25)
                  .In("tsLB1to64")
                  .OnClick(&T::btRefreshClick),
              headRow("lblLocBinHeadB#", "Loc Bin", "tsLB65to128", 4, 48),
              headRow("lblPgmBinHeadB#", "Pgm Bin", "tsLB65to128", 56, 57),
              binLabels("tsLB65to128", kDrawerBins + 1, LocationBins),
              binFields("tsLB65to128", kDrawerBins + 1, LocationBins),
              VCL_ROW(btRefresh2)
                  .Caption("Refresh")
                  .Bounds(760, 376, 75, 25)
                  .In("tsLB65to128")
                  .OnClick(&T::btRefreshClick),

              // ---- One program bin ----
              VCL_ROW_OF(TLabel, "lblEnterPgmBinNo")
                  .Caption("Enter Program Bin Number: ")
                  .Bounds(16, 20, 176, 13)
                  .In("tsPBInfo"),
              VCL_ROW(edEnterPgmBinNo).Bounds(196, 16, 80, 21).In("tsPBInfo"),
              VCL_ROW(btGetPgnBinNoInfo)
                  .Caption("Get PgmBin Info")
                  .Bounds(292, 14, 113, 25)
                  .In("tsPBInfo")
                  .OnClick(&T::btGetPgnBinNoInfoClick),
              VCL_ROW_OF(TLabel, "lblPgmBinAssignLB")
                  .Caption("Assign Location Bin:")
                  .Bounds(16, 60, 176, 13)
                  .In("tsPBInfo"),
              VCL_ROW(edPgmBinAssignLB).Bounds(196, 56, 80, 21).In("tsPBInfo"),
              VCL_ROW_OF(TLabel, "lblPgmBinBinName")
                  .Caption("Bin Name:")
                  .Bounds(16, 92, 176, 13)
                  .In("tsPBInfo"),
              VCL_ROW(edPgmBinBinName).Bounds(196, 88, 209, 21).In("tsPBInfo"),
              VCL_ROW(rgPgmBinBinType)
                  .Caption("Bin Type")
                  .Bounds(16, 120, 389, 45)
                  .In("tsPBInfo")
                  .Init([](TRadioGroup& g) {
                      // The order matters: btGetPgnBinNoInfoClick selects these items by position,
                      // 0 for Good, 1 for Reject and 2 for Undefined.
                      for (const char* item : {"Good", "Reject", "Undefined"}) g.Items()->Add(item);
                      g.setColumns(3);
                  }),
              VCL_ROW_OF(TLabel, "lblLatestPgmBin")
                  .Caption("Latest Program Bin:")
                  .Bounds(16, 196, 176, 13)
                  .In("tsPBInfo"),
              VCL_ROW(edLatestPgmBin).Bounds(196, 192, 80, 21).In("tsPBInfo").Init([](TEdit& e) {
                  e.setReadOnly(true);
              }),
              VCL_ROW_OF(TLabel, "lblExtractedLocBin")
                  .Caption("Extracted Location Bin:")
                  .Bounds(16, 228, 176, 13)
                  .In("tsPBInfo"),
              VCL_ROW(edExtractedLocBin).Bounds(196, 224, 80, 21).In("tsPBInfo").Init([](TEdit& e) {
                  e.setReadOnly(true);
              }),
              VCL_ROW_OF(TLabel, "lblReAssignBinQty")
                  .Caption("ReAssign Bin Accumulated Qty:")
                  .Bounds(16, 260, 176, 13)
                  .In("tsPBInfo"),
              VCL_ROW(edReAssignBinQty).Bounds(196, 256, 80, 21).Enabled(false).In("tsPBInfo"),

              // ---- The soft PLC's program-bin to location-bin blocks ----
              VCL_ROW_OF(TLabel, "lblPLCHead#")
                  .Over(1, 4)
                  .Like(head)
                  .Caption("PLC")
                  .In("tsPB1to1000")
                  .Init(mapHead(61, 8, 48)),
              VCL_ROW_OF(TLabel, "lblPLCPgmBinHead#")
                  .Over(1, 4)
                  .Like(head)
                  .Caption("Pgm Bin")
                  .In("tsPB1to1000")
                  .Init(mapHead(4, 26, 52)),
              VCL_ROW_OF(TLabel, "lblPLCLocBinHead#")
                  .Over(1, 4)
                  .Like(head)
                  .Caption("Loc Bin")
                  .In("tsPB1to1000")
                  .Init(mapHead(61, 26, 48)),
              VCL_ROWS(lblPBtoLBMap, "lblPBtoLBMap#", 1, MapRows)
                  .Caption("#:")
                  .In("tsPB1to1000")
                  .Init([](TLabel& l, int j) {
                      // Fifty rows fill three columns of fifteen and five rows of a fourth, hence
                      // the four heads above them. Row 16 starts the second column at x = 158, y =
                      // 48.
                      l.SetBounds(8 + 150 * Column(j), 48 + 22 * Row(j), 40, 13);
                  }),
              VCL_ROWS(meditLocBin, "meditLocBin#", 1, MapRows)
                  .Like(field)
                  .In("tsPB1to1000")
                  .Init([](TMaskEdit& e, int j) {
                      e.SetBounds(52 + 150 * Column(j), 44 + 22 * Row(j), 57, 21);
                      FourPlaceField(e);
                      // Read-only rather than disabled, unlike the location fields, so the text
                      // can still be selected.
                      e.setReadOnly(true);
                  }),
              VCL_ROW(PgmBinToLocBinMapList)
                  .Font("Arial", -13)
                  .FontColor(clGreen)
                  .Bounds(584, 8, 265, 310)
                  .In("tsPB1to1000")
                  .Init([](TListBox& list) {
                      // The blank first item shifts the ranges to start at item 1, so item 3 reads
                      // "PgmBin 101 to 150". PgmBinToLocBinMapListClick relies on this offset.
                      list.Items()->Add("");
                      for (int k = 1; k <= kMapLines; ++k)
                          list.Items()->Add("PgmBin " + IntToStr(50 * (k - 1) + 1) + " to " +
                                            IntToStr(50 * k));
                  })
                  .OnClick(&T::PgmBinToLocBinMapListClick),
              VCL_ROW(grpDBSelect)
                  .Caption("DB Selection")
                  .Bounds(584, 328, 265, 57)
                  .In("tsPB1to1000")
                  .Init([](TRadioGroup& g) {
                      // Position decides which block is read: grpDBSelectClick takes item 0 as
                      // DB183 and item 1 as DB184.
                      g.Items()->Add("DB 183 (A1, B1)");
                      g.Items()->Add("DB 184 (A2, B2)");
                      g.setColumns(2);
                  })
                  .OnClick(&T::grpDBSelectClick),
          });
    PageControl1->setActivePage(tsLB1to64);
}

// Calling an empty std::function throws, so an unbound callback is turned into null here and
// callers have one case to check.
CBinSorter* TfrmFlexiBin::TheSorter() const { return Sorter ? Sorter() : nullptr; }

CFlexiBin* TfrmFlexiBin::TheFlexiBin() const { return FlexiBin ? FlexiBin() : nullptr; }

// Shows the quantity with at least six digits, 42 as "000042"; without a sorter the field reads
// "000000".
void TfrmFlexiBin::ShowReAssignedQty()
{
    const CBinSorter* sorter = TheSorter();
    const std::uint32_t qty = sorter ? std::uint32_t(sorter->ReAssignedBinQty) : 0;
    edReAssignBinQty->setText(Format("%0.6u", qty));
}

// Clears the result fields of the program bin page, while the number typed there and the latest
// lookup stay as they were.
void TfrmFlexiBin::FormShow(vcl::TObject*)
{
    btRefreshClick(this);
    edPgmBinAssignLB->setText("");
    edPgmBinBinName->setText("");
    rgPgmBinBinType->setItemIndex(-1);
    ShowReAssignedQty();
    // Selecting DB 183 reads it (grpDBSelectClick); already selected, nothing is read.
    grpDBSelect->setItemIndex(0);
}

// Serves the Refresh buttons of both pages and FormShow, and refills all 128 fields whichever page
// is open.
void TfrmFlexiBin::btRefreshClick(vcl::TObject*)
{
    const CFlexiBin* flexi = TheFlexiBin();
    for (int i = 1; i <= LocationBins; ++i)
        ShowPlaces(txtMEditSortBinPB[size_t(i - 1)], flexi ? flexi->GetLocationBinPgmBin(i) : 0);
}

// Looks up the typed program bin and copies its entry to the page. The re-assigned quantity is
// updated first, so it is fresh even when the number is rejected. After a rejected number the
// fields keep the values of the bin shown before.
void TfrmFlexiBin::btGetPgnBinNoInfoClick(vcl::TObject*)
{
    ShowReAssignedQty();
    int n = 0;
    if (!TryStrToInt(edEnterPgmBinNo->Text(), n)) {
        Box("Value enter is invalid!");
        // Zero serves as the "nothing to look up" value: bad text has had its message by now and
        // leaves quietly below, and so does a typed 0.
        n = 0;
    }
    if (n == 0) return;
    CBinSorter* sorter = TheSorter();
    // The sign is tested before the conversion, since -1 as unsigned would become a huge bin
    // number. A negative entry ends in the message below, like an unknown bin.
    const CPgmBin* p = sorter && n > 0 ? sorter->GetPgmBin(unsigned(n)) : nullptr;
    if (!p) {
        Box("oBinSorter return PgmBin poiter NULL. Pls re-check enter value.");
        return;
    }
    edPgmBinAssignLB->setText(IntToStr(p->AssignedLocationBin));
    edPgmBinBinName->setText(p->BinName);
    // Clearing the selection first leaves all three items unselected for a type other than 0, 1 or
    // 2. The item positions differ from the type values: type 1 is item 0, type 2 is item 1 and
    // type 0 is item 2.
    rgPgmBinBinType->setItemIndex(-1);
    if (p->BinType == 1) rgPgmBinBinType->setItemIndex(0);
    if (p->BinType == 2) rgPgmBinBinType->setItemIndex(1);
    if (p->BinType == 0) rgPgmBinBinType->setItemIndex(2);
}

// Relabels the fifty rows for the chosen range and fills them from the entries CFlexiBin holds; it
// does not read the soft PLC itself.
void TfrmFlexiBin::PgmBinToLocBinMapListClick(vcl::TObject*)
{
    const int k = PgmBinToLocBinMapList->ItemIndex();
    // The blank item and no selection (-1) both give base 0, the same rows as item 1. Item 20
    // gives base 950, so the rows run from 951 to 1000.
    const int base = k >= 1 && k <= kMapLines ? 50 * (k - 1) : 0;
    for (int j = 1; j <= MapRows; ++j)
        lblPBtoLBMap[size_t(j - 1)]->setCaption(IntToStr(base + j) + ":");
    const CFlexiBin* flexi = TheFlexiBin();
    for (int j = 1; j <= MapRows; ++j) {
        // The blocks hold program bins 1 to 999: row "1000:" has nothing to show.
        const int pgmBin = base + j;
        ShowPlaces(meditLocBin[size_t(j - 1)],
                   flexi && pgmBin <= kLastReadBack ? flexi->GetPBtoLBMapEntry(pgmBin) : 0);
    }
}

void TfrmFlexiBin::grpDBSelectClick(vcl::TObject*)
{
    CFlexiBin* flexi = TheFlexiBin();
    const int item = grpDBSelect->ItemIndex();
    // With no radio item selected or no CFlexiBin there is nothing to read, and no message
    // appears.
    if (flexi && (item == 0 || item == 1)) {
        const bool read = item == 0 ? flexi->ReadPBtoLBMapDB183() : flexi->ReadPBtoLBMapDB184();
        if (!read) {
            const AnsiString block = item == 0 ? "DB183" : "DB184";
            vcl::Dialogs::MessageBox("Unable to read PBtoLBMap assignment!!",
                                     "PBtoLBMap Read Assignment Error - " + block, vcl::MB_OK);
        }
    }
    // Runs after a failed read too, so the list returns to its blank first item whatever the
    // outcome.
    PgmBinToLocBinMapList->setItemIndex(0);
}

// Takes finished texts and shows them unchanged, so any padding with zeros is up to the caller.
void TfrmFlexiBin::ShowLatestLookup(const AnsiString& pgmBin, const AnsiString& locBin)
{
    edLatestPgmBin->setText(pgmBin);
    edExtractedLocBin->setText(locBin);
}
