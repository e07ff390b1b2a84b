#include "links/scan/ProcessBarcode.h"
#include "links/scan/BarcodeLabelFixed.h"

#include "platform/registry/Registry.h"
#include "platform/vcl/ExtCtrls.h"

#include <chrono>
#include <string>
#include <thread>

// ---- Scanning set ----

CScanningSet::CScanningSet(IBarcodeScanner* reader, IBarcodeLabel* label)
    : Reader(reader), MatchLabel(dynamic_cast<IBarcodeLabel*>(label->Clone())), ScannedLabel(label)
{
    Reader->Attach(this);
}

CScanningSet::~CScanningSet() { Reader->Detach(this); }

void CScanningSet::Update(IObservable*, const AnsiString& topic, Variant value)
{
    if (!IsActive) return;
    if (topic == "OnDataAvailable") {
        AnsiString mark;
        {
            std::unique_lock<std::mutex> lock;
            if (LabelLock) lock = std::unique_lock<std::mutex>(*LabelLock);
            ScannedLabel->Parse(value.AsString());
            mark = ScannedLabel->GetGroupingMark();
        }
        if (mark.empty())
            Notify(topic, value);
        else if (mark == "#")
            Notify("OnCommandSetActive", Variant(2));
        return;
    }
    if (topic == "OnNoRead" || topic == "OnCommTimeout" || topic == "OnCommError" ||
        topic == "OnPartNumberAvailable" || topic == "OnReadTimeOutDataAvailable")
        Notify(topic, value);
}

// ---- Processor ----

namespace {

AnsiString LayoutName(const IBarcodeLabel* label)
{
    if (dynamic_cast<const CBarcodeLabelQX*>(label)) return "[Type=QX]";
    if (dynamic_cast<const CBarcodeLabelQX2D*>(label)) return "[Type=QX2D]";
    if (dynamic_cast<const CBarcodeLabelVS*>(label)) return "[Type=VS]";
    if (dynamic_cast<const CBarcodeLabelVSMLK*>(label)) return "[Type=VSMLK]";
    if (dynamic_cast<const CBarcodeLabelDO*>(label)) return "[Type=DO]";
    return "[Type=Unknown]";
}

}  // namespace

CProcessBarcode::CProcessBarcode(IBarcodeScanner* reader, IBarcodeLabel* label)
{
    AddScanningSet(reader, label);
    ScanningSets.front()->IsActive = true;
}

CProcessBarcode::~CProcessBarcode()
{
    for (auto& set : ScanningSets) set->Detach(this);
}

void CProcessBarcode::AddScanningSet(IBarcodeScanner* reader, IBarcodeLabel* label)
{
    auto set = std::make_unique<CScanningSet>(reader, label);
    set->LabelLock = &labelMutex_;
    set->Attach(this);
    std::lock_guard<std::mutex> labels(labelMutex_);
    if (!ScanningSets.empty())
        set->MatchLabel->Parse(ScanningSets.front()->MatchLabel->GetLabelString());
    std::lock_guard<std::mutex> lock(mutex_);
    ScanningSets.push_back(std::move(set));
}

CScanningSet* CProcessBarcode::GetActiveScanningSet() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& set : ScanningSets)
        if (set->IsActive) return set.get();
    return nullptr;
}

void CProcessBarcode::SetActiveScanSet(int id)
{
    bool production;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (id < 1 || id > int(ScanningSets.size())) return;
        production = IsProductionScan;
    }
    if (production) OnSwitchScanningSet(id);
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& set : ScanningSets) set->IsActive = false;
    ScanningSets[std::size_t(id - 1)]->IsActive = true;
    ActiveScanSetID = id;
}

bool CProcessBarcode::StartScan(bool productionScan)
{
    std::uint16_t timeout;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Enabled) return false;
        timeout = ReadTimeout;
    }
    CScanningSet* set = GetActiveScanningSet();
    if (!set) return false;
    IBarcodeScanner* reader = set->Reader;
    const std::uint8_t mode = ScannerMode;
    // The reader may answer before Trigger returns: its reply is judged by the kind of scan it
    // answers, so the scan is marked started before the trigger leaves, never after.
    struct Marks {
        bool production, triggerStopped;
    };
    const auto begin = [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        const Marks was{IsProductionScan, IsTriggerStopped};
        IsProductionScan = productionScan;
        IsScanning = true;
        endedUnread_ = false;
        if (mode == 2) IsTriggerStopped = false;
        scanResult_ = false;
        return was;
    };
    if (mode == 0 || mode == 1) {
        if (mode == 1 && !reader->CheckStatus()) return false;
        bool ok = reader->Enable(true);
        if (ok && CommandPause.count() > 0) std::this_thread::sleep_for(CommandPause);
        ok = ok && reader->SetTriggerMode(true);
        if (ok && CommandPause.count() > 0) std::this_thread::sleep_for(CommandPause);
        if (!ok) {
            OnCommError(0);
            return false;
        }
        begin();
        OnScanStarted();
        reader->Trigger(timeout);
        return true;
    }
    if (mode == 2) {
        if (!reader->QueryReadTimeout()) return false;
        const Marks was = begin();
        OnScanStarted();
        if (!reader->Trigger(timeout)) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                IsScanning = false;
            }
            OnScanStopped();
            {
                std::lock_guard<std::mutex> lock(mutex_);
                IsProductionScan = was.production;
                IsTriggerStopped = was.triggerStopped;
            }
            OnCommError(0);
            return false;
        }
        return true;
    }
    return false;
}

bool CProcessBarcode::StopScan()
{
    CScanningSet* set = GetActiveScanningSet();
    if (!set) return false;
    const std::uint8_t mode = ScannerMode;
    if (mode > 2) return false;
    const bool ok = mode == 2 ? set->Reader->StopTrigger() : set->Reader->Enable(false);
    if (!ok) {
        OnCommError(0);
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        IsScanning = false;
        if (mode == 2) IsTriggerStopped = true;
    }
    OnScanStopped();
    return true;
}

bool CProcessBarcode::TriggerManualScan(unsigned tapedQty)
{
    UpdateScanByIndex(tapedQty);
    if (tapedQty <= ScanWindowQty) {
        std::lock_guard<std::mutex> lock(mutex_);
        IsManualTrigger = true;
    }
    return StartScan(true);
}

bool CProcessBarcode::TriggerManualScanWithRequiredQty(unsigned tapedQty, int requiredQty)
{
    UpdateScanByTapedAndRequiredQty(tapedQty, requiredQty);
    if (tapedQty <= ScanWindowQty) {
        std::lock_guard<std::mutex> lock(mutex_);
        IsManualTrigger = true;
    }
    return StartScan(true);
}

bool CProcessBarcode::RegisterManualScan(unsigned tapedQty)
{
    UpdateScanByIndex(tapedQty);
    if (tapedQty <= ScanWindowQty) {
        std::lock_guard<std::mutex> lock(mutex_);
        IsManualTrigger = true;
    }
    return true;
}

void CProcessBarcode::UpdateScanByIndex(unsigned q)
{
    constexpr unsigned W = ScanWindowQty;
    bool start = false, expire = false, autoNoRead;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Enabled) return;
        if (q > 2 * W) {
            IsManualTrigger = false;
            rescanDue_ = true;
        } else if (!IsManualTrigger && !IsNewReel) {
            IsNewReel = true;
            ErrorCount = 0;
        }
        const unsigned I = ScanInterval, E = ScanExpire, L = LastScanQty;
        const bool apart = q <= L || q - L > W;
        if (I != 0) {
            if (IsScanning)
                expire = IsProductionScan && I - (q % I) <= E;
            else
                start = q >= I && q % I <= W && apart;
        } else {
            if (IsScanning)
                expire = IsProductionScan && q >= E;
            else
                start = E != 0 && q < E && IsNewReel && W < q && q <= 2 * W && apart;
        }
        autoNoRead = AutoSendNOREAD;
    }
    if (start) {
        if (!StartScan(true)) OnCommError(0);
        std::lock_guard<std::mutex> lock(mutex_);
        LastScanQty = q;
    }
    if (expire) {
        if (!StopScan()) OnCommError(0);
        if (!autoNoRead) {
            OnScanningExpired();
            CountScanError(false);
        }
    }
}

void CProcessBarcode::UpdateScanByTapedAndRequiredQty(unsigned q, int)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enabled) return;
    if (q > ScanWindowQty) {
        IsManualTrigger = false;
    } else if (!IsManualTrigger && !IsNewReel) {
        IsNewReel = true;
        ErrorCount = 0;
    }
}

void CProcessBarcode::SetScanResult()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        scanResult_ = true;
    }
    scanResultChanged_.notify_all();
}

bool CProcessBarcode::WaitForScanResult(int milliseconds)
{
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!Enabled) return false;
        const auto ready = [&] { return scanResult_; };
        const bool got =
            milliseconds <= 0
                ? (scanResultChanged_.wait(lock, ready), true)
                : scanResultChanged_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
        scanResult_ = false;
        if (got) return true;
    }
    StopScan();
    return false;
}

bool CProcessBarcode::SetScanTiming(unsigned interval, unsigned expire)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enabled) return false;
    if (interval != 0 && (interval < 100 || expire < 5 || expire > 50)) return false;
    ScanInterval = interval;
    ScanExpire = expire;
    return true;
}

void CProcessBarcode::SetMatchCode(const AnsiString& productNo, const AnsiString& quantity,
                                   const AnsiString& grouping, const AnsiString& lotID,
                                   const AnsiString& batchNo, const AnsiString& dateCode)
{
    std::lock_guard<std::mutex> labels(labelMutex_);
    for (auto& set : ScanningSets)
        if (auto* info = dynamic_cast<ILabelInfo*>(set->MatchLabel.get()))
            info->Compose(productNo, quantity, grouping, lotID, batchNo, dateCode);
}

void CProcessBarcode::ParseMatchCode(const AnsiString& text)
{
    std::lock_guard<std::mutex> labels(labelMutex_);
    for (auto& set : ScanningSets) set->MatchLabel->Parse(text);
}

IBarcodeLabel* CProcessBarcode::GetMatchLabel() const
{
    CScanningSet* set = GetActiveScanningSet();
    return set ? set->MatchLabel.get() : nullptr;
}

IBarcodeLabel* CProcessBarcode::GetScannedLabel() const
{
    CScanningSet* set = GetActiveScanningSet();
    return set ? set->ScannedLabel.get() : nullptr;
}

AnsiString CProcessBarcode::MatchCodeText() const
{
    IBarcodeLabel* match = GetMatchLabel();
    std::lock_guard<std::mutex> labels(const_cast<std::mutex&>(labelMutex_));
    return match ? match->GetLabelString() : AnsiString();
}

void CProcessBarcode::SetEnabled(bool on)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Enabled == on) return;
        Enabled = on;
        if (on) return;
        ErrorCount = 0;
    }
    StopScan();
}

void CProcessBarcode::AbortReel()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Enabled) return;
        IsAbortReel = true;
        IsManualTrigger = false;
        ErrorCount = 0;
    }
    StopScan();
}

void CProcessBarcode::ResetReelFlags()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enabled) return;
    ErrorCount = 0;
    IsCheckSerial = false;
    IsManualTrigger = false;
}

void CProcessBarcode::ResetToFirstScanSet()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Enabled) return;
        ErrorCount = 0;
    }
    SetActiveScanSet(1);
}

bool CProcessBarcode::SetReadTimeout(std::uint16_t seconds)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ReadTimeout = seconds;
    }
    if (ScannerMode != 2) return true;
    CScanningSet* set = GetActiveScanningSet();
    return set && set->Reader->SetReadTimeout(seconds);
}

void CProcessBarcode::SetMaxErrorCountAllowableUponTapeBplError(std::uint16_t limit)
{
    std::lock_guard<std::mutex> lock(mutex_);
    MaxErrorCountAllowableUponTapeBplError = limit;
}

void CProcessBarcode::ClearErrorCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ErrorCount = 0;
}

void CProcessBarcode::Append(const AnsiString& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    DebugString += text;
}

void CProcessBarcode::Trace()
{
    AnsiString trace;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        trace = DebugString;
    }
    OnDebugText(trace);
}

void CProcessBarcode::SetScannedLabelData(const AnsiString& text)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (ScannedLabelData == text) return;
        ScannedLabelData = text;
    }
    SaveScanSettings();
}

AnsiString CProcessBarcode::GetScannedLabelData() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ScannedLabelData;
}

void CProcessBarcode::Update(IObservable*, const AnsiString& topic, Variant value)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        DebugString = "[OnNotify]";
        if (!Enabled) return;
        DebugString += "[Enabled]";
        if (IsAbortReel) {
            IsAbortReel = false;
            if (ScannerMode != 2) return;
        }
        DebugString += "[IsAbortReel=false]";
    }
    const bool production = ProductionScan();
    if (topic == "OnDataAvailable") {
        const AnsiString text = value.AsString();
        if (RepeatsTheSwitch(text)) {
            Append("[OnDataAvailable][Label of the switch repeated: dropped][" + text + "]");
            Trace();
            return;
        }
        bool late, repeat;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            late = endedUnread_ && !IsScanning;
            repeat = !IsScanning && !takenLabel_.empty() && text == takenLabel_;
            if (IsScanning) takenLabel_ = text;
        }
        if (late || repeat) {
            // Evaluated, it would count the scan twice, or clear the no-read's count.
            Append(AnsiString(late ? "[OnDataAvailable][Label after the no-read ended the scan: "
                                   : "[OnDataAvailable][Label repeated after its scan: ") +
                   "dropped][" + text + "]");
            Trace();
            return;
        }
        EvaluateLabel(text);
        return;
    }
    if (topic == "OnNoRead") {
        Append("[On NoRead][StopScan][On Scanner Timeout]");
        StopScan();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            endedUnread_ = true;
        }
        OnScannerTimeout();
        if (!production) return;
        CountScanError(false);
        Trace();
    } else if (topic == "OnPartNumberAvailable" || topic == "OnReadTimeOutDataAvailable") {
        const bool part = topic == "OnPartNumberAvailable";
        const AnsiString text = value.AsString();
        Append(AnsiString(part ? "[On Part Number Data]" : "[On Read TimeOut Data]") + "[" + text +
               "]");
        if (part)
            OnPartNumberData(text);
        else
            OnReadTimeOutData(text);
        Trace();
    } else if (topic == "OnCommTimeout" || topic == "OnCommError") {
        const bool timeout = topic == "OnCommTimeout";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            DebugString = timeout ? "[On Comm Timeout]" : "[On Comm Error]";
            IsScanning = false;
        }
        if (timeout)
            OnCommTimeout();
        else
            OnCommError(unsigned(value.AsInteger()));
        if (!production) return;
        CountScanError(false);
        Trace();
    } else if (topic == "OnCommandSetActive") {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            DebugString = "[On Command Set Active Mode]";
        }
        SetActiveScanSet(int(value.AsInteger()));
        StartScan(production);
        Trace();
    }
    SaveScanSettings();
}

bool CProcessBarcode::RepeatsTheSwitch(const AnsiString& text)
{
    if (ActiveSetID() <= 1) return false;
    std::unique_ptr<IBarcodeLabel> first;
    {
        std::lock_guard<std::mutex> labels(labelMutex_);
        std::lock_guard<std::mutex> lock(mutex_);
        first.reset(dynamic_cast<IBarcodeLabel*>(ScanningSets.front()->ScannedLabel->Clone()));
    }
    if (!first) return false;
    first->Parse(text);
    return first->GetGroupingMark() == "#";
}

void CProcessBarcode::EvaluateLabel(const AnsiString& text)
{
    CScanningSet* set = GetActiveScanningSet();
    if (!set) return;
    IBarcodeLabel& scanned = *set->ScannedLabel;
    IBarcodeLabel& match = *set->MatchLabel;
    {
        std::lock_guard<std::mutex> labels(labelMutex_);
        Append("[OnDataAvailable]" + LayoutName(&scanned));
        scanned.Parse(text);
    }
    Append("[Data][" + text + "]");
    const bool production = ProductionScan();
    const bool rearm = ScannerMode == 2 && [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return IsTriggerStopped;
    }();
    if (!production) {
        // The waiting scan goes on the moment it is woken, often straight into the next scan:
        // this read's stop and its record are made first, so the stop cannot reach the reader
        // after the next scan has enabled it, nor the waiter read the label before it.
        StopScan();
        Append("[StopScan]\n");
        AnsiString read;
        {
            std::lock_guard<std::mutex> labels(labelMutex_);
            read = scanned.GetLabelString();
        }
        SetScannedLabelData(read);
        SetScanResult();
        // Last: in the primary its line waits for the GUI thread, which the result released.
        OnLabelScanned(rearm);
        return;
    }
    OnLabelScanned(rearm);
    StopScan();
    Append("[StopScan]\n");
    std::unique_lock<std::mutex> labels(labelMutex_);
    Append("[Checking Label Data Validity]");
    if (!scanned.IsValid()) {
        labels.unlock();
        StopScan();
        OnInvalidLabel();
        CountScanError(true);
        Append("[Validity=No]");
        Trace();
        return;
    }
    Append("[Validity=Yes][MatchCode][" + match.GetLabelString() + "]\n[LabelReceived][" +
           scanned.GetLabelString() + "]\n[Comparing LabelReceived with MatchCode Components]");
    const bool same = scanned == match;
    const AnsiString debugLines = "[--> MatchCode][" + match.GetDebugString() +
                                  "]\n[--> LabelReceived][" + scanned.GetDebugString() + "]\n";
    const bool stringsEqual = scanned.GetLabelString() == match.GetLabelString();
    labels.unlock();
    Trace();
    if (!same) {
        Append("[Component Match=No]" + debugLines + "[On Label Mismatch]");
        StopScan();
        OnLabelMismatch();
        CountScanError(true);
        Trace();
        SaveScanSettings();
        return;
    }
    Append("[Component Match=Yes]" + debugLines + "[Checking If New Reel]");
    Trace();
    bool newReel, checkSerial, allowDuplicate;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        newReel = IsNewReel;
        checkSerial = IsCheckSerial;
        allowDuplicate = AllowDuplicateLabel;
    }
    if (!newReel) {
        Append("[NewReel=No][Comparing Total Label String]");
        if (!stringsEqual) {
            Append("[LabelString=Not Match][On Label Mismatch][Process Error]");
            StopScan();
            OnLabelStringMismatch();
            CountScanError(true);
        } else {
            Append("[LabelString=Match][On Good Match][Reset Error Count]");
            {
                std::lock_guard<std::mutex> lock(mutex_);
                goodMatch_ = true;
            }
            OnGoodMatch();
            SetScannedLabelData(MatchCodeText());
            ClearErrorCount();
        }
    } else {
        Append("[NewReel=Yes][OPTIONAL: Check Serial]");
        const bool duplicate = stringsEqual && checkSerial;
        if (duplicate && !allowDuplicate) {
            Append("[On Label Duplicate][Process Error]");
            StopScan();
            OnLabelDuplicate();
            CountScanError(true);
        } else {
            Append(AnsiString(duplicate ? "[Allow Duplicate Label]" : "[No Label Duplicate]") +
                   "[Reset IsNewReel][Update MatchCode with LabelReceived]");
            {
                std::lock_guard<std::mutex> lock(mutex_);
                IsNewReel = false;
                IsCheckSerial = true;
                goodMatch_ = true;
            }
            OnGoodMatch();
            ClearErrorCount();
            {
                std::lock_guard<std::mutex> lock(labelMutex_);
                match.Parse(scanned.GetLabelString());
            }
            SetScannedLabelData(MatchCodeText());
            OnNewReelLabel();
        }
    }
    Trace();
    SaveScanSettings();
}

bool CProcessBarcode::LoadScanSettings()
{
    if (RegistryKey.empty()) return true;
    try {
        registry::TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        auto boolValue = [&](const char* name, bool& member) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (reg.ValueExists(name))
                member = reg.ReadBool(name);
            else
                reg.WriteBool(name, member);
        };
        boolValue("AllowDuplicateLabel", AllowDuplicateLabel);
        boolValue("AllowErrorAbortTape", AllowErrorAbortTape);
        if (reg.ValueExists("ActiveScanSetID"))
            SetActiveScanSet(reg.ReadInteger("ActiveScanSetID"));
        else
            reg.WriteInteger("ActiveScanSetID", ActiveSetID());
        if (reg.ValueExists("ScanData"))
            ParseMatchCode(reg.ReadString("ScanData"));
        else
            reg.WriteString("ScanData", MatchCodeText());
        unsigned interval = ScanIntervalQty(), expire = ScanExpireQty();
        if (reg.ValueExists("ScanInterval"))
            interval = unsigned(reg.ReadInteger("ScanInterval"));
        else
            reg.WriteInteger("ScanInterval", int(interval));
        if (reg.ValueExists("ScanExpire"))
            expire = unsigned(reg.ReadInteger("ScanExpire"));
        else
            reg.WriteInteger("ScanExpire", int(expire));
        SetScanTiming(interval, expire);
        boolValue("AutoSendNOREAD", AutoSendNOREAD);
        boolValue("IsNewReel", IsNewReel);
        boolValue("IsCheckSerial", IsCheckSerial);
        boolValue("IsManualTrigger", IsManualTrigger);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (reg.ValueExists("ScannedLabelData"))
                ScannedLabelData = reg.ReadString("ScannedLabelData");
            else
                reg.WriteString("ScannedLabelData", "");
        }
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CProcessBarcode::SaveScanSettings()
{
    if (RegistryKey.empty()) return true;
    const AnsiString scanData = MatchCodeText();
    try {
        registry::TRegistry reg;
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(RegistryKey, true)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        reg.WriteBool("AllowDuplicateLabel", AllowDuplicateLabel);
        reg.WriteBool("AllowErrorAbortTape", AllowErrorAbortTape);
        reg.WriteInteger("ActiveScanSetID", ActiveScanSetID);
        reg.WriteString("ScanData", scanData);
        reg.WriteInteger("ScanInterval", int(ScanInterval));
        reg.WriteInteger("ScanExpire", int(ScanExpire));
        reg.WriteBool("AutoSendNOREAD", AutoSendNOREAD);
        reg.WriteBool("IsNewReel", IsNewReel);
        reg.WriteBool("IsCheckSerial", IsCheckSerial);
        reg.WriteBool("IsManualTrigger", IsManualTrigger);
        reg.WriteString("ScannedLabelData", ScannedLabelData);
        reg.CloseKey();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Flags read under the lock ----

#define KV_LOCKED_GETTER(type, name, member)      \
    type CProcessBarcode::name() const            \
    {                                             \
        std::lock_guard<std::mutex> lock(mutex_); \
        return member;                            \
    }
KV_LOCKED_GETTER(bool, IsEnabled, Enabled)
KV_LOCKED_GETTER(bool, Scanning, IsScanning)
KV_LOCKED_GETTER(bool, NewReel, IsNewReel)
KV_LOCKED_GETTER(bool, AbortedReel, IsAbortReel)
KV_LOCKED_GETTER(bool, ProductionScan, IsProductionScan)
KV_LOCKED_GETTER(bool, CheckSerial, IsCheckSerial)
KV_LOCKED_GETTER(bool, ManualTrigger, IsManualTrigger)
KV_LOCKED_GETTER(std::uint16_t, Errors, ErrorCount)
KV_LOCKED_GETTER(unsigned, ScanIntervalQty, ScanInterval)
KV_LOCKED_GETTER(unsigned, ScanExpireQty, ScanExpire)
KV_LOCKED_GETTER(unsigned, LastScan, LastScanQty)
KV_LOCKED_GETTER(int, ActiveSetID, ActiveScanSetID)
KV_LOCKED_GETTER(AnsiString, ScannedData, ScannedLabelData)
KV_LOCKED_GETTER(bool, AutoSendNoRead, AutoSendNOREAD)
#undef KV_LOCKED_GETTER

void CProcessBarcode::SetAutoSendNOREAD(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    AutoSendNOREAD = on;
}

void CProcessBarcode::SetAllowDuplicateLabel(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    AllowDuplicateLabel = on;
}

void CProcessBarcode::SetAllowErrorAbortTape(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    AllowErrorAbortTape = on;
}

void CProcessBarcode::SetNewReel(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    IsNewReel = on;
}
