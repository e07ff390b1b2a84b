#include "lifespan/ResetLifespanRemark.h"

#include "platform/vcl/Design.h"

TfrmResetLifespanRemark* frmResetLifespanRemark = nullptr;

TfrmResetLifespanRemark::TfrmResetLifespanRemark(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmResetLifespanRemark;
    const auto shown = [](TEdit& e) {
        e.setReadOnly(true);
        e.setColor(clBtnFace);
    };
    Build(
        *this,
        FormRow("frmResetLifespanRemark")
            .Caption("Reset Lifespan Counter")
            .ClientSize(553, 542)
            .Font("MS Sans Serif", -11),
        {
            VCL_ROW(mResetLifespanRemark).Bounds(24, 248, 505, 200).TabOrder(0).Init([](TMemo& m) {
                m.setScrollBars(ssVertical);
            }),
            VCL_ROW(lblStaffID).Caption("Staff ID").Bounds(24, 24, 120, 16),
            VCL_ROW(txtStaffID).Caption("").Bounds(160, 20, 369, 24).TabOrder(1).Init(shown),
            VCL_ROW(lblStaffName).Caption("Staff Name").Bounds(24, 64, 120, 16),
            VCL_ROW(txtStaffName).Caption("").Bounds(160, 60, 369, 24).TabOrder(2).Init(shown),
            VCL_ROW(lblDate).Caption("Date").Bounds(24, 104, 120, 16),
            VCL_ROW(txtDate).Caption("").Bounds(160, 100, 369, 24).TabOrder(3).Init(shown),
            VCL_ROW(lblLifespanCounter).Caption("Lifespan Counter").Bounds(24, 144, 120, 16),
            VCL_ROW(txtLifespanCounter)
                .Caption("")
                .Bounds(160, 140, 369, 24)
                .TabOrder(4)
                .Init(shown),
            VCL_ROW(lblRemark).Caption("Remark").Bounds(24, 224, 60, 16),
            VCL_ROW(lblFieldRequired)
                .Caption("This field is required")
                .FontStyle(fsBold)
                .FontColor(clRed)
                .Visible(false)
                .Bounds(96, 224, 200, 16),
            VCL_ROW(btnOk)
                .Caption("Ok")
                .Bounds(328, 472, 96, 33)
                .TabOrder(5)
                .OnClick(&F::btnOkClick),
            VCL_ROW(btnClear)
                .Caption("Clear")
                .Bounds(432, 472, 96, 33)
                .TabOrder(6)
                .OnClick(&F::btnClearClick),
        });
    EnableFields(false);
}

void TfrmResetLifespanRemark::EnableFields(bool on)
{
    for (vcl::TControl* c :
         std::initializer_list<vcl::TControl*>{mResetLifespanRemark, txtStaffID, txtStaffName,
                                               txtDate, txtLifespanCounter, btnOk, btnClear})
        c->setEnabled(on);
}

void TfrmResetLifespanRemark::FormActivate(vcl::TObject*)
{
    EnableFields(true);
    lblFieldRequired->setVisible(false);
}

AnsiString TfrmResetLifespanRemark::GetRemark() const
{
    AnsiString text;
    const vcl::TStrings* lines = mResetLifespanRemark->Lines();
    for (int i = 0; i < lines->Count(); ++i) text += (i ? "\r\n" : "") + lines->Strings(i);
    size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

void TfrmResetLifespanRemark::ClearFields()
{
    mResetLifespanRemark->Lines()->Clear();
    for (vcl::TEdit* e : {txtStaffID, txtStaffName, txtDate, txtLifespanCounter}) e->setText("");
}

// A remark is required; a blank or a line break counts as one here (GetRemark trims it later).
void TfrmResetLifespanRemark::btnOkClick(vcl::TObject*)
{
    if (mResetLifespanRemark->Text().empty()) {
        lblFieldRequired->setVisible(true);
        return;
    }
    setModalResult(vcl::mrOk);
}

void TfrmResetLifespanRemark::btnClearClick(vcl::TObject*)
{
    mResetLifespanRemark->Lines()->Clear();
}
