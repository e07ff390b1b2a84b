#include "ui/main/ErrorReview.h"

#include "platform/vcl/Design.h"
#include "ui/main/ErrorMsg.h"

TfrmErrorReview* frmErrorReview = nullptr;

TfrmErrorReview::TfrmErrorReview(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    const Style notFound =
        Style().Alignment(taCenter).AutoSize(false).FontStyle(fsBold).FontColor(clRed);
    Build(*this,
          FormRow("frmErrorReview")
              .Caption("Review Error Messages")
              .FormStyle(fsStayOnTop)
              .BorderStyle(bsToolWindow)
              .BorderIcons(0)
              .Position(poOwnerFormCenter)
              .ClientSize(540, 380)
              .Font("Arial", -11),
          {
              VCL_ROW(imgErrorCategory).Bounds(0, 0, 290, 300).Visible(false),
              VCL_ROW(pnlErrorCategory)
                  .Caption("")
                  .Bounds(0, 0, 290, 300)
                  .Visible(false)
                  .Init([](TPanel& p) { p.setBevelOuter(bvLowered); }),
              VCL_ROW_OF(TLabel, "lblPnlCategory2")
                  .In("pnlErrorCategory")
                  .Like(notFound)
                  .Caption("Category Image")
                  .Bounds(8, 110, 274, 30),
              VCL_ROW_OF(TLabel, "lblPnlCategory3")
                  .In("pnlErrorCategory")
                  .Like(notFound)
                  .Caption("Not Found")
                  .Bounds(8, 150, 274, 30),
              VCL_ROW(imgErrorNo).Bounds(290, 0, 250, 300).Visible(false).Init([](TImage& i) {
                  i.setStretch(true);
              }),
              VCL_ROW(pnlErrorNo)
                  .Caption("")
                  .Bounds(290, 0, 250, 300)
                  .Visible(false)
                  .Init([](TPanel& p) { p.setBevelOuter(bvLowered); }),
              VCL_ROW_OF(TLabel, "lblPnlErrorNo2")
                  .In("pnlErrorNo")
                  .Like(notFound)
                  .Caption("Error Image")
                  .Bounds(8, 110, 234, 30),
              VCL_ROW_OF(TLabel, "lblPnlErrorNo3")
                  .In("pnlErrorNo")
                  .Like(notFound)
                  .Caption("Not Found")
                  .Bounds(8, 150, 234, 30),
              VCL_ROW(lblErrorMsg)
                  .Caption("")
                  .Align(alBottom)
                  .AutoSize(false)
                  .WordWrap(true)
                  .Color(clWhite)
                  .Font("Arial", -16)
                  .FontStyle(fsBold)
                  .Bounds(0, 300, 540, 80),
          });
    dboTableError = std::make_unique<db::TTable>();
    dboTableError->setDatabaseName("Orvo");
    dboTableError->setTableName("error.DB");
    dboTableError->setIndexFieldNames("ErrorNo");
    dboTableError->setReadOnly(true);
}

TfrmErrorReview::~TfrmErrorReview() = default;

void TfrmErrorReview::ShowErrorPictures(int errorNo)
{
    AnsiString category, error;
    LookUpErrorPictures(*dboTableError, errorNo, category, error);
    LoadPictures(category, error);
}

void TfrmErrorReview::ShowReview(bool show)
{
    if (!frmErrorReview) return;
    if (show) {
        if (!frmErrorReview->Visible()) frmErrorReview->Show();
    } else if (frmErrorReview->Visible()) {
        frmErrorReview->Close();
    }
}

void TfrmErrorReview::Review(int errorNo, const AnsiString& label)
{
    if (!frmErrorReview) return;
    frmErrorReview->lblErrorMsg->setCaption(label);
    frmErrorReview->ShowErrorPictures(errorNo);
}

void TfrmErrorReview::LoadPictures(const AnsiString& categoryPath, const AnsiString& errorPath)
{
    vcl::TControl* category = LoadPictureOrPanel(imgErrorCategory, pnlErrorCategory, categoryPath,
                                                 kCategoryNotFoundPicture);
    vcl::TControl* error =
        LoadPictureOrPanel(imgErrorNo, pnlErrorNo, errorPath, kErrorNotFoundPicture);
    category->setVisible(true);
    error->setVisible(true);
}
