#include "hostlink/HostFileLink.h"

#include "hostlink/HostTesterLink.h"
#include "model/QMHostLink.h"
#include "model/BinSorter.h"
#include "model/HandlerBinSorter.h"
#include "model/LotInfo.h"
#include "model/HighYieldBinSorter.h"
#include "model/OtherRejectBinSorter.h"
#include "model/QuelmMaster.h"
#include "platform/registry/RegistryRecord.h"
#include "model/TapeStation.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"

#include <chrono>
#include <utility>

COrvoNet::COrvoNet(AnsiString side, AnsiString registryKey, int machineType,
                   CTapeStation* const* tapeStations, CBinSorter* binSorter,
                   COtherRejectBinSorter* otherRejectSorter, CLotInfo* lotInfo,
                   CHighYieldBinSorter* highYieldSorter, CVisionRejectBinSorter* visionRejectSorter,
                   CHandlerBinSorter* handlerBinSorter, IHostTesterLink* tester1,
                   IHostTesterLink* tester2, CQuelmMaster* masterLink)
    : Side(std::move(side)),
      RegistryKey(std::move(registryKey)),
      MachineType(machineType),
      TapeStations(tapeStations),
      BinSorter(binSorter),
      OtherRejectSorter(otherRejectSorter),
      HighYieldSorter(highYieldSorter),
      VisionRejectSorter(visionRejectSorter),
      HandlerBinSorter(handlerBinSorter),
      LotInfo(lotInfo),
      Tester1(tester1),
      Tester2(tester2),
      MasterLink(masterLink)
{
    CreateDir(kLotFolder);
    CreateDir(kTempFolder);
    ForceDirectories(AnsiString(kLocalProgramFolder) + "FIRST\\");
    ForceDirectories(AnsiString(kLocalProgramFolder) + "SECOND\\");
    LoadSettings(true);
    // A marker that cannot be removed is reported in the online log; the station runs on.
    ClearRestartMarker();
    DetectDbSource();
}

// The values, the setup values first, then the lot-run values. A load with all reads (or fills)
// both groups; the short load only the counters and the continue gate; a save writes the lot-run
// values, and with all the setup values before them.
CRegistryRecord COrvoNet::Record(Values which)
{
    CRegistryRecord r(RegistryKey + "\\Settings");
    if (which == Values::LoadCounters) {
        r.Integer("TestedUnitCount", TestedUnitCount)
            .Integer("LinesDatalog", LinesDatalog)
            .Bool("AllowContinueReel", AllowContinueReel);
        return r;
    }
    if (which == Values::All)
        r.Bool("ActivateOrvoNet", ActivateOrvoNet)
            .Bool("ActivateDebugger", ActivateDebugger)
            .String("MachineID", MachineID)
            .String("DatalogPath", DatalogPath)
            .String("ProtocolPath", ProtocolPath)
            .String("ProductDirectoryPath", ProductDirectoryPath)
            .String("TestProgramPath", TestProgramPath)
            .Integer("SampleInterval", SampleInterval)
            .Integer("SampleLimitSize", SampleLimitSize)
            .Bool("DoSamplingCheck", DoSamplingCheck)
            .Integer("AutoPurgeAfterDays", AutoPurgeAfterDays)
            .Integer("HistoryLogMaxLines", HistoryLogMaxLines)
            .Bool("LockKeyboard", LockKeyboard)
            .String("LastUsedDBFolder", LastUsedDBFolder);
    r.String("FilenameDatalog", FilenameDatalog)
        .String("FilenameProtocol", FilenameProtocol)
        .Integer("TestedUnitCount", TestedUnitCount)
        .Integer("LinesDatalog", LinesDatalog)
        .Bool("StoreDatalogHeader", StoreDatalogHeader)
        .Bool("AllowMachineToRun", AllowMachineToRun)
        .Bool("AllowContinueReel", AllowContinueReel)
        .Bool("LotPrerunActive", LotPrerunActive)
        .String("LotID", LotID);
    return r;
}

bool COrvoNet::LoadSettings(bool all)
{
    return Record(all ? Values::All : Values::LoadCounters).Load();
}

bool COrvoNet::SaveSettings(bool all) { return Record(all ? Values::All : Values::LotRun).Save(); }

bool COrvoNet::IsMasterLinkActive() const { return MasterLink && MasterLink->Activated; }

bool COrvoNet::SetActivated(bool on)
{
    ActivateOrvoNet = on;
    return SaveSettings(true);
}

bool COrvoNet::SetLotPrerunActive()
{
    // A pre-run the store did not keep is not begun: the flag stays as stored, so a restart
    // and this run agree on whether a pre-run is active.
    const bool before = LotPrerunActive;
    LotPrerunActive = true;
    if (SaveSettings(false)) return true;
    LotPrerunActive = before;
    return false;
}

void COrvoNet::ResetOpenTesterCounters()
{
    for (IHostTesterLink* t : {Tester1, Tester2})
        if (t && t->IsPortOpen()) t->CountersReset();
}

bool COrvoNet::ResetTesterCounters()
{
    ResetOpenTesterCounters();
    LotPrerunActive = false;
    SaveSettings(false);
    return true;
}

bool COrvoNet::ClearLotData()
{
    if (TapeStations)
        for (int i = 0; i < 6; ++i)
            if (TapeStations[i]) TapeStations[i]->Clear();
    if (BinSorter) BinSorter->ClearAll();
    if (OtherRejectSorter) OtherRejectSorter->ClearAll();
    if (HighYieldSorter) HighYieldSorter->ClearAll();
    if (VisionRejectSorter) VisionRejectSorter->ClearAll();
    if (HandlerBinSorter) HandlerBinSorter->ClearAll();
    if (BinSorter) BinSorter->NameBinsForMachineType(MachineType);
    if (OtherRejectSorter) OtherRejectSorter->NameBins();
    if (HighYieldSorter) HighYieldSorter->NameBins();
    if (VisionRejectSorter) VisionRejectSorter->NameBins();
    if (HandlerBinSorter) HandlerBinSorter->NameBins();
    TestedUnitCount = 0;
    LinesDatalog = 0;
    TapeChangeLines.clear();
    TapeChangeUnits = 0;
    ResetOpenTesterCounters();
    LotPrerunActive = false;
    SaveSettings(false);
    return true;
}

void COrvoNet::QueryBinDefinitions()
{
    IHostTesterLink* link = Tester1 ? Tester1 : Tester2;
    if (!BinSorter || !link) return;
    constexpr int kMostRequests = 5;
    int requests = 0;
    for (unsigned n = 1; n <= BinSorter->GetBinCount() && requests < kMostRequests; ++n) {
        const CBin* bin = BinSorter->GetBin(n);
        if (!bin || bin->GetTotal() == 0 || !bin->BinName.empty()) continue;
        link->HandlerBinDadudoSummary();
        ++requests;
        rtl::CurrentClock().SleepFor(std::chrono::milliseconds(200));
    }
}

AnsiString COrvoNet::ProtocolSummaryText() const
{
    const AnsiString CRLF = "\r\n";
    const bool report = IsMasterLinkActive() && MasterLink->ActivateQMBinSummaryReport;
    const auto count = [report](const auto& bin) {
        return bin.GetTotal() - (report ? bin.RetestAccumulatedCounter : 0);
    };
    AnsiString bins, rejects, stations;
    std::int64_t total = TapeChangeUnits;
    if (BinSorter)
        for (unsigned n = 1; n <= BinSorter->GetBinCount(); ++n) {
            const CBin& bin = *BinSorter->GetBin(n);
            total += count(bin);
            if (bin.GetTotal() == 0) continue;
            bins +=
                Format("Bin%4d %.4s   %6d units         %.30s", int(n),
                       AnsiString(bin.BinType == 1 ? "Pass" : "Fail"), count(bin), bin.BinName) +
                CRLF;
        }
    if (report && OtherRejectSorter)
        for (unsigned n = 1; n <= OtherRejectSorter->GetBinCount(); ++n) {
            const COtherRejectBin& bin = *OtherRejectSorter->GetBin(n);
            total += count(bin);
            if (bin.GetTotal() == 0 || bin.QMBinNumber == 0) continue;
            const AnsiString& name =
                bin.QMBinNumberDescription.empty() ? bin.BinName : bin.QMBinNumberDescription;
            rejects += Format("Bin%4d %.4s   %6d units         %.30s", int(bin.QMBinNumber),
                              AnsiString("Fail"), count(bin), name) +
                       CRLF;
        }
    if (TapeStations)
        for (int i = 0; i < 6; ++i) {
            const CTapeStation* t = TapeStations[i];
            if (!t) continue;
            total += t->GetTotal();
            if (t->GetTotal() == 0) continue;
            stations +=
                Format("%8d Units         Sort: %.30s", int(t->GetTotal()), t->GetProductText()) +
                CRLF;
        }

    AnsiString text = "Lot id         : " + LotID + CRLF;
    if (report) {
        const int input = LotInfo ? LotInfo->LotInputQtyA + LotInfo->LotInputQtyB : 0;
        text += "Input units    : " + std::to_string(unsigned(input)) + CRLF;
    }
    text += "Total units    : " + std::to_string(std::uint32_t(total)) + CRLF + CRLF;
    text += bins + rejects + CRLF + CRLF + CRLF;
    for (const AnsiString& line : TapeChangeLines) text += line;
    return text + stations + CRLF + CRLF + CRLF + CRLF;
}

bool COrvoNet::SendMasterHostProtocolSummary()
{
    if (!IsMasterLinkActive() || !MasterLink->Link) return false;
    auto* link = dynamic_cast<IHostTesterLink*>(MasterLink->Link);
    if (!link) return false;
    return link->SendHandlerData(ProtocolSummaryText(), "D1", "D2", true);
}
