#pragma once
#include "platform/db/Table.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

// The error image review: a small stay-on-top window beside the error history that shows the
// pictures and words of the history line the operator selected. Created once at start-up and
// kept for the whole run; only the history window shows and closes it.
class TfrmErrorReview : public vcl::TForm {
public:
    explicit TfrmErrorReview(vcl::TComponent* owner);
    ~TfrmErrorReview() override;

    vcl::TLabel* lblErrorMsg;
    vcl::TImage* imgErrorCategory;
    vcl::TPanel* pnlErrorCategory;
    vcl::TImage* imgErrorNo;
    vcl::TPanel* pnlErrorNo;
    std::unique_ptr<db::TTable> dboTableError;  // read-only view of "error.DB"

    void ShowErrorPictures(int errorNo);
    // The error history's review: shows the window unless it is showing, or closes it when it
    // is; and puts an error's label and pictures on it. Nothing before the window is made.
    static void ShowReview(bool show);
    static void Review(int errorNo, const AnsiString& label);
    void LoadPictures(const AnsiString& categoryPath, const AnsiString& errorPath);
};

extern TfrmErrorReview* frmErrorReview;
