#pragma once
#include "ui/main/ErrorMsgWindow.h"

#include <functional>
#include <optional>
#include <set>
#include <utility>

class CColletOrClamperActivation;

// What the variant error window reaches of its program; an unbound hook answers "not there".
struct TErrorMsgLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "ui/main/ErrorMsgLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The error window, variant build: the shared window with this build's postings. Every error it
// shows is also told to the SECS/GEM host (an alarm, cleared at the reset) and to the QM host (a
// typed error message), a PLC error of type "E" is charged to the collet or clamper the soft PLC
// names, and a program or link message may set the PLC link's alarm and stop requests. Created
// once at start-up and kept for the whole run; everything runs on the GUI thread (the worker
// thread comes through synchronised calls).
class TfrmErrorMsg : public TErrorMsgWindow {
public:
    explicit TfrmErrorMsg(vcl::TComponent* owner);
    ~TfrmErrorMsg() override;

    // What a window made now starts with; the program binds it before the forms are made.
    static TErrorMsgLinks& Wiring();
    TErrorMsgLinks Links;

    // The settings' current PLC error number, from the catalogue "error.DB".
    void ShowPlcError();
    // Error 1676 ("Kavron") and 1677 ("TcpIp"): errorType non-empty records the message in the
    // machine data with that type; alarm and stopRequest set the PLC link's flags.
    void PostProgramError(const AnsiString& text, const AnsiString& errorType, bool alarm,
                          bool stopRequest);
    void PostTcpIpError(const AnsiString& text, const AnsiString& errorType, bool alarm,
                        bool stopRequest);
    void ShowSelectedLine() override;

    // The turret module (1 to 3) and position of a collet or clamper number; false for 0.
    static bool ColletOrClamperPlace(int number, int& module, int& position);

protected:
    TPCPLC* Plc() const override;
    const CStringTable* Messages() const override;
    void SetMainResetEnabled(bool enabled) override;
    void ClearHostAlarms() override;

private:
    void PostMessage(int number, const AnsiString& sourceWord, const AnsiString& text,
                     const AnsiString& errorType, bool alarm, bool stopRequest);
    void SendToQMHost(const AnsiString& type, int number, const AnsiString& text);
    // A line into the list, the oldest let go past its bound.
    void AddLine(const AnsiString& line);
    void ChargeColletOrClamper(int number);
    bool SecsGemOnline() const { return Links.SecsGemOnline && Links.SecsGemOnline(); }
    // The host alarms (id, text) of the lines let go, cleared at the next reset.
    std::set<std::pair<AnsiString, AnsiString>> droppedAlarms_;
};

extern TfrmErrorMsg* frmErrorMsg;
