/*
 * Keeps the end-of-lot list of bins waiting for a scan and builds and sends their EPL2 labels. A
 * pending bin lives in two lists, its record in ScanList and its display line in PendingBinList,
 * which are filled, emptied and struck off together; the caller must strike a line off with the
 * same prefix choice that added it. The print operations fill a LabelFields and go through
 * SendLabel, which refuses a field that would break the 2D code, has BuildLabel write the job and
 * passes it to Send. Send reports the job's delivery back to the bag records, so a bag must be
 * noted as printing before its label is sent.
 */
#include "dblink/BinBarcode.h"

#include "platform/print/RawPrinter.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// A text's position on the label. BuildLabel picks rows by index, so an entry moved within a table
// prints its text in another text's place.
struct Row {
    int x, y;
};

// The one-line layouts' rows: header, type caption, type, binning caption, binning, quantity
// caption, quantity, brightness caption, brightness, lot caption, lot.
constexpr Row kOneLine[11] = {{245, 20},  {195, 40},  {203, 60},  {195, 85},
                              {203, 105}, {195, 130}, {203, 150}, {195, 175},
                              {203, 195}, {195, 220}, {203, 240}};
// The two-line layouts: header, type caption, type 1, type 2, binning caption, binning, quantity
// caption, quantity, brightness caption, brightness 1, brightness 2, lot caption, lot.
constexpr Row kTwoLineBin[13] = {{265, 10},  {195, 25},  {215, 45},  {215, 65},  {195, 85},
                                 {215, 105}, {195, 125}, {215, 145}, {195, 165}, {215, 185},
                                 {215, 205}, {195, 225}, {215, 245}};
// Same 13 entries in the same order as the table above, because BuildLabel runs one piece of code
// over whichever of the two it picks.
constexpr Row kTwoLineBag[13] = {{245, 10},  {195, 30},  {215, 50},  {215, 70},  {195, 90},
                                 {215, 110}, {195, 130}, {215, 150}, {195, 170}, {215, 190},
                                 {215, 210}, {195, 230}, {215, 250}};

// Expects text that EscapeField has already treated: a bare quote here would end the field early
// and leave the rest to be read as commands.
AnsiString Text(Row r, const AnsiString& text)
{
    return "A" + IntToStr(r.x) + "," + IntToStr(r.y) + ",0,2,1,1,N,\"" + text + "\"\n";
}

}  // namespace

void CBinBarcode::SetEndLotState()
{
    AllowMachineToRun = false;
    EndLotScan = true;
}

// Undoes SetEndLotState and drops what the old lot left. Both lists are cleared together, since a
// bin left in ScanList would make AddPendingLine turn away the new lot's bin of that name.
void CBinBarcode::ResetForNewLot()
{
    AllowMachineToRun = true;
    EndLotScan = false;
    PendingBinList.Clear();
    ScanList.clear();
    ManualScanBin.fill(false);
    ForgetAllBags();
}

void CBinBarcode::SetManualScanBin(unsigned bin, bool on)
{
    // The index is unsigned, so a negative number passed by a caller arrives as a huge one and
    // fails this test too.
    if (bin < ManualScanBin.size()) ManualScanBin[bin] = on;
}

bool CBinBarcode::IsManualScanBin(unsigned bin) const
{
    return bin < ManualScanBin.size() && ManualScanBin[bin];
}

// Bin "12" is listed as "BIN 12", or as plain "12" with entryGiven. RemoveScannedBin must get the
// same flag, or the record goes and its line stays.
void CBinBarcode::AddPendingBin(bool entryGiven, const stBinBarcode& record)
{
    AddPendingLine(record, entryGiven ? record.BinName : "BIN " + record.BinName);
}

// The first record of a bin wins: a second one with the same BinName is dropped whole, even when
// its quantity differs.
void CBinBarcode::AddPendingLine(const stBinBarcode& record, const AnsiString& line)
{
    for (const stBinBarcode& r : ScanList)
        if (r.BinName == record.BinName) return;
    ScanList.push_back(record);
    // The list refuses a text it holds; the scan list already said this bin is new.
    if (PendingBinList.IndexOf(line) < 0) PendingBinList.Add(line);
}

// Does nothing, to the memo either, when the bin is not in ScanList. The bin name must match
// exactly, while the memo line is compared without regard to case. A null memo is allowed.
void CBinBarcode::RemoveEntry(const AnsiString& bin, const AnsiString& entry, vcl::TMemo* memo)
{
    for (auto it = ScanList.begin(); it != ScanList.end(); ++it) {
        if (it->BinName != bin) continue;
        ScanList.erase(it);
        if (const int i = PendingBinList.IndexOf(entry); i >= 0) PendingBinList.Delete(i);
        if (memo) {
            vcl::TStrings& lines = *memo->Lines();
            for (int i = 0; i < lines.Count(); ++i)
                if (CompareText(lines.Strings(i), entry) == 0) {
                    lines.Delete(i);
                    break;
                }
        }
        // AddPendingLine lets a bin name in once, so there is no second match to look for; the
        // loop must also end here because erase has invalidated its iterator.
        return;
    }
}

void CBinBarcode::RemoveScannedBin(const AnsiString& bin, vcl::TMemo* memo, bool entryGiven)
{
    RemoveEntry(bin, entryGiven ? bin : "BIN " + bin, memo);
}

// Bin "5" strikes off "[R] BIN 5" or "[G] BIN 5", so reject must be what it was when the line was
// added.
void CBinBarcode::RemoveScannedGroupBin(const AnsiString& bin, vcl::TMemo* memo, bool reject)
{
    RemoveEntry(bin, (reject ? "[R] BIN " : "[G] BIN ") + bin, memo);
}

// Gives 0 while a bin of category 0 or 1 is still listed. An empty list, or one holding other
// categories alone, gives 1. The memo is not used.
int CBinBarcode::AreGroupBinsScanned(vcl::TMemo*) const
{
    for (const stBinBarcode& r : ScanList)
        if (r.Category == 0 || r.Category == 1) return 0;
    return 1;
}

AnsiString CBinBarcode::EscapeField(const AnsiString& text)
{
    AnsiString out;
    out.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte above 127 is negative and would fall under the 32 test; the
        // cast keeps such bytes in the text.
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) continue;
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Fields are escaped once here and then serve both the printed lines and the codes, so nothing
// below may escape them again. The phyBin value is a number and needs no escaping.
AnsiString CBinBarcode::BuildLabel(Layout layout, const LabelFields& f) const
{
    const AnsiString header = EscapeField(f.header);
    const AnsiString type1 = EscapeField(f.type1);
    const AnsiString type2 = EscapeField(f.type2);
    const AnsiString binning = EscapeField(f.binning);
    const AnsiString quantity = EscapeField(f.quantity);
    const AnsiString bright1 = EscapeField(f.brightness1);
    const AnsiString bright2 = EscapeField(f.brightness2);
    const AnsiString lot = EscapeField(f.lotNo);
    const bool program = f.phyBin != 0;
    const AnsiString binCaption = program ? "PgmBin --> PhyBin" : "Binning";
    // Binning "7" with phyBin 12 prints "7 --> 12". The 2D code and the bag's bar code below take
    // the bare binning, "7".
    const AnsiString binText = program ? binning + " --> " + IntToStr(f.phyBin) : binning;
    const bool twoLine = layout == Layout::BinBagTwoLine || layout == Layout::BinTwoLine;
    const bool bag = layout != Layout::Bin && layout != Layout::BinTwoLine;

    AnsiString job = "\nS3\n\nN\n";
    if (!twoLine) {
        const Row* r = kOneLine;
        // PrintHeaderWithQty governs the bag layouts; the plain bin label shows its quantity
        // whatever the switch says.
        const bool quantityLines = layout == Layout::Bin || PrintHeaderWithQty;
        if (layout != Layout::ContainerBag) {
            job += Text(r[0], header) + Text(r[1], "Type") + Text(r[2], type1);
        }
        job += Text(r[3], binCaption) + Text(r[4], binText);
        if (quantityLines) job += Text(r[5], "Quantity") + Text(r[6], quantity);
        job += Text(r[7], "Brightness grp") + Text(r[8], bright1);
        job += Text(r[9], "Lot number") + Text(r[10], lot);
    } else {
        const Row* r = layout == Layout::BinTwoLine ? kTwoLineBin : kTwoLineBag;
        // With the switch off, the two-line bag label leaves out the second type line and the
        // second brightness line as well as the quantity. The 2D code still carries them all.
        const bool full = layout == Layout::BinTwoLine || PrintHeaderWithQty;
        job += Text(r[0], header) + Text(r[1], "Type") + Text(r[2], type1);
        if (full) job += Text(r[3], type2);
        job += Text(r[4], binCaption) + Text(r[5], binText);
        if (full) job += Text(r[6], "Quantity") + Text(r[7], quantity);
        job += Text(r[8], "Brightness Grp") + Text(r[9], bright1);
        if (full) job += Text(r[10], bright2);
        job += Text(r[11], "Lot Number") + Text(r[12], lot);
    }
    // Five fields joined by four "@": type "AB", bin 7, quantity 500, group "G1" and lot "L9" give
    // "AB@7@500@G1@L9". A container bag keeps the empty first field, "@7@500@G1@L9", so the other
    // positions do not shift. Split halves are joined without a separator, which restores the
    // whole text.
    const AnsiString first = layout == Layout::ContainerBag ? AnsiString() : type1 + type2;
    const AnsiString payload = first + "@" + binning + "@" + quantity + "@" + bright1 +
                               (twoLine ? bright2 : AnsiString()) + "@" + lot;
    job += "b14,20,P,609,406,x2,y4,s0,o0,r90,l1,f0,\"" + payload + "\"";
    // The three bag layouts, container bag included, also get a linear bar code, such as "PBAG7"
    // for binning "7".
    if (bag) job += "\nB14,185,0,1,1,3,47,B,\"PBAG" + binning + "\"\n";
    job += "\nP1\nN";
    return job;
}

// Looks at the raw fields, which is enough because escaping neither adds nor removes an "@". The
// header is not checked, as it does not enter the 2D code.
AnsiString CBinBarcode::PayloadProblem(Layout layout, const LabelFields& f)
{
    const bool twoLine = layout == Layout::BinBagTwoLine || layout == Layout::BinTwoLine;
    // A null pointer marks a field this layout does not use, and the loop skips it. The order
    // decides which field is named when several hold an "@".
    const std::pair<const char*, const AnsiString*> fields[] = {
        {"chip type", layout == Layout::ContainerBag ? nullptr : &f.type1},
        {"chip type", layout == Layout::ContainerBag || !twoLine ? nullptr : &f.type2},
        {"bin", &f.binning},
        {"quantity", &f.quantity},
        {"bin name", &f.brightness1},
        {"bin name", twoLine ? &f.brightness2 : nullptr},
        {"lot id", &f.lotNo},
    };
    for (const auto& [name, value] : fields)
        if (value && value->find('@') != AnsiString::npos)
            return AnsiString("The label is not printed: the ") + name + " \"" + *value +
                   "\" holds \"@\", which separates the fields of the label's 2D code.\n"
                   "Please correct it before scanning again.";
    return {};
}

bool CBinBarcode::SendLabel(bool usePrinter2, Layout layout, const LabelFields& f)
{
    const AnsiString problem = PayloadProblem(layout, f);
    // Set on each call, so LabelRefused speaks of the latest label and a later accepted one resets
    // it.
    labelRefused_ = !problem.empty();
    if (labelRefused_) {
        vcl::Dialogs::MessageBox(problem, "Bin Bag Label", vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    return Send(usePrinter2, BuildLabel(layout, f));
}

bool CBinBarcode::Send(bool usePrinter2, const AnsiString& job)
{
    const AnsiString& printer = usePrinter2 ? PrinterName2 : PrinterName;
    // Reset before the name test, so that a job with no printer configured counts as one that
    // never reached a printer, not as the previous job did.
    lastJobReachedPrinter_ = false;
    if (printer.empty()) return false;
    // The callback moves the bag being printed from Begun to Printing. Opened and the overall
    // result are kept apart because a job can reach the printer and still fail.
    const print::SendResult sent =
        print::RawPrinter::Send(printer, "My Document", job, [this] { NoteBagDelivered(); });
    lastJobReachedPrinter_ = sent.opened;
    return bool(sent);
}

bool CBinBarcode::PrintBinBagLabel(bool usePrinter2, const AnsiString& header,
                                   const AnsiString& type, const AnsiString& binning, int quantity,
                                   const AnsiString& brightnessGroup, const AnsiString& lotNo,
                                   int phyBin)
{
    // The braces fill LabelFields by position, and its first eight members share one type: two
    // swapped arguments would compile and print in each other's place. The empty strings stand for
    // the unused second lines.
    return SendLabel(
        usePrinter2, Layout::BinBag,
        {header, type, "", binning, IntToStr(quantity), brightnessGroup, "", lotNo, phyBin});
}

bool CBinBarcode::PrintBinLabel(bool usePrinter2, const AnsiString& header, const AnsiString& type,
                                const AnsiString& binning, int quantity,
                                const AnsiString& brightnessGroup, const AnsiString& lotNo,
                                int phyBin)
{
    return SendLabel(
        usePrinter2, Layout::Bin,
        {header, type, "", binning, IntToStr(quantity), brightnessGroup, "", lotNo, phyBin});
}

bool CBinBarcode::PrintBinBagLabelTwoLine(bool usePrinter2, const AnsiString& header,
                                          const AnsiString& type1, const AnsiString& type2,
                                          const AnsiString& binning, int quantity,
                                          const AnsiString& brightness1,
                                          const AnsiString& brightness2, const AnsiString& lotNo,
                                          int phyBin)
{
    return SendLabel(usePrinter2, Layout::BinBagTwoLine,
                     {header, type1, type2, binning, IntToStr(quantity), brightness1, brightness2,
                      lotNo, phyBin});
}

bool CBinBarcode::PrintBinLabelTwoLine(bool usePrinter2, const AnsiString& header,
                                       const AnsiString& type1, const AnsiString& type2,
                                       const AnsiString& binning, int quantity,
                                       const AnsiString& brightness1, const AnsiString& brightness2,
                                       const AnsiString& lotNo, int phyBin)
{
    return SendLabel(usePrinter2, Layout::BinTwoLine,
                     {header, type1, type2, binning, IntToStr(quantity), brightness1, brightness2,
                      lotNo, phyBin});
}

bool CBinBarcode::PrintScannedBinLabel(bool usePrinter2, bool bag, const AnsiString& header,
                                       const AnsiString& type, const AnsiString& binning,
                                       int quantity, const AnsiString& brightnessGroup,
                                       const AnsiString& lotNo, int phyBin)
{
    // A text of exactly 15 characters still fits one line. One longer text moves both to the
    // two-line layout, where the shorter one gets an empty second line.
    constexpr size_t kLine = 15;
    if (type.size() <= kLine && brightnessGroup.size() <= kLine)
        return bag ? PrintBinBagLabel(usePrinter2, header, type, binning, quantity, brightnessGroup,
                                      lotNo, phyBin)
                   : PrintBinLabel(usePrinter2, header, type, binning, quantity, brightnessGroup,
                                   lotNo, phyBin);
    // An 18-character type splits into 15 and 3. The length test is needed because substr throws
    // when its start lies past the end, as for a 5-character group. The rest is not cut again,
    // however long it is.
    const auto rest = [](const AnsiString& t) { return t.size() > kLine ? t.substr(kLine) : ""; };
    const AnsiString t1 = type.substr(0, kLine), b1 = brightnessGroup.substr(0, kLine);
    return bag ? PrintBinBagLabelTwoLine(usePrinter2, header, t1, rest(type), binning, quantity, b1,
                                         rest(brightnessGroup), lotNo, phyBin)
               : PrintBinLabelTwoLine(usePrinter2, header, t1, rest(type), binning, quantity, b1,
                                      rest(brightnessGroup), lotNo, phyBin);
}

bool CBinBarcode::PrintContainerBagLabel(const AnsiString& binning, const AnsiString& quantity,
                                         const AnsiString& brightnessGroup, const AnsiString& lotNo,
                                         int phyBin)
{
    // Goes to the first printer, without header or type. The quantity is the caller's own text
    // here, not a formatted number, which is why BuildLabel escapes it.
    return SendLabel(false, Layout::ContainerBag,
                     {"", "", "", binning, quantity, brightnessGroup, "", lotNo, phyBin});
}
