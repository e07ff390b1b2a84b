#include "ui/main/ErrorMsg.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "links/tester/MC300B.h"
#include "links/tester/Tester.h"
#include "plc/HSOBuffer.h"
#include "plc/PCPLC.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "ui/main/ErrHistory.h"
#include "ui/main/MainForm.h"
#include "station/RecordList.h"

#include <chrono>

TfrmErrorMsg* frmErrorMsg = nullptr;

namespace {
// Code below the windows reaches the error window through the station, exactly while frmErrorMsg is
// set.
[[maybe_unused]] const bool kStationProvided =
    (StationErrors.Provide([]() -> IErrorPoster* { return frmErrorMsg; }), true);
}  // namespace

namespace {

constexpr const char* kMarker = "@# : ";
constexpr const char* kProductCategoryPicture = "./images/category/imgErrCategoryKAVRON.bmp";
constexpr const char* kProductErrorPicture = "./images/imgErrCodeKAVRON.bmp";
constexpr const char* kNotFoundLine = "Error No not found! Code No: ";
constexpr const char* kCaption = "frmErrorMsg";
constexpr int kProgramError = 1676;
constexpr int kLinkError = 1677;
constexpr int kStopError = 1678;
constexpr int kMachineStarted = 1;
constexpr int kMachineStopped = 2;
constexpr int kSilentPlcError = 2928;
constexpr unsigned char kQMHostTesterType = 5;
constexpr unsigned short kKeyUp = 38, kKeyDown = 40, kKeySpace = 32, kKeyEnter = 13;

TPCPLC* Plc() { return frmMainForm ? frmMainForm->PCPLC.get() : nullptr; }

AnsiString Message(AnsiString (CStringTable::*text)() const, const char* fallback)
{
    if (frmMainForm && frmMainForm->StringTable) return (frmMainForm->StringTable.get()->*text)();
    return fallback;
}

void Box(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK)
{
    vcl::Dialogs::MessageBox(text, caption, flags);
}

void AddToHistory(const AnsiString& line)
{
    if (frmErrHistory) frmErrHistory->AddLine(line);
}

// A field's text, or its name where it holds nothing; `present` tells which.
AnsiString FieldOrName(db::TField* field, const char* name, bool& present)
{
    present = field && !field->IsNull();
    return present ? field->AsString() : AnsiString(name);
}

}  // namespace

TfrmErrorMsg::TfrmErrorMsg(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    const Style notFound = Style().Alignment(taCenter).AutoSize(false).FontStyle(fsBold);
    Build(*this,
          FormRow("frmErrorMsg")
              .Caption("Error Messages")
              .FormStyle(fsStayOnTop)
              .BorderStyle(bsSingle)
              .BorderIcons(biSystemMenu)
              .ClientSize(636, 663)
              .Font("Arial", -11),
          {
              VCL_ROW(lblErrorMsg)
                  .Caption("")
                  .AutoSize(false)
                  .Alignment(taCenter)
                  .Layout(tlCenter)
                  .WordWrap(true)
                  .Font("Arial", -21)
                  .FontStyle(fsBold)
                  .Color(clInfoBk)
                  .Bounds(3, 3, 630, 160),
              VCL_ROW(bvlblErrMsg).Bounds(1, 1, 634, 164),
              VCL_ROW(pnlBothImages).Caption("").Color(clWhite).Bounds(1, 166, 635, 346),
              VCL_ROW(imgErrorCategory).In("pnlBothImages").Bounds(0, 0, 349, 346),
              VCL_ROW(imgErrorCategoryNeutral).In("pnlBothImages").Bounds(0, 0, 349, 346),
              VCL_ROW(imgErrorNo).In("pnlBothImages").Bounds(348, 0, 287, 346).Init([](TImage& i) {
                  i.setStretch(true);
              }),
              VCL_ROW(pnlErrorCategory)
                  .In("pnlBothImages")
                  .Caption("")
                  .Bounds(0, 0, 349, 346)
                  .Init([](TPanel& p) { p.setBevelOuter(bvLowered); }),
              VCL_ROW(lblPnlCategory1)
                  .In("pnlErrorCategory")
                  .Like(notFound)
                  .Caption("")
                  .Bounds(8, 100, 333, 30),
              VCL_ROW(lblPnlCategory2)
                  .In("pnlErrorCategory")
                  .Like(notFound)
                  .Caption("Category Image")
                  .FontColor(clRed)
                  .Bounds(8, 140, 333, 30),
              VCL_ROW(lblPnlCategory3)
                  .In("pnlErrorCategory")
                  .Like(notFound)
                  .Caption("Not Found")
                  .FontColor(clRed)
                  .Bounds(8, 180, 333, 30),
              VCL_ROW(pnlErrorNo)
                  .In("pnlBothImages")
                  .Caption("")
                  .Bounds(348, 0, 287, 346)
                  .Init([](TPanel& p) { p.setBevelOuter(bvLowered); }),
              VCL_ROW(lblPnlErrorNo1)
                  .In("pnlErrorNo")
                  .Like(notFound)
                  .Caption("")
                  .Bounds(8, 100, 271, 30),
              VCL_ROW(lblPnlErrorNo2)
                  .In("pnlErrorNo")
                  .Like(notFound)
                  .Caption("Error Image")
                  .FontColor(clRed)
                  .Bounds(8, 140, 271, 30),
              VCL_ROW(lblPnlErrorNo3)
                  .In("pnlErrorNo")
                  .Like(notFound)
                  .Caption("Not Found")
                  .FontColor(clRed)
                  .Bounds(8, 180, 271, 30),
              VCL_ROW(txtErrorMsg)
                  .Align(alBottom)
                  .Font("Arial", -12)
                  .Charset(GB2312_CHARSET)
                  .Bounds(0, 512, 636, 151)
                  .Init([](TRichEdit& e) {
                      e.setReadOnly(true);
                      e.setPlainText(true);
                  })
                  .On(&TRichEdit::OnKeyUp, &TfrmErrorMsg::txtErrorMsgKeyUp)
                  .On(&TRichEdit::OnMouseUp, &TfrmErrorMsg::txtErrorMsgMouseUp),
              VCL_ROW(pnlResetButton).Caption("").Bounds(540, 560, 80, 79),
              VCL_ROW(btnResetError)
                  .In("pnlResetButton")
                  .Caption("")
                  .Hint("Reset Error")
                  .Bounds(0, 0, 80, 79)
                  .OnClick(&TfrmErrorMsg::btnResetErrorClick)
                  .On(&TBitBtn::OnKeyUp, &TfrmErrorMsg::btnResetErrorKeyUp),
          });
    dboTableError = std::make_unique<db::TTable>();
    dboTableError->setDatabaseName("Orvo");
    dboTableError->setTableName("error.DB");
    dboTableError->setIndexFieldNames("ErrorNo");

    // The variant keeps its designed position; the primary build places the window here.
    setLeft(50);
    setTop(100);
    for (TControl* c : std::initializer_list<TControl*>{imgErrorCategory, imgErrorCategoryNeutral,
                                                        pnlErrorCategory, imgErrorNo, pnlErrorNo})
        c->setVisible(false);
    try {
        imgErrorCategoryNeutral->Picture()->LoadFromFile(CategoryNeutralPath);
        NeutralPictureLoaded = true;
    } catch (const std::exception&) {
        NeutralPictureLoaded = false;  // no blinking without it
    }
    try {
        imgErrorNo->Picture()->LoadFromFile(ErrorNeutralPath);
    } catch (const std::exception&) {
    }
}

TfrmErrorMsg::~TfrmErrorMsg() = default;

// ---- Catalogue postings ----

void TfrmErrorMsg::ShowPlcError()
{
    const int number =
        frmMainForm && frmMainForm->GlobalVar ? frmMainForm->GlobalVar->LastPlcErrorNo.load() : 0;
    PostFromCatalogue(Catalogue::Plc, number, "", false);
}

void TfrmErrorMsg::PostErrorByNumber(short errorNo, bool stopRequest)
{
    PostFromCatalogue(Catalogue::ByNumber, errorNo, "", stopRequest);
}

void TfrmErrorMsg::PostErrorWithText(short errorNo, const AnsiString& text, bool stopRequest)
{
    PostFromCatalogue(Catalogue::WithText, errorNo, text, stopRequest);
}

bool TfrmErrorMsg::OpenCatalogue()
{
    if (dboTableError->Active()) return true;
    try {
        dboTableError->Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TfrmErrorMsg::PostFromCatalogue(Catalogue kind, int number, const AnsiString& text,
                                     bool stopRequest)
{
    if (kind != Catalogue::Plc) LastPostedError = short(number);
    if (!OpenCatalogue()) {
        Box(Message(&CStringTable::GetMsgTableNotActiveOrReadOnly,
                    "Table not Active or Read Only!"),
            "Error Message - Table Error");
        return;
    }
    bool found = false;
    try {
        found = dboTableError->Locate("ErrorNo", db::Variant(number));
    } catch (const std::exception&) {
        found = false;
    }
    if (!found) {
        const AnsiString line = kNotFoundLine + IntToStr(number);
        txtErrorMsg->Lines()->Add(line);
        AddToHistory(line);
        return;
    }

    bool hasCategory = false, hasDescription = false;
    const AnsiString category =
        FieldOrName(dboTableError->FindField("Category"), "Category", hasCategory);
    const AnsiString description =
        FieldOrName(dboTableError->FindField("Description"), "Description", hasDescription);
    const AnsiString shownDescription =
        kind == Catalogue::WithText ? text + " " + description : description;
    AnsiString line = ErrorLineStamp() + IntToStr(number) + " : " + category + " : " +
                      (hasDescription ? shownDescription : description);
    const AnsiString label = IntToStr(number) + ": " + (hasCategory ? category : AnsiString()) +
                             " : " + (hasDescription ? shownDescription : AnsiString());

    AnsiString type = "W";
    db::TField* typeField = dboTableError->FindField("Type");
    if (!typeField || typeField->IsNull()) {
        Box("Cannot Identify Error Type!", "Error Message - Error Type",
            vcl::MB_OK | vcl::MB_ICONERROR);
    } else if (!Trim(typeField->AsString()).empty()) {
        type = Trim(typeField->AsString());
    }

    TPCPLC* plc = Plc();
    const bool machineStopped = plc && plc->MachineStopped;
    if (Links.RecordError && !Links.RecordError(number, type, machineStopped))
        Box("Invalid Machine DataObject!!", kCaption);

    if (kind == Catalogue::Plc && number == kMachineStopped) {
        if (!plc || !plc->SendPlcCommand("UB", 0)) line += "....SendCodeUB (SendCodeUB Failed)";
    }

    const bool show =
        kind != Catalogue::Plc || (number > kMachineStopped && number != kSilentPlcError);
    if (show) {
        ShowErrorPictures(number);
        if (!BringUp()) return;
        txtErrorMsg->Lines()->Add(line);
        lblErrorMsg->setCaption(label);
    }
    BlinkActive = !(kind == Catalogue::Plc && number == kMachineStarted);
    AddToHistory(line);
    if (kind != Catalogue::Plc && plc) {
        plc->StopRequest = stopRequest;
        plc->AlarmRequest = true;
    }
    SendToQMHost(type, number);
}

void TfrmErrorMsg::SendToQMHost(const AnsiString& type, int number)
{
    TfrmTester* tester = frmTester;
    if (!tester) return;
    TMC300B* link = nullptr;
    for (TMC300B* candidate : {tester->Tester1, tester->Tester2}) {
        if (candidate && candidate->IsPortOpen() &&
            candidate->TesterType.load() == kQMHostTesterType) {
            link = candidate;
            break;
        }
    }
    if (link && !link->SendQMErrorNo(type, number))
        Box(Message(&CStringTable::GetMsgSendErrorMsgToQMFailed, "Unable Send Error Msg to QM !"),
            "Error Message To QM");
}

bool TfrmErrorMsg::BringUp()
{
    if (Visible())
        BringToFront();
    else
        Show();
    if (Visible()) return true;
    Box(Message(&CStringTable::GetMsgErrorFormMustBeVisible,
                "ERROR : Error message form should be visible !"),
        "Error Message Form");
    return false;
}

// ---- Program messages ----

void TfrmErrorMsg::PostMessage(int number, const AnsiString& sourceWord,
                               const AnsiString& labelPiece, const AnsiString& text)
{
    const AnsiString line = ErrorLineStamp() + IntToStr(number) + " : " + sourceWord + " : " + text;
    txtErrorMsg->Lines()->Add(line);
    lblErrorMsg->setCaption(IntToStr(number) + labelPiece + text);
    AddToHistory(line);
    LoadPictures(kProductCategoryPicture, kProductErrorPicture);
    BringUp();
}

void TfrmErrorMsg::PostProgramError(const AnsiString& text)
{
    PostMessage(kProgramError, "Kavron ", ": Kavron : ", text);
}

void TfrmErrorMsg::PostTcpIpError(const AnsiString& text)
{
    PostMessage(kLinkError, "TcpIp ", ": TcpIp : ", text);
}

void TfrmErrorMsg::PostRs232Error(const AnsiString& text)
{
    PostMessage(kLinkError, "RS232", ": RS232 : ", text);
}

void TfrmErrorMsg::PostLifespanWarning(const AnsiString& text)
{
    PostMessage(kStopError, "Kavron ", ": Kavron : ", text);
}

void TfrmErrorMsg::PostStop(const AnsiString& text,
                            const std::function<void(const AnsiString&)>& dailyLog,
                            const AnsiString& dailyLine)
{
    const AnsiString line = ErrorLineStamp() + IntToStr(kStopError) + " : Kavron  : " + text;
    if (TPCPLC* plc = Plc()) {
        plc->StopRequest = true;
        plc->AlarmRequest = true;
    }
    if (Links.RecordError && !Links.RecordError(kStopError, "E", true))
        Box("Invalid Machine Data Object!!", kCaption);
    txtErrorMsg->Lines()->Add(line);
    lblErrorMsg->setCaption(IntToStr(kStopError) + ": Kavron : " + text);
    AddToHistory(line);
    if (dailyLog) dailyLog(dailyLine);
    LoadPictures(kProductCategoryPicture, kProductErrorPicture);
    BringUp();
}

void TfrmErrorMsg::PostLifespanLimitStop(const AnsiString& text)
{
    PostStop(text, Links.LifespanDailyLog,
             "Lifespan Limit Reach Error - Set Activation (g_pc_stop_machine) To 1!!");
}

void TfrmErrorMsg::PostBinSlipStop(const AnsiString& text)
{
    PostStop(text, Links.BinSlipDailyLog, "Bin Slip - Set Activation (g_pc_stop_machine) To 1!!");
}

// ---- Pictures ----

void LookUpErrorPictures(db::TTable& catalogue, int errorNo, AnsiString& categoryPath,
                         AnsiString& errorPath)
{
    categoryPath = kCategoryNotFoundPicture;
    errorPath = kErrorNotFoundPicture;
    if (!catalogue.Active()) {
        try {
            catalogue.Open();
        } catch (const std::exception&) {
            return;  // a catalogue that cannot be opened shows the not-found pictures
        }
    }
    try {
        if (catalogue.Locate("ErrorNo", db::Variant(errorNo))) {
            errorPath = "./images/imgErrCode" + IntToStr(errorNo) + ".bmp";
            db::TField* field = catalogue.FindField("Category");
            categoryPath = "./images/category/imgErrCategory" +
                           (field ? field->AsString() : AnsiString()) + ".bmp";
        }
    } catch (const std::exception&) {
    }
    catalogue.Close();
}

vcl::TControl* LoadPictureOrPanel(vcl::TImage* image, vcl::TPanel* panel, const AnsiString& path,
                                  const AnsiString& notFound)
{
    for (const AnsiString& file : {path, notFound}) {
        try {
            image->Picture()->LoadFromFile(file);
            panel->setVisible(false);
            return image;
        } catch (const std::exception&) {
        }
    }
    image->setVisible(false);
    return panel;
}

void TfrmErrorMsg::ShowErrorPictures(int errorNo)
{
    AnsiString category, error;
    LookUpErrorPictures(*dboTableError, errorNo, category, error);
    if (category == kCategoryNotFoundPicture) category = CategoryNotFoundPath;
    if (error == kErrorNotFoundPicture) error = ErrorNotFoundPath;
    LoadPictures(category, error);
}

void TfrmErrorMsg::LoadPictures(const AnsiString& categoryPath, const AnsiString& errorPath)
{
    ShownCategoryControl =
        LoadPictureOrPanel(imgErrorCategory, pnlErrorCategory, categoryPath, CategoryNotFoundPath);
    ShownErrorControl = LoadPictureOrPanel(imgErrorNo, pnlErrorNo, errorPath, ErrorNotFoundPath);
    ShownCategoryControl->setVisible(true);
    ShownErrorControl->setVisible(true);
}

void TfrmErrorMsg::BlinkCategoryPicture()
{
    if (!NeutralPictureLoaded || !BlinkActive || !ShownCategoryControl) return;
    if (ShownCategoryControl->Visible()) {
        imgErrorCategoryNeutral->setVisible(true);
        ShownCategoryControl->setVisible(false);
    } else {
        ShownCategoryControl->setVisible(true);
        imgErrorCategoryNeutral->setVisible(false);
    }
}

// ---- The line under the caret ----

void TfrmErrorMsg::ShowSelectedLine()
{
    vcl::TStrings& lines = *txtErrorMsg->Lines();
    const int index = recordlist::CaretLine(*txtErrorMsg);
    if (index < 0) return;
    AnsiString line = lines.Get(index);
    if (line.empty() || line.find(kMarker) == AnsiString::npos) return;
    for (int next = index + 1; next < lines.Count(); ++next) {
        const AnsiString more = lines.Get(next);
        if (more.empty() || more.find(kMarker) != AnsiString::npos) break;
        line += more;
    }
    AnsiString numberText, rest;
    int number = 0;
    if (!ReadSelectedErrorLine(line, numberText, rest, number)) return;  // not an error line
    lblErrorMsg->setCaption(numberText + " : " + rest);
    ShowErrorPictures(number);
}

void TfrmErrorMsg::txtErrorMsgKeyUp(vcl::TObject*, unsigned short& Key, vcl::TShiftState)
{
    if (Key == kKeyUp || Key == kKeyDown) ShowSelectedLine();
}

void TfrmErrorMsg::txtErrorMsgMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int)
{
    ShowSelectedLine();
}

// ---- Reset ----

void TfrmErrorMsg::SetResetButtonsEnabled(bool enabled)
{
    btnResetError->setEnabled(enabled);
    if (!frmMainForm) return;
    if (auto* mainButton =
            dynamic_cast<vcl::TControl*>(frmMainForm->FindComponent("btnResetError")))
        mainButton->setEnabled(enabled);
}

void TfrmErrorMsg::btnResetErrorClick(vcl::TObject*)
{
    TPCPLC* plc = Plc();
    if (!plc || !plc->MachineStopped) return;
    if (plc->ManualExecute) {
        txtErrorMsg->Lines()->Add("=> Machine is doing manual action !");
        return;
    }
    plc->SendClearErrorCommand();
    txtErrorMsg->Clear();
    ShowErrorPictures(kMachineStopped);
    BlinkActive = true;
    SetResetButtonsEnabled(false);
    // The soft PLC takes its time to clear its error block before the queue is emptied.
    rtl::CurrentClock().SleepFor(std::chrono::milliseconds(300));
    if (plc->ErrorQueue) plc->ErrorQueue->Clear();
    Close();
}

void TfrmErrorMsg::btnResetErrorKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState)
{
    if (Key == kKeySpace || Key == kKeyEnter) btnResetErrorClick(Sender);
}

void TfrmErrorMsg::ResetErrorIfVisible()
{
    if (Visible()) btnResetErrorClick(this);
}

// ---- Window ----

void TfrmErrorMsg::FormShow(vcl::TObject*)
{
    setWindowState(vcl::wsNormal);
    SetResetButtonsEnabled(true);
    if (btnResetError->Showing()) btnResetError->SetFocus();
}

void TfrmErrorMsg::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    TPCPLC* plc = Plc();
    if (plc && plc->MachineStopped) txtErrorMsg->Clear();
}
