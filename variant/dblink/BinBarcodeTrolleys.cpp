// The variant's trolley exchange: the previous lot's trolleys and bins, kept in the lot's
// trolley file "TrolleyInfo\<lot number>.txt".
#include "dblink/BinBarcode.h"
#include "platform/rtl/Changed.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include <exception>
#include <vector>

namespace {

constexpr int kSorterSideB = 64;
constexpr int kRejectSideB = 200;

// A line cut at its TABs into four fields; a line of fewer repeats the rest of the line (its
// last field) in the fields it lacks.
std::vector<AnsiString> FourFields(const AnsiString& line)
{
    std::vector<AnsiString> f;
    size_t i = 0;
    while (f.size() < 3) {
        const size_t tab = line.find('\t', i);
        if (tab == AnsiString::npos) break;
        f.push_back(line.substr(i, tab - i));
        i = tab + 1;
    }
    f.push_back(line.substr(i));
    while (f.size() < 4) f.push_back(f.back());
    return f;
}

// The text from character position `from` (counted from 1); "" past the end.
AnsiString From(const AnsiString& s, size_t from)
{
    return s.size() >= from ? s.substr(from - 1) : "";
}
char At(const AnsiString& s, size_t pos) { return s.size() >= pos ? s[pos - 1] : '\0'; }

// The table index of a side letter and number: n for A and C, n + sideB for B and D, 0 else.
int Index(char side, const AnsiString& number, int sideB)
{
    const int n = StrToIntDef(number, 0);
    if (side == 'A' || side == 'C') return n;
    if (side == 'B' || side == 'D') return n + sideB;
    return 0;
}

// Whether a line names exactly the bin of the key: the key alone, or the key and a TAB.
bool NamesBin(const AnsiString& line, const AnsiString& key)
{
    return line.rfind(key, 0) == 0 && (line.size() == key.size() || line[key.size()] == '\t');
}

}  // namespace

AnsiString CBinBarcode::TrolleyFile(const AnsiString& lotNo)
{
    try {
        return AnsiString(TrolleyFolder) + rtl::SafeFileName(lotNo + ".txt");
    } catch (const std::exception&) {
        return "";  // an unsafe name: no trolley file
    }
}

void CBinBarcode::SetActivateTrolleyExchange(bool on)
{
    rtl::StoreIfChanged(ActivateTrolleyExchange, on, [this] { SaveSettings(); });
}

void CBinBarcode::SetSuccessfulRegisterTrolleyID(bool on)
{
    rtl::StoreIfChanged(SuccessfulRegisterTrolleyID, on, [this] { SaveSettings(); });
}

void CBinBarcode::SetDisplayBinCategoryInfoAtEndLotBinScan(bool on)
{
    rtl::StoreIfChanged(DisplayBinCategoryInfoAtEndLotBinScan, on, [this] { SaveSettings(); });
}

AnsiString CBinBarcode::GetTrolleyID(int side) const { return side == 0 ? TrolleyA : TrolleyB; }

void CBinBarcode::SetTrolleyID(int side, const AnsiString& id)
{
    (side == 0 ? TrolleyA : TrolleyB) = id;
}

AnsiString CBinBarcode::GetPrevLotTrolleyID(int side) const
{
    return side == 0 ? PrevLotTrolleyA : PrevLotTrolleyB;
}

void CBinBarcode::AddPendingBinWithDetails(const stBinBarcode& record)
{
    AddPendingLine(record, "Bin " + record.BinName + "\tN:" + record.BinInfoN +
                               "\tQ:" + IntToStr(record.Qty) + "\tG:" + record.BinInfo);
}

void CBinBarcode::AddPendingBinWithCategory(const stBinBarcode& record, bool reject)
{
    AddPendingLine(record, (reject ? "[R] BIN " : "[G] BIN ") + record.BinName);
}

bool CBinBarcode::EndLotTrolleyExchange(const AnsiString& lotNo, const AnsiString& chipType)
{
    const AnsiString file = TrolleyFile(lotNo);
    if (file.empty()) {
        vcl::Dialogs::MessageBox("Lot ID \"" + lotNo + "\" cannot name a trolley file !",
                                 "Trolley Information", vcl::MB_OK | vcl::MB_ICONERROR);
        return false;
    }
    EndLotScan = true;
    AllowMachineToRun = false;
    SuccessfulRegisterTrolleyID = false;
    PrevLotTrolleyA = TrolleyA;
    PrevLotTrolleyB = TrolleyB;
    TrolleyA.clear();
    TrolleyB.clear();
    PrevLotNo = lotNo;
    PrevChipType = chipType;
    SaveSettings();
    bool written = true;
    try {
        PendingBinList.SaveToFile(file);
    } catch (const std::exception&) {
        written = false;  // the lines stay in the pending list
    }
    LoadTrolleyScanList();
    return written;
}

void CBinBarcode::LoadTrolleyScanList()
{
    TrolleyScanList.Clear();
    const AnsiString file = TrolleyFile(PrevLotNo);
    if (file.empty()) return;
    TStringList lines;
    try {
        if (!FileExists(file)) TStringList().SaveToFile(file);
        lines.LoadFromFile(file);
    } catch (const std::exception&) {
        return;  // unreadable: no bin of the previous lot is known to wait
    }
    for (const AnsiString& line : lines) {
        if (TrolleyScanList.IndexOf(line) >= 0) continue;  // the list refuses a line twice
        TrolleyScanList.Add(line);
        const std::vector<AnsiString> f = FourFields(line);
        const AnsiString& name = f[0];
        if (At(name, 5) == 'R') {
            const int i = Index(At(name, 6), From(name, 7), kRejectSideB);
            if (i < 0 || i >= int(PrevRejectBins.size())) continue;
            PrevRejectBins[size_t(i)] = {From(name, 5), From(f[2], 3)};
        } else {
            const int i = Index(At(name, 5), From(name, 6), kSorterSideB);
            if (i < 0 || i >= int(PrevBins.size())) continue;
            PrevBins[size_t(i)] = {From(name, 5), From(f[2], 3), From(f[3], 3), From(f[1], 3)};
        }
    }
}

void CBinBarcode::RemoveBinEntry(const AnsiString& key, vcl::TMemo* memo)
{
    const AnsiString file = TrolleyFile(PrevLotNo);
    for (int i = TrolleyScanList.Count() - 1; i >= 0; --i) {
        if (!NamesBin(TrolleyScanList.Strings(i), key)) continue;
        TrolleyScanList.Delete(i);
        if (file.empty()) continue;
        try {
            TrolleyScanList.SaveToFile(file);
        } catch (const std::exception&) {
            // unwritable: the list in memory is the record until the next save
        }
    }
    if (!memo) return;
    vcl::TStrings& lines = *memo->Lines();
    for (int i = lines.Count() - 1; i >= 0; --i)
        if (NamesBin(lines.Strings(i), key)) lines.Delete(i);
}
