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

#include <fstream>

TfrmVision* frmVision = nullptr;

namespace {

constexpr const char* kLogFile = "TEMP_VISION.RTF";
constexpr const char* kRetry = "\nPlease fix the problem at Vision before start NEW LOT again";

AnsiString WindowLine(const AnsiString& text)
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now) + "@# : " + text;
}

}  // namespace

TfrmVision::TfrmVision(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    Build(*this,
          FormRow("frmVision")
              .Caption("Vision Diagnostic")
              .FormStyle(fsMDIChild)
              .Tag(5)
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
              VCL_ROW(txtREVision)
                  .Align(alClient)
                  .Font("Courier New", -12)
                  .Bounds(0, 41, 692, 352)
                  .Init(recordlist::SetUpList),
          });
    using std::placeholders::_1;
    using std::placeholders::_2;
    VitVision1 = std::make_unique<TVitCommVision>(nullptr);
    VitVision1->setTag(1);
    VitVision2 = std::make_unique<TVitCommVision>(nullptr);
    VitVision2->setTag(2);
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
    a.OnReceivedUnitID = std::bind(&TfrmVision::VitVision1ReceivedUnitID, this, _1, _2);
    a.OnReceivedYieldLimit = std::bind(&TfrmVision::VitVision1ReceivedYieldLimit, this, _1, _2);
    a.OnReceivedBarcodeInspectionStatus =
        std::bind(&TfrmVision::VitVision1ReceivedBarcodeInspectionStatus, this, _1, _2);
    a.OnReceivedLoadRecipePrefixMismatchStatus =
        std::bind(&TfrmVision::VitVision1ReceivedLoadRecipePrefixMismatchStatus, this, _1, _2);
    TVitCommVision& b = *VitVision2;
    b.OnCommTimeout = std::bind(&TfrmVision::VitVision2CommTimeout, this, _1);
    b.OnReceivedLoadFileStatus =
        std::bind(&TfrmVision::VitVision2ReceivedLoadFileStatus, this, _1, _2);
    b.OnReceivedNewLotStatus = std::bind(&TfrmVision::VitVision2ReceivedNewLotStatus, this, _1, _2);
    b.OnReceivedEndLotStatus = std::bind(&TfrmVision::VitVision2ReceivedEndLotStatus, this, _1, _2);
    b.OnInvalidMsg = std::bind(&TfrmVision::VitVision2InvalidMsg, this, _1, _2);
    b.OnReceivedSummary = std::bind(&TfrmVision::VitVision2ReceivedSummary, this, _1, _2);
    b.OnReceivedLoadRecipePrefixMismatchStatus =
        std::bind(&TfrmVision::VitVision2ReceivedLoadRecipePrefixMismatchStatus, this, _1, _2);
    VDVision1->OnInvalidMsg = std::bind(&TfrmVision::VDVision1InvalidMsg, this, _1, _2);
    VDVision1->OnReceivedTopVisionOverReject =
        std::bind(&TfrmVision::VDVision1ReceivedTopVisionOverReject, this, _1);
    VDVision1->OnReceivedSideVisionOverReject =
        std::bind(&TfrmVision::VDVision1ReceivedSideVisionOverReject, this, _1);
    if (!DirectoryExists(VisionFolder)) ForceDirectories(VisionFolder);
}

TfrmVision::~TfrmVision()
{
    VDVision1->CloseConnection();
    VDVision2->CloseConnection();
    VitVision1->CloseConnection();
    VitVision2->CloseConnection();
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

AnsiString TfrmVision::LinkName1() const { return Twin() ? "Vision A - " : "Vision - "; }

AnsiString TfrmVision::OperatorID() const
{
    const TGlobalVariable* g = Settings();
    return g ? g->OperatorID : AnsiString();
}

void TfrmVision::Box(const AnsiString& text, const AnsiString& caption, int flags)
{
    vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | flags);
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

void TfrmVision::SetVisionLogDirectory(const AnsiString& dir) { VitVision1->SetLogDirectory(dir); }

// ---------------------------------------------------------------------------------------------
// Log window and summary files

void TfrmVision::AddLogLine(const AnsiString& line)
{
    recordlist::InsertNewest(*txtREVision->Lines(), line, MaxLines);
    LogChanged = true;
}

void TfrmVision::BothLogs(TVitCommVision* link, const AnsiString& text)
{
    AddLogLine(WindowLine(text));
    if (link) link->AppendVisionLog(text);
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

void TfrmVision::SaveLog() { recordlist::SaveLines(*txtREVision->Lines(), kLogFile); }

void TfrmVision::FormShow(vcl::TObject*)
{
    LogChanged = false;
    AnsiString reason;
    txtREVision->Lines()->Clear();
    const recordlist::Load loaded = recordlist::LoadLines(*txtREVision->Lines(), kLogFile, reason);
    if (loaded == recordlist::Load::Missing) {
        // The first start of an installation: the log begins empty, without a box.
        std::ofstream(rtl::NativePath(kLogFile));
        return;
    }
    if (loaded == recordlist::Load::Unreadable) {
        Box("Unable to open TEMP_VISION.RTF .", "Vision - Open File");
        Box("Create TEMP_VISION.RTF .", "Vision - Create File");
        return;
    }
    vcl::TStrings& lines = *txtREVision->Lines();
    if (lines.Count() > MaxLines) {
        while (lines.Count() > MaxLines) lines.Delete(lines.Count() - 1);
        SaveLog();
    }
}

void TfrmVision::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    if (LogChanged) SaveLog();
    Action = vcl::caMinimize;
}

void TfrmVision::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = Settings();
    const bool entitled = g && g->PasswordOk && g->AccessLevel >= 5;
    if (!entitled && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TfrmVision::FormDestroy(vcl::TObject*)
{
    VDVision1->CloseConnection();
    VDVision2->CloseConnection();
    VitVision1->CloseConnection();
    VitVision2->CloseConnection();
}

void TfrmVision::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmVision::btnClearClick(vcl::TObject*)
{
    SaveLog();
    txtREVision->Lines()->Clear();
    LogChanged = false;
}

// ---------------------------------------------------------------------------------------------
// Handlers of the links

void TfrmVision::EndWait(vcl::TModalResult result)
{
    if (!FWaiting || !FWaitDialog) return;
    FWaitResult = result;
    FWaitDialog->setModalResult(result);
}

void TfrmVision::VitVision1CommTimeout(vcl::TObject*)
{
    BothLogs(VitVision1.get(), LinkName1() + "Communication timeout");
    EndWait(vcl::mrCancel);
}

void TfrmVision::VitVision1ReceivedLoadFileStatus(vcl::TObject*, bool ok)
{
    BothLogs(VitVision1.get(), LinkName1() + "Load recipe file " + (ok ? "success" : "failed"));
    EndWait(ok ? vcl::mrOk : vcl::mrCancel);
}

void TfrmVision::VitVision1ReceivedNewLotStatus(vcl::TObject*, bool ok)
{
    BothLogs(VitVision1.get(), LinkName1() + "New Lot " + (ok ? "success" : "failed"));
    EndWait(ok ? vcl::mrOk : vcl::mrCancel);
}

void TfrmVision::VitVision1ReceivedEndLotStatus(vcl::TObject*, bool ok)
{
    BothLogs(VitVision1.get(), LinkName1() + "End Lot " + (ok ? "success" : "failed"));
    EndWait(ok ? vcl::mrOk : vcl::mrCancel);
}

void TfrmVision::VitVision1InvalidMsg(vcl::TObject*, const AnsiString& text)
{
    BothLogs(VitVision1.get(), LinkName1() + "Unknown command " + text);
    EndWait(vcl::mrCancel);
}

void TfrmVision::VitVision1ReceivedSummary(vcl::TObject*, const AnsiString& text)
{
    WriteSummaryFile(SummaryFileNameA,
                     (Links.HostMachineID ? Links.HostMachineID() : "KAVRON") + "\r\n" + text);
    BothLogs(VitVision1.get(), LinkName1() + "Summary received");
    if (FSummaryWait) EndWait(vcl::mrOk);
}

void TfrmVision::VitVision1ReceivedUnitID(vcl::TObject*, const AnsiString& unitId)
{
    if (Links.TopVisionUnitIDReceived) Links.TopVisionUnitIDReceived(unitId);
    AddLogLine(WindowLine("UnitID: " + unitId));
}

void TfrmVision::VitVision1ReceivedYieldLimit(vcl::TObject*, const AnsiString& text)
{
    BothLogs(VitVision1.get(), "Received Vision Yield Limit Trigger From: " + text);
    if (Links.PostErrorWithText) Links.PostErrorWithText(2964, text, true);
}

void TfrmVision::VitVision1ReceivedBarcodeInspectionStatus(vcl::TObject*, bool on)
{
    const bool before = Links.BarcodeInspectionActivated && Links.BarcodeInspectionActivated();
    if (Links.SetBarcodeInspectionActivated) Links.SetBarcodeInspectionActivated(on);
    BothLogs(VitVision1.get(), AnsiString("Vision Barcode Feature Inspection : Before : ") +
                                   (before ? "1" : "0") + " , After : " + (on ? "1" : "0"));
    EndWait(vcl::mrOk);
}

void TfrmVision::VitVision1ReceivedLoadRecipePrefixMismatchStatus(vcl::TObject*,
                                                                  const AnsiString& text)
{
    BothLogs(VitVision1.get(), "Vision - Load Recipe File, Status (" + text + ").");
    EndWait(vcl::mrCancel);
    Box("Failed to load file!\nMismatch For End Prefix " + text, "Vision - Load Recipe File");
}

void TfrmVision::VitVision2CommTimeout(vcl::TObject*)
{
    BothLogs(VitVision2.get(), "Vision B - Communication timeout");
    EndWait(vcl::mrCancel);
}

void TfrmVision::VitVision2ReceivedLoadFileStatus(vcl::TObject*, bool ok)
{
    BothLogs(VitVision2.get(),
             AnsiString("Vision B - Load recipe file ") + (ok ? "success" : "failed"));
    EndWait(ok ? vcl::mrOk : vcl::mrCancel);
}

void TfrmVision::VitVision2ReceivedNewLotStatus(vcl::TObject*, bool ok)
{
    BothLogs(VitVision2.get(), AnsiString("Vision B - New Lot ") + (ok ? "success" : "failed"));
    EndWait(ok ? vcl::mrOk : vcl::mrCancel);
}

void TfrmVision::VitVision2ReceivedEndLotStatus(vcl::TObject*, bool ok)
{
    BothLogs(VitVision2.get(), AnsiString("Vision B - End Lot ") + (ok ? "success" : "failed"));
    EndWait(ok ? vcl::mrOk : vcl::mrCancel);
}

void TfrmVision::VitVision2InvalidMsg(vcl::TObject*, const AnsiString& text)
{
    BothLogs(VitVision2.get(), "Vision B - Unknown command - " + text);
    EndWait(vcl::mrCancel);
}

void TfrmVision::VitVision2ReceivedSummary(vcl::TObject*, const AnsiString& text)
{
    WriteSummaryFile(SummaryFileNameB,
                     (Links.HostMachineID ? Links.HostMachineID() : "KAVRON") + "\r\n" + text);
    BothLogs(VitVision2.get(), "Vision B - Summary received");
    if (FSummaryWait) EndWait(vcl::mrOk);
}

void TfrmVision::VitVision2ReceivedLoadRecipePrefixMismatchStatus(vcl::TObject*,
                                                                  const AnsiString& text)
{
    BothLogs(VitVision2.get(), "Vision 2 - Load Recipe File, Status (" + text + ").");
    EndWait(vcl::mrCancel);
}

void TfrmVision::VDVision1InvalidMsg(vcl::TObject*, const AnsiString&)
{
    if (!VisionAActive() || Provider() != 0) return;
    AddLogLine(WindowLine("Invalid message from Vision"));
}

void TfrmVision::VDVision1ReceivedTopVisionOverReject(vcl::TObject*)
{
    if (!VisionAActive() || Provider() != 0) return;
    if (Links.SetStopRequest) Links.SetStopRequest();
    AddLogLine(WindowLine("Top Vision Over Reject"));
    if (Links.PostProgramError) Links.PostProgramError("Top Vision Over Reject");
    VDVision1->AcknowledgeTopVisionReceived();
}

void TfrmVision::VDVision1ReceivedSideVisionOverReject(vcl::TObject*)
{
    if (!VisionAActive() || Provider() != 0) return;
    if (Links.SetStopRequest) Links.SetStopRequest();
    AddLogLine(WindowLine("Side Vision Over Reject"));
    if (Links.PostProgramError) Links.PostProgramError("Side Vision Over Reject");
    VDVision1->AcknowledgeSideVisionReceived();
}

// ---------------------------------------------------------------------------------------------
// Lot sequences

TfrmVision::Wait TfrmVision::WaitFor(const AnsiString& caption, const AnsiString& message,
                                     const std::function<void()>& operation)
{
    vcl::TForm* dialog = Links.StatusDialog ? Links.StatusDialog() : nullptr;
    if (!dialog) return Wait::Failed;
    dialog->setCaption(caption);
    if (auto* label = dialog->find<vcl::TLabel>("lblMessage")) label->setCaption(message);
    if (auto* ok = dialog->find<vcl::TButton>("btnOK")) ok->setVisible(false);
    if (auto* cancel = dialog->find<vcl::TButton>("btnCancel")) cancel->setVisible(false);
    FWaiting = true;
    FWaitDialog = dialog;
    FWaitResult = vcl::mrNone;
    // While a link awaits the vision's reply, only the link ends this wait (an answer, a refusal,
    // its time-out: EndWait): the operator's close of the window is refused, since giving up would
    // leave the vision PC taking a lot or a recipe the program has written off. A wait whose
    // command never went, or whose line closed, awaits nothing and stays the operator's to close.
    // The window's own rule is asked as well.
    struct LinkEndsTheWait {
        vcl::TForm& dialog;
        const vcl::TCloseQueryEvent ownRule = dialog.OnCloseQuery;
        ~LinkEndsTheWait() { dialog.OnCloseQuery = ownRule; }
    } closeRule{*dialog};
    dialog->OnCloseQuery = [this, &closeRule](vcl::TObject* sender, bool& canClose) {
        if (closeRule.ownRule) closeRule.ownRule(sender, canClose);
        const auto awaiting = [](const std::unique_ptr<TVitCommVision>& link) {
            return link && link->Connected() && !link->AwaitedReply().empty() &&
                   link->ReplyTimerEnabled();
        };
        const bool linkAwaits = awaiting(VitVision1) || awaiting(VitVision2);
        canClose = canClose && (FWaitResult != vcl::mrNone || !linkAwaits);
    };
    operation();
    // An answer taken by the operation itself (a summary already received) ends the wait at once.
    const vcl::TModalResult result =
        FWaitResult != vcl::mrNone ? FWaitResult : vcl::Dialogs::ShowModal(*dialog);
    FWaiting = false;
    FWaitDialog = nullptr;
    return result == vcl::mrOk ? Wait::Ok : Wait::Failed;
}

bool TfrmVision::FieldsSafe(const AnsiString& lot, const AnsiString& recipe,
                            const AnsiString& caption)
{
    // A Vitrox frame cannot carry its own frame characters; a Visdynamic frame only breaks on
    // control bytes (SOH, STX), and it carries no operator.
    const bool vitrox = Provider() != 0;
    const auto safe = [vitrox](const AnsiString& text) {
        if (vitrox) return TVitCommVision::IsSafeField(text);
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
        return true;
    };
    const char* what = nullptr;
    if (!safe(lot))
        what = "lot number";
    else if (!safe(recipe))
        what = "recipe name";
    else if (vitrox && !safe(OperatorID()))
        what = "operator ID";
    if (!what) return true;
    Box(AnsiString("The ") + what + " holds a character the vision cannot take (" +
            (vitrox ? "< > , @ or a control character" : "a control character") +
            ").\nNothing was sent to the vision.",
        caption, vcl::MB_ICONERROR);
    return false;
}

bool TfrmVision::SummaryNameSafe(const AnsiString& name)
{
    try {
        rtl::SafeFileName(name);
        return true;
    } catch (const std::exception&) {
        Box("The lot number \"" + name + "\" cannot name a vision summary file.", "End Lot",
            vcl::MB_ICONERROR);
        return false;
    }
}

void TfrmVision::SendNewLot(TVitCommVision& link, const AnsiString& lot)
{
    const AnsiString op = OperatorID();
    if (!op.empty())
        link.NewLotWithOperatorID(lot, op);
    else
        link.NewLot(lot);
}

bool TfrmVision::VisdynamicLotInfo(TVDCommVision& link, const AnsiString& lot,
                                   const AnsiString& recipe)
{
    return link.SendLotInfo(recipe + lot);
}

// What the new-lot sequences of vision A, of vision B and of the lot start with an end prefix
// differ in: the vision, the names and texts, which failures show a box, and the load command.
struct TfrmVision::NewLotSteps {
    int vision;                    // 1: VDVision1 / VitVision1, 2: VDVision2 / VitVision2
    AnsiString name;               // opens the lines
    AnsiString visdynamicCaption;  // of the text check and the failure box, Visdynamic
    int visdynamicFlags;           // the icon of that box
    bool visdynamicBox;            // false: no box (a remote start)
    AnsiString vitroxCaption;      // of the text check and the boxes, Vitrox
    AnsiString waitCaption;
    AnsiString loadingText;
    AnsiString newLotText;
    AnsiString loadFailed;        // "": no box (vision 1's prefix mismatch has shown its own)
    AnsiString newLotFailed;      // a refused new lot, also on a Visdynamic controller
    const AnsiString* endPrefix;  // the recipe goes with this end prefix; nullptr: a plain load
};

bool TfrmVision::NewLotSequence(const NewLotSteps& s, const AnsiString& lot,
                                const AnsiString& recipe)
{
    const int provider = Provider();
    if (provider == 0) {
        if (!FieldsSafe(lot, recipe, s.visdynamicCaption)) return false;
        if (VisdynamicLotInfo(s.vision == 1 ? *VDVision1 : *VDVision2, lot, recipe)) return true;
        if (s.visdynamicBox) Box(s.newLotFailed, s.visdynamicCaption, s.visdynamicFlags);
        return false;
    }
    if (provider != 1) return true;
    if (!FieldsSafe(lot, recipe, s.vitroxCaption)) return false;
    if (s.endPrefix && !TVitCommVision::IsSafeField(*s.endPrefix)) return false;
    TVitCommVision& link = s.vision == 1 ? *VitVision1 : *VitVision2;
    BothLogs(&link, s.name + "- Send Load Recipe File command");
    if (WaitFor(s.waitCaption, s.loadingText, [&] {
            if (s.endPrefix)
                link.LoadFileWithEndPrefix(recipe, *s.endPrefix);
            else
                link.LoadFile(recipe);
        }) != Wait::Ok) {
        if (!s.loadFailed.empty()) Box(s.loadFailed, s.vitroxCaption);
        return false;
    }
    if (!RequestBarcodeInspectionStatus()) return false;
    BothLogs(&link, s.name + "- Send New Lot command");
    if (WaitFor(s.waitCaption, s.newLotText, [&] { SendNewLot(link, lot); }) != Wait::Ok) {
        Box(s.newLotFailed, s.vitroxCaption);
        return false;
    }
    return true;
}

bool TfrmVision::NewLotVisionA(const AnsiString& lot, const AnsiString& recipe, bool remote)
{
    // The caption and the waiting messages say "Vision A" on every machine type.
    const AnsiString name = NameA();
    return NewLotSequence({.vision = 1,
                           .name = name,
                           .visdynamicCaption = "New Lot",
                           .visdynamicFlags = 0,
                           .visdynamicBox = !remote,
                           .vitroxCaption = "New Lot",
                           .waitCaption = "Vision A",
                           .loadingText = "Vision A is loading recipe file, please wait.",
                           .newLotText = "Vision A is performing new lot, please wait.",
                           .loadFailed = name + "failed to load file!" + kRetry,
                           .newLotFailed = name + "failed to start new lot!" + kRetry,
                           .endPrefix = nullptr},
                          lot, recipe);
}

bool TfrmVision::NewLotVisionB(const AnsiString& lot, const AnsiString& recipe, bool remote)
{
    CStringTable messages;
    // The new lot's wait says "loading recipe file" too.
    return NewLotSequence({.vision = 2,
                           .name = "Vision B ",
                           .visdynamicCaption = "Visdynamic Vision - New Lot B",
                           .visdynamicFlags = 0,
                           .visdynamicBox = !remote,
                           .vitroxCaption = "Vitrox Vision - New Lot B",
                           .waitCaption = "Vision B",
                           .loadingText = "Vision B is loading recipe file, please wait.",
                           .newLotText = "Vision B is loading recipe file, please wait.",
                           .loadFailed = messages.GetMsgVisionRecipeLoadFailed("B"),
                           .newLotFailed = messages.GetMsgVisionNewLotFailed("B"),
                           .endPrefix = nullptr},
                          lot, recipe);
}

bool TfrmVision::StartNewLot(const AnsiString& lot, const AnsiString& recipe)
{
    if (FWaiting) return false;
    return VisionAActive() ? NewLotVisionA(lot, recipe, false) : NewLotVisionB(lot, recipe, false);
}

bool TfrmVision::StartNewLotRemote(const AnsiString& lot, const AnsiString& recipe)
{
    if (FWaiting) return false;
    return VisionAActive() ? NewLotVisionA(lot, recipe, true) : NewLotVisionB(lot, recipe, true);
}

bool TfrmVision::StartNewLotByTag(const AnsiString& lot, const AnsiString& recipe, int tag)
{
    if (FWaiting) return false;
    if (tag == VitVision1->Tag()) return NewLotVisionA(lot, recipe, false);
    if (tag == VitVision2->Tag()) return NewLotVisionB(lot, recipe, false);
    return false;
}

bool TfrmVision::StartNewLotByTagRemote(const AnsiString& lot, const AnsiString& recipe, int tag)
{
    if (FWaiting) return false;
    if (tag == VitVision1->Tag()) return NewLotVisionA(lot, recipe, true);
    if (tag == VitVision2->Tag()) return NewLotVisionB(lot, recipe, true);
    return false;
}

bool TfrmVision::StartNewLotBothVisions(const AnsiString& lotA, const AnsiString& recipeA,
                                        const AnsiString& lotB, const AnsiString& recipeB)
{
    if (FWaiting) return false;
    return NewLotVisionA(lotA, recipeA, false) && NewLotVisionB(lotB, recipeB, false);
}

bool TfrmVision::StartNewLotBothVisionsRemote(const AnsiString& lotA, const AnsiString& recipeA,
                                              const AnsiString& lotB, const AnsiString& recipeB)
{
    if (FWaiting) return false;
    return NewLotVisionA(lotA, recipeA, true) && NewLotVisionB(lotB, recipeB, true);
}

bool TfrmVision::StartNewLotWithEndPrefix(int vision, const AnsiString& lot,
                                          const AnsiString& recipe, const AnsiString& endPrefix)
{
    if (FWaiting) return false;
    if (vision != 1 && vision != 2) return true;
    const AnsiString name = vision == 1 ? NameA() : AnsiString(Twin() ? "Vision B " : "Vision 2 ");
    return NewLotSequence({.vision = vision,
                           .name = name,
                           .visdynamicCaption = "New Lot",
                           .visdynamicFlags = vcl::MB_ICONWARNING,
                           .visdynamicBox = true,
                           .vitroxCaption = "New Lot",
                           .waitCaption = name,
                           .loadingText = name + " is loading recipe file, please wait.",
                           .newLotText = name + " is performing new lot, please wait.",
                           .loadFailed = vision == 2 ? name + "failed to load file!" + kRetry : "",
                           .newLotFailed = name + "failed to start new lot!" + kRetry,
                           .endPrefix = &endPrefix},
                          lot, recipe);
}

bool TfrmVision::RequestBarcodeInspectionStatus()
{
    if (!Links.UnitIDTesterActivated || !Links.UnitIDTesterActivated()) return true;
    const AnsiString name =
        Twin() ? AnsiString(VisionAActive() ? "Vision A " : "Vision B ") : AnsiString("Vision ");
    BothLogs(VitVision1.get(), name + "- Send Request Vision Barcode Inspection command");
    if (WaitFor(name, "Requesting vision barcode inspection status from vision, please wait.",
                [&] { VitVision1->RequestBarcodeInspection(); }) != Wait::Ok) {
        Box(name + " failed to request vision barcode inspection status from Vision!" + kRetry,
            "New Lot");
        return false;
    }
    return true;
}

void TfrmVision::WriteNoReport(const AnsiString& fileName)
{
    WriteSummaryFile(fileName, (Links.HostMachineID ? Links.HostMachineID() : "KAVRON") +
                                   "\r\nVI report not available");
}

void TfrmVision::EndLotVisionA()
{
    if (Provider() != 1) return;
    const AnsiString name = NameA();
    BothLogs(VitVision1.get(), name + "- Send End Lot command");
    if (WaitFor("Vision A", "Vision A is performing endlot, please wait.",
                [&] { VitVision1->EndLot(); }) != Wait::Ok) {
        WriteNoReport(SummaryFileNameA);
        Box(name + "failed to end lot!\nPlease manually end lot at Vision", "End Lot");
        return;
    }
    if (Links.CustomerID && Links.CustomerID() == 1) return;
    FSummaryWait = true;
    const Wait summary = WaitFor("Vision A", "Getting Summary from Vision, please wait.",
                                 [&] { VitVision1->GetSummary(); });
    FSummaryWait = false;
    if (summary != Wait::Ok) {
        WriteNoReport(SummaryFileNameA);
        BothLogs(VitVision1.get(), name + "Summary not received");
    }
}

void TfrmVision::EndLotVisionB()
{
    if (Provider() != 1) return;
    BothLogs(VitVision2.get(), "Vision B - Send End Lot command");
    if (WaitFor("Vision B", "Vision B is performing endlot, please wait.",
                [&] { VitVision2->EndLot(); }) != Wait::Ok) {
        WriteNoReport(SummaryFileNameB);
        Box(CStringTable().GetMsgVisionEndLotFailed("B"), "Vitrox Vision - End Lot B");
        return;
    }
    if (Links.CustomerID && Links.CustomerID() == 1) return;
    FSummaryWait = true;
    const Wait summary = WaitFor("Vision B", "Getting Summary from Vision, please wait.",
                                 [&] { VitVision2->GetSummary(); });
    FSummaryWait = false;
    if (summary != Wait::Ok) {
        WriteNoReport(SummaryFileNameB);
        BothLogs(VitVision2.get(), "Vision B - Summary not received");
    }
}

void TfrmVision::EndLot(const AnsiString& summaryName)
{
    if (FWaiting || !SummaryNameSafe(summaryName)) return;
    if (VisionAActive()) {
        SummaryFileNameA = summaryName + ".txt";
        EndLotVisionA();
    } else {
        SummaryFileNameB = summaryName + ".txt";
        EndLotVisionB();
    }
}

void TfrmVision::EndLotByTag(const AnsiString& summaryName, int tag)
{
    if (FWaiting || (tag != 1 && tag != 2) || !SummaryNameSafe(summaryName)) return;
    if (tag == 1) {
        SummaryFileNameA = summaryName + "_A.txt";
        EndLotVisionA();
    } else {
        SummaryFileNameB = summaryName + "_B.txt";
        EndLotVisionB();
    }
}

void TfrmVision::EndLotBothVisions(const AnsiString& summaryNameA, const AnsiString& summaryNameB)
{
    if (FWaiting || !SummaryNameSafe(summaryNameA) || !SummaryNameSafe(summaryNameB)) return;
    SummaryFileNameA = summaryNameA + ".txt";
    SummaryFileNameB = summaryNameB + ".txt";
    EndLotVisionA();
    EndLotVisionB();
}
