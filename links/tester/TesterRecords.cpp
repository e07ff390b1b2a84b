// The testers' datalog records, record headers, bin-quantity and Dadudo summaries and datalog
// headers: handed to the host file link of the tester's side, applied to the bin model and echoed
// in the diagnostic windows. Also where the QM-host handlers are bound to Tester1..Tester4.
#include "links/tester/Tester.h"

#include "hostlink/HostFileLink.h"
#include "model/BinSorter.h"
#include "model/FlexiBin.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "station/Station.h"

#include <functional>

namespace {

// Compared as a complete text, so a mode text with anything before or after it does not count as
// parallel.
const char kParallelTestMode[] = "+#PA";

// Only type 1 works testers 3 and 4 as a second side; their headers, records and bin quantities
// are dropped on other types.
bool TwinMachine(const TfrmTester& f) { return f.QMMachineType() == 1; }
// Type 2 passes here but not TwinMachine: it gets the dual-drawer parsers, yet has no second side.
bool TwoDrawers(const TfrmTester& f) { return f.QMMachineType() == 1 || f.QMMachineType() == 2; }
AnsiString Head(int n) { return " # Tester " + std::to_string(n) + ": "; }

}  // namespace

// The bound hook wins over the station's own value. With neither, the answer is 0, which matches
// no type tested here, so the machine counts as single-sided with one drawer.
int TfrmTester::QMMachineType() const
{
    if (QMBindings.MachineType) return QMBindings.MachineType();
    return StationMain() ? StationMain()->MachineType.load() : 0;
}

// Tester1 to Tester4 must exist before this runs, as the links are used without a null test. The
// handlers keep a plain pointer to this window, so it must live as long as the links can raise
// events. Binding again replaces the earlier handlers.
void TfrmTester::BindQMHostEvents()
{
    using namespace std::placeholders;
    // The field order must match the initialisers in KV_ROW. The last five pointers share one
    // type, so swapping two of them would still compile and send, say, records to the header
    // handler.
    struct Row {
        TMC300B* link;
        void (TfrmTester::*lot)(vcl::TObject*, const AnsiString&, const AnsiString&,
                                const AnsiString&);
        void (TfrmTester::*remote)(vcl::TObject*, const AnsiString&, const AnsiString&);
        void (TfrmTester::*header)(vcl::TObject*, const AnsiString&);
        void (TfrmTester::*record)(vcl::TObject*, const AnsiString&);
        void (TfrmTester::*binQty)(vcl::TObject*, const AnsiString&);
        void (TfrmTester::*dadudo)(vcl::TObject*, const AnsiString&);
        void (TfrmTester::*datalogHeader)(vcl::TObject*, const AnsiString&);
    };
// Builds the row by token pasting: KV_ROW(3) gives Tester3, &TfrmTester::Tester3LotFunction and so
// on, so every handler name has to follow this pattern.
#define KV_ROW(N)                                                                                 \
    Row                                                                                           \
    {                                                                                             \
        Tester##N, &TfrmTester::Tester##N##LotFunction, &TfrmTester::Tester##N##RemoteControl,    \
            &TfrmTester::Tester##N##RecordHeader, &TfrmTester::Tester##N##RecordData,             \
            &TfrmTester::Tester##N##BinQtySummaryData, &TfrmTester::Tester##N##DadudoSummaryData, \
            &TfrmTester::Tester##N##DatalogHeaderData                                             \
    }
    const Row rows[] = {KV_ROW(1), KV_ROW(2), KV_ROW(3), KV_ROW(4)};
#undef KV_ROW
    for (const Row& r : rows) {
        // The placeholders pass the event's arguments on in order, sender first; their number must
        // match the handler's parameters after the bound window.
        r.link->OnLotFunction = std::bind(r.lot, this, _1, _2, _3, _4);
        r.link->OnRemoteControl = std::bind(r.remote, this, _1, _2, _3);
        r.link->OnRecordHeader = std::bind(r.header, this, _1, _2);
        r.link->OnRecordData = std::bind(r.record, this, _1, _2);
        r.link->OnBinQtySummaryData = std::bind(r.binQty, this, _1, _2);
        r.link->OnDadudoSummaryData = std::bind(r.dadudo, this, _1, _2);
        r.link->OnDatalogHeaderData = std::bind(r.datalogHeader, this, _1, _2);
    }
}

// ---- Common steps ----

void TfrmTester::AddOnlineLine(const AnsiString& text)
{
    // Text follows the time with no separator, so callers start it with a blank, as Head does:
    // date, time, then " # Tester 2: Record Header Received". Unbound, the line is dropped.
    if (QMBindings.AddOnlineLogLine)
        QMBindings.AddOnlineLogLine(DateToStr(Now()) + " " + TimeToStr(Now()) + text);
}

// Does nothing outside diagnostics mode. Unlike AddOnlineLine, the copy for the online log carries
// no date or time.
void TfrmTester::EchoRecordText(const AnsiString& x)
{
    if (!DiagnosticsMode) return;
    const AnsiString t = Trim(x);
    InsertLogLine(t);
    if (QMBindings.AddOnlineLogLine) QMBindings.AddOnlineLogLine(t);
}

// Here n only names the tester in the messages, while side and testerNo go to the store; tester 3,
// for instance, comes in as n 3, side 2.
void TfrmTester::RecordHeader(int n, int side, int testerNo, const AnsiString& h)
{
    AddOnlineLine(Head(n) + "Record Header Received");
    const auto& store = QMBindings.LogDatalogHeader;
    // An unbound store counts as a failed one, so a lost header is reported in both logs. The echo
    // below runs either way.
    if (!(store && store(side, h, testerNo))) {
        InsertLogLine("OrvoNet: Problem updating record header!!");
        AddOnlineLine(Head(n) + "OrvoNet: Problem updating record header!!");
    }
    EchoRecordText(h);
}

// Writes no receipt line itself; the callers do so, and only in diagnostics mode.
void TfrmTester::RecordData(int n, int side, int testerNo, const AnsiString& r)
{
    const auto& store = QMBindings.LogDatalog;
    if (!(store && store(side, r, testerNo))) {
        InsertLogLine("OrvoNet: Problem updating datalog!!");
        AddOnlineLine(Head(n) + "OrvoNet: Problem updating datalog!!");
    }
    EchoRecordText(r);
}

// Returns nothing to the link, so a failed store shows only in the two logs.
void TfrmTester::BinQtySummary(int n, int side, int testerNo, const AnsiString& s)
{
    AddOnlineLine(Head(n) + "Bin Quantity Summary Received");
    const auto& store = QMBindings.LogSummary;
    if (!(store && store(side, s, testerNo))) {
        InsertLogLine("OrvoNet: Problem updating log summary!!");
        AddOnlineLine(Head(n) + "OrvoNet: Problem updating log summary!!");
    }
    EchoRecordText(s);
}

namespace {

// The tester number handed to the host file link: the station number of the side's first or
// second tester when the side has both, else 0.
int TesterNumber(const TTesterQMBindings& b, int side, const TMC300B* station)
{
    // HasTester1 and HasTester2 count within the side: for side 2 they stand for testers 3 and 4.
    // A side with only one of them, or an unbound hook, gives 0.
    const bool both = b.HasTester1 && b.HasTester2 && b.HasTester1(side) && b.HasTester2(side);
    return both ? station->StationID : 0;
}

bool ParallelTestMode(const TTesterQMBindings& b)
{
    // An unbound hook means not parallel.
    return b.TestModeText && b.TestModeText() == kParallelTestMode;
}

}  // namespace

// ---- Record headers ----

void TfrmTester::Tester1RecordHeader(vcl::TObject*, const AnsiString& vString)
{
    // Leaves before anything is logged or stored. Without a FlexiBin object the header is handled
    // normally.
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    RecordHeader(1, 1, TesterNumber(QMBindings, 1, Tester1), vString);
}

void TfrmTester::Tester2RecordHeader(vcl::TObject*, const AnsiString& vString)
{
    RecordHeader(2, 1, TesterNumber(QMBindings, 1, Tester2), vString);
}

void TfrmTester::Tester3RecordHeader(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    if (!TwinMachine(*this)) return;
    RecordHeader(3, 2, 0, vString);
}

void TfrmTester::Tester4RecordHeader(vcl::TObject*, const AnsiString& vString)
{
    if (!TwinMachine(*this)) return;
    // HasTester1(2) asks for the first tester of side 2, which is tester 3. When it is there in
    // parallel mode, this header is logged as unused and not stored.
    if (ParallelTestMode(QMBindings) && QMBindings.HasTester1 && QMBindings.HasTester1(2)) {
        AddOnlineLine(Head(4) +
                      "OrvoNet2: Header not used since running parallel and tester3 "
                      "used!");
        return;
    }
    // Written to side "1", as the twin machine's second header always was.
    RecordHeader(4, 1, 0, vString);
}

// ---- Records ----

void TfrmTester::Tester1RecordData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    if (DiagnosticsMode) AddOnlineLine(Head(1) + "Record Data Received");
    // Parallel mode forces 0 even when the side has both testers: a station number of 2 is passed
    // as 2 normally, as 0 in parallel mode. Headers and bin quantities do not make this exception.
    const int n = ParallelTestMode(QMBindings) ? 0 : TesterNumber(QMBindings, 1, Tester1);
    RecordData(1, 1, n, vString);
}

void TfrmTester::Tester2RecordData(vcl::TObject*, const AnsiString& vString)
{
    if (DiagnosticsMode) AddOnlineLine(Head(2) + "Record Data Received");
    const int n = ParallelTestMode(QMBindings) ? 0 : TesterNumber(QMBindings, 1, Tester2);
    RecordData(2, 1, n, vString);
}

void TfrmTester::Tester3RecordData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    // Comes before the machine type test, so in diagnostics mode a receipt line can appear for a
    // record that is then dropped.
    if (DiagnosticsMode) AddOnlineLine(Head(3) + "Record Data Received");
    if (!TwinMachine(*this)) return;
    const int n = ParallelTestMode(QMBindings) ? 0 : TesterNumber(QMBindings, 2, Tester1);
    RecordData(3, 2, n, vString);
}

void TfrmTester::Tester4RecordData(vcl::TObject*, const AnsiString& vString)
{
    if (DiagnosticsMode) AddOnlineLine(Head(4) + "Record Data Received");
    if (!TwinMachine(*this)) return;
    const int n = ParallelTestMode(QMBindings) ? 0 : TesterNumber(QMBindings, 2, Tester2);
    RecordData(4, 2, n, vString);
}

// ---- Bin-quantity summaries ----

void TfrmTester::Tester1BinQtySummaryData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    // Keeps the station number in parallel mode too, unlike the records.
    BinQtySummary(1, 1, TesterNumber(QMBindings, 1, Tester1), vString);
}

void TfrmTester::Tester2BinQtySummaryData(vcl::TObject*, const AnsiString& vString)
{
    BinQtySummary(2, 1, TesterNumber(QMBindings, 1, Tester2), vString);
}

void TfrmTester::Tester3BinQtySummaryData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    if (!TwinMachine(*this)) return;
    BinQtySummary(3, 2, TesterNumber(QMBindings, 2, Tester1), vString);
}

void TfrmTester::Tester4BinQtySummaryData(vcl::TObject*, const AnsiString& vString)
{
    if (!TwinMachine(*this)) return;
    BinQtySummary(4, 2, TesterNumber(QMBindings, 2, Tester2), vString);
}

// ---- Dadudo summaries: the test program's bin definitions ----

void TfrmTester::Tester1DadudoSummaryData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    // BinSorter is used without a null test, so the bin model must exist before a summary can
    // arrive; FlexiBin may be null.
    if (TwoDrawers(*this))
        BinSorter->ParseBinDefinitionDualDrawer(vString);
    else
        BinSorter->ParseBinDefinition(vString);
    // Written after the parse, so this line in the log means the parser has returned.
    AddOnlineLine(Head(1) + "Dadudo Summary Received");
    EchoRecordText(vString);
}

void TfrmTester::Tester2DadudoSummaryData(vcl::TObject*, const AnsiString& vString)
{
    // Both stay 0 on paths that yield no result, so "Configure=0" also appears when the
    // single-drawer parsers ran.
    int r = 0, q = 0;
    const bool sorter = FlexiBin && FlexiBin->SorterActivated;
    const bool smart = FlexiBin && FlexiBin->SmartBinActivated;
    // The sorter flag decides first: with the sorter off, the smart-bin flag has no influence on
    // which parser runs.
    if (!sorter) {
        if (TwoDrawers(*this))
            BinSorter->ParseBinDefinitionDualDrawer(vString);
        else
            BinSorter->ParseBinDefinition(vString);
    } else if (smart) {
        if (TwoDrawers(*this)) {
            r = BinSorter->ParseBinDefinitionToPgmBinsDualDrawerSmartBin(vString);
            // Takes no text of its own, so the summary has to be parsed first.
            q = ApplySmartBinDefinitionsDualDrawer();
        } else {
            BinSorter->ParseBinDefinitionToPgmBinsSmartBin(vString);
            q = ApplySmartBinDefinitions();
        }
    } else if (TwoDrawers(*this)) {
        r = BinSorter->ParseBinDefinitionToPgmBinsDualDrawer(vString);
    } else {
        BinSorter->ParseBinDefinitionToPgmBins(vString);
    }
    AnsiString line = Head(2) + "Dadudo Summary Received + Configure=" + std::to_string(r);
    // Depends on the smart-bin flag alone, so with the sorter off it still appears, with 0.
    if (smart) line += " Process BinDefinition Data For SmartBin =" + std::to_string(q);
    AddOnlineLine(line);
    EchoRecordText(vString);
}

void TfrmTester::Tester3DadudoSummaryData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    BinSorter->ParseBinDefinition(vString);
    AddOnlineLine(Head(3) + "Dadudo Summary Received");
    EchoRecordText(vString);
}

void TfrmTester::Tester4DadudoSummaryData(vcl::TObject*, const AnsiString& vString)
{
    // Only the sorter flag picks the parser here; neither the smart-bin flag nor the machine type
    // is looked at.
    if (FlexiBin && FlexiBin->SorterActivated)
        BinSorter->ParseBinDefinitionToPgmBins(vString);
    else
        BinSorter->ParseBinDefinition(vString);
    AddOnlineLine(Head(4) + "Dadudo Summary Received");
    EchoRecordText(vString);
}

// ---- Datalog headers: only echoed ----

void TfrmTester::Tester1DatalogHeaderData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester1ForTestResultOnly) return;
    // Goes to this window's log only, not to the online log; outside diagnostics mode the header
    // is dropped.
    if (DiagnosticsMode) InsertLogLine(Trim(vString));
}

void TfrmTester::Tester2DatalogHeaderData(vcl::TObject*, const AnsiString& vString)
{
    if (DiagnosticsMode) InsertLogLine(Trim(vString));
}

void TfrmTester::Tester3DatalogHeaderData(vcl::TObject*, const AnsiString& vString)
{
    if (FlexiBin && FlexiBin->ActivateTester3ForTestResultOnly) return;
    if (DiagnosticsMode) InsertLogLine(Trim(vString));
}

void TfrmTester::Tester4DatalogHeaderData(vcl::TObject*, const AnsiString& vString)
{
    if (DiagnosticsMode) InsertLogLine(Trim(vString));
}

// ---- Requests for the host file link ----

void TfrmTester::ReissueRecordOn()
{
    const TTesterQMBindings& b = QMBindings;
    // Handles one side; n is the number of its first tester, so side 2 with n = 3 logs Tester3 and
    // Tester4. An unbound SideActivated counts as inactive and nothing is sent.
    const auto side = [&](int s, TMC300B* first, TMC300B* second, int n) {
        if (!(b.SideActivated && b.SideActivated(s))) return;
        // Each tester is checked by itself, so a side with a single tester still gets its request,
        // whereas TesterNumber wants both.
        if (b.HasTester1 && b.HasTester1(s)) {
            InsertLogLine("Tester" + std::to_string(n) + ": Reissue Record ON");
            first->RecordOn(odHandler);
        }
        if (b.HasTester2 && b.HasTester2(s)) {
            InsertLogLine("Tester" + std::to_string(n + 1) + ": Reissue Record ON");
            second->RecordOn(odHandler);
        }
    };
    side(1, Tester1, Tester2, 1);
    // Testers 3 and 4 are asked only on a twin machine, even if side 2 is reported active.
    if (!TwinMachine(*this)) return;
    side(2, Tester3, Tester4, 3);
}

void TfrmTester::IssueDadudoCommand(const AnsiString& source)
{
    // A customer number other than 0 suppresses both the log line and the query; with no station
    // object the command goes ahead.
    if (StationMain() && StationMain()->CustomerID != 0) return;
    // Built here instead of through AddOnlineLine because the "#" stands between date and time in
    // this line.
    if (QMBindings.AddOnlineLogLine)
        QMBindings.AddOnlineLogLine(DateToStr(Now()) + "  # " + TimeToStr(Now()) + source +
                                    ": Dadudo command issued");
    if (QMBindings.QueryBinDefinitions) QMBindings.QueryBinDefinitions();
}
