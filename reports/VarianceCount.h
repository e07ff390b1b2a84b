#pragma once
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"
#include "model/CFTVarianceCount.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBinSorter;
class COtherRejectBinSorter;
class CTapeStation;
class TPCPLC;
struct TCycleDisplay;
class TwButton;
class TTfrmVarianceCount;
namespace vcl::design {
template <class F>
class Row;
}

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

    // ---- the reject-class pages (the variant program's only) ----
    // What the worker cycle last handed to side A's reject-class edits (in the class table's
    // order) and to the three variance counters; nulls before the cycle exists. The form puts a
    // retested class's colour back here too, so the next refresh does not bring the alert back.
    struct RejectClassDisplay {
        const AnsiString* text = nullptr;
        vcl::TColor* colour = nullptr;
        size_t count = 0;
        const AnsiString* variance = nullptr;  // vision, test, clear bin
    };
    virtual RejectClassDisplay RejectClasses() const { return {}; }
    // The vision PC link's "ConnectVision" setting, and a retest told to the vision PC (false
    // when the link's socket is not active or there is no link).
    virtual bool ConnectVision() const { return false; }
    virtual bool SendVisionRetest(const AnsiString& visionId, int bin, int quantity) const
    {
        (void)visionId, (void)bin, (void)quantity;
        return false;
    }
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

    // ---- the reject-class pages (the variant program's; none in the primary's) ----
    // Pages in order: bottom, top, side, 3D, 5S and orientation vision, "Other Output (UR)",
    // "Variance Counter"; their group boxes side A's, then side B's (created hidden).
    static constexpr size_t ClassPages = 8;
    std::array<vcl::TTabSheet*, ClassPages> tabClassPage{};
    std::array<vcl::TGroupBox*, 2 * ClassPages> grpClassPage{};
    // The reject classes of a side in the worker cycle's order: the 29 vision classes, then the
    // "Other Output (UR)" page's clear-bin turret, clear-bin clamper, turret and turntable
    // retest, O/S reject and QA bin (which has no button); side A's, then side B's.
    static constexpr size_t RejectClassesPerSide = 35;
    std::array<vcl::TPanel*, 2 * RejectClassesPerSide> pnlRejectClass{};
    std::array<vcl::TLabel*, 2 * RejectClassesPerSide> lblRejectClass{};
    std::array<vcl::TEdit*, 2 * RejectClassesPerSide> edtRejectClass{};
    std::array<vcl::TButton*, 2 * RejectClassesPerSide> btnRejectClassRetest{};
    // meTopVisionABinAssignment1 to 8, then meTopVisionBBinAssignment1 to 8.
    std::array<vcl::TMaskEdit*, 16> meTopVisionBinAssignment{};
    // "Vision", "Test", "Clear Bin" of side A, then of side B.
    std::array<vcl::TLabel*, 6> lblVarianceCounter{};
    std::array<vcl::TEdit*, 6> edtVarianceCounter{};

    // One handler for the class buttons: it finds its class by the sender.
    void btnRejectClassRetestClick(vcl::TObject* Sender);
    // The count edit of the class with that code back to the window colour; other codes: none.
    void ClearRetestAlert(unsigned classCode);
    // A full reject bin's label scanned: binCode is the drawer's two letters and the class
    // number, drawer "A" to "D". Moves the class's output count to its retest total only.
    void RetestRejectBinByScan(const AnsiString& binCode, const AnsiString& drawer);
    void tabTopVisionRejectShow(vcl::TObject* Sender);
    void meTopVisionBinAssignmentDblClick(vcl::TObject* Sender);
    void meTopVisionBinAssignmentExit(vcl::TObject* Sender);
    // The vision PC link's questions: the number in top-vision bin-assignment field 1 to 8 of a
    // side (none: not a number), and a reject-count edit turned yellow (field 1 to 8 of a top
    // vision; the 5S vision's all-reject edit for station 2).
    std::optional<int> TopVisionBinAssignmentField(unsigned side, int field) const;
    void HighlightRejectCount(unsigned station, int field);
    // The engine's tape-station totals into edtTS1 to edtTS8 as a new lot starts: the twin
    // machine's stations 3 and 4 in edtTS7 and edtTS8 with "0" in edtTS3 and edtTS4, the other
    // machines' the other way round.
    void ShowTapeStationTotals(bool twin);

    const IVarianceCountPeers& Peers() const { return *peers_; }

private:
    void Design();
    // The reject-class pages' rows, and their choice at creation (nothing in the primary build).
    static void RejectClassRows(std::vector<vcl::design::Row<TTfrmVarianceCount>>& rows);
    void ChooseRejectClassPages();
    void RefreshRejectClasses();
    void RetestRejectClass(size_t index);
    void ResetBin(int n);
    void RetestOther(size_t row);
    void RetestVisionBin(unsigned side, unsigned n);

    std::unique_ptr<IVarianceCountPeers> peers_;
    // Used when the lot-start form has no print dialog of its own; owned by the form.
    vcl::TPrintDialog* ownPrintDialog_ = nullptr;
    bool resizing_ = false;
};

extern TTfrmVarianceCount* TfrmVarianceCount;
