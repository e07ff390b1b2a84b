// Included inside the class body of both programs' TfrmMachineDataSetup
// (ui/setup/MachineDataSetup.h and the variant's), after the includer has declared its `kTubes`:
// the pages and controls both windows have under the same design names, the window's registry
// group, and the handlers and steps both share (ui/setup/MachineDataShared.cpp,
// MachineDataSetupTransfers.cpp, MachineDataSetupAudit.cpp, MachineDataSetupRetest.cpp). Each
// program declares its own controls, its peers and its own steps after these. No include guard on
// purpose.
public:
static constexpr int kStations = 6;
static constexpr int kClamps = 20;
static constexpr int kTapeBins = 10;

// ---- Pages ----
vcl::TPageControl* ctlMachineSetup;
vcl::TTabSheet* ctlTabClampsActive;
std::array<vcl::TTabSheet*, kStations> ctlTabTapeNo;  // ctlTabTapeNo1 .. 6
vcl::TTabSheet* ctlTabTube;
vcl::TTabSheet* ctlTabTape8;
vcl::TTabSheet* ctlTabBinSorter;
vcl::TTabSheet* ctlTabActivate;
vcl::TTabSheet* ctlTabRetest;
vcl::TTabSheet* ctlTabQASampling;
vcl::TTabSheet* ctlTabTapeSample;
vcl::TTabSheet* ctlTabFeeder;

// "Clamps"
std::array<vcl::TCheckBox*, kClamps> ChkBoxClamp;  // ChkBoxClamp1Active .. 20
// "Tape No. n": size, leader, trailer and the ten tester bins of station n (read-only).
std::array<vcl::TMaskEdit*, kStations> txtMEditTapeSizeSet;
std::array<vcl::TMaskEdit*, kStations> txtMEditTapeLeaderSet;
std::array<vcl::TMaskEdit*, kStations> txtMEditTapeTrailerSet;
std::array<std::array<vcl::TMaskEdit*, kTapeBins>, kStations> txtMETapeMCResult;
// "Tube/Bin"
vcl::TLabel* lblTubeLimit;
vcl::TMaskEdit* meTubeLimit;
std::array<vcl::TLabel*, kTubes> lblTube;         // Label2 .. as the design names them
std::array<vcl::TMaskEdit*, kTubes> meTubeBinNo;  // meTube1BinNo ..
// "Bin Sorter"
vcl::TLabel* lblSetting;
vcl::TMaskEdit* meBinLimit;
// "Activate Tape Stations"
std::array<vcl::TCheckBox*, kStations> chkTS;  // chkTS1 .. 6
vcl::TLabel* lblDefaultLeader;
vcl::TLabel* lblDefaultTrailer;
vcl::TMaskEdit* txtMEDefaultLeader;
vcl::TMaskEdit* txtMEDefaultTrailer;
vcl::TCheckBox* chkTapeConEmptyPocket;
// "Retest Feature"
vcl::TComboBox* cmbBin1;
vcl::TComboBox* cmbBin2;
vcl::TCheckBox* chkActivateRetest;
vcl::TButton* btnRetest;
vcl::TStaticText* lbl1stBinNo;
vcl::TStaticText* lbl2ndBinNo;
vcl::TStaticText* lblTotal;
vcl::TStaticText* lbl1stBinNoRate;
vcl::TStaticText* lbl2ndBinNoRate;
vcl::TStaticText* lblRetestRateLimit;
vcl::TCheckBox* chkRetestMechanical;
vcl::TEdit* editRetestQty;
// "QA Sampling"
vcl::TEdit* txtQASamplingSize;
vcl::TButton* btnQA;
// "QA Tape Sample"
std::array<vcl::TButton*, kStations> btnTSSampling;  // btnTS1Sampling .. 6
// "Feeder"
vcl::TCheckBox* chkLotEndClearFeeder;
vcl::TCheckBox* chkLotEndTriggerSLEndLot;
vcl::TCheckBox* chkAutomatedEndLotWithClearFeed;

vcl::TButton* btnCancel;
vcl::TButton* btnOK;
vcl::TButton* btnSaveAndSend;

// ---- Values of the window's own registry group ----
int BinLimit = 2000;
int TubeLimit = 200;
std::array<int32_t, kTubes> TubeBinNo{};  // Tube1BinNo ..
// A request per tape station, raised by its button and ended by the worker's tape update.
std::array<bool, kStations> TapeSampleRequest{};
AnsiString RegistryKey = "Software\\KAVRON\\MachineData";

// ---- Shared handlers ----
void chkLotEndClearFeederClick(vcl::TObject* sender);
void chkAutomatedEndLotWithClearFeedClick(vcl::TObject* sender);
void meTubeBinNoEnter(vcl::TObject* sender);
// "Retest Feature", "QA Sampling", "QA Tape Sample"
void cmbBin1Click(vcl::TObject* sender);
void cmbBin2Click(vcl::TObject* sender);
void chkActivateRetestClick(vcl::TObject* sender);
void btnRetestClick(vcl::TObject* sender);
void lblRetestRateLimitDblClick(vcl::TObject* sender);
void btnQAClick(vcl::TObject* sender);
void btnTSSamplingClick(int station);
// The worker's tape update ended station n's request.
void EndTapeSampleRequest(int station);

// ---- Shared operations ----
bool ApplyPagesToSettings();
bool ShowRetestMonitor();
void CreateMachineDataKey();
bool LoadMachineData();
bool SaveMachineData();
bool LoadTubeLimit();
bool SaveTubeLimit();
// The change audit of Save & Send: one line per item whose shown value differs from the
// stored one, of the items a Save & Send on the page shown stores. Every field has been
// checked before it runs, so it converts every edit.
// The same items, built before anything is stored, and their lines.
enum AuditGroup { AuditAlways, AuditBinLimit, AuditTubeLimit, AuditTubeBins };
struct AuditEntry {
    AuditGroup group;
    setupaudit::Item item;
};
std::vector<AuditEntry> AuditItems() const;
// Writes the lines of the groups stored: `pages` the items every Save & Send stores.
void WriteAuditLines(const std::vector<AuditEntry>& entries, bool pages, bool binLimit,
                     bool tubeLimit, bool tubeBins) const;

// ---- Transfers to the soft PLC ----
bool ShowTapeSettings();
bool SendTubeLimit();
bool SendBinLimit();
bool SendTubeBinNumbers();
// Station 1 .. 6; `abortRefused`, when given, is set when the settings were taken but the reel
// abort was refused.
bool SendTapeSettings(int station, int abortMode, bool* abortRefused = nullptr);
bool SendTape1Settings(int abortMode) { return SendTapeSettings(1, abortMode); }
bool SendTape2Settings(int abortMode) { return SendTapeSettings(2, abortMode); }
bool SendTape3Settings(int abortMode) { return SendTapeSettings(3, abortMode); }
bool SendTape4Settings(int abortMode) { return SendTapeSettings(4, abortMode); }
bool SendTape5Settings(int abortMode) { return SendTapeSettings(5, abortMode); }
bool SendTape6Settings(int abortMode) { return SendTapeSettings(6, abortMode); }
bool SendAllTapeSettings();
bool SendClampSettings();

private:
// The shared design rows, and the controls they made found and wired after the build.
void AddSharedRows(std::vector<vcl::design::Row<TfrmMachineDataSetup>>& rows);
void FindSharedControls();
// The window built from the rows ("Machine Setup", an MDI child made minimised), its controls
// found.
void BuildWindow(const std::vector<vcl::design::Row<TfrmMachineDataSetup>>& rows);
// The making's steps both programs take, in their order.
void ShowSettingsAtMaking();
void LoadAndSendMachineData();
// The limits and tube bins into their edits.
void ShowMachineData();
// Every field Save & Send reads, checked before anything is audited, sent or stored; false
// after the field's refusal box. The fields of one program only are CheckOwnFields'.
bool CheckFields();
bool CheckOwnFields();
// One number field: a whole number within lo .. hi, else its box (1716 below lo, 1717
// above hi) and nothing.
std::optional<int> CheckField(const AnsiString& text, int lo, int hi, const AnsiString& caption,
                              vcl::TWinControl* focus = nullptr);
void SetTubeBinEditsReadOnly(bool readOnly);
void ShowFeederOptions();
bool SaveTubeBinPage(bool& limitStored, bool& binsStored);
// The retest feature object takes the page's quantity and mechanical-retest switch.
void SaveRetestFeature();
// A value bound for a PLC word: refused with its box outside 0 .. 65535.
bool FitsWord(long long value, const AnsiString& caption);
// The peers, each program's own: the settings object, the PLC link, the tape block of DB51 and
// the retest feature object; null when there is none.
TGlobalVariable* Settings() const;
TPCPLC* Plc() const;
// "Consecutive EmptyPkt" into the settings, under the PLC link's option lock: the worker composes
// DB1's option bytes from it at every exchange.
void SetConsecutiveEmptyPocket(TGlobalVariable& g);
CPLCTape* Tape() const;
CRetest* RetestFeature() const;
void Box(const AnsiString& text, const AnsiString& caption);
bool filling_ = false;
