#pragma once
#include "station/Station.h"
#include "platform/db/Table.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/main/ErrorLine.h"

#include <functional>
#include <memory>

// The installation's pictures of a catalogue error: "./images/imgErrCode<n>.bmp" and
// "./images/category/imgErrCategory<category>.bmp", or these two when the catalogue has no record
// of the number (or cannot be opened).
inline constexpr const char* kCategoryNotFoundPicture =
    "./images/category/imgErrCategoryNotFound.bmp";
inline constexpr const char* kErrorNotFoundPicture = "./images/imgErrCodeNotFound.bmp";
// Looks the number up in the catalogue (opened when closed, closed after) and gives both paths.
void LookUpErrorPictures(db::TTable& catalogue, int errorNo, AnsiString& categoryPath,
                         AnsiString& errorPath);
// Loads the picture, else the not-found one, into the image and hides the panel; when neither
// loads, hides the image. Answers the control that now stands for the half.
vcl::TControl* LoadPictureOrPanel(vcl::TImage* image, vcl::TPanel* panel, const AnsiString& path,
                                  const AnsiString& notFound);

// What the error window reaches beyond the main window and the tester form: the machine's error
// statistics and the two daily logs of the stop postings. The program binds the parts that exist;
// an empty statistics call means the statistics are not part of this program and are passed
// over, a statistics call that answers false means the statistics object is missing (a box).
struct TErrorMsgLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/main/ErrorMsgLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The error window: the soft PLC's errors and the program's error-level messages, each as one
// line in its list and in the error history, the error's words and its two pictures, the machine's
// stop and alarm requests, the error statistics, the QM host's error report and the Reset Error
// button. Created once at start-up and kept for the whole run; everything runs on the GUI thread
// (the worker thread comes through synchronised calls).
class TfrmErrorMsg : public vcl::TForm, public IErrorPoster {
public:
    explicit TfrmErrorMsg(vcl::TComponent* owner);
    ~TfrmErrorMsg() override;

    vcl::TLabel* lblErrorMsg;
    vcl::TBevel* bvlblErrMsg;
    vcl::TPanel* pnlBothImages;
    vcl::TImage* imgErrorCategory;
    vcl::TImage* imgErrorCategoryNeutral;
    vcl::TImage* imgErrorNo;
    vcl::TPanel* pnlErrorCategory;
    vcl::TLabel* lblPnlCategory1;
    vcl::TLabel* lblPnlCategory2;
    vcl::TLabel* lblPnlCategory3;
    vcl::TPanel* pnlErrorNo;
    vcl::TLabel* lblPnlErrorNo1;
    vcl::TLabel* lblPnlErrorNo2;
    vcl::TLabel* lblPnlErrorNo3;
    vcl::TRichEdit* txtErrorMsg;
    vcl::TPanel* pnlResetButton;
    vcl::TBitBtn* btnResetError;
    std::unique_ptr<db::TTable> dboTableError;

    AnsiString CategoryNeutralPath = "./images/category/imgErrCategoryNo0.bmp";
    AnsiString ErrorNeutralPath = "./images/imgErrCodeNo0.bmp";
    AnsiString CategoryNotFoundPath = kCategoryNotFoundPicture;
    AnsiString ErrorNotFoundPath = kErrorNotFoundPicture;
    bool NeutralPictureLoaded = false;
    bool BlinkActive = false;
    vcl::TControl* ShownCategoryControl = nullptr;
    vcl::TControl* ShownErrorControl = nullptr;

    TErrorMsgLinks Links;

    // Catalogue postings: the record of the number in "error.DB".
    void ShowPlcError();  // the settings' current PLC error number
    void PostErrorByNumber(short errorNo, bool stopRequest) override;
    void PostErrorWithText(short errorNo, const AnsiString& text, bool stopRequest) override;
    // Program messages, without the catalogue.
    void PostProgramError(const AnsiString& text) override;
    void PostTcpIpError(const AnsiString& text) override;
    void PostRs232Error(const AnsiString& text) override;
    void PostLifespanWarning(const AnsiString& text);
    void PostLifespanLimitStop(const AnsiString& text);
    void PostBinSlipStop(const AnsiString& text);
    // The last number given to a catalogue posting.
    short LastPostedError = 0;

    void btnResetErrorClick(vcl::TObject* Sender);
    void btnResetErrorKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
    void ResetErrorIfVisible();
    void BlinkCategoryPicture();
    void ShowErrorPictures(int errorNo);
    void LoadPictures(const AnsiString& categoryPath, const AnsiString& errorPath);
    void ShowSelectedLine();
    void txtErrorMsgKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
    void txtErrorMsgMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                            int X, int Y);

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

private:
    enum class Catalogue { Plc, ByNumber, WithText };
    void PostFromCatalogue(Catalogue kind, int number, const AnsiString& text, bool stopRequest);
    void PostMessage(int number, const AnsiString& sourceWord, const AnsiString& labelPiece,
                     const AnsiString& text);
    void PostStop(const AnsiString& text, const std::function<void(const AnsiString&)>& dailyLog,
                  const AnsiString& dailyLine);
    bool OpenCatalogue();
    bool BringUp();
    void SendToQMHost(const AnsiString& type, int number);
    void SetResetButtonsEnabled(bool enabled);
};

extern TfrmErrorMsg* frmErrorMsg;
