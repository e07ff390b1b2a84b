#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "model/CFTVarianceCount.h"

#include <array>
#include <functional>
#include <memory>

class CBinSorter;
class COtherRejectBinSorter;
class CTapeStation;
class TPCPLC;
struct TCycleDisplay;
class TwButton;

// What the count form reaches of other windows, each looked up at the call: the main window's
// machine type, login, PLC link; the tester form's bin model and tape stations; the lot-start
// form's print dialog. The program's peers read the windows' global pointers; a missing window
// answers null (or 0, false) and the form skips what needs it.
class IVarianceCountPeers {
public:
    virtual ~IVarianceCountPeers() = default;
    virtual int MachineType() const = 0;
    virtual bool LoggedIn() const = 0;
    virtual TPCPLC* PCPLC() const = 0;
    virtual CBinSorter* BinSorter() const = 0;
    virtual COtherRejectBinSorter* OtherRejectBinSorter() const = 0;
    virtual CVisionRejectBinSorter* VisionRejectBinSorter() const = 0;
    // Station 1 to 12.
    virtual CTapeStation* TapeStation(int n) const = 0;
    // The lot-start form's print dialog; null when it has none (the form then uses its own).
    virtual vcl::TPrintDialog* PrintDialog() const = 0;
    // What the worker cycle last handed to the screens; null before the cycle exists.
    virtual const TCycleDisplay* CycleDisplay() const { return nullptr; }
};

// The input/output count screen ("Input and Output Count"): the insertion counts of sides A and
// B against every output, with a reset or retest button beside each counter and bin. Created once
// at start-up and kept for the whole run (closing minimises it); it owns the count engine.
class TTfrmVarianceCount : public vcl::TForm {
public:
    explicit TTfrmVarianceCount(vcl::TComponent* owner,
                                std::unique_ptr<IVarianceCountPeers> peers = nullptr);
    ~TTfrmVarianceCount() override;

    // The peers of a form made without its own: the program's (the main window, the tester form
    // and the lot-start form), set by the composition root (app/bindings) before the forms are
    // made. Unset, such a form reaches nothing.
    static std::function<std::unique_ptr<IVarianceCountPeers>()> ProgramPeers;

    // The count engine for machine types 0 to 5; null for any other type.
    std::unique_ptr<CCFTVarianceCount> VarianceCount;

    // The names of the 40 vision-reject bins into the captions of their rows.
    void ShowVisionRejectBinNames();

    // Bin n's label in the reset question, and the engine's side and index for it, by machine
    // type (twin machine: bins 65 to 128 are side B's 1 to 64).
    struct BinAddress {
        AnsiString label;
        unsigned side;
        unsigned index;
    };
    static BinAddress AddressOfBin(int machineType, int n);

    // ---- controls ----
    vcl::TPanel* pnlTop = nullptr;
    TwButton* btnClose = nullptr;
    vcl::TButton* btnReprint = nullptr;
    vcl::TPanel* pnlMiddle = nullptr;
    vcl::TGroupBox* grpInputCount = nullptr;
    vcl::TLabel* lblInsertionA = nullptr;
    vcl::TEdit* edtInsertionA = nullptr;
    vcl::TLabel* lblInsertionB = nullptr;
    vcl::TEdit* edtInsertionB = nullptr;
    vcl::TGroupBox* grpOutputCount = nullptr;
    vcl::TPageControl* PageControl1 = nullptr;
    vcl::TTabSheet* tabOtherOutput = nullptr;
    vcl::TTabSheet* tabVisionRejectBinA1 = nullptr;
    vcl::TTabSheet* tabVisionRejectBinA2 = nullptr;
    vcl::TTabSheet* tabVisionRejectBinB1 = nullptr;
    vcl::TTabSheet* tabVisionRejectBinB2 = nullptr;
    vcl::TTabSheet* tsTapeStation = nullptr;
    vcl::TTabSheet* tsSorterBinA = nullptr;
    vcl::TTabSheet* tsSorterBinB = nullptr;
    vcl::TTabSheet* tsSorterBin129to192 = nullptr;
    vcl::TTabSheet* tsSorterBin193to256 = nullptr;
    vcl::TTabSheet* tabSummary = nullptr;
    vcl::TGroupBox* grpOutput1 = nullptr;
    vcl::TGroupBox* grpOutput2 = nullptr;
    // The "Other Output" rows: side A's nine (QA bin, O/S reject, clear-bin turret, clear-bin
    // clamper, top, 3D/5S and bottom vision reject, turret and turntable retest), then side B's.
    static constexpr size_t OtherRows = 18;
    std::array<vcl::TPanel*, OtherRows> OtherPanels{};
    std::array<vcl::TLabel*, OtherRows> OtherLabels{};
    std::array<vcl::TEdit*, OtherRows> OtherEdits{};
    std::array<vcl::TButton*, OtherRows> OtherRetestButtons{};
    vcl::TGroupBox* grpVisionRejectA1 = nullptr;
    vcl::TGroupBox* grpVisionRejectA2 = nullptr;
    vcl::TGroupBox* grpVisionRejectB1 = nullptr;
    vcl::TGroupBox* grpVisionRejectB2 = nullptr;
    // Vision-reject rows A1 to A20, then B1 to B20.
    std::array<vcl::TPanel*, 40> pnlVisionReject{};
    std::array<vcl::TLabel*, 40> lblVisionReject{};
    std::array<vcl::TEdit*, 40> edtVisionRejectBin{};
    std::array<vcl::TButton*, 40> btnVisionRetest{};
    vcl::TLabel* lblTapeStationAccumulatedCount = nullptr;
    vcl::TGroupBox* grpTapeCount1 = nullptr;
    vcl::TGroupBox* grpTapeCount2 = nullptr;
    std::array<vcl::TLabel*, 6> lblTapeTitles{};  // "Tape Station", "Qty", "Empty Pocket" of each
    std::array<vcl::TLabel*, 12> lblTS{};
    std::array<vcl::TEdit*, 12> edtTS{};
    std::array<vcl::TEdit*, 12> edtEmptyPocket{};
    std::array<vcl::TLabel*, 4> lblSorterHeadings{};
    vcl::TGroupBox* grpSorterBin1 = nullptr;
    vcl::TGroupBox* GroupBox1 = nullptr;
    vcl::TGroupBox* GroupBox2 = nullptr;
    vcl::TGroupBox* GroupBox3 = nullptr;
    std::array<vcl::TLabel*, 72> lblSorterColumns{};  // "Bin", "Qty", "Reset" of six columns a page
    std::array<vcl::TLabel*, 256> lblBin{};
    std::array<vcl::TStaticText*, 256> lblBinQty{};
    std::array<vcl::TButton*, 256> btnResetBin{};
    vcl::TRichEdit* vSummary1 = nullptr;
    vcl::TRichEdit* vSummary2 = nullptr;
    vcl::TTimer* tmrRefresh = nullptr;

    // ---- handlers ----
    void FormCreate(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormResize(vcl::TObject* Sender) override;
    void FormDestroy(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnReprintClick(vcl::TObject* Sender);
    // One handler per kind of button: it finds its member by the sender.
    void btnResetBinClick(vcl::TObject* Sender);
    void btnOtherRetestClick(vcl::TObject* Sender);
    void btnVisionRetestClick(vcl::TObject* Sender);
    void edtHintMouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);

    // Copies the counts the worker cycle left in its display state into the edits, only the
    // texts that changed (the refresh timer's 200 ms tick).
    void RefreshCounts();

    void ShowSorterBinPages129To256();
    void LayoutDualDrawer128Bins();

    const IVarianceCountPeers& Peers() const { return *peers_; }

private:
    void Design();
    void ResetBin(int n);
    void RetestOther(size_t row);
    void RetestVisionBin(unsigned side, unsigned n);

    std::unique_ptr<IVarianceCountPeers> peers_;
    // Used when the lot-start form has no print dialog of its own; owned by the form.
    vcl::TPrintDialog* ownPrintDialog_ = nullptr;
    bool resizing_ = false;
};

extern TTfrmVarianceCount* TfrmVarianceCount;
