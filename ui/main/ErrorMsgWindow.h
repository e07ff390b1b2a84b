#pragma once
#include "platform/db/Table.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class CStringTable;
class TPCPLC;

// The installation's pictures of a catalogue error: "./images/imgErrCode<n>.bmp" and
// "./images/category/imgErrCategory<category>.bmp", or these two when the catalogue has no record
// of the number (or cannot be opened).
inline constexpr const char* kCategoryNotFoundPicture =
    "./images/category/imgErrCategoryNotFound.bmp";
inline constexpr const char* kErrorNotFoundPicture = "./images/imgErrCodeNotFound.bmp";
// The pictures of the program's own messages.
inline constexpr const char* kProductCategoryPicture = "./images/category/imgErrCategoryKAVRON.bmp";
inline constexpr const char* kProductErrorPicture = "./images/imgErrCodeKAVRON.bmp";
// Looks the number up in the catalogue (opened when closed, closed after) and gives both paths.
void LookUpErrorPictures(db::TTable& catalogue, int errorNo, AnsiString& categoryPath,
                         AnsiString& errorPath);
// Loads the picture, else the not-found one, into the image and hides the panel; when neither
// loads, hides the image. Answers the control that now stands for the half.
vcl::TControl* LoadPictureOrPanel(vcl::TImage* image, vcl::TPanel* panel, const AnsiString& path,
                                  const AnsiString& notFound);

// The error window as both builds have it: its controls and the catalogue table, the pictures and
// the category picture's blinking, the keys, the show and close, and the reset's frame. Each
// build's TfrmErrorMsg (ui/main/ErrorMsg.h) derives from it with its own postings, its reading of
// a selected line and what it reaches of its program. Everything runs on the GUI thread.
class TErrorMsgWindow : public vcl::TForm {
public:
    explicit TErrorMsgWindow(vcl::TComponent* owner);
    ~TErrorMsgWindow() override;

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

    // The reset: only while the machine is in stop mode and no manual action runs; the clear
    // command "AC", the hosts' alarms cleared (ClearHostAlarms), the list emptied, the buttons
    // disabled, 300 ms for the soft PLC, the error queue emptied and the window closed.
    void btnResetErrorClick(vcl::TObject* Sender);
    void btnResetErrorKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
    void ResetErrorIfVisible();
    void BlinkCategoryPicture();
    void ShowErrorPictures(int errorNo);
    void LoadPictures(const AnsiString& categoryPath, const AnsiString& errorPath);
    // The line under the caret again in the label, with its pictures.
    virtual void ShowSelectedLine() = 0;
    void txtErrorMsgKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
    void txtErrorMsgMouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                            int X, int Y);

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;

protected:
    // What the window reaches of its program, each build's own: the PLC link, the message table
    // (none: the built-in texts) and the main window's reset button.
    virtual TPCPLC* Plc() const = 0;
    virtual const CStringTable* Messages() const = 0;
    virtual void SetMainResetEnabled(bool enabled) = 0;
    // Between the clear command and the emptying of the list: the lines are still there.
    virtual void ClearHostAlarms() {}

    AnsiString Message(AnsiString (CStringTable::*text)() const, const char* fallback) const;
    bool OpenCatalogue();
    // The catalogue's record of the number made current: false, after the box, when the table
    // cannot be opened or is read-only; found tells whether the number has a record.
    bool LocateInCatalogue(int number, bool& found);
    // Shown or brought to the front; false, after the box, when it cannot be shown.
    bool BringUp();
    void SetResetButtonsEnabled(bool enabled);
};

// A box of the error window.
void ErrorWindowBox(const AnsiString& text, const AnsiString& caption, int flags = vcl::MB_OK);
// The line into the error history, when there is one.
void AddToErrorHistory(const AnsiString& line);
