#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "temperature/ShinkoCommTC.h"

#include <functional>

class TGlobalVariable;

// What the program gives the temperature log before the forms are made: the settings object
// (the logged-in flag, the tape stations' activation).
struct TTemperatureLogWiring {
    std::function<TGlobalVariable*()> Globals;
};

// The temperature log window "Temperature Log", owner of the tape stations' controller link
// ShinkoTempCtrl: created at start-up, it loads the link's settings; the main window opens the
// port. The senders and the reader queue their command and return at once; each logs its outcome
// when it comes (and shows its failure box), the link's own lines of the exchange before it.
// A value the link refuses to send (out of 0 to 9999, low limit not below high) fails as a send
// does, with the reason logged. The newest line is on top; before each line the window keeps its
// 100 newest, so it shows at most 101. Nothing is saved; Close minimises it.
class TfrmTemperatureLog : public vcl::TForm {
public:
    using TCommandDone = TShinkoCommTC::TCommandDone;
    static constexpr int kKeptLines = 100;
    static constexpr const char* kController = "Shinko Temperature Controller";

    explicit TfrmTemperatureLog(vcl::TComponent* owner);
    ~TfrmTemperatureLog() override;

    static TTemperatureLogWiring& Wiring();

    vcl::TPanel* pnlTop;
    vcl::TBitBtn *btnClose, *btnClear;
    vcl::TButton* btnRetrievePV;
    vcl::TRichEdit* txtRETempController;
    TShinkoCommTC* ShinkoTempCtrl;
    AnsiString LogFolder;

    bool OpenControllerPort();
    void SendTapeSetValue(int n, TCommandDone done = {});
    void SendTapeHighLimit(int n, TCommandDone done = {});
    void SendTapeLowLimit(int n, TCommandDone done = {});
    void ReadTapePresentValue(int n, TCommandDone done = {});

    // The callers' rounds, each only while the link is activated and only for the activated
    // stations, 1 to 6 in turn: the system setup's OK (low limit, high limit, set value of each)
    // and a new or continued lot (the set values). The end of a lot walks its own stations.
    void SendActivatedLimitsAndSetValues();
    void SendActivatedSetValues();

    void AddLogLine(const AnsiString& source, const AnsiString& message);
    static AnsiString TapeSource(int n) { return "Tape " + std::to_string(n); }

    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void btnRetrievePVClick(vcl::TObject* Sender);
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;

    void ShinkoTempCtrlReceivedSetResponseMsg(vcl::TObject* Sender, bool vSuccess,
                                              int vSlaveAddress);
    void ShinkoTempCtrlReceivedGetResponseMsg(vcl::TObject* Sender, bool vSuccess,
                                              int vSlaveAddress, const AnsiString& vDataValue);
    void ShinkoTempCtrlReceivedErrorMsg(vcl::TObject* Sender, bool vSuccess, int vSlaveAddress,
                                        const AnsiString& vDataValue);
    void ShinkoTempCtrlInvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void ShinkoTempCtrlCommTimeout(vcl::TObject* Sender);
    void ShinkoTempCtrlErrorOccured(vcl::TObject* Sender, long dwErrorCode);

    // Leading blanks skipped, hex digits read up to the first other character; none gives 0.
    static int HexToInt(const AnsiString& text);

private:
    void SendValue(int n, const char* item, const char* what, TCommandDone done);
    void StorePresentValue(unsigned address, int value);
    bool StationActivated(int n) const;
    TGlobalVariable* Globals() const;
};

extern TfrmTemperatureLog* frmTemperatureLog;
