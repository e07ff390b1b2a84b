#include "model/BinSorter.h"

#include "model/BinKind.h"
#include "platform/rtl/Format.h"

#include <cstdint>

namespace {

constexpr unsigned kDrawer64 = 64;
constexpr unsigned kDrawer128 = 128;

// One bin record of the tester's bin-definition summary.
struct DefinitionLine {
    char letter;
    int number;
    AnsiString mark;  // positions 15-16
    AnsiString name;  // position 17 to the end
};

// The bin number of a record (positions 2-4): decimal digits after leading blanks; any other
// text (a sign, a hexadecimal prefix, a trailing blank) is no number and counts as 0.
int DefinitionNumber(const AnsiString& field)
{
    size_t i = field.find_first_not_of(' ');
    if (i == AnsiString::npos) return 0;
    int number = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return 0;
        number = number * 10 + (field[i] - '0');
    }
    return number;
}

// The records of a summary: lines end at CR LF, a lone LF or a lone CR; the first two lines are
// the header; a line shorter than 16 characters or without the letter G, R or N is no record.
std::vector<DefinitionLine> DefinitionLines(const AnsiString& text)
{
    std::vector<DefinitionLine> records;
    size_t lineNo = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == AnsiString::npos) end = text.size();
        const AnsiString line = text.substr(i, end - i);
        i = end;
        if (i < text.size()) {
            const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            i += crlf ? 2 : 1;
        }
        ++lineNo;
        if (lineNo <= 2 || line.size() < 16) continue;
        const char letter = line[0];
        if (letter != 'G' && letter != 'R' && letter != 'N') continue;
        records.push_back(
            {letter, DefinitionNumber(line.substr(1, 3)), line.substr(14, 2), line.substr(16)});
    }
    return records;
}

// The kind a sort-bin variant takes from a record: good for G or N marked "G/", reject for R
// marked "R/"; anything else defines no bin (0).
std::uint8_t SortBinKind(const DefinitionLine& r)
{
    if ((r.letter == 'G' || r.letter == 'N') && r.mark == "G/") return BinKind::Good;
    if (r.letter == 'R' && r.mark == "R/") return BinKind::Reject;
    return BinKind::Undefined;
}

// The kind a program-bin variant takes from a record: the letter alone.
std::uint8_t PgmBinKind(const DefinitionLine& r)
{
    return r.letter == 'R' ? BinKind::Reject : BinKind::Good;
}

// Steps 1 and 2 of the program-bin rule: program bin n takes the line's kind and name. Answers its
// location bin (0 when none), or -1 when the line defines no program bin.
int DefinePgmBin(CBinSorter& sorter, const DefinitionLine& r)
{
    CPgmBin* pgm = r.number >= 1 ? sorter.GetPgmBin(unsigned(r.number)) : nullptr;
    if (!pgm) return -1;
    pgm->SetKind(PgmBinKind(r), r.name);
    return pgm->AssignedLocationBin;
}

}  // namespace

CBinSorter::CBinSorter(unsigned binCount)
{
    BuildBins(binCount);
    LoadSettings();
    pgmBins_.reserve(PgmBinCount);
    for (unsigned n = 1; n <= PgmBinCount; ++n) pgmBins_.emplace_back(int(n));
}

unsigned CBinSorter::BinCountForMachineType(int machineType)
{
    return machineType == 4 || machineType == 5 ? 256 : 128;
}

CPgmBin* CBinSorter::GetPgmBin(unsigned n)
{
    return n >= 1 && n <= pgmBins_.size() ? &pgmBins_[n - 1] : nullptr;
}

CRegistryRecord CBinSorter::SettingsRecord()
{
    CRegistryRecord r(AnsiString(RegistryKey) + "\\Settings");
    r.Integer("BinQtyLimit", BinQtyLimit)
        .Integer("ReAssignedBinQty", ReAssignedBinQty)
        .Integer("TestRejectBinRetestQtyLimit", TestRejectBinRetestQtyLimit)
        .Integer("TestRejectBinRetestPercentageLimit", TestRejectBinRetestPercentageLimit)
        .Bool("ActivateTestRejectBinRetest", ActivateTestRejectBinRetest);
    return r;
}

void CBinSorter::ClearAll()
{
    CBinSet::ClearAll();
    ClearPgmBins();
    SetReAssignedBinQty(0);
}

void CBinSorter::ClearSide(char side, bool freeze)
{
    const unsigned half = GetBinCount() / 2;
    const unsigned first = side == 'A' ? 1 : half + 1;
    for (unsigned n = first; n < first + half; ++n) {
        CBin* bin = GetBin(n);
        if (freeze) bin->SetFrozen(true);
        bin->Clear();
    }
    ClearPgmBins();
    SetReAssignedBinQty(0);
}

int CBinSorter::ClearPgmBins()
{
    for (CPgmBin& pgm : pgmBins_) pgm.Clear();
    return int(pgmBins_.size());
}

void CBinSorter::WriteLabel(unsigned bin, char letter, int number)
{
    CBin* b = GetBin(bin);
    if (!b) return;
    CBinSet::WriteLabel(*b, Format(AnsiString(1, letter) + "%0.3d", number));
}

void CBinSorter::NameBinsSingle() { NameAll("A%0.3d"); }

void CBinSorter::NameDrawers(unsigned drawerBins)
{
    for (unsigned i = 1; i <= drawerBins; ++i) {
        WriteLabel(i, 'A', int(i));
        WriteLabel(i + drawerBins, 'B', int(i));
    }
}

void CBinSorter::NameBinsDualDrawer() { NameDrawers(kDrawer64); }

void CBinSorter::NameBinsDualDrawer128() { NameDrawers(kDrawer128); }

void CBinSorter::NameBinsForMachineType(int machineType)
{
    switch (machineType) {
        case 1:
        case 2:
            NameBinsDualDrawer();
            break;
        case 5:
            NameBinsDualDrawer128();
            break;
        default:
            NameBinsSingle();
            break;
    }
}

std::vector<CBin*> CBinSorter::BinAndTwin(int bin, int machineType) const
{
    std::vector<CBin*> touched;
    if (bin < 1) return touched;
    const unsigned n = unsigned(bin);
    unsigned drawer = 0;
    if (machineType == 1 || machineType == 2) drawer = kDrawer64;
    if (machineType == 5) drawer = kDrawer128;
    if (drawer != 0) {
        if (n > drawer) return touched;
        for (unsigned b : {n, n + drawer}) {
            if (CBin* p = GetBin(b)) touched.push_back(p);
        }
    } else if (CBin* p = GetBin(n)) {
        touched.push_back(p);
    }
    return touched;
}

void CBinSorter::ResetBinNaming(int bin, int machineType)
{
    const std::vector<CBin*> touched = BinAndTwin(bin, machineType);
    for (size_t i = 0; i < touched.size(); ++i) {
        WriteLabel(unsigned(touched[i]->Number), i == 0 ? 'A' : 'B', bin);
    }
}

void CBinSorter::SetBinGrouping(int bin, int machineType, unsigned index, const AnsiString& text)
{
    for (CBin* b : BinAndTwin(bin, machineType)) GroupAndName(*b, index, text);
}

void CBinSorter::ParseBinDefinition(AnsiString text)
{
    for (const DefinitionLine& r : DefinitionLines(text)) {
        const std::uint8_t kind = SortBinKind(r);
        if (r.number < 1 || unsigned(r.number) > GetBinCount() || kind == BinKind::Undefined) {
            continue;
        }
        GetBin(unsigned(r.number))->SetKind(kind, r.name);
    }
}

void CBinSorter::ParseBinDefinitionDualDrawer(AnsiString text)
{
    for (const DefinitionLine& r : DefinitionLines(text)) {
        const std::uint8_t kind = SortBinKind(r);
        if (r.number < 1 || unsigned(r.number) > kDrawer64 || kind == BinKind::Undefined) {
            continue;
        }
        for (unsigned b : {unsigned(r.number), unsigned(r.number) + kDrawer64}) {
            if (CBin* bin = GetBin(b)) bin->SetKind(kind, r.name);
        }
    }
}

void CBinSorter::ParseBinDefinitionToPgmBins(AnsiString text)
{
    for (const DefinitionLine& r : DefinitionLines(text)) {
        const int located = DefinePgmBin(*this, r);
        if (CBin* bin = located >= 1 ? GetBin(unsigned(located)) : nullptr) {
            bin->SetKind(PgmBinKind(r), r.name);
        }
    }
}

void CBinSorter::ParseBinDefinitionToPgmBinsSmartBin(AnsiString text)
{
    ParseBinDefinitionToPgmBins(std::move(text));
}

int CBinSorter::ParseBinDefinitionToPgmBinsDualDrawer(AnsiString text)
{
    for (const DefinitionLine& r : DefinitionLines(text)) {
        const int located = DefinePgmBin(*this, r);
        if (located < 1 || unsigned(located) > GetBinCount()) continue;
        const std::uint8_t kind = PgmBinKind(r);
        // A program bin that points into drawer B: the caller must hear of it at once.
        if (unsigned(located) > kDrawer64) return kind;
        for (unsigned b : {unsigned(located), unsigned(located) + kDrawer64}) {
            if (CBin* bin = GetBin(b)) bin->SetKind(kind, r.name);
        }
    }
    return 0;
}

int CBinSorter::ParseBinDefinitionToPgmBinsDualDrawerSmartBin(AnsiString text)
{
    return ParseBinDefinitionToPgmBinsDualDrawer(std::move(text));
}
