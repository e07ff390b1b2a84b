#include "ui/main/ErrorMsgWindow.h"

// The error window's frame, the same in both builds; each build's postings and what they reach
// are its own ErrorMsg.cpp.

#include "core/StringTable.h"
#include "plc/HSOBuffer.h"
#include "plc/PCPLC.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StockGlyphs.h"
#include "ui/main/ErrHistory.h"

#include <chrono>

namespace {
constexpr int kMachineStopped = 2;
constexpr unsigned short kKeyUp = 38, kKeyDown = 40, kKeySpace = 32, kKeyEnter = 13;

}  // namespace

void ErrorWindowBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    vcl::Dialogs::MessageBox(text, caption, flags);
}

void AddToErrorHistory(const AnsiString& line)
{
    if (frmErrHistory) frmErrHistory->AddLine(line);
}

TErrorMsgWindow::TErrorMsgWindow(vcl::TComponent* owner) : vcl::TForm(owner)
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
                  .On(&TRichEdit::OnKeyUp, &TErrorMsgWindow::txtErrorMsgKeyUp)
                  .On(&TRichEdit::OnMouseUp, &TErrorMsgWindow::txtErrorMsgMouseUp),
              VCL_ROW(pnlResetButton).Caption("").Bounds(540, 560, 80, 79),
              VCL_ROW(btnResetError)
                  .In("pnlResetButton")
                  .Caption("")
                  .Hint("Reset Error")
                  .Bounds(0, 0, 80, 79)
                  .Init([](TBitBtn& b) {
                      b.setNumGlyphs(4);
                      vcl::DrawResetErrorGlyph(*b.Glyph());
                  })
                  .OnClick(&TErrorMsgWindow::btnResetErrorClick)
                  .On(&TBitBtn::OnKeyUp, &TErrorMsgWindow::btnResetErrorKeyUp),
          });
    dboTableError = std::make_unique<db::TTable>();
    dboTableError->setDatabaseName("Orvo");
    dboTableError->setTableName("error.DB");
    dboTableError->setIndexFieldNames("ErrorNo");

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

TErrorMsgWindow::~TErrorMsgWindow() = default;

AnsiString TErrorMsgWindow::Message(AnsiString (CStringTable::*text)() const,
                                    const char* fallback) const
{
    const CStringTable* table = Messages();
    return table ? (table->*text)() : AnsiString(fallback);
}

bool TErrorMsgWindow::OpenCatalogue()
{
    if (dboTableError->Active()) return true;
    try {
        dboTableError->Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TErrorMsgWindow::LocateInCatalogue(int number, bool& found)
{
    found = false;
    if (!OpenCatalogue() || dboTableError->ReadOnly()) {
        ErrorWindowBox(Message(&CStringTable::GetMsgTableNotActiveOrReadOnly,
                               "Table not Active or Read Only!"),
                       "Error Message - Table Error");
        return false;
    }
    try {
        found = dboTableError->Locate("ErrorNo", db::Variant(number));
    } catch (const std::exception&) {
        found = false;
    }
    return true;
}

bool TErrorMsgWindow::BringUp()
{
    if (Visible())
        BringToFront();
    else
        Show();
    if (Visible()) return true;
    ErrorWindowBox(Message(&CStringTable::GetMsgErrorFormMustBeVisible,
                           "ERROR : Error message form should be visible !"),
                   "Error Message Form");
    return false;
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

void TErrorMsgWindow::ShowErrorPictures(int errorNo)
{
    AnsiString category, error;
    LookUpErrorPictures(*dboTableError, errorNo, category, error);
    if (category == kCategoryNotFoundPicture) category = CategoryNotFoundPath;
    if (error == kErrorNotFoundPicture) error = ErrorNotFoundPath;
    LoadPictures(category, error);
}

void TErrorMsgWindow::LoadPictures(const AnsiString& categoryPath, const AnsiString& errorPath)
{
    ShownCategoryControl =
        LoadPictureOrPanel(imgErrorCategory, pnlErrorCategory, categoryPath, CategoryNotFoundPath);
    ShownErrorControl = LoadPictureOrPanel(imgErrorNo, pnlErrorNo, errorPath, ErrorNotFoundPath);
    ShownCategoryControl->setVisible(true);
    ShownErrorControl->setVisible(true);
}

void TErrorMsgWindow::BlinkCategoryPicture()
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

// ---- Keys ----

void TErrorMsgWindow::txtErrorMsgKeyUp(vcl::TObject*, unsigned short& Key, vcl::TShiftState)
{
    if (Key == kKeyUp || Key == kKeyDown) ShowSelectedLine();
}

void TErrorMsgWindow::txtErrorMsgMouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int,
                                         int)
{
    ShowSelectedLine();
}

// ---- Reset ----

void TErrorMsgWindow::SetResetButtonsEnabled(bool enabled)
{
    btnResetError->setEnabled(enabled);
    SetMainResetEnabled(enabled);
}

void TErrorMsgWindow::btnResetErrorClick(vcl::TObject*)
{
    TPCPLC* plc = Plc();
    if (!plc || !plc->MachineStopped) return;
    if (plc->ManualExecute) {
        txtErrorMsg->Lines()->Add("=> Machine is doing manual action !");
        return;
    }
    plc->SendClearErrorCommand();
    ClearHostAlarms();
    txtErrorMsg->Clear();
    ShowErrorPictures(kMachineStopped);
    BlinkActive = true;
    SetResetButtonsEnabled(false);
    // The link's copy of the PLC's error flag: the next exchange reads it again.
    plc->ErrorUpdated = false;
    // The soft PLC takes its time to clear its error block before the queue is emptied.
    rtl::CurrentClock().SleepFor(std::chrono::milliseconds(300));
    if (plc->ErrorQueue) plc->ErrorQueue->Clear();
    Close();
}

void TErrorMsgWindow::btnResetErrorKeyUp(vcl::TObject* Sender, unsigned short& Key,
                                         vcl::TShiftState)
{
    if (Key == kKeySpace || Key == kKeyEnter) btnResetErrorClick(Sender);
}

void TErrorMsgWindow::ResetErrorIfVisible()
{
    if (Visible()) btnResetErrorClick(this);
}

// ---- Window ----

void TErrorMsgWindow::FormShow(vcl::TObject*)
{
    setWindowState(vcl::wsNormal);
    SetResetButtonsEnabled(true);
    if (btnResetError->Showing()) btnResetError->SetFocus();
}

void TErrorMsgWindow::FormClose(vcl::TObject*, vcl::TCloseAction&)
{
    TPCPLC* plc = Plc();
    if (plc && plc->MachineStopped) txtErrorMsg->Clear();
}
