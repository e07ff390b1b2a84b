#pragma once
#include "platform/rtl/Clock.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <deque>
#include <functional>

class CPLCTape;
class TGlobalVariable;
class TPCPLC;

// What the QA tape sample dialog reaches outside itself. The program binds it once every window
// exists; a missing object makes the answer skip what needs it.
struct TQAResultLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/scan/QAResultLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// "QA Tape Sample Result": when a tape station has taped its QA sample, the machine is held and
// the operator aborts the station's reel (OK) or goes on taping (Cancel); either answer restarts
// automatic running. Shown without blocking by the worker thread's synchronised call. A station
// that reaches its sample while the question about another is open waits its turn, so no
// station's question is lost. GUI thread only.
class TfrmQAResultForm : public vcl::TForm {
public:
    explicit TfrmQAResultForm(vcl::TComponent* owner);

    vcl::TBevel* Bevel1 = nullptr;
    vcl::TLabel* lblResult = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;

    TQAResultLinks Links;

    // Asks about the station, or queues it while another station's question is shown.
    void ShowSamplingReached(unsigned station);
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // Waits 500 ms, then the main window's Auto-run handler.
    void RestartAutoRun(vcl::TObject* Sender);

    int Station() const { return StationNumber; }
    const std::deque<unsigned>& Waiting() const { return waiting_; }

    static AnsiString Question(unsigned station);

private:
    void Ask(unsigned station);
    void ReleaseHold();
    void Finish();

    int StationNumber = 0;
    std::deque<unsigned> waiting_;
};

extern TfrmQAResultForm* frmQAResultForm;
