#include "links/vision/Vision.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/vision/VisionPort.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/RecordList.h"

TfrmVision* frmVision = nullptr;

namespace {

constexpr const char* kRetry = "\nPlease fix the problem at Vision before start NEW LOT again";
constexpr const char* kNoReport = "VI report not available";

const char* Result(bool ok) { return ok ? "success" : "failed"; }

}  // namespace

std::function<TVisionLinks()>& TfrmVision::TcpLinkHooks()
{
    static std::function<TVisionLinks()> hooks;
    return hooks;
}

TfrmVision::TfrmVision(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmVision")
              .Caption("Vision Diagnostic")
              .FormStyle(fsMDIChild)
              .Bounds(120, 120, 700, 420),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 692, 41),
              VCL_ROW(btnClose)
                  .In("pnlTop")
                  .Caption("Close")
                  .Bounds(8, 8, 90, 25)
                  .OnClick(&TfrmVision::btnCloseClick),
              VCL_ROW(btnClear)
                  .In("pnlTop")
                  .Caption("Clear Data")
                  .Bounds(104, 8, 90, 25)
                  .OnClick(&TfrmVision::btnClearClick),
              VCL_ROW(cbVisionTcpIpResultDiagnostic)
                  .In("pnlTop")
                  .Caption("TCP Diagnostic")
                  .Hint("To activate diagnostic mode to display TCPIP vision result if this "
                        "option is selected")
                  .ShowHint(true)
                  .Bounds(208, 12, 120, 17),
              VCL_ROW(txtREVision)
                  .Align(alClient)
                  .Font("Courier New", -12)
                  .Bounds(0, 41, 692, 352)
                  .Init(recordlist::SetUpList),
          });
    using std::placeholders::_1;
    using std::placeholders::_2;
    VitVision1 = std::make_unique<TVitCommVision>(nullptr);
    VitVision2 = std::make_unique<TVitCommVision>(nullptr);
    VDVision1 = std::make_unique<TVDCommVision>(nullptr);
    VDVision2 = std::make_unique<TVDCommVision>(nullptr);
    TVitCommVision& a = *VitVision1;
    a.OnCommTimeout = std::bind(&TfrmVision::VitVision1CommTimeout, this, _1);
    a.OnReceivedLoadFileStatus =
        std::bind(&TfrmVision::VitVision1ReceivedLoadFileStatus, this, _1, _2);
    a.OnReceivedNewLotStatus = std::bind(&TfrmVision::VitVision1ReceivedNewLotStatus, this, _1, _2);
    a.OnReceivedEndLotStatus = std::bind(&TfrmVision::VitVision1ReceivedEndLotStatus, this, _1, _2);
    a.OnInvalidMsg = std::bind(&TfrmVision::VitVision1InvalidMsg, this, _1, _2);
    a.OnReceivedSummary = std::bind(&TfrmVision::VitVision1ReceivedSummary, this, _1, _2);
    TVitCommVision& b = *VitVision2;
    b.OnCommTimeout = std::bind(&TfrmVision::VitVision2CommTimeout, this, _1);
    b.OnReceivedLoadFileStatus =
        std::bind(&TfrmVision::VitVision2ReceivedLoadFileStatus, this, _1, _2);
    b.OnReceivedNewLotStatus = std::bind(&TfrmVision::VitVision2ReceivedNewLotStatus, this, _1, _2);
    b.OnReceivedEndLotStatus = std::bind(&TfrmVision::VitVision2ReceivedEndLotStatus, this, _1, _2);
    b.OnInvalidMsg = std::bind(&TfrmVision::VitVision2InvalidMsg, this, _1, _2);
    b.OnReceivedSummary = std::bind(&TfrmVision::VitVision2ReceivedSummary, this, _1, _2);
    VDVision1->OnInvalidMsg = std::bind(&TfrmVision::VDVision1InvalidMsg, this, _1, _2);
    VDVision1->OnReceivedTopVisionOverReject =
        std::bind(&TfrmVision::VDVision1ReceivedTopVisionOverReject, this, _1);
    VDVision1->OnReceivedSideVisionOverReject =
        std::bind(&TfrmVision::VDVision1ReceivedSideVisionOverReject, this, _1);
    if (!DirectoryExists(VisionFolder)) ForceDirectories(VisionFolder);

    TVisionLinks tcp = TcpLinkHooks() ? TcpLinkHooks()() : TVisionLinks{};
    tcp.AddErrorLine = [this](const AnsiString& source, const AnsiString& text) {
        AddTcpLine(source, text);
    };
    tcp.AddLogLine = [this](const AnsiString& source, const AnsiString& text) {
        AddTcpDiagnosticLine(source, text);
    };
    FTcpLinks = tcp;
    FVisionTCPIP = std::make_unique<TVisionTCPIP>(std::move(tcp));
    SetVisionLink(FVisionTCPIP.get());
    if (FVisionTCPIP->ConnectVision()) FVisionTCPIP->Connect();
}

TfrmVision::~TfrmVision()
{
    CloseLinks();
    // The link goes before its log window does: nothing it says afterwards has a place to go.
    SetVisionLink(nullptr);
    FVisionTCPIP.reset();
}

void TfrmVision::CloseLinks()
{
    VDVision1->CloseConnection();
    VDVision2->CloseConnection();
    VitVision1->CloseConnection();
    VitVision2->CloseConnection();
    if (FVisionTCPIP && FVisionTCPIP->Connected()) FVisionTCPIP->Disconnect();
}

// ---------------------------------------------------------------------------------------------
// Settings and names

TGlobalVariable* TfrmVision::Settings() const
{
    return Links.Settings ? Links.Settings() : nullptr;
}

int TfrmVision::Provider() const
{
    const TGlobalVariable* g = Settings();
    return g ? g->VisionProvider : 0;
}

bool TfrmVision::VisionAActive() const
{
    const TGlobalVariable* g = Settings();
    return g && g->ActivateVision;
}

bool TfrmVision::Twin() const { return Links.MachineType && Links.MachineType() == 1; }

AnsiString TfrmVision::NameA() const { return Twin() ? "Vision A " : "Vision "; }

AnsiString TfrmVision::OperatorID() const
{
    const TGlobalVariable* g = Settings();
    return g ? g->OperatorID : AnsiString();
}

AnsiString TfrmVision::MachineID() const
{
    return Links.HostMachineID ? Links.HostMachineID() : AnsiString("KAVRON");
}

void TfrmVision::Box(const AnsiString& text, const AnsiString& caption)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
}

// ---------------------------------------------------------------------------------------------
// Ports

bool TfrmVision::OpenPort(int vision)
{
    const TGlobalVariable* g = Settings();
    if (!g) return false;
    return vision == 2 ? OpenVisionPort(*g, 2, *VitVision2, *VDVision2)
                       : OpenVisionPort(*g, 1, *VitVision1, *VDVision1);
}

bool TfrmVision::OpenVision1Port() { return OpenPort(1); }
bool TfrmVision::OpenVision2Port() { return OpenPort(2); }

// ---------------------------------------------------------------------------------------------
// Window lines and summary files

void TfrmVision::AddLogLine(const AnsiString& text)
{
    const TDateTime now = Now();
    txtREVision->Lines()->Insert(0, DateToStr(now) + " " + TimeToStr(now) + ": " + text);
}

void TfrmVision::AddTcpLine(const AnsiString& source, const AnsiString& text)
{
    vcl::TStrings& lines = *txtREVision->Lines();
    while (lines.Count() > TcpMaxLines) lines.Delete(lines.Count() - 1);
    lines.Insert(0, TimeToStr(Now()) + ": " + source + " | " + text);
}

void TfrmVision::AddTcpDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    if (cbVisionTcpIpResultDiagnostic->Checked()) AddTcpLine(source, text);
}

bool TfrmVision::WriteSummaryFile(const AnsiString& name, const AnsiString& text)
{
    if (name.empty()) return false;
    try {
        rtl::WriteFileAtomic(rtl::NativePath(VisionFolder + rtl::SafeFileName(name)), text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmVision::WriteNoReport(const AnsiString& fileName)
{
    WriteSummaryFile(fileName, MachineID() + "\r\n" + kNoReport);
}

void TfrmVision::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = Settings();
    const bool entitled = g && g->PasswordOk && g->AccessLevel >= 5;
    if (!entitled && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TfrmVision::FormDestroy(vcl::TObject*) { CloseLinks(); }

void TfrmVision::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmVision::btnClearClick(vcl::TObject*) { txtREVision->Lines()->Clear(); }

// ---------------------------------------------------------------------------------------------
// Handlers of the links

void TfrmVision::VitVision1CommTimeout(vcl::TObject*)
{
    AddLogLine(NameA() + "- Communication timeout");
}

void TfrmVision::VitVision1ReceivedLoadFileStatus(vcl::TObject*, bool ok)
{
    AddLogLine(NameA() + "- Load recipe file " + Result(ok));
}

void TfrmVision::VitVision1ReceivedNewLotStatus(vcl::TObject*, bool ok)
{
    AddLogLine(NameA() + "- New Lot " + Result(ok));
}

void TfrmVision::VitVision1ReceivedEndLotStatus(vcl::TObject*, bool ok)
{
    AddLogLine(NameA() + "- End Lot " + Result(ok));
}

void TfrmVision::VitVision1InvalidMsg(vcl::TObject*, const AnsiString& text)
{
    AddLogLine(NameA() + "- Unknown command - " + text);
}

void TfrmVision::VitVision1ReceivedSummary(vcl::TObject*, const AnsiString& text)
{
    WriteSummaryFile(SummaryFileNameA, MachineID() + "\r\n" + text);
    AddLogLine(NameA() + "- Summary received");
}

void TfrmVision::VitVision2CommTimeout(vcl::TObject*)
{
    AddLogLine("Vision B - Communication timeout");
}

void TfrmVision::VitVision2ReceivedLoadFileStatus(vcl::TObject*, bool ok)
{
    AddLogLine(AnsiString("Vision B - Load recipe file ") + Result(ok));
}

void TfrmVision::VitVision2ReceivedNewLotStatus(vcl::TObject*, bool ok)
{
    AddLogLine(AnsiString("Vision B - New Lot ") + Result(ok));
}

void TfrmVision::VitVision2ReceivedEndLotStatus(vcl::TObject*, bool ok)
{
    AddLogLine(AnsiString("Vision B - End Lot ") + Result(ok));
}

void TfrmVision::VitVision2InvalidMsg(vcl::TObject*, const AnsiString& text)
{
    AddLogLine("Vision B - Unknown command - " + text);
}

void TfrmVision::VitVision2ReceivedSummary(vcl::TObject*, const AnsiString& text)
{
    WriteSummaryFile(SummaryFileNameB, MachineID() + "\r\n" + text);
    AddLogLine("Vision B - Summary received");
}

void TfrmVision::VDVision1InvalidMsg(vcl::TObject*, const AnsiString&)
{
    if (!VisionAActive() || Provider() != 0) return;
    txtREVision->Lines()->Insert(0, "Invalid message from Vision");
}

void TfrmVision::OverReject(const AnsiString& text, bool side)
{
    if (!VisionAActive() || Provider() != 0) return;
    if (Links.SetStopRequest) Links.SetStopRequest();
    AddLogLine(text);
    if (Links.PostProgramError) Links.PostProgramError(text);
    if (side)
        VDVision1->AcknowledgeSideVisionReceived();
    else
        VDVision1->AcknowledgeTopVisionReceived();
}

void TfrmVision::VDVision1ReceivedTopVisionOverReject(vcl::TObject*)
{
    OverReject("Top Vision Over Reject", false);
}

void TfrmVision::VDVision1ReceivedSideVisionOverReject(vcl::TObject*)
{
    OverReject("Side Vision Over Reject", true);
}

// ---------------------------------------------------------------------------------------------
// Lot sequences

bool TfrmVision::Enter()
{
    if (!FBusy) return true;
    AddLogLine(BusyText);
    if (Links.ShowStatusText) Links.ShowStatusText(BusyText);
    return false;
}

bool TfrmVision::Sequence(const std::function<bool()>& run)
{
    if (!Enter()) return false;
    FBusy = true;
    const bool ok = run();
    FBusy = false;
    return ok;
}

// What the new-lot sequences of vision A and of vision B differ in.
struct TfrmVision::NewLotSteps {
    int vision;  // 1: VDVision1 / VitVision1, 2: VDVision2 / VitVision2
    AnsiString name;
    bool boxes;  // false: a remote start reports only through its result
    AnsiString visdynamicCaption, vitroxCaption;
    AnsiString visdynamicFailed, loadFailed, newLotFailed;
};

bool TfrmVision::NewLotSequence(const NewLotSteps& s, const AnsiString& lot,
                                const AnsiString& recipe)
{
    const auto fail = [&](const AnsiString& text, const AnsiString& caption) {
        if (s.boxes) Box(text, caption);
        return false;
    };
    const int provider = Provider();
    if (provider == 0) {
        // Its frames break only on control bytes (SOH, STX); nothing goes out that holds one.
        const auto plain = [](const AnsiString& text) {
            for (const char c : text)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
            return true;
        };
        if (!plain(lot) || !plain(recipe)) return fail(s.visdynamicFailed, s.visdynamicCaption);
        if ((s.vision == 1 ? *VDVision1 : *VDVision2).SendLotInfo(recipe + lot)) return true;
        return fail(s.visdynamicFailed, s.visdynamicCaption);
    }
    if (provider != 1) return true;
    // A text that could break a frame never goes out: the vision would take another command.
    const AnsiString op = OperatorID();
    if (!TVitCommVision::IsSafeField(lot) || !TVitCommVision::IsSafeField(recipe) ||
        !TVitCommVision::IsSafeField(op))
        return fail(s.newLotFailed, s.vitroxCaption);
    TVitCommVision& link = s.vision == 1 ? *VitVision1 : *VitVision2;
    AddLogLine(s.name + "- Send Load Recipe File command");
    if (!link.LoadFile(recipe)) {
        vcl::Screen->setCursor(vcl::crDefault);
        return fail(s.loadFailed, s.vitroxCaption);
    }
    AddLogLine(s.name + "- Send New Lot command");
    const bool started = op.empty() ? link.NewLot(lot) : link.NewLotWithOperatorID(lot, op);
    if (!started) return fail(s.newLotFailed, s.vitroxCaption);
    return true;
}

namespace {

AnsiString VisionANewLotFailed(const AnsiString& name)
{
    return name + "failed to start new lot!" + kRetry;
}

}  // namespace

bool TfrmVision::NewLotVisionA(const AnsiString& lot, const AnsiString& recipe)
{
    return Sequence([&] {
        const AnsiString name = NameA();
        return NewLotSequence({1, name, true, "New Lot", "New Lot", VisionANewLotFailed(name),
                               name + "failed to load file!" + kRetry, VisionANewLotFailed(name)},
                              lot, recipe);
    });
}

bool TfrmVision::NewLotVisionARemote(const AnsiString& lot, const AnsiString& recipe)
{
    return Sequence([&] {
        const AnsiString name = NameA();
        return NewLotSequence({1, name, false, "New Lot", "New Lot", VisionANewLotFailed(name),
                               name + "failed to load file!" + kRetry, VisionANewLotFailed(name)},
                              lot, recipe);
    });
}

namespace {

AnsiString VisionBLoadFailed() { return CStringTable().GetMsgVisionRecipeLoadFailed("B"); }
AnsiString VisionBNewLotFailed() { return CStringTable().GetMsgVisionNewLotFailed("B"); }

}  // namespace

bool TfrmVision::NewLotVisionB(const AnsiString& lot, const AnsiString& recipe)
{
    return Sequence([&] {
        return NewLotSequence(
            {2, "Vision B ", true, "Visdynamic Vision - New Lot B", "Vitrox Vision - New Lot B",
             VisionBNewLotFailed(), VisionBLoadFailed(), VisionBNewLotFailed()},
            lot, recipe);
    });
}

bool TfrmVision::NewLotVisionBRemote(const AnsiString& lot, const AnsiString& recipe)
{
    return Sequence([&] {
        return NewLotSequence(
            {2, "Vision B ", false, "Visdynamic Vision - New Lot B", "Vitrox Vision - New Lot B",
             VisionBNewLotFailed(), VisionBLoadFailed(), VisionBNewLotFailed()},
            lot, recipe);
    });
}

bool TfrmVision::StartNewLotVisionA(const AnsiString& lot, const AnsiString& recipe)
{
    return NewLotVisionA(lot, recipe);
}

bool TfrmVision::StartNewLotVisionB(const AnsiString& lot, const AnsiString& recipe)
{
    return NewLotVisionB(lot, recipe);
}

bool TfrmVision::StartNewLotVisionARemote(const AnsiString& lot, const AnsiString& recipe)
{
    return NewLotVisionARemote(lot, recipe);
}

bool TfrmVision::StartNewLotVisionBRemote(const AnsiString& lot, const AnsiString& recipe)
{
    return NewLotVisionBRemote(lot, recipe);
}

bool TfrmVision::StartNewLot(const AnsiString& lot, const AnsiString& recipe)
{
    return VisionAActive() ? NewLotVisionA(lot, recipe) : NewLotVisionB(lot, recipe);
}

bool TfrmVision::StartNewLotRemote(const AnsiString& lot, const AnsiString& recipe)
{
    return VisionAActive() ? NewLotVisionARemote(lot, recipe) : NewLotVisionBRemote(lot, recipe);
}

bool TfrmVision::StartNewLotBothVisions(const AnsiString& lotA, const AnsiString& recipeA,
                                        const AnsiString& lotB, const AnsiString& recipeB)
{
    if (!Enter()) return false;
    return NewLotVisionA(lotA, recipeA) && NewLotVisionB(lotB, recipeB);
}

void TfrmVision::EndLotSequence(TVitCommVision& link, const AnsiString& name,
                                const AnsiString& summaryFile, const AnsiString& failedText,
                                const AnsiString& failedCaption, const AnsiString& noSummaryLine)
{
    Sequence([&] {
        if (Provider() != 1) return true;
        AddLogLine(name + "- Send End Lot command");
        if (!link.EndLot()) {
            WriteNoReport(summaryFile);
            Box(failedText, failedCaption);
            return false;
        }
        if (link.GetSummary()) return true;  // its handler has written the file
        WriteNoReport(summaryFile);
        AddLogLine(noSummaryLine);
        return false;
    });
}

void TfrmVision::EndLotVisionA()
{
    const AnsiString name = NameA();
    EndLotSequence(*VitVision1, name, SummaryFileNameA,
                   name + "failed to end lot!\nPlease manually end lot at Vision", "End Lot",
                   name + "Summary not received");
}

void TfrmVision::EndLotVisionB()
{
    EndLotSequence(*VitVision2, "Vision B ", SummaryFileNameB,
                   CStringTable().GetMsgVisionEndLotFailed("B"), "Vitrox Vision - End Lot B",
                   "Vision B - Summary not received");
}

void TfrmVision::EndLot(const AnsiString& summaryName)
{
    if (!Enter()) return;
    if (VisionAActive()) {
        SummaryFileNameA = summaryName + ".txt";
        EndLotVisionA();
    } else {
        SummaryFileNameB = summaryName + ".txt";
        EndLotVisionB();
    }
}

void TfrmVision::EndLotBothVisions(const AnsiString& summaryNameA, const AnsiString& summaryNameB)
{
    if (!Enter()) return;
    SummaryFileNameA = summaryNameA + ".txt";
    SummaryFileNameB = summaryNameB + ".txt";
    EndLotVisionA();
    EndLotVisionB();
}

bool TfrmVision::NewLotTcp(const AnsiString& a, const AnsiString& b, const AnsiString& c)
{
    return FVisionTCPIP->SendNewLot(a, b, c);
}

bool TfrmVision::EndLotTcp() { return FVisionTCPIP->SendEndLot(); }
