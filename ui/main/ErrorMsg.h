#pragma once
#include "station/Station.h"
#include "ui/main/ErrorLine.h"
#include "ui/main/ErrorMsgWindow.h"

#include <functional>
#include <memory>

// What the error window reaches beyond the main window and the tester form: the machine's error
// statistics and the two daily logs of the stop postings. The program binds the parts that exist;
// an empty statistics call means the statistics are not part of this program and are passed
// over, a statistics call that answers false means the statistics object is missing (a box).
struct TErrorMsgLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/main/ErrorMsgLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The error window: the soft PLC's errors and the program's error-level messages, each as one
// line in its list and in the error history, the error's words and its two pictures, the machine's
// stop and alarm requests, the error statistics, the QM host's error report and the Reset Error
// button. Created once at start-up and kept for the whole run; everything runs on the GUI thread
// (the worker thread comes through synchronised calls).
class TfrmErrorMsg : public TErrorMsgWindow, public IErrorPoster {
public:
    explicit TfrmErrorMsg(vcl::TComponent* owner);
    ~TfrmErrorMsg() override;

    TErrorMsgLinks Links;

    // Catalogue postings: the record of the number in "error.DB".
    void ShowPlcError();  // the settings' current PLC error number
    void PostErrorByNumber(short errorNo, bool stopRequest) override;
    void PostErrorWithText(short errorNo, const AnsiString& text, bool stopRequest) override;
    // Program messages, without the catalogue.
    void PostProgramError(const AnsiString& text) override;
    void PostTcpIpError(const AnsiString& text) override;
    void PostRs232Error(const AnsiString& text) override;
    void PostLifespanWarning(const AnsiString& text);
    void PostLifespanLimitStop(const AnsiString& text);
    void PostBinSlipStop(const AnsiString& text);
    // The last number given to a catalogue posting.
    short LastPostedError = 0;

    void ShowSelectedLine() override;

protected:
    TPCPLC* Plc() const override;
    const CStringTable* Messages() const override;
    void SetMainResetEnabled(bool enabled) override;

private:
    enum class Catalogue { Plc, ByNumber, WithText };
    void PostFromCatalogue(Catalogue kind, int number, const AnsiString& text, bool stopRequest);
    void PostMessage(int number, const AnsiString& sourceWord, const AnsiString& labelPiece,
                     const AnsiString& text);
    void PostStop(const AnsiString& text, const std::function<void(const AnsiString&)>& dailyLog,
                  const AnsiString& dailyLine);
    void SendToQMHost(const AnsiString& type, int number);
    void AddLine(const AnsiString& line);
};

extern TfrmErrorMsg* frmErrorMsg;
