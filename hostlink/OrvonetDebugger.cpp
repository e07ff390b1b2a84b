/*
 * Builds a fixed-size modal dialog from a table and closes it again. The constructor hands Build
 * one row for the form and one per control, each giving its place and, for a button, its handler.
 * Setting a modal result is what ends the ShowModal loop.
 */
#include "hostlink/OrvonetDebugger.h"

#include "platform/vcl/Design.h"

// Null until the code that makes the form assigns it; the constructor does not.
TfrmOrvonetDebugger* frmOrvonetDebugger = nullptr;

TfrmOrvonetDebugger::TfrmOrvonetDebugger(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmOrvonetDebugger;
    // BorderIcons(0) leaves the title bar without a close box, so btnClose is the visible way out.
    Build(
        *this,
        FormRow("frmOrvonetDebugger")
            .Caption("Orvonet Online Debugger")
            .Bounds(250, 150, 520, 400)
            .BorderStyle(bsDialog)
            .BorderIcons(0),
        {
            VCL_ROW(Memo).Bounds(8, 8, 400, 350).Init([](TMemo& m) { m.setScrollBars(ssBoth); }),
            VCL_ROW(lblMaxLines).Caption("Maximum Lines").Bounds(416, 8, 96, 16),
            VCL_ROW(txtMaxLines).Caption("150").Bounds(416, 28, 50, 21),
            VCL_ROW(btnSetMaxLines)
                .Caption("Set")
                .Bounds(470, 26, 40, 25)
                .OnClick(&F::btnSetMaxLinesClick),
            VCL_ROW(btnSync).Caption("Sync").Bounds(416, 64, 94, 25).OnClick(&F::btnSyncClick),
            VCL_ROW(btnUnsync)
                .Caption("UnSync")
                .Bounds(416, 96, 94, 25)
                .OnClick(&F::btnUnsyncClick),
            VCL_ROW(btnFlush).Caption("Flush").Bounds(416, 128, 94, 25).OnClick(&F::btnFlushClick),
            VCL_ROW(btnClose).Caption("Close").Bounds(416, 330, 94, 25).OnClick(&F::btnCloseClick),
        });
}

void TfrmOrvonetDebugger::btnCloseClick(vcl::TObject*) { setModalResult(vcl::mrCancel); }
