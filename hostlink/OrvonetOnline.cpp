#include "hostlink/OrvonetOnline.h"

#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "hostlink/LogLines.h"
#include "hostlink/OrvonetDebugger.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "station/Station.h"

#include <stdexcept>

TTfrmOrvonetOnline* TfrmOrvonetOnline = nullptr;

TTfrmOrvonetOnline::TTfrmOrvonetOnline(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TTfrmOrvonetOnline;
    Build(*this,
          FormRow("TfrmOrvonetOnline")
              .Caption("Orvonet Online Information")
              .FormStyle(fsMDIChild)
              .Bounds(200, 120, 640, 420),
          {
              VCL_ROW(pnlTop).Caption("").Align(alTop).Bounds(0, 0, 640, 41),
              VCL_ROW(btnClose)
                  .In("pnlTop")
                  .Caption("Close")
                  .Bounds(8, 8, 75, 25)
                  .OnClick(&F::btnCloseClick),
              VCL_ROW(btnClear)
                  .In("pnlTop")
                  .Caption("Clear Data")
                  .Bounds(88, 8, 75, 25)
                  .OnClick(&F::btnClearClick),
              VCL_ROW(btnSave)
                  .In("pnlTop")
                  .Caption("Save")
                  .Bounds(168, 8, 75, 25)
                  .OnClick(&F::btnSaveClick),
              VCL_ROW(btnDebugOrvonet)
                  .In("pnlTop")
                  .Caption("Debugger")
                  .Bounds(248, 8, 75, 25)
                  .OnClick(&F::btnDebugOrvonetClick),
              VCL_ROW(txtREOrvonet).Align(alClient).Init([](TRichEdit& e) {
                  e.setPlainText(true);
                  e.setReadOnly(true);
              }),
          });
}

void TTfrmOrvonetOnline::AddLogLine(const AnsiString& line)
{
    auto* lines = txtREOrvonet->Lines();
    if (lines->Count() >= kMaxLines) lines->Delete(kMaxLines - 1);
    lines->Insert(0, line);
    logChanged = true;
}

std::vector<AnsiString> TTfrmOrvonetOnline::LogLines(std::string_view text, bool* trimmed)
{
    // The file holds the newest line first: an oversized log keeps its newest lines.
    return hostlog::NewestLines(text, kMaxLines, trimmed);
}

AnsiString TTfrmOrvonetOnline::LogFolder()
{
    const TMainServices* main = StationMain();
    AnsiString folder = main ? main->StartDirectory : AnsiString();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += "\\";
    return folder;
}

AnsiString TTfrmOrvonetOnline::LogFile() { return LogFolder() + "Orvonet.RTF"; }

void TTfrmOrvonetOnline::SaveLines(const AnsiString& path) const
{
    txtREOrvonet->Lines()->SaveToFile(path);
}

void TTfrmOrvonetOnline::FormShow(vcl::TObject*)
{
    logChanged = false;
    const AnsiString file = LogFile();
    if (!FileExists(file)) {
        try {
            rtl::WriteFileAtomic(file, "");
        } catch (const std::exception&) {
            // Nothing to load; the pane keeps its lines.
        }
        return;
    }
    try {
        const std::string text = rtl::ReadWholeFile(file);
        bool trimmed = false;
        const std::vector<AnsiString> lines = LogLines(text, &trimmed);
        auto* pane = txtREOrvonet->Lines();
        pane->Clear();
        pane->AddStrings(lines);
        // An oversized log keeps its newest lines, in the file too.
        if (trimmed) SaveLines(file);
    } catch (const std::exception&) {
        try {
            SaveLines(file);
        } catch (const std::exception&) {
        }
    }
}

void TTfrmOrvonetOnline::btnCloseClick(vcl::TObject*) { Close(); }

void TTfrmOrvonetOnline::btnClearClick(vcl::TObject*)
{
    TMainServices* main = StationMain();
    const TGlobalVariable* g = main ? main->GlobalVar.get() : nullptr;
    if (!g || !g->PasswordOk || g->AccessLevel < 5) {
        if (main) main->SetCommandStatus("Master password is not valid ! ");
        return;
    }
    SaveLines(LogFile());
    txtREOrvonet->Lines()->Clear();
    logChanged = false;
}

void TTfrmOrvonetOnline::btnSaveClick(vcl::TObject*)
{
    const TMainServices* main = StationMain();
    const CStringTable* m = main ? main->StringTable.get() : nullptr;
    AnsiString name = "Orvonet" + StringReplace(DateToStr(Now()), "/", "", {rfReplaceAll}) + ".RTF";
    if (!vcl::Dialogs::InputQuery(m ? m->GetMsgSaveFile() : AnsiString("Save File"),
                                  m ? m->GetMsgFilename() : AnsiString("Filename"), name))
        return;
    // A copy lands beside the log, under a plain file name; any other name is refused.
    AnsiString safe;
    try {
        safe = rtl::SafeFileName(Trim(name));
    } catch (const rtl::EUnsafePath&) {
        vcl::Dialogs::MessageBox(
            "\"" + name + "\" is not a file name of the log folder; nothing saved.",
            "Orvonet Online", vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    SaveLines(LogFolder() + safe);
    vcl::Dialogs::MessageBox("Saved into file " + safe, "Orvonet Online", vcl::MB_OK);
}

void TTfrmOrvonetOnline::btnDebugOrvonetClick(vcl::TObject*)
{
    if (frmOrvonetDebugger) frmOrvonetDebugger->ShowModal();
}

void TTfrmOrvonetOnline::FormResize(vcl::TObject*)
{
    TMainServices* main = StationMain();
    const TGlobalVariable* g = main ? main->GlobalVar.get() : nullptr;
    if (!g || !g->PasswordOk || g->AccessLevel < 8) {
        setWindowState(vcl::wsMinimized);
        return;
    }
    main->RearrangeChildren();
}

void TTfrmOrvonetOnline::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    Action = vcl::caMinimize;
}

void TTfrmOrvonetOnline::FormDestroy(vcl::TObject*)
{
    if (!logChanged) return;
    try {
        SaveLines(LogFile());
    } catch (const std::exception&) {
        // The program is ending; the log of this run is lost rather than the end stopped.
    }
}
