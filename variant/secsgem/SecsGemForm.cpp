/*
 * Shows the link's trace lines in a rich edit and owns the link that produces them. The
 * constructor builds the controls, hands the link two writers bound to this window, then connects
 * it if it is activated. Both writers go through Post, which writes directly on the GUI thread and
 * queues from any other. Queued lines carry a weak token to alive_, so those that arrive after the
 * window has gone are dropped.
 */
#include "secsgem/SecsGemForm.h"

#include "core/LogWindowRows.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Threads.h"

TfrmSECSGEM* frmSECSGEM = nullptr;

TSecsGemWiring& TfrmSECSGEM::Wiring()
{
    static TSecsGemWiring wiring;
    return wiring;
}

TfrmSECSGEM::TfrmSECSGEM(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmSECSGEM;
    std::vector<design::Row<F>> rows = logwindow::TopPanel<F>();
    rows.push_back(std::move(VCL_ROW(cbTCPDiagnostic)
                                 .In("pnlTop")
                                 .Caption("Tcp Data Diagnostic")
                                 .Hint("To activate diagnostic mode to display RS232 test result "
                                       "if this option is selected")
                                 .Bounds(208, 14, 160, 17)));
    rows.push_back(logwindow::Text(&F::txtRESecsGEM, "txtRESecsGEM", "Courier New"));
    Build(*this, logwindow::Form("frmSECSGEM", "SECS / GEM Log"), rows);
    TSecsGemWiring& wiring = Wiring();
    // A copy, so the shared wiring never holds writers that capture this window.
    TSecsGemLinks links = wiring.Links;
    links.AddLogLine = [this](const AnsiString& s, const AnsiString& t) { AddLogLine(s, t); };
    links.AddDiagnosticLine = [this](const AnsiString& s, const AnsiString& t) {
        AddDiagnosticLine(s, t);
    };
    client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
        wiring.Globals ? wiring.Globals() : nullptr, std::move(links));
    if (client_->Activate) client_->Connect();
}

// Also runs after FormDestroy, where both steps do no harm a second time. The reset is explicit
// because members die in reverse order: alive_ would go before client_, yet Post still reads it
// for lines the link writes while it goes.
TfrmSECSGEM::~TfrmSECSGEM()
{
    *alive_ = false;
    client_.reset();
}

void TfrmSECSGEM::FormDestroy(vcl::TObject*)
{
    // The link saves its settings and disconnects as it goes.
    *alive_ = false;
    client_.reset();
}

void TfrmSECSGEM::WriteLine(const AnsiString& line)
{
    vcl::TRichEditStrings* lines = txtRESecsGEM->Lines();
    const int count = lines->Count();
    // Each deletion moves the later lines up, so the index stays at 50: with 53 lines, index 50 is
    // deleted three times.
    for (int i = kKeptLines; i < count; ++i) lines->Delete(kKeptLines);
    lines->Insert(0, line);
}

void TfrmSECSGEM::Post(const AnsiString& source, const AnsiString& text, bool diagnostic)
{
    // The box is read on the GUI thread only: a line from another thread is judged when it
    // arrives there.
    if (vcl::IsGuiThread() && diagnostic && !cbTCPDiagnostic->Checked()) return;
    // Stamped before queueing, so the time is that of the call and not of its display.
    const AnsiString line = TimeToStr(Now()) + ": " + source + " | " + text;
    if (vcl::IsGuiThread()) {
        WriteLine(line);
        return;
    }
    std::weak_ptr<bool> token = alive_;
    vcl::Queue([this, token, line, diagnostic] {
        const auto alive = token.lock();
        // Both tests are needed: after FormDestroy the token still locks but its flag is false.
        if (alive && *alive && (!diagnostic || cbTCPDiagnostic->Checked())) WriteLine(line);
    });
}

void TfrmSECSGEM::AddLogLine(const AnsiString& source, const AnsiString& text)
{
    Post(source, text, false);
}

void TfrmSECSGEM::AddDiagnosticLine(const AnsiString& source, const AnsiString& text)
{
    Post(source, text, true);
}

void TfrmSECSGEM::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmSECSGEM::btnClearClick(vcl::TObject*) { txtRESecsGEM->Clear(); }

void TfrmSECSGEM::FormClose(vcl::TObject*, vcl::TCloseAction& Action) { Action = vcl::caMinimize; }

// The link may be absent here, before the constructor has made it or after FormDestroy.
void TfrmSECSGEM::FormResize(vcl::TObject*)
{
    if (client_ && !client_->Activate && WindowState() != vcl::wsMinimized)
        setWindowState(vcl::wsMinimized);
}
