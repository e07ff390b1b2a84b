// The system setup window's "Tape Length Control" page: the carrier-tape and cover-tape lower
// limits of the six tape stations and the cover tape's conversion factor.
#include "core/GlobalVariable.h"
#include "station/Station.h"
#include "ui/setup/SystemSetupForm.h"

#include <string>

namespace {

using F = TfrmSystemSetupForm;

// After the IXE page's items, before the error-history schedules.
constexpr int kTapeLength = 900;
// Shared by the carrier limits, the cover limits and the conversion factor; the label's caption
// fills in which item it was. The two "%d" fit because all of these settings are whole numbers.
constexpr const char* kPattern =
    "%s, %s, %s, System Setup (Tape Length Control): \"%s \", Before: \"%d\", After: \"%d\"";

// The labels' design names, as they have always been.
const char* const kCarrierLabels[] = {"lblLimitTS1", "lblLimit2", "lblLimit3",
                                      "lblLimit4",   "lblLimit5", "lblLimit6"};

}  // namespace

// Creates the two group boxes first and then one line per station in each. The names built here
// are the link to FindTapeLengthControls, which looks the controls up by the same strings, so a
// changed name has to be changed in both.
void TfrmSystemSetupForm::AddTapeLengthRows(std::vector<vcl::design::Row<F>>& rows)
{
    using namespace vcl;
    const char* page = "ctlTabTapeLenCtrl";
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpTapeLengthLimit")
                       .In(page)
                       .Caption("Tape Stations' Tape Length Limit Control")
                       .Bounds(16, 16, 340, 220));
    rows.push_back(VCL_ROW_OF(TGroupBox, "grpCTapeLengthLimit")
                       .In(page)
                       .Caption("Tape Stations' Cover Tape Length Limit Control")
                       .Bounds(372, 16, 340, 250));
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        const AnsiString caption = "Length Limit for TS" + n;
        // Lines are 30 apart: station 1 sits at 24 and station 6 at 24 + 5 * 30 = 174. The
        // conversion factor's edit at 204 continues the same spacing as a seventh line of the
        // cover tape group.
        const int top = 24 + i * 30;
        rows.push_back(VCL_ROW_OF(TLabel, kCarrierLabels[i])
                           .In("grpTapeLengthLimit")
                           .Caption(caption)
                           .Bounds(12, top + 4, 150, 18));
        rows.push_back(VCL_ROW_OF(TEdit, ("txtTapeLengthLimitTS" + n).c_str())
                           .In("grpTapeLengthLimit")
                           .Bounds(170, top, 120, 24));
        rows.push_back(VCL_ROW_OF(TLabel, ("lblLimitCTTS" + n).c_str())
                           .In("grpCTapeLengthLimit")
                           .Caption(caption)
                           .Bounds(12, top + 4, 150, 18));
        rows.push_back(VCL_ROW_OF(TEdit, ("txtCTapeLengthLimitTS" + n).c_str())
                           .In("grpCTapeLengthLimit")
                           .Bounds(170, top, 120, 24));
    }
    rows.push_back(VCL_ROW(lblCTConversion)
                       .In("grpCTapeLengthLimit")
                       .Caption("Conversion Factor")
                       .Bounds(12, 208, 150, 18));
    rows.push_back(VCL_ROW(txtCTConversion).In("grpCTapeLengthLimit").Bounds(170, 204, 120, 24));
}

// Fills the control arrays by name, index 0 being station 1. It has to run after the rows have
// become components and before TapeLengthRows, which reads the labels' captions through these
// pointers. The casts check no type, so each name must belong to a control of the type it was
// created with.
void TfrmSystemSetupForm::FindTapeLengthControls()
{
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        txtTapeLengthLimitTS[i] =
            static_cast<vcl::TEdit*>(FindComponent(("txtTapeLengthLimitTS" + n).c_str()));
        txtCTapeLengthLimitTS[i] =
            static_cast<vcl::TEdit*>(FindComponent(("txtCTapeLengthLimitTS" + n).c_str()));
        lblTapeLengthLimit[i] = static_cast<vcl::TLabel*>(FindComponent(kCarrierLabels[i]));
        lblCTapeLengthLimit[i] =
            static_cast<vcl::TLabel*>(FindComponent(("lblLimitCTTS" + n).c_str()));
    }
}

// Joins each edit with its caption and the setting it stands for. Filling, audit and storing all
// walk this list, so they cannot pair an edit with a different setting. The pointers lead into g
// and are valid only as long as g is.
std::vector<TfrmSystemSetupForm::TapeLengthRow> TfrmSystemSetupForm::TapeLengthRows(
    TGlobalVariable& g) const
{
    // The settings are separate members, so these arrays give them an index; position 0 must be
    // TS1 to match the control arrays.
    int* carrier[] = {&g.TapeLengthLimitTS1, &g.TapeLengthLimitTS2, &g.TapeLengthLimitTS3,
                      &g.TapeLengthLimitTS4, &g.TapeLengthLimitTS5, &g.TapeLengthLimitTS6};
    int* cover[] = {&g.CTapeLengthLimitTS1, &g.CTapeLengthLimitTS2, &g.CTapeLengthLimitTS3,
                    &g.CTapeLengthLimitTS4, &g.CTapeLengthLimitTS5, &g.CTapeLengthLimitTS6};
    std::vector<TapeLengthRow> rows;
    // The audit items are added in the order of this list: six carrier limits, six cover limits,
    // then the conversion factor.
    for (int i = 0; i < 6; ++i)
        rows.push_back({txtTapeLengthLimitTS[i], lblTapeLengthLimit[i]->Caption(), carrier[i]});
    for (int i = 0; i < 6; ++i)
        rows.push_back({txtCTapeLengthLimitTS[i], lblCTapeLengthLimit[i]->Caption(), cover[i]});
    rows.push_back({txtCTConversion, lblCTConversion->Caption(), &g.CTConversion});
    return rows;
}

void TfrmSystemSetupForm::FillTapeLength(TGlobalVariable& g)
{
    for (const TapeLengthRow& r : TapeLengthRows(g)) r.edit->setText(IntToStr(*r.setting));
}

void TfrmSystemSetupForm::AddTapeLengthItems(std::vector<setupaudit::Item>& items) const
{
    // Without a station or its settings there is nothing to compare with, and the page adds no
    // items.
    TGlobalVariable* g = StationMain() ? StationMain()->GlobalVar.get() : nullptr;
    if (!g) return;
    // Converts each edit and hands over the caption with it. A text that is no number stops the
    // walk here, before StoreTapeLength has changed a setting.
    for (const TapeLengthRow& r : TapeLengthRows(*g))
        items.push_back(setupaudit::Number(kTapeLength, kPattern, r.item, *r.setting,
                                           setupaudit::ToInt(r.edit->Text(), r.item)));
}

void TfrmSystemSetupForm::StoreTapeLength(TGlobalVariable& g)
{
    // Converted already by the audit, which refuses the OK on a text that is no number.
    for (const TapeLengthRow& r : TapeLengthRows(g)) *r.setting = StrToInt(r.edit->Text());
}
