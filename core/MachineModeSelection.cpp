#include "core/MachineModeSelection.h"

#include <QMainWindow>

TfrmMachineModeSelection* frmMachineModeSelection = nullptr;

namespace {

// The form's fonts are given as pixel heights at 96 dots per inch; the layer takes points.
constexpr int kBodyPoints = 8;    // height -11
constexpr int kLargePoints = 25;  // height -33

}  // namespace

TfrmMachineModeSelection::TfrmMachineModeSelection(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmMachineModeSelection");
    setCaption("Machine Mode Selection");
    SetBounds(477, 208, 462, 280);
    Font()->setName("MS Sans Serif");
    Font()->setSize(kBodyPoints);
    // Only the close box in the title bar.
    Window()->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint);

    Label1 = new vcl::TLabel(this);
    Label1->setName("Label1");
    Label1->setCaption("Machine Running Mode");
    Label1->Font()->setSize(kLargePoints);
    Label1->Font()->setStyle(vcl::fsBold);
    Label1->SetBounds(56, 24, 357, 37);

    btnSort = new vcl::TButton(this);
    btnSort->setName("btnSort");
    btnSort->setCaption("Sort");
    btnSort->Font()->setSize(kLargePoints);
    btnSort->SetBounds(48, 96, 153, 121);
    btnSort->setModalResult(vcl::mrYes);
    btnSort->OnClick = vcl::Bind(this, &TfrmMachineModeSelection::btnSortClick);

    btnTape = new vcl::TButton(this);
    btnTape->setName("btnTape");
    btnTape->setCaption("Tape");
    btnTape->Font()->setSize(kLargePoints);
    btnTape->SetBounds(248, 96, 153, 121);
    btnTape->setModalResult(vcl::mrNo);
    btnTape->OnClick = vcl::Bind(this, &TfrmMachineModeSelection::btnTapeClick);
}

void TfrmMachineModeSelection::btnSortClick(vcl::TObject*) { setModalResult(vcl::mrYes); }

void TfrmMachineModeSelection::btnTapeClick(vcl::TObject*) { setModalResult(vcl::mrNo); }
