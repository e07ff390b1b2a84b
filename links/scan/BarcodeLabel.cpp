/*
 * Reads and builds the two separator-based reel-label texts and compares labels of the same
 * layout. Parse trims the text, cuts it into fields and settles ValidLabel; Compose goes the other
 * way, from components to the text a station expects, with a zero serial. Compare serves both
 * operators and writes its trace into the left label, so comparing changes that label. The
 * labeltext functions are shared with the fixed-position layouts. After a refused Parse, go by
 * IsValid and not by the fields, which may hold earlier or partly read values.
 */
#include "links/scan/BarcodeLabel.h"

#include <cctype>

namespace labeltext {

AnsiString Sub(const AnsiString& s, long from, long length)
{
    // These tests come before the casts because substr throws on a start past the end and a
    // negative length would turn into a huge one. A length beyond the end takes what is there:
    // Sub("X17Q5", 4, 9) is "Q5".
    if (from < 1 || length <= 0 || std::size_t(from) > s.size()) return {};
    return s.substr(std::size_t(from - 1), std::size_t(length));
}

AnsiString Trim(const AnsiString& s)
{
    // The casts keep bytes above 127 from counting as negative, and so as blanks, where char is
    // signed.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

long Pos(const AnsiString& s, char c)
{
    const std::size_t p = s.find(c);
    return p == AnsiString::npos ? 0 : long(p) + 1;
}

AnsiString CompareTrace(const char* header, const char* const* captions, const AnsiString* left,
                        const AnsiString* right, int count)
{
    AnsiString out = AnsiString(header) + "\n";
    for (int i = 0; i < count; ++i) out += AnsiString("LEFT: ") + captions[i] + left[i] + "\n";
    for (int i = 0; i < count; ++i) out += AnsiString("RIGHT: ") + captions[i] + right[i] + "\n";
    return out;
}

}  // namespace labeltext

namespace {

using labeltext::Pos;
using labeltext::Sub;

// Splits off the text up to the first ","; rest keeps what follows it.
AnsiString NextToken(AnsiString& rest)
{
    // Without a comma, npos makes substr take the whole text and rest becomes empty. "L42,B7"
    // gives "L42" and leaves "B7".
    const std::size_t comma = rest.find(',');
    AnsiString token = rest.substr(0, comma);
    rest = comma == AnsiString::npos ? AnsiString() : rest.substr(comma + 1);
    return token;
}

// A whole number of 0 or more, as the serial part of a two-dimensional label must read.
bool WholeNumberNotNegative(const AnsiString& s)
{
    if (s.empty()) return false;
    std::size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
    if (i == s.size()) return false;
    // The digits are looked at but not converted, so a long number cannot overflow. "+12" and
    // "-00" pass; "-01" and "+" fail.
    bool nonZero = false;
    for (std::size_t j = i; j < s.size(); ++j) {
        if (!std::isdigit(static_cast<unsigned char>(s[j]))) return false;
        nonZero = nonZero || s[j] != '0';
    }
    return s[0] != '-' || !nonZero;
}

}  // namespace

// ---- QX ----

ICloneable* CBarcodeLabelQX::Clone() const
{
    auto* copy = new CBarcodeLabelQX(*this);
    copy->DebugString.clear();
    copy->GroupingMark.clear();
    return copy;
}

bool CBarcodeLabelQX::Compare(const IBarcodeLabel& other, bool equal)
{
    const auto* o = dynamic_cast<const CBarcodeLabelQX*>(&other);
    // A label of another layout counts as unequal, and DebugString keeps its former trace.
    if (!o) return !equal;
    static const char* const captions[] = {
        "ProductNo=", "Grouping=", "Quantity=", "LotID=", "BatchNo="};
    // The serial stays out of the comparison, so a label composed with serial 000 can equal a
    // scanned one.
    const AnsiString left[] = {ProductNo, Grouping, Quantity, LotID, BatchNo};
    const AnsiString right[] = {o->ProductNo, o->Grouping, o->Quantity, o->LotID, o->BatchNo};
    DebugString = labeltext::CompareTrace(equal ? "[QX Operator==]" : "[QX Operator!=]", captions,
                                          left, right, 5);
    bool same = true;
    for (int i = 0; i < 5; ++i) same = same && left[i] == right[i];
    return equal ? same : !same;
}

void CBarcodeLabelQX::Parse(const AnsiString& barcodeString)
{
    LabelString = labeltext::Trim(barcodeString);
    AnsiString rest = LabelString;
    while (!rest.empty()) {
        AnsiString token = NextToken(rest);
        // Tokens ahead of the code token are skipped: "AB,X17Q500GA2S001" is read from the X on.
        if (token.empty() || token[0] != 'X') {
            ProductNo.clear();
            Quantity = "0";
            Grouping.clear();
            SerialNo.clear();
            LotID.clear();
            BatchNo.clear();
            continue;
        }
        const long x = Pos(token, 'X'), q = Pos(token, 'Q'), g = Pos(token, 'G'),
                   s = Pos(token, 'S');
        if (x == 0 || q == 0 || g == 0 || s == 0) {
            GroupingMark.clear();
            ValidLabel = false;
            return;
        }
        // The serial is the last three characters, and the cut of four also drops the letter
        // before it. X17Q500GA2S001 becomes X17Q500GA2, where x=1, q=4 and g=8 give product 17,
        // quantity 500 and grouping A2.
        SerialNo = token.size() >= 3 ? token.substr(token.size() - 3) : token;
        token.resize(token.size() >= 4 ? token.size() - 4 : 0);
        ProductNo = Sub(token, x + 1, q - x - 1);
        Quantity = Sub(token, q + 1, g - q - 1);
        Grouping = Sub(token, g + 1, long(token.size()) - g);
        if (rest.empty()) {
            LotID.clear();
            BatchNo.clear();
        } else {
            const AnsiString lot = NextToken(rest);
            const AnsiString batch = NextToken(rest);
            // The long form needs both texts: with ",L42" alone the batch is empty and the label
            // is refused. Tokens after the batch are ignored.
            if (lot.empty() || batch.empty()) {
                GroupingMark.clear();
                ValidLabel = false;
                return;
            }
            LotID = lot;
            BatchNo = batch;
        }
        GroupingMark = Grouping == "#" ? "#" : "";
        ValidLabel = true;
        return;
    }
    GroupingMark.clear();
    ValidLabel = false;
}

void CBarcodeLabelQX::Compose(const AnsiString& productNo, const AnsiString& quantity,
                              const AnsiString& grouping, const AnsiString&)
{
    ProductNo = productNo;
    Quantity = quantity;
    Grouping = grouping;
    LabelString = "X" + ProductNo + "Q" + Quantity + "G" + Grouping + "S000";
    GroupingMark.clear();
    ValidLabel = true;
}

void CBarcodeLabelQX::Compose(const AnsiString& productNo, const AnsiString& quantity,
                              const AnsiString& grouping, const AnsiString& lotID,
                              const AnsiString& batchNo, const AnsiString&)
{
    // This call comes first because it writes LabelString anew; the tail is then added to it. 17,
    // 500, A2, L42 and B7 give X17Q500GA2S000,L42,B7.
    Compose(productNo, quantity, grouping, lotID);
    LotID = lotID;
    BatchNo = batchNo;
    if (!LotID.empty() || !BatchNo.empty()) LabelString += "," + LotID + "," + BatchNo;
}

// ---- QX2D ----

ICloneable* CBarcodeLabelQX2D::Clone() const
{
    auto* copy = new CBarcodeLabelQX2D(*this);
    copy->DebugString.clear();
    return copy;
}

bool CBarcodeLabelQX2D::Compare(const IBarcodeLabel& other, bool equal)
{
    const auto* o = dynamic_cast<const CBarcodeLabelQX2D*>(&other);
    if (!o) return !equal;
    static const char* const captions[] = {"ProductNo=", "Grouping=", "Quantity="};
    const AnsiString left[] = {ProductNo, Grouping, Quantity};
    const AnsiString right[] = {o->ProductNo, o->Grouping, o->Quantity};
    DebugString = labeltext::CompareTrace(equal ? "[QX Operator==]" : "[QX Operator!=]", captions,
                                          left, right, 3);
    const bool same = left[0] == right[0] && left[1] == right[1] && left[2] == right[2];
    return equal ? same : !same;
}

void CBarcodeLabelQX2D::Parse(const AnsiString& barcodeString)
{
    LabelString = labeltext::Trim(barcodeString);
    AnsiString rest = LabelString;
    auto fail = [this] {
        ProductNo.clear();
        Quantity = "0";
        Grouping.clear();
        SerialNo.clear();
        ValidLabel = false;
    };
    AnsiString* fields[] = {&ProductNo, &BatchNo, &LotNo, &Quantity};
    for (AnsiString* field : fields) {
        const long p = Pos(rest, ';');
        // Pos gives 0 for a missing separator and 1 for an empty field; both refuse the label.
        if (p <= 1) return fail();
        *field = rest.substr(0, std::size_t(p - 1));
        rest = rest.substr(std::size_t(p));
    }
    // "17;B7;L42;500;A2;001" has left "A2;001" here. The serial is taken from the end, so a
    // grouping may itself hold a ";", and it may be empty.
    const AnsiString serial = rest.size() >= 3 ? rest.substr(rest.size() - 3) : rest;
    rest.resize(rest.size() >= 3 ? rest.size() - 3 : 0);
    if (rest.empty() || rest.back() != ';' || !WholeNumberNotNegative(serial)) return fail();
    SerialNo = serial;
    rest.pop_back();
    Grouping = rest;
    ValidLabel = true;
}

void CBarcodeLabelQX2D::Compose(const AnsiString& productNo, const AnsiString& quantity,
                                const AnsiString& grouping, const AnsiString&)
{
    ProductNo = productNo;
    Quantity = quantity;
    Grouping = grouping;
    // Fixed words fill the batch and lot places, as Parse refuses empty fields there.
    LabelString = ProductNo + ";BATCHNO;LOTNO;" + Quantity + ";" + Grouping + ";000";
    ValidLabel = true;
}
