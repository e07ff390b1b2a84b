#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "secsgem/SecsGemClient.h"

#include <functional>
#include <memory>

// What the program gives the SECS/GEM link before the forms are made: the settings object and
// the link's hooks into the machine, the windows and the lot. The log window adds its own two
// writers.
struct TSecsGemWiring {
    std::function<TGlobalVariable*()> Globals;
    TSecsGemLinks Links;
};

// The SECS/GEM log window "SECS / GEM Log", owner of the program's one SECS/GEM link: created at
// start-up with the other forms, it creates the link (which loads its settings) and connects it
// when the link is activated; the link goes with the window. Every trace line of the link comes
// here: AddLogLine always, AddDiagnosticLine while "Tcp Data Diagnostic" is ticked. The newest line
// is on top; before each line the window keeps its 50 newest, so it shows at most 51. Nothing is
// saved; Close minimises it, and while the link is not activated every resize minimises it again.
// The writers may be called from any thread: a line written elsewhere is queued to the GUI
// thread, in the order of its thread.
class TfrmSECSGEM : public vcl::TForm {
public:
    explicit TfrmSECSGEM(vcl::TComponent* owner);
    ~TfrmSECSGEM() override;

    static constexpr int kKeptLines = 50;

    // Filled by the program's start before the forms are made.
    static TSecsGemWiring& Wiring();

    vcl::TPanel* pnlTop;
    vcl::TBitBtn *btnClose, *btnClear;
    vcl::TCheckBox* cbTCPDiagnostic;
    vcl::TRichEdit* txtRESecsGEM;

    TSecsGemTHDataClientTCPIP* Client() const { return client_.get(); }

    void AddLogLine(const AnsiString& source, const AnsiString& text);
    void AddDiagnosticLine(const AnsiString& source, const AnsiString& text);

    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;

private:
    void WriteLine(const AnsiString& line);
    void Post(const AnsiString& source, const AnsiString& text, bool diagnostic);

    std::unique_ptr<TSecsGemTHDataClientTCPIP> client_;
    // Gone with the window: lines still queued find it and are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

extern TfrmSECSGEM* frmSECSGEM;
