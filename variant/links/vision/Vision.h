#pragma once
#include "links/vision/VDCommVision.h"
#include "links/vision/VitCommVision.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "visiontcp/VisionTCPIP.h"

#include <functional>
#include <memory>

class TGlobalVariable;

// What the vision window reaches of other windows: the settings, the main window's machine type
// and status text, the host file link's machine ID, the PLC link's stop request and the error
// window. The program binds them; an unbound one does nothing or answers its default.
struct TVisionFormLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/vision/VisionLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The vision window, variant build: owner of the two Vitrox links, the two Visdynamic links and
// the vision PC's TCP link, a log of vision traffic in memory only (newest on top), the vision
// summary files ("Vision\<lot>.txt") and the lot sequences of lot start and end lot. Created once
// at start-up and kept for the whole run; GUI thread only.
//
// The sequences wait on the serial links themselves (each command up to 10 s, the summary up to
// 20 s), during which the GUI keeps running. A lot command that arrives meanwhile (a host-driven
// lot start, a second click) is refused with false and a status text; the waiting sequence is
// never entered twice.
class TfrmVision : public vcl::TForm {
public:
    explicit TfrmVision(vcl::TComponent* owner);
    ~TfrmVision() override;

    // A vision TCP line first trims the window to this many lines.
    static constexpr int TcpMaxLines = 50;
    static constexpr const char* BusyText = "Vision is busy with another lot command, please wait.";

    // The vision PC link's hooks other than the two log lines, which the form binds itself; set
    // by the program before the form is made (unset: none bound).
    static std::function<TVisionLinks()>& TcpLinkHooks();

    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TCheckBox* cbVisionTcpIpResultDiagnostic;
    vcl::TRichEdit* txtREVision;

    std::unique_ptr<TVitCommVision> VitVision1;  // vision A
    std::unique_ptr<TVitCommVision> VitVision2;  // vision B
    std::unique_ptr<TVDCommVision> VDVision1;
    std::unique_ptr<TVDCommVision> VDVision2;
    // The vision PC link, made by the constructor; it lives as long as the form (to program end).
    TVisionTCPIP* VisionTCPIP() const { return FVisionTCPIP.get(); }
    // The hooks the link was made with, its two log writers among them (the start-up census).
    const TVisionLinks& TcpLinksMade() const { return FTcpLinks; }

    TVisionFormLinks Links;

    AnsiString VisionFolder = "Vision\\";
    AnsiString SummaryFileNameA, SummaryFileNameB;

    bool OpenVision1Port();
    bool OpenVision2Port();
    bool WriteSummaryFile(const AnsiString& name, const AnsiString& text);
    // A link or sequence line: date, time, ": " and the text, on top; never trimmed.
    void AddLogLine(const AnsiString& text);
    // The vision PC link's lines: always, and only while "TCP Diagnostic" is ticked.
    void AddTcpLine(const AnsiString& source, const AnsiString& text);
    void AddTcpDiagnosticLine(const AnsiString& source, const AnsiString& text);

    // --- lot sequences ---
    bool StartNewLot(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotRemote(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotVisionA(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotVisionB(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotVisionARemote(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotVisionBRemote(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotBothVisions(const AnsiString& lotA, const AnsiString& recipeA,
                                const AnsiString& lotB, const AnsiString& recipeB);
    bool NewLotVisionA(const AnsiString& lot, const AnsiString& recipe);
    bool NewLotVisionARemote(const AnsiString& lot, const AnsiString& recipe);
    bool NewLotVisionB(const AnsiString& lot, const AnsiString& recipe);
    bool NewLotVisionBRemote(const AnsiString& lot, const AnsiString& recipe);
    void EndLot(const AnsiString& summaryName);
    void EndLotBothVisions(const AnsiString& summaryNameA, const AnsiString& summaryNameB);
    void EndLotVisionA();
    void EndLotVisionB();
    bool NewLotTcp(const AnsiString& a, const AnsiString& b, const AnsiString& c);
    bool EndLotTcp();

    // A lot sequence waits on a vision.
    bool Busy() const { return FBusy; }

    // --- handlers ---
    void VitVision1CommTimeout(vcl::TObject* Sender);
    void VitVision1ReceivedLoadFileStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1ReceivedNewLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1ReceivedEndLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision1ReceivedSummary(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision2CommTimeout(vcl::TObject* Sender);
    void VitVision2ReceivedLoadFileStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision2ReceivedNewLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision2ReceivedEndLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision2InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision2ReceivedSummary(vcl::TObject* Sender, const AnsiString& vString);
    void VDVision1InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void VDVision1ReceivedTopVisionOverReject(vcl::TObject* Sender);
    void VDVision1ReceivedSideVisionOverReject(vcl::TObject* Sender);

    void FormResize(vcl::TObject* Sender) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);

private:
    struct NewLotSteps;

    TGlobalVariable* Settings() const;
    int Provider() const;
    bool VisionAActive() const;
    bool Twin() const;
    AnsiString NameA() const;  // "Vision A " on a twin machine, else "Vision "
    AnsiString OperatorID() const;
    AnsiString MachineID() const;
    bool OpenPort(int vision);
    // False (with the status text) while another sequence waits; else marks one running.
    bool Enter();
    bool Sequence(const std::function<bool()>& run);
    bool NewLotSequence(const NewLotSteps& steps, const AnsiString& lot, const AnsiString& recipe);
    void EndLotSequence(TVitCommVision& link, const AnsiString& name, const AnsiString& summaryFile,
                        const AnsiString& failedText, const AnsiString& failedCaption,
                        const AnsiString& noSummaryLine);
    void WriteNoReport(const AnsiString& fileName);
    void OverReject(const AnsiString& text, bool side);
    void Box(const AnsiString& text, const AnsiString& caption);
    void CloseLinks();

    TVisionLinks FTcpLinks;
    std::unique_ptr<TVisionTCPIP> FVisionTCPIP;
    bool FBusy = false;
};

extern TfrmVision* frmVision;
