/*
 * Shows the tape stations' controller traffic as log lines and turns the program's requests into
 * commands on the link it owns. A request goes to ShinkoTempCtrl with a callback, and the callback
 * logs the outcome, shows a box on failure and then calls the caller's done. The link's own events
 * come in separately through the handlers wired in the constructor; one of them stores the present
 * value a read brings back. Activation flags come from the global settings through Wiring, and
 * without them no station counts as activated.
 */
#include "temperature/TemperatureLogForm.h"

#include "core/GlobalVariable.h"
#include "core/LogWindowRows.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "temperature/ShinkoFrames.h"

TfrmTemperatureLog* frmTemperatureLog = nullptr;

// One wiring for the whole program, made at the first call, so it can be filled before a form
// exists.
TTemperatureLogWiring& TfrmTemperatureLog::Wiring()
{
    static TTemperatureLogWiring wiring;
    return wiring;
}

TfrmTemperatureLog::TfrmTemperatureLog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmTemperatureLog;
    std::vector<design::Row<F>> rows = logwindow::TopPanel<F>();
    rows.push_back(std::move(VCL_ROW(btnRetrievePV)
                                 .In("pnlTop")
                                 .Caption("Retrieve PV")
                                 .Bounds(200, 8, 90, 30)
                                 .Visible(false)
                                 .OnClick(&F::btnRetrievePVClick)));
    rows.push_back(logwindow::Text(&F::txtRETempController, "txtRETempController", "Courier New"));
    Build(*this, logwindow::Form("frmTemperatureLog", "Temperature Log"), rows);
    // The form is passed as owner, and the handlers below capture this; the destructor therefore
    // has to unhook them before the form's members go.
    ShinkoTempCtrl = new TShinkoCommTC(this);
    ShinkoTempCtrl->ComPort = 10;
    ShinkoTempCtrl->OnCommTimeout = [this](TObject* s) { ShinkoTempCtrlCommTimeout(s); };
    ShinkoTempCtrl->OnErrorOccured = [this](TObject* s, long c) {
        ShinkoTempCtrlErrorOccured(s, c);
    };
    ShinkoTempCtrl->OnReceivedSetResponseMsg = [this](TObject* s, bool ok, int a) {
        ShinkoTempCtrlReceivedSetResponseMsg(s, ok, a);
    };
    ShinkoTempCtrl->OnReceivedGetResponseMsg = [this](TObject* s, bool ok, int a,
                                                      const AnsiString& v) {
        ShinkoTempCtrlReceivedGetResponseMsg(s, ok, a, v);
    };
    ShinkoTempCtrl->OnReceivedErrorMsg = [this](TObject* s, bool ok, int a, const AnsiString& v) {
        ShinkoTempCtrlReceivedErrorMsg(s, ok, a, v);
    };
    ShinkoTempCtrl->OnInvalidMsg = [this](TObject* s, const AnsiString& v) {
        ShinkoTempCtrlInvalidMsg(s, v);
    };
    // Runs after ComPort is set to 10, so that number cannot overwrite anything the load puts
    // there.
    ShinkoTempCtrl->LoadFromRegistry();
    LogFolder = "TemperatureLog\\";
    // The folder name is relative, so it is looked up and made under the process's current
    // directory.
    if (!DirectoryExists(LogFolder)) ForceDirectories(LogFolder);
}

TfrmTemperatureLog::~TfrmTemperatureLog()
{
    // The link goes with the window's components, perhaps after its controls: from here on it
    // reports to nobody, and queued commands are dropped with it.
    ShinkoTempCtrl->OnCommTimeout = nullptr;
    ShinkoTempCtrl->OnErrorOccured = nullptr;
    ShinkoTempCtrl->OnReceivedSetResponseMsg = nullptr;
    ShinkoTempCtrl->OnReceivedGetResponseMsg = nullptr;
    ShinkoTempCtrl->OnReceivedErrorMsg = nullptr;
    ShinkoTempCtrl->OnInvalidMsg = nullptr;
    // Closed only after the handlers are cleared, so nothing the close reports can reach the log
    // control.
    ShinkoTempCtrl->CloseConnection();
}

TGlobalVariable* TfrmTemperatureLog::Globals() const
{
    return Wiring().Globals ? Wiring().Globals() : nullptr;
}

bool TfrmTemperatureLog::StationActivated(int n) const
{
    const TGlobalVariable* g = Globals();
    if (!g) return false;
    const bool on[] = {g->ActivatedTS1, g->ActivatedTS2, g->ActivatedTS3,
                       g->ActivatedTS4, g->ActivatedTS5, g->ActivatedTS6};
    // The range test comes before on[n - 1], so a number outside 1 to 6 gives false and never
    // indexes the array.
    return n >= 1 && n <= 6 && on[n - 1];
}

void TfrmTemperatureLog::AddLogLine(const AnsiString& source, const AnsiString& message)
{
    vcl::TRichEditStrings* lines = txtRETempController->Lines();
    const int count = lines->Count();
    // Deletes at the same index each time because the lines below move up. With 101 lines the loop
    // runs once and leaves 100, and the insert makes it 101 again.
    for (int i = kKeptLines; i < count; ++i) lines->Delete(kKeptLines);
    // Read once for both parts, so date and time cannot fall on different sides of midnight.
    const TDateTime now = Now();
    lines->Insert(0, DateToStr(now) + " " + TimeToStr(now) + " @# " + source + " : " + message);
}

bool TfrmTemperatureLog::OpenControllerPort() { return ShinkoTempCtrl->OpenControllerPort(); }

void TfrmTemperatureLog::SendValue(int n, const char* item, const char* what, TCommandDone done)
{
    const std::string refusal = ShinkoTempCtrl->ValueRefusal(n);
    // A refused value is still handed to the link below, so that the caller's done gets its
    // failure the usual way; this line only adds the reason.
    if (!refusal.empty()) AddLogLine(TapeSource(n), "Not sent: " + refusal);
    // The callback may run after this method has returned, so it holds copies. Of what it copies
    // only the pointer: pass a string literal or other text that outlives the command.
    ShinkoTempCtrl->SendTapeValue(n, item, [this, n, what, done](bool ok) {
        const AnsiString text =
            AnsiString(ok ? "Success" : "Fail") + " to set " + what + " value !";
        // The box comes first: the log line and the caller's done follow once it returns.
        if (!ok) vcl::Dialogs::MessageBox(text, TapeSource(n), vcl::MB_OK | vcl::MB_ICONERROR);
        AddLogLine(TapeSource(n), text);
        if (done) done(ok);
    });
}

void TfrmTemperatureLog::SendTapeSetValue(int n, TCommandDone done)
{
    SendValue(n, shinko::kItemSetValue, "SV", std::move(done));
}

void TfrmTemperatureLog::SendTapeHighLimit(int n, TCommandDone done)
{
    SendValue(n, shinko::kItemHighLimit, "High Limit", std::move(done));
}

void TfrmTemperatureLog::SendTapeLowLimit(int n, TCommandDone done)
{
    SendValue(n, shinko::kItemLowLimit, "Low Limit", std::move(done));
}

void TfrmTemperatureLog::ReadTapePresentValue(int n, TCommandDone done)
{
    // The callback learns only whether the read worked. The temperature itself comes through
    // ShinkoTempCtrlReceivedGetResponseMsg, so done should take it from the link.
    ShinkoTempCtrl->ReadTapePresentValue(n, [this, n, done](bool ok) {
        const AnsiString text = ok ? "Success to get PV value !" : "Fail to get PV value !";
        if (!ok) vcl::Dialogs::MessageBox(text, TapeSource(n), vcl::MB_OK | vcl::MB_ICONERROR);
        AddLogLine(TapeSource(n), text);
        if (done) done(ok);
    });
}

void TfrmTemperatureLog::SendActivatedLimitsAndSetValues()
{
    // With the link off the whole round is skipped, so the stations do not each report a failure.
    if (!ShinkoTempCtrl->Activate) return;
    for (int n = 1; n <= 6; ++n) {
        if (!StationActivated(n)) continue;
        // With stations 1 and 3 activated, six commands are queued: low, high and set value of 1,
        // then the same of 3.
        SendTapeLowLimit(n);
        SendTapeHighLimit(n);
        SendTapeSetValue(n);
    }
}

void TfrmTemperatureLog::SendActivatedSetValues()
{
    if (!ShinkoTempCtrl->Activate) return;
    for (int n = 1; n <= 6; ++n)
        if (StationActivated(n)) SendTapeSetValue(n);
}

int TfrmTemperatureLog::HexToInt(const AnsiString& text)
{
    // Empty or all-blank text gives npos, which is past the size, so the loop does not run and the
    // result is 0.
    std::size_t i = text.find_first_not_of(' ');
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned d;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        else
            break;
        // "0708" goes 0, 7, 112, 1800. More than eight digits wrap in the unsigned value, so the
        // last eight count, and "FFFFFFFF" comes back as -1.
        value = value * 16 + d;
    }
    return int(value);
}

void TfrmTemperatureLog::StorePresentValue(unsigned address, int value)
{
    // An address outside the six stations is dropped without a log line. A negative one arrives
    // here as a very large unsigned number, so the upper test catches it.
    if (address < 1 || address > 6) return;
    ShinkoTempCtrl->SetTapePresentValue(int(address), value);
    AddLogLine(TapeSource(int(address)), "Temperature Value: " + std::to_string(unsigned(value)));
}

void TfrmTemperatureLog::ShinkoTempCtrlReceivedSetResponseMsg(vcl::TObject*, bool vSuccess,
                                                              int vSlaveAddress)
{
    AddLogLine(TapeSource(vSlaveAddress),
               AnsiString(vSuccess ? "Success" : "Fail") + " to receive SET respond message ! ");
}

void TfrmTemperatureLog::ShinkoTempCtrlReceivedGetResponseMsg(vcl::TObject*, bool vSuccess,
                                                              int vSlaveAddress,
                                                              const AnsiString& vDataValue)
{
    // Goes before the receipt line; as new lines are put on top, the temperature then stands just
    // below it.
    StorePresentValue(unsigned(vSlaveAddress), HexToInt(vDataValue));
    AddLogLine(TapeSource(vSlaveAddress),
               AnsiString(vSuccess ? "Success" : "Fail") + " to receive GET respond message !!");
}

void TfrmTemperatureLog::ShinkoTempCtrlReceivedErrorMsg(vcl::TObject*, bool, int vSlaveAddress,
                                                        const AnsiString& vDataValue)
{
    // The code is used twice, as a number and as the key of its text: "3" gives "Error 3 - Setting
    // outside the setting range". For a code without a text the line ends after the dash.
    const AnsiString text =
        "Error " + std::to_string(HexToInt(vDataValue)) + " - " + shinko::RefusalText(vDataValue);
    AddLogLine(TapeSource(vSlaveAddress), text);
    vcl::Dialogs::MessageBox(text, TapeSource(vSlaveAddress), vcl::MB_OK | vcl::MB_ICONWARNING);
}

void TfrmTemperatureLog::ShinkoTempCtrlInvalidMsg(vcl::TObject*, const AnsiString& vString)
{
    const AnsiString text = "Invalid message from Temperature Controller !(" + vString + ")";
    AddLogLine(kController, text);
    vcl::Dialogs::MessageBox(text, kController, vcl::MB_OK);
}

void TfrmTemperatureLog::ShinkoTempCtrlCommTimeout(vcl::TObject*)
{
    AddLogLine(kController, "Communication timeout !");
    vcl::Dialogs::MessageBox("Communication Timeout !", kController, vcl::MB_OK);
}

void TfrmTemperatureLog::ShinkoTempCtrlErrorOccured(vcl::TObject*, long dwErrorCode)
{
    // Logged without a box, unlike a timeout or an invalid message, so these errors do not stop
    // the operator.
    AddLogLine(kController, "Error Code: " + std::to_string(dwErrorCode));
}

void TfrmTemperatureLog::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmTemperatureLog::btnClearClick(vcl::TObject*) { txtRETempController->Clear(); }

void TfrmTemperatureLog::btnRetrievePVClick(vcl::TObject*)
{
    ReadTapePresentValue(1);
    ReadTapePresentValue(2);
}

void TfrmTemperatureLog::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Closing only minimises, so the form lives on and with it the link and its queued commands.
    Action = vcl::caMinimize;
}

void TfrmTemperatureLog::FormResize(vcl::TObject*)
{
    const TGlobalVariable* g = Globals();
    // While nobody is logged in, a restored window is minimised again. The state test keeps the
    // resize that minimising itself brings from asking for it once more.
    if (g && !g->PasswordOk && WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TfrmTemperatureLog::FormDestroy(vcl::TObject*)
{
    if (!ShinkoTempCtrl->Connected()) return;
    // The buffers are cleared while the port is still open. A failure is shown but does not keep
    // the connection from being closed.
    if (!ShinkoTempCtrl->ClearCommBuffer(true, true))
        vcl::Dialogs::MessageBox("Shinko Temperature Controller COM Port can't reset !",
                                 kController, vcl::MB_OK);
    ShinkoTempCtrl->CloseConnection();
}
