// The variant window's own members, included inside the class: its reel-abort line and its seven
// lifespan pages with their IMQ information (variant/ui/manual/ManualModeLifespan.cpp). No include
// guard on purpose.

// A reel abort's line on the scanner window, written before the tape length is counted down.
static constexpr bool kAbortReelLineFirst = true;
// Its time stamp, as the scanner window's other event lines have it.
static constexpr const char* kAbortReelStampFormat = "dd/mm/yyyy h:nn:ss AM/PM";
static AnsiString AbortReelText(int station)
{
    // The sixth station's text has no blank before its digit.
    return (station == 6 ? AnsiString("Tape6") : "Tape " + std::to_string(station)) +
           " : Doing manual abort.";
}

// Lifespan rows 1 to 60 (probes 1-8, chutes 9-12, other counters 13-60) at index n - 1.
static constexpr int kLifespanRows = 60;
std::array<vcl::TLabel*, kLifespanRows> lblDescription{};
std::array<vcl::TComboBox*, kLifespanRows> cmbIMQSelection{}, cmbIMQBits{};
std::array<vcl::TMaskEdit*, kLifespanRows> meditIMQBytes{};
std::array<vcl::TGroupBox*, 7> grpLifeSpanPanel{};
std::array<vcl::TButton*, 6> btnRefreshReadCounterPage{};  // "Refresh" of pages 2 to 7
vcl::TLabel *lblChangeLimitPasswordLevel = nullptr, *lblResetErrorPasswordLevel = nullptr;
vcl::TButton *btnChangeActivation = nullptr, *btnChangeLabelAndLimitCounter = nullptr;
vcl::TCheckBox* cbChangeLabel = nullptr;

// The IMQ information of rows 1 to 60 (index 0 carries no row), HKLM IMQInfoKey.
AnsiString IMQInfoKey = "\\Software\\Velmarke\\KAVRON\\LifeSpanCounter\\IMQInfo";
std::array<AnsiString, kLifespanRows + 1> IMQDescriptions{};
std::array<uint16_t, kLifespanRows + 1> IMQBytes{}, IMQBits{}, IMQSelections{};
bool LoadIMQInfo();
bool SaveIMQInfo();
void ShowIMQInfo();
void CommitIMQInfo();
void ApplyIMQAddresses();
// The code DB19 takes for an area (0 none, 1 I, 2 Q, 3 M), a byte and a bit item (the bit number
// plus one); -1 for an area that sends nothing.
static long long IMQCode(uint16_t selection, uint16_t byte, uint16_t bitItem);
// The default description of row n.
static AnsiString DefaultDescription(int n);

// The settings' change audit: one line per item whose value on the pages differs from the one in
// force. A limit or level that is no whole number of -2147483648 to 2147483647 ends it with
// EConvertError, after the lines of the items before it.
void LogLifeSpanLimitChanges();
// The audit lines of what the lifespan pages change against the values in force, added to
// `lines`; a page number that is not whole throws EConvertError with the lines before it added.
void LifeSpanLimitChangeLines(std::vector<AnsiString>& lines) const;
void AddAuditLines(const std::vector<AnsiString>& lines);
// The level check of the presses that change the lifespan settings (a box and the settings
// hidden when the one pressing has not their level).
bool MayChangeLifespanSettings();
void btnChangeActivationClick(vcl::TObject* Sender);
// F2 on "Change Label and Limit Settings" unlocks the limits and the IMQ controls.
void cbChangeLabelKeyUp(vcl::TObject* Sender, unsigned short& Key, vcl::TShiftState Shift);
void btnChangeLabelAndLimitCounterClick(vcl::TObject* Sender);
void LockLifespanSettings(bool locked);
void ShowLifespanSettings();
void btnRefreshPLCUnitIDCounterClick(vcl::TObject* Sender);
// "Single Cycle" of visions 7 and 8: the machine's manual block has no request bit for them, so
// a confirmed trigger is refused with a box rather than sent to a bit of another station.
vcl::TButton *wButton1 = nullptr, *wButton2 = nullptr;
void wButton1Click(vcl::TObject* Sender);
void wButton2Click(vcl::TObject* Sender);
void TriggerVision78(int vision);
// The vision labels 1 to 3 from the module setup's descriptions.
void RefreshVisionLabels();
void ctlPageCtlManualModeChange(vcl::TObject* Sender);
// Row n's current box (1 to 60).
vcl::TEdit* CurrentBox(int n) const;
