#include "ui/manual/PLCIOCtrl.h"

#include "core/Exception.h"
#include "core/GlobalVariable.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "plc/PCPLC.h"
#include "plc/PLCDataBlock.h"
#include "plc/PLCMemoryBlock.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCSnapShot.h"
#include "ui/manual/PLCAddress.h"

#include <cstdio>
#include <filesystem>

TfrmPLCIOCtrl* frmPLCIOCtrl = nullptr;

namespace {

using F = TfrmPLCIOCtrl;
using Row = vcl::design::Row<F>;

AnsiString D(int n) { return std::to_string(n); }

AnsiString Hex(unsigned value, int digits)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*X", digits, value);
    return buf;
}

int IndexIn(const auto& controls, vcl::TObject* sender)
{
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == sender) return int(i);
    return -1;
}

}  // namespace

void TfrmPLCIOCtrl::BuildDesign()
{
    using namespace vcl;
    using design::MakeSlotRow;
    std::vector<Row> rows = {
        VCL_ROW(pnlTop).Align(alTop).Bounds(0, 0, 640, 40).Caption(""),
        VCL_ROW(btnClose)
            .In("pnlTop")
            .Caption("Close")
            .Bounds(8, 6, 80, 28)
            .OnClick(&F::btnCloseClick),
        VCL_ROW(pgctrlPLC).Bounds(0, 40, 640, 400),
        VCL_ROW(tsPLCIOControl).In("pgctrlPLC").Caption("PLC IO Control"),
        VCL_ROW(tsPLCViewer).In("pgctrlPLC").Caption("PLC Viewer"),
        VCL_ROW(tsPLCSnapshot).In("pgctrlPLC").Caption("PLC Snapshot"),
        VCL_ROW(tsPLCScope).In("pgctrlPLC").Caption("PLC Scope"),
        VCL_ROW(Timer1).Init([](TTimer& t) {
            t.setInterval(200);
            t.setEnabled(false);
        }),
        VCL_ROW(Timer2).Init([](TTimer& t) {
            t.setInterval(200);
            t.setEnabled(false);
        }),
        VCL_ROWS(grpGroup, "grpGroup#", 1, 8)
            .In("tsPLCIOControl")
            .Caption("#")
            .Init([](TGroupBox& g, int n) {
                g.SetBounds(8 + ((n - 1) % 4) * 156, 8 + ((n - 1) / 4) * 150, 150, 144);
            }),
        VCL_ROWS(txtGroup, "txtGroup#", 1, 8)
            .In("grpGroup#")
            .Caption("")
            .Bounds(8, 18, 80, 22)
            .On(&TEdit::OnChange, &F::txtGroupChange),
    };
    for (int g = 1; g <= 8; ++g) {
        for (int b = 0; b < 8; ++b) {
            rows.push_back(
                MakeSlotRow(&F::chkGroup, std::size_t((g - 1) * 8 + b), "chkGroup" + D(g) + D(b))
                    .In("grpGroup" + D(g))
                    .Caption(D(b))
                    .Bounds(8 + (b % 4) * 34, 48 + (b / 4) * 24, 32, 20)
                    .On(&TControl::OnMouseUp, [this, g, b](TObject*, TMouseButton, TShiftState, int,
                                                           int) { ToggleGroupBit(g, b); }));
        }
    }
    rows.push_back(VCL_ROW(btnUpdateBit)
                       .In("tsPLCIOControl")
                       .Caption("Update")
                       .Bounds(8, 312, 80, 28)
                       .OnClick(&F::btnUpdateBitClick));
    rows.push_back(VCL_ROW(lblCommInfo).In("tsPLCIOControl").Caption("").Bounds(96, 318, 400, 16));
    rows.push_back(VCL_ROWS(edtViewer, "edtViewer#", 1, 5)
                       .In("tsPLCViewer")
                       .Caption("")
                       .Init([](TEdit& e, int n) { e.SetBounds(8, 8 + 28 * n, 120, 22); })
                       .On(&TEdit::OnChange, &F::edtViewerChange));
    rows.push_back(VCL_ROWS(lblHexViewer, "lblHexViewer#", 1, 5)
                       .In("tsPLCViewer")
                       .Caption("")
                       .Init([](TLabel& l, int n) { l.SetBounds(136, 12 + 28 * n, 80, 16); }));
    rows.push_back(VCL_ROWS(lblDecViewer, "lblDecViewer#", 1, 5)
                       .In("tsPLCViewer")
                       .Caption("")
                       .Init([](TLabel& l, int n) { l.SetBounds(220, 12 + 28 * n, 90, 16); }));
    rows.push_back(VCL_ROWS(lblBinViewer, "lblBinViewer#", 1, 5)
                       .In("tsPLCViewer")
                       .Caption("")
                       .Init([](TLabel& l, int n) { l.SetBounds(316, 12 + 28 * n, 300, 16); }));
    rows.push_back(VCL_ROW(btnUpdateViewer)
                       .In("tsPLCViewer")
                       .Caption("Update")
                       .Bounds(8, 200, 80, 28)
                       .OnClick(&F::btnUpdateViewerClick));
    rows.push_back(VCL_ROW(lblViewerInfo).In("tsPLCViewer").Caption("").Bounds(96, 206, 400, 16));
    rows.push_back(VCL_ROW_OF(TLabel, "lblFileName")
                       .In("tsPLCSnapshot")
                       .Caption("File Name :")
                       .Bounds(8, 12, 70, 16));
    rows.push_back(VCL_ROW(edtFileName)
                       .In("tsPLCSnapshot")
                       .Caption("")
                       .Bounds(80, 8, 300, 22)
                       .Init([](TEdit& e) { e.setReadOnly(true); }));
    rows.push_back(VCL_ROW(btnBrowse)
                       .In("tsPLCSnapshot")
                       .Caption("Browse")
                       .Bounds(388, 6, 80, 26)
                       .OnClick(&F::btnBrowseClick));
    const char* sizes[3] = {"I", "Q", "M"};
    vcl::TEdit* F::*edits[3] = {&F::edtISize, &F::edtQSize, &F::edtMSize};
    const char* editNames[3] = {"edtISize", "edtQSize", "edtMSize"};
    for (int i = 0; i < 3; ++i) {
        rows.push_back(design::MakeRow<TLabel, F>(("lblSize" + std::string(sizes[i])).c_str())
                           .In("tsPLCSnapshot")
                           .Caption(sizes[i])
                           .Bounds(8, 44 + 28 * i, 20, 16));
        rows.push_back(design::MakeMemberRow<TEdit>(edits[i], editNames[i])
                           .In("tsPLCSnapshot")
                           .Caption("")
                           .Bounds(40, 40 + 28 * i, 80, 22));
    }
    rows.push_back(VCL_ROW_OF(TLabel, "lblSizeNote")
                       .In("tsPLCSnapshot")
                       .Caption("(0-65535, if larger than 65535, will be truncated)")
                       .Bounds(128, 72, 320, 16));
    rows.push_back(VCL_ROW(btnCapture)
                       .In("tsPLCSnapshot")
                       .Caption("Capture")
                       .Bounds(8, 130, 80, 28)
                       .OnClick(&F::btnCaptureClick));
    rows.push_back(VCL_ROW(SaveDialog1).Init([](TSaveDialog& d) {
        d.setFilter("Velmarke PLC Data (*.vpd)|*.vpd");
    }));
    // Level 8: it waits minimised in the main window until its menu item brings it up.
    Build(*this,
          FormRow("frmPLCIOCtrl")
              .Caption("PLC IO Monitor")
              .FormStyle(fsMDIChild)
              .WindowState(wsMinimized),
          rows);
}

namespace {
CPLCSeqResetButton& ProcessResetButton()
{
    static CPLCSeqResetButton button;
    return button;
}
}  // namespace

TfrmPLCIOCtrl::TfrmPLCIOCtrl(vcl::TComponent* owner)
    : vcl::TForm(owner), FResetButton(&ProcessResetButton())
{
    BuildDesign();
    setTag(ForceLevel);
    Timer1->OnTimer = vcl::Bind(this, &F::Timer1Timer);
    Timer2->OnTimer = vcl::Bind(this, &F::Timer2Timer);
    OnClose = vcl::Bind(this, &F::FormClose);
    OnResize = vcl::Bind(this, &F::FormResize);
    tsPLCScope->setTabVisible(false);
    FormCreate(this);
}

TfrmPLCIOCtrl::~TfrmPLCIOCtrl() = default;

void TfrmPLCIOCtrl::FormCreate(vcl::TObject*)
{
    for (int g = 0; g < 8; ++g) {
        FGroupArea[size_t(g)] = 0;
        FGroupByteAddress[size_t(g)] = 0;
        FGroupActive[size_t(g)] = false;
        EnableGroupBits(g, false);
    }
}

void TfrmPLCIOCtrl::EnableGroupBits(int index, bool enabled)
{
    for (int b = 0; b < 8; ++b) chkGroup[size_t(index * 8 + b)]->setEnabled(enabled);
}

void TfrmPLCIOCtrl::btnUpdateBitClick(vcl::TObject*)
{
    bool any = false;
    for (int g = 0; g < 8; ++g) {
        int area = 0, address = 0;
        if (plcaddress::ParseGroupAddress(txtGroup[size_t(g)]->Text(), area, address)) {
            FGroupByteAddress[size_t(g)] = address;
            FGroupArea[size_t(g)] = area;
            FGroupActive[size_t(g)] = true;
            EnableGroupBits(g, true);
        }
        any = any || FGroupActive[size_t(g)];
    }
    Timer1->setEnabled(any);
    lblCommInfo->setCaption(any ? "Update Information" : "No Information need to be updated");
}

void TfrmPLCIOCtrl::txtGroupChange(vcl::TObject* Sender)
{
    const int g = IndexIn(txtGroup, Sender);
    if (g < 0) return;
    FGroupArea[size_t(g)] = 0;
    FGroupByteAddress[size_t(g)] = 0;
    FGroupActive[size_t(g)] = false;
    for (int b = 0; b < 8; ++b) chkGroup[size_t(g * 8 + b)]->setChecked(false);
    EnableGroupBits(g, false);
}

void TfrmPLCIOCtrl::Timer1Timer(vcl::TObject*)
{
    for (int g = 0; g < 8; ++g) {
        if (!FGroupActive[size_t(g)]) continue;
        if (PCPLC && PCPLC->ReadIOByte(FGroupArea[size_t(g)], FGroupByteAddress[size_t(g)])) {
            FGroupValue[size_t(g)] = PCPLC->LastIOByte;
            for (int b = 0; b < 8; ++b)
                chkGroup[size_t(g * 8 + b)]->setChecked((FGroupValue[size_t(g)] >> b) & 1);
        } else {
            lblCommInfo->setCaption("Can not update Group " + D(g + 1));
        }
    }
}

void TfrmPLCIOCtrl::ToggleGroupBit(int group, int bit)
{
    if (group < 1 || group > 8 || bit < 0 || bit > 7) return;
    const size_t g = size_t(group - 1);
    if (!chkGroup[g * 8 + size_t(bit)]->Enabled() || FGroupArea[g] == 0 || !PCPLC) return;
    // Forcing drives the machine: the level is asked at the click, not only when the window
    // opened, since the user may have changed since.
    if (!Global || !Global->PasswordOk || Global->AccessLevel < ForceLevel) {
        lblCommInfo->setCaption("Forcing a bit needs access level " + D(ForceLevel));
        return;
    }
    const int value = (FGroupValue[g] ^ (1 << bit)) & 0xFF;
    if (PCPLC->WriteIOByte(FGroupArea[g], FGroupByteAddress[g], uint8_t(value))) {
        FGroupValue[g] = value;
    } else {
        lblCommInfo->setCaption("Can not force Group " + D(group) + " bit " + D(bit));
    }
}

bool TfrmPLCIOCtrl::RefreshViewerRow(int row)
{
    const AnsiString invalid = "Row " + D(row + 1) + " invalid entry";
    plcaddress::TViewerAddress a;
    if (!plcaddress::ParseViewerAddress(edtViewer[size_t(row)]->Text(), a)) {
        lblViewerInfo->setCaption(invalid);
        return false;
    }
    unsigned value = 0;
    try {
        std::unique_ptr<IPLCDataExchange> block;
        int at = a.Byte;
        if (a.DataBlock) {
            block = std::make_unique<CPLCDataBlock>(a.DB, 1000, 0);
        } else {
            // Only the bytes shown are read: the image here may be smaller than 4000 bytes.
            block = std::make_unique<CPLCMemoryBlock>(a.Area, a.Byte, a.Width());
        }
        if (!block->Read()) {
            lblViewerInfo->setCaption(!a.DataBlock && (a.Type == 'W' || a.Type == 'D')
                                          ? invalid
                                          : "No Information Need To Update");
            return false;
        }
        if (a.DataBlock) {
            const int words = static_cast<CPLCDataBlock*>(block.get())->LengthWords;
            if (a.Byte + a.Width() > words * 2) {
                lblViewerInfo->setCaption(invalid);
                return false;
            }
        }
        switch (a.Type) {
            case 'B':
                value = block->GetDataByte(at);
                break;
            case 'W':
                value = block->GetDataWord(at);
                break;
            case 'D':
                value = block->GetDataDword(at);
                break;
            default:
                value = block->GetDataBit(at, EnumPLCBit(1u << a.Bit)) ? 1 : 0;
                break;
        }
    } catch (const std::exception&) {
        lblViewerInfo->setCaption(invalid);
        return false;
    }
    if (a.Type == 'X') {
        lblBinViewer[size_t(row)]->setCaption(value ? "1" : "0");
    } else {
        lblHexViewer[size_t(row)]->setCaption(Hex(value, a.Width() * 2));
        lblDecViewer[size_t(row)]->setCaption(std::to_string(value));
        lblBinViewer[size_t(row)]->setCaption(plcaddress::ToBinaryText(value));
    }
    return true;
}

void TfrmPLCIOCtrl::btnUpdateViewerClick(vcl::TObject*)
{
    lblViewerInfo->setCaption("");
    bool shown = false;
    for (int r = 0; r < 5; ++r)
        if (!edtViewer[size_t(r)]->Text().empty()) RefreshViewerRow(r);
    for (int r = 0; r < 5; ++r) shown = shown || !lblBinViewer[size_t(r)]->Caption().empty();
    if (shown) Timer2->setEnabled(true);
}

void TfrmPLCIOCtrl::edtViewerChange(vcl::TObject* Sender)
{
    const int r = IndexIn(edtViewer, Sender);
    if (r < 0) return;
    lblHexViewer[size_t(r)]->setCaption("");
    lblDecViewer[size_t(r)]->setCaption("");
    lblBinViewer[size_t(r)]->setCaption("");
    lblViewerInfo->setCaption("");
}

void TfrmPLCIOCtrl::Timer2Timer(vcl::TObject*)
{
    for (int r = 0; r < 5; ++r)
        if (!edtViewer[size_t(r)]->Text().empty() && !lblBinViewer[size_t(r)]->Caption().empty())
            RefreshViewerRow(r);
}

void TfrmPLCIOCtrl::btnBrowseClick(vcl::TObject*)
{
    const std::filesystem::path cwd = std::filesystem::current_path();
    if (SaveDialog1->Execute()) {
        AnsiString name = SaveDialog1->FileName();
        if (name.find(".vpd") == std::string::npos) name += ".vpd";
        edtFileName->setText(name);
    }
    std::error_code ec;
    std::filesystem::current_path(cwd, ec);
}

void TfrmPLCIOCtrl::btnCaptureClick(vcl::TObject*)
{
    const auto warn = [](vcl::TEdit* field, const AnsiString& text) {
        vcl::Dialogs::MessageBox(text, "Warning", vcl::MB_OK | vcl::MB_ICONWARNING);
        field->SetFocus();
    };
    if (edtFileName->Text().empty()) return warn(edtFileName, "File name cannot be blank!");
    struct Field {
        vcl::TEdit* edit;
        const char* name;
    };
    const Field fields[3] = {{edtISize, "Input"}, {edtQSize, "Output"}, {edtMSize, "Memory"}};
    int sizes[3] = {};
    for (int i = 0; i < 3; ++i) {
        const AnsiString text = fields[i].edit->Text();
        if (text.empty())
            return warn(fields[i].edit, AnsiString(fields[i].name) + " size cannot be empty!");
        if (!plcaddress::IsUnsignedNumber(text, &sizes[i]))
            return warn(fields[i].edit,
                        AnsiString(fields[i].name) + " size must be positive integer!");
        // The page promises truncation above 65535: a snapshot stays a size the image can hold.
        sizes[i] = std::min(sizes[i], MaxSnapshotBytes);
    }
    bool saved = false;
    try {
        CPLCSnapShot shot(sizes[0], sizes[1], sizes[2]);
        shot.Capture();
        saved = shot.SaveToFile(edtFileName->Text());
    } catch (const std::exception&) {
        saved = false;
    }
    vcl::Dialogs::MessageBox(saved ? edtFileName->Text() + " saved" : AnsiString("Capture failed"),
                             "PLC Snapshot", vcl::MB_OK);
}

void TfrmPLCIOCtrl::btnCloseClick(vcl::TObject*)
{
    Timer1->setEnabled(false);
    Timer2->setEnabled(false);
    edtFileName->setText("");
    edtISize->setText("");
    edtQSize->setText("");
    edtMSize->setText("");
    Close();
}

void TfrmPLCIOCtrl::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    for (int g = 0; g < 8; ++g) EnableGroupBits(g, false);
    for (int r = 0; r < 5; ++r) {
        lblHexViewer[size_t(r)]->setCaption("");
        lblDecViewer[size_t(r)]->setCaption("");
        lblBinViewer[size_t(r)]->setCaption("");
    }
    Action = vcl::caMinimize;
}

void TfrmPLCIOCtrl::FormResize(vcl::TObject*)
{
    if (WindowState() == vcl::wsMinimized) {
        Timer1->setEnabled(false);
        Timer2->setEnabled(false);
        edtFileName->setText("");
        edtISize->setText("");
        edtQSize->setText("");
        edtMSize->setText("");
    }
    const bool engineer = std::filesystem::exists("plciomon.cfg");
    if (!engineer) pgctrlPLC->setActivePageIndex(0);
    tsPLCViewer->setTabVisible(engineer);
    tsPLCSnapshot->setTabVisible(engineer);
    tsPLCScope->setTabVisible(false);
}
