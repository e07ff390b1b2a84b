/*
 * Reads, builds and compares the reel-label layouts whose fields sit at fixed character positions.
 * Parse cuts the fields out with Sub and Compose lays its text out for the same positions, so a
 * position changed in one has to change in the other. The DO layout demands an exact length, while
 * the two VS records take any text that is not empty. Each Compare is reached through the
 * operators of the shared base template and leaves its trace in the left label by way of
 * CompareFields.
 */
#include "links/scan/BarcodeLabelFixed.h"

namespace {

using labeltext::Sub;
using labeltext::Trim;

// Cut to width, or filled with blanks up to it (after the text, or before it when right).
AnsiString Fit(const AnsiString& text, std::size_t width, bool right = false)
{
    // A text that is too long loses its end, even when right is set; right only moves the blanks
    // to the front.
    if (text.size() >= width) return text.substr(0, width);
    const AnsiString pad(width - text.size(), ' ');
    return right ? pad + text : text + pad;
}

// The quantity field of the VS records: its whole part, empty without a decimal point.
AnsiString WholeQuantity(const AnsiString& text)
{
    // "500.000" gives "500", while "500" gives an empty quantity. This is why the Compose methods
    // of these records append ".000".
    const AnsiString field = Trim(Sub(text, 100, 13));
    const std::size_t point = field.find('.');
    return point == AnsiString::npos ? AnsiString() : field.substr(0, point);
}

// N is deduced from all three arrays, so captions and values of different counts do not compile.
template <std::size_t N>
bool CompareFields(AnsiString& trace, const char* header, const char* const (&captions)[N],
                   const AnsiString (&left)[N], const AnsiString (&right)[N])
{
    // The trace is written before the loop, which stops at the first difference, so it shows the
    // later fields too.
    trace = labeltext::CompareTrace(header, captions, left, right, int(N));
    for (std::size_t i = 0; i < N; ++i)
        if (left[i] != right[i]) return false;
    return true;
}

}  // namespace

// ---- DO ----

bool CBarcodeLabelDO::Compare(const IBarcodeLabel& other, bool equal)
{
    const auto* o = dynamic_cast<const CBarcodeLabelDO*>(&other);
    if (!o) return !equal;
    static const char* const captions[] = {
        "ProductNo=", "Grouping=", "Quantity=", "LotID=", "DateCode="};
    // The serial number is not compared. The other fields must match character for character,
    // blanks and leading zeros included: "00500" is not "500".
    const AnsiString left[] = {ProductNo, Grouping, Quantity, LotID, DateCode};
    const AnsiString right[] = {o->ProductNo, o->Grouping, o->Quantity, o->LotID, o->DateCode};
    const bool same = CompareFields(DebugString, equal ? "[QX Operator==]" : "[QX Operator!=]",
                                    captions, left, right);
    return equal ? same : !same;
}

void CBarcodeLabelDO::Parse(const AnsiString& barcodeString)
{
    LabelString = Trim(barcodeString);
    // The length is tested after the trim, so position 1 is the first character that is not blank.
    // Exactly 45 characters mean that each Sub below finds its full width.
    if (LabelString.size() == 45) {
        ProductNo = Sub(LabelString, 1, 10);
        LotID = Sub(LabelString, 11, 11);
        Grouping = Sub(LabelString, 22, 12);
        Quantity = Sub(LabelString, 34, 5);
        SerialNo = Sub(LabelString, 39, 3);
        DateCode = Sub(LabelString, 42, 4);
        ValidLabel = true;
        return;
    }
    ProductNo.clear();
    Quantity = "0";
    Grouping.clear();
    SerialNo.clear();
    LotID.clear();
    DateCode.clear();
    ValidLabel = false;
}

void CBarcodeLabelDO::Compose(const AnsiString& productNo, const AnsiString& quantity,
                              const AnsiString& grouping, const AnsiString& lotID)
{
    ProductNo = productNo;
    Quantity = quantity;
    Grouping = grouping;
    LotID = lotID;
    // Nothing is padded here: the components must come in their full widths, 10 + 11 + 12 + 5 =
    // 38, for the seven zeros of serial and date code to complete the 45.
    LabelString = ProductNo + LotID + Grouping + Quantity + "0000000";
    ValidLabel = true;
}

void CBarcodeLabelDO::Compose(const AnsiString& productNo, const AnsiString& quantity,
                              const AnsiString& grouping, const AnsiString& lotID,
                              const AnsiString&, const AnsiString& dateCode)
{
    // Sets the shared fields first; the text it builds is then replaced by one with the date code
    // after a zero serial.
    Compose(productNo, quantity, grouping, lotID);
    DateCode = dateCode;
    LabelString = ProductNo + LotID + Grouping + Quantity + "000" + DateCode;
}

// ---- VS ----

bool CBarcodeLabelVS::Compare(const IBarcodeLabel& other, bool equal)
{
    const auto* o = dynamic_cast<const CBarcodeLabelVS*>(&other);
    if (!o) return !equal;
    static const char* const captions[] = {"PartNo=", "SelCode=", "Quantity="};
    // Since the two tests differ, == and != can both be true for one pair of labels; do not
    // replace one by the negation of the other.
    const AnsiString left[] = {PartNo, SelCode, Quantity};
    const AnsiString right[] = {o->PartNo, o->SelCode, o->Quantity};
    const bool same = CompareFields(DebugString, equal ? "[VS Operator==]" : "[VS Operator!=]",
                                    captions, left, right);
    // The unequal test has always looked at the text at 19-28 as well; the equal test has not.
    return equal ? same : !same || Text19To28 != o->Text19To28;
}

void CBarcodeLabelVS::Parse(const AnsiString& barcodeString)
{
    // The text is kept untrimmed because leading blanks count towards the positions. In a record
    // that ends early, fields past its end come out empty and the label is still valid.
    LabelString = barcodeString;
    if (barcodeString.empty()) {
        ValidLabel = false;
        return;
    }
    Quantity = WholeQuantity(barcodeString);
    PartNo = Trim(Sub(barcodeString, 1, 18));
    Text19To28 = Trim(Sub(barcodeString, 19, 10));
    Text37To46 = Trim(Sub(barcodeString, 37, 10));
    SelCode = Trim(Sub(barcodeString, 55, 15));
    SerialNo = Trim(Sub(barcodeString, 316, 10));
    ValidLabel = true;
}

void CBarcodeLabelVS::Compose(const AnsiString& productNo, const AnsiString& quantity,
                              const AnsiString& grouping, const AnsiString&)
{
    // The widths add up to the positions Parse reads: 18 + 36 = 54 puts the selection code at 55,
    // 54 + 15 + 30 = 99 the quantity at 100, and 99 + 13 + 203 = 315 the serial at 316.
    LabelString = Fit(productNo, 18) + AnsiString(36, ' ') + Fit(grouping, 15) +
                  AnsiString(30, ' ') + Fit(quantity + ".000", 13) + AnsiString(203, ' ') +
                  "0000000000";
    PartNo = productNo;
    Quantity = quantity;
    SelCode = grouping;
    ValidLabel = true;
}

// ---- VSMLK ----

bool CBarcodeLabelVSMLK::Compare(const IBarcodeLabel& other, bool equal)
{
    const auto* o = dynamic_cast<const CBarcodeLabelVSMLK*>(&other);
    if (!o) return !equal;
    static const char* const captions[] = {"PartNo=", "LotID=", "Quantity="};
    const AnsiString left[] = {PartNo, LotID, Quantity};
    const AnsiString right[] = {o->PartNo, o->LotID, o->Quantity};
    // This replaces the trace a parse or compose has left in DebugString.
    const bool same = CompareFields(
        DebugString, equal ? "[VSMLK Operator==]" : "[VSMLK Operator!=]", captions, left, right);
    return equal ? same : !same;
}

// Appends to DebugString, so the caller starts the text first and calls this last, once the fields
// and ValidLabel are final.
void CBarcodeLabelVSMLK::AppendUpdateLines()
{
    DebugString += "UPDATE: PartNo=" + PartNo + "\n" + "DUPLICATE: Grouping=" + Grouping + "\n" +
                   "UPDATE: LotID=" + LotID + "\n" + "UPDATE: Quantity=" + Quantity + "\n" +
                   "UPDATE: ValidLabel=" + (ValidLabel ? "TRUE" : "FALSE") + "\n";
}

void CBarcodeLabelVSMLK::Parse(const AnsiString& barcodeString)
{
    LabelString = barcodeString;
    DebugString =
        "[Update Label Data Via Barcode String]\n[Barcode String]\n" + barcodeString + "\n";
    if (!barcodeString.empty()) {
        Quantity = WholeQuantity(barcodeString);
        PartNo = Trim(Sub(barcodeString, 1, 18));
        Grouping = PartNo;
        // The point is put in here and is not in the record: "12345678" and "01" give 12345678.01.
        // Blanks in both places give ".".
        LotID = Trim(Sub(barcodeString, 19, 8)) + "." + Trim(Sub(barcodeString, 27, 2));
        ValidLabel = true;
    } else {
        ValidLabel = false;
    }
    AppendUpdateLines();
}

void CBarcodeLabelVSMLK::Compose(const AnsiString& productNo, const AnsiString& quantity,
                                 const AnsiString&, const AnsiString& lotID)
{
    DebugString = "[Update Label Data Via Components]\n";
    // Position 9 of the lot ID, its point, is skipped, so the lot must have eight characters
    // before the point and two after it. Then 18 + 8 + 2 + 71 = 99 puts the quantity at 100.
    LabelString = Fit(productNo, 18, true) + Sub(lotID, 1, 8) + Sub(lotID, 10, 2) +
                  AnsiString(71, ' ') + Fit(quantity + ".000", 13, true) + AnsiString(210, ' ') +
                  "00";
    PartNo = productNo;
    Grouping = PartNo;
    Quantity = quantity;
    LotID = lotID;
    ValidLabel = true;
    AppendUpdateLines();
}
