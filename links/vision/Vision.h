#pragma once
#include "links/vision/VDCommVision.h"
#include "links/vision/VitCommVision.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <functional>
#include <memory>

class TGlobalVariable;

// What the vision window reaches of other windows: the settings, the main window's machine
// values, the status dialog its waits run in, the unit-ID tester link, the hand-over thread, the
// PLC link, the error window, the lot start window and the host file link. The program binds them
// (BindVisionProgramLinks); an unbound one does nothing or answers its default.
struct TVisionLinks {
#define KV_FIELD(...) __VA_ARGS__;
#define KV_HOOK(name, ...) __VA_ARGS__ name;
#include "links/vision/VisionLinks.def"
#undef KV_HOOK
#undef KV_FIELD
};

// The vision window: owner of the two Vitrox links and the two Visdynamic links, a rolling log of
// vision traffic (newest on top, 100 lines, kept in "TEMP_VISION.RTF"), the handlers of every link
// event, the vision summary files ("Vision\<lot>.txt") and the lot sequences of lot start and end
// lot. Created once at start-up and kept for the whole run; GUI thread only.
//
// A sequence's waits run in the status dialog's modal loop, in which every link event is handled.
// A sequence started while one waits (a host-driven lot start arriving through another link) is
// refused with false. Lots, recipes and operator IDs that could break a vision frame are refused
// with a box before anything is sent; summary names must be plain file names.
class TfrmVision : public vcl::TForm {
public:
    explicit TfrmVision(vcl::TComponent* owner);
    ~TfrmVision() override;

    static constexpr int MaxLines = 100;

    vcl::TPanel* pnlTop;
    vcl::TButton* btnClose;
    vcl::TButton* btnClear;
    vcl::TRichEdit* txtREVision;

    std::unique_ptr<TVitCommVision> VitVision1;  // Tag 1, vision A
    std::unique_ptr<TVitCommVision> VitVision2;  // Tag 2, vision B
    std::unique_ptr<TVDCommVision> VDVision1;
    std::unique_ptr<TVDCommVision> VDVision2;

    TVisionLinks Links;

    AnsiString VisionFolder = "Vision\\";
    AnsiString SummaryFileNameA, SummaryFileNameB;
    bool LogChanged = false;

    bool OpenVision1Port();
    bool OpenVision2Port();
    void SetVisionLogDirectory(const AnsiString& dir);
    void AddLogLine(const AnsiString& line);
    bool WriteSummaryFile(const AnsiString& name, const AnsiString& text);

    // --- lot sequences ---
    bool StartNewLot(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotByTag(const AnsiString& lot, const AnsiString& recipe, int tag);
    bool StartNewLotRemote(const AnsiString& lot, const AnsiString& recipe);
    bool StartNewLotByTagRemote(const AnsiString& lot, const AnsiString& recipe, int tag);
    bool StartNewLotBothVisions(const AnsiString& lotA, const AnsiString& recipeA,
                                const AnsiString& lotB, const AnsiString& recipeB);
    bool StartNewLotBothVisionsRemote(const AnsiString& lotA, const AnsiString& recipeA,
                                      const AnsiString& lotB, const AnsiString& recipeB);
    bool StartNewLotWithEndPrefix(int vision, const AnsiString& lot, const AnsiString& recipe,
                                  const AnsiString& endPrefix);
    bool RequestBarcodeInspectionStatus();
    void EndLot(const AnsiString& summaryName);
    void EndLotByTag(const AnsiString& summaryName, int tag);
    void EndLotBothVisions(const AnsiString& summaryNameA, const AnsiString& summaryNameB);

    bool Waiting() const { return FWaiting; }

    // --- handlers ---
    void VitVision1CommTimeout(vcl::TObject* Sender);
    void VitVision1ReceivedLoadFileStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1ReceivedNewLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1ReceivedEndLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision1ReceivedSummary(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision1ReceivedUnitID(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision1ReceivedYieldLimit(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision1ReceivedBarcodeInspectionStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision1ReceivedLoadRecipePrefixMismatchStatus(vcl::TObject* Sender,
                                                          const AnsiString& vString);
    void VitVision2CommTimeout(vcl::TObject* Sender);
    void VitVision2ReceivedLoadFileStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision2ReceivedNewLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision2ReceivedEndLotStatus(vcl::TObject* Sender, bool vSuccess);
    void VitVision2InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision2ReceivedSummary(vcl::TObject* Sender, const AnsiString& vString);
    void VitVision2ReceivedLoadRecipePrefixMismatchStatus(vcl::TObject* Sender,
                                                          const AnsiString& vString);
    void VDVision1InvalidMsg(vcl::TObject* Sender, const AnsiString& vString);
    void VDVision1ReceivedTopVisionOverReject(vcl::TObject* Sender);
    void VDVision1ReceivedSideVisionOverReject(vcl::TObject* Sender);

    void FormShow(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);

private:
    enum class Wait { Ok, Failed };
    struct Names;
    struct NewLotSteps;

    TGlobalVariable* Settings() const;
    int Provider() const;
    bool VisionAActive() const;
    bool Twin() const;
    AnsiString NameA() const;      // "Vision A " on a twin machine, else "Vision "
    AnsiString LinkName1() const;  // "Vision A - " or "Vision - "
    bool OpenPort(int vision);
    // The window line and the link's communication log.
    void BothLogs(TVitCommVision* link, const AnsiString& text);
    void EndWait(vcl::TModalResult result);
    // Runs one wait in the status dialog: caption, message, then the link operation. Failed when
    // the dialog ended other than with OK.
    Wait WaitFor(const AnsiString& caption, const AnsiString& message,
                 const std::function<void()>& operation);
    // Refuses texts that cannot go into a vision frame, with a box; true when all are safe.
    bool FieldsSafe(const AnsiString& lot, const AnsiString& recipe, const AnsiString& caption);
    bool SummaryNameSafe(const AnsiString& name);
    AnsiString OperatorID() const;
    void SendNewLot(TVitCommVision& link, const AnsiString& lot);
    bool NewLotVisionA(const AnsiString& lot, const AnsiString& recipe, bool remote);
    bool NewLotVisionB(const AnsiString& lot, const AnsiString& recipe, bool remote);
    // The new-lot sequence on one vision, as the steps name it.
    bool NewLotSequence(const NewLotSteps& steps, const AnsiString& lot, const AnsiString& recipe);
    bool VisdynamicLotInfo(TVDCommVision& link, const AnsiString& lot, const AnsiString& recipe);
    void EndLotVisionA();
    void EndLotVisionB();
    void WriteNoReport(const AnsiString& fileName);
    void SaveLog();
    void Box(const AnsiString& text, const AnsiString& caption, int flags = 0);

    bool FWaiting = false;
    bool FSummaryWait = false;  // the running wait is for a summary
    vcl::TForm* FWaitDialog = nullptr;
    vcl::TModalResult FWaitResult = vcl::mrNone;
};

extern TfrmVision* frmVision;
