// The tape label against the lot traveller and the lot: its length, grouping, lot number and
// quantity. The label line is read by character position: 1-10 product number, 11-21 lot number,
// 22-33 grouping, 34-38 quantity.
#include "model/CreateNewLot.h"
#include "model/TapeLabel.h"

#include "platform/rtl/Strings.h"

#include <cstdint>

namespace {

constexpr size_t kMinLine = tapelabel::MinLength;
constexpr const char* kFormat = "Create New Lot - Tape Label Format";

// The field is enabled before it gets the focus, because a disabled control cannot take it.
void Rescan(vcl::TEdit* e)
{
    e->setEnabled(true);
    e->setText("");
    e->SetFocus();
}

}  // namespace

bool TfrmCreateNewLot::CheckTapeLabelLength()
{
    // Cleared before the test, so the grouping of an earlier scan does not outlive a new label
    // line.
    TravellerGrouping.clear();
    if (txtedtTapeLabelProductNoLine->Text().size() >= kMinLine) return true;
    Warn(
        "Invalid tape label format due to barcode characters is less than 40 !\r\nPlease check "
        "for tape label format validity before start new lot !",
        kFormat);
    Rescan(txtedtTapeLabelProductNoLine);
    return false;
}

// Repeats the length test, because the grouping is read by position and a short line would not
// hold it. The traveller's text goes through tapelabel::TravellerGrouping before the comparison,
// and the result stays in the member for later use.
bool TfrmCreateNewLot::CheckTapeLabelGrouping()
{
    TravellerGrouping.clear();
    const AnsiString line = txtedtTapeLabelProductNoLine->Text();
    if (line.size() < kMinLine) {
        Warn(
            "Invalid tape label format due to barcode character is less than 40 !\r\nPlease use "
            "the correct tape label before start new lot !",
            kFormat);
        Rescan(txtedtTapeLabelProductNoLine);
        return false;
    }
    const AnsiString label = tapelabel::Read(line).Grouping;
    TravellerGrouping = tapelabel::TravellerGrouping(txtedtLotTravellerGrouping->Text());
    if (TravellerGrouping == label) return true;
    Warn("Tape label Grouping info is Not Match with Lot Traveler Grouping info !", kFormat);
    txtedtLotTravellerGrouping->setEnabled(true);
    txtedtTapeLabelProductNoLine->setEnabled(true);
    // The focus goes to the traveller field; the label field is only emptied, so the operator
    // enters the traveller first and then the label.
    Rescan(txtedtLotTravellerGrouping);
    txtedtTapeLabelProductNoLine->setText("");
    return false;
}

bool TfrmCreateNewLot::CheckLotNoAgainstTapeLabel()
{
    if (tapelabel::Read(txtedtTapeLabelProductNoLine->Text()).LotNo ==
        txtEditLotStHeaderLotNo->Text())
        return true;
    Warn("LotNo data is Not Match between Lot Traveler and Tape BPL !",
         "Create New Lot - LotNo Comparison");
    // The comparison cannot tell which of the two entries is wrong, so both have to be entered
    // again.
    for (vcl::TEdit* e : {txtEditLotStHeaderLotNo, txtedtTapeLabelProductNoLine}) {
        e->setEnabled(true);
        e->setText("");
    }
    txtEditLotStHeaderLotNo->SetFocus();
    return false;
}

namespace {

// The label quantity plus PLC user word 1, and the lot input quantity, as unsigned numbers.
struct Quantities {
    uint64_t base, lot;
};

Quantities Read(const vcl::TEdit* tapeLine, const vcl::TEdit* lotQty, unsigned word1)
{
    const std::uint32_t label = tapelabel::Read(tapeLine->Text()).Quantity;
    // Blank or non-numeric text counts as 0, which can never be greater than the base, so both
    // quantity tests refuse it.
    const int lot = StrToIntDef(Trim(lotQty->Text()), 0);
    // The sum is made in 64 bits, so it cannot wrap. A label quantity of 500 and a word of 20 give
    // a base of 520.
    return {uint64_t(label) + word1, uint64_t(uint32_t(lot))};
}

}  // namespace

bool TfrmCreateNewLot::LotInputQtyCoversTapeQty()
{
    const Quantities q = Read(txtedtTapeLabelProductNoLine, txtLotInputQty,
                              Links.LabelWord1 ? Links.LabelWord1() : 0);
    // Strictly greater: with a base of 520 a lot quantity of 520 fails and 521 passes. A link that
    // is not set adds 0.
    return q.lot > q.base;
}

bool TfrmCreateNewLot::LotInputQtyCoversTapeQtyWithFactor()
{
    const Quantities q = Read(txtedtTapeLabelProductNoLine, txtLotInputQty,
                              Links.LabelWord1 ? Links.LabelWord1() : 0);
    const unsigned factor = Links.UserFactorPercent ? Links.UserFactorPercent() : 0;
    // Only the low 16 bits of the factor count, so 65541 would act as 5.
    return q.lot > tapelabel::FactorLimit(q.base, std::uint16_t(factor & 0xFFFFu));
}

// The factor test runs only when the plain one passes, so the operator sees at most one message,
// for the first limit missed.
bool TfrmCreateNewLot::CheckTapeLabelQuantities()
{
    const char* text = nullptr;
    if (!LotInputQtyCoversTapeQty())
        text =
            "Lot Input Qty less than Tape Label Qty ! Please key in the correct Lot Input Qty "
            "before continue !";
    else if (!LotInputQtyCoversTapeQtyWithFactor())
        text =
            "Lot Input Qty less than Tape Label Qty with user factor in percentage ! Please "
            "key in the correct Lot Input Qty before continue !";
    if (!text) return true;
    // Here the field is emptied before the box appears, unlike in the checks above, so the refused
    // quantity is no longer on the form while the message shows.
    Rescan(txtLotInputQty);
    Warn(text, "Create New Lot - Lot Input Qty");
    return false;
}
