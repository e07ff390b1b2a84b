#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class CStringTable;
class TwButton;

// One defect code's bins and description.
struct stVisionBinMapRow {
    int32_t SECSGEMBinNo = 0;  // reported to the SECS/GEM host
    int32_t QMBinNo = 0;       // reported to the QM host
    int32_t THBinNo = 0;       // the vision result handed to the soft PLC
    int32_t PLCBinNo = 0;      // kept and edited only; nothing reads it
    AnsiString BinDescription;
    bool operator==(const stVisionBinMapRow&) const = default;
};

// What the program gives the window before the forms are made: the message table, the audit
// trail and the logged-in user's staff ID and name that every audit line quotes. Unbound: the
// program's own message texts, no audit line, empty names.
struct TVisionBinMapWiring {
    std::function<const CStringTable*()> Messages;
    std::function<void(const AnsiString& line)> AddAuditLine;
    std::function<AnsiString()> StaffID;
    std::function<AnsiString()> OperatorName;
};

// The vision bin map "Vision Bin Map (SECSGEM / QM)": each vision defect code 0 to 25 gives the
// SECS/GEM host's bin, the QM host's bin, the handler (TH) bin, a PLC bin and a description,
// kept in 130 values under HKEY_LOCAL_MACHINE RegistryKey ("SECSGEMBinNo0" ... "BinDescription25").
// Made once at start-up, it loads the map then, so the lookups answer whether or not the window
// was ever shown; the main window's Edit menu shows it modally. OK audits each changed row, stores
// the cells and saves the key; Cancel keeps the map as it was.
//
// The lookups are called from the vision link on the GUI thread and from the result hand-over
// thread while OK may be storing new rows: the rows are read and replaced whole under one lock, so
// a reader sees a row either before or after an OK, never half of one.
class TfrmVisionBinMapSecsGemQM : public vcl::TForm {
public:
    static constexpr int kCodes = 26;
    using Rows = std::array<stVisionBinMapRow, kCodes>;
    // What the lookups answer for a code outside 0 to 25.
    static constexpr int32_t kTHOutOfRange = 99;
    static constexpr int32_t kSECSGEMOutOfRange = 9999;
    static constexpr int32_t kQMOutOfRange = 999;
    static constexpr const char* kDescriptionOutOfRange = "DefectCodeOutOfRange";

    explicit TfrmVisionBinMapSecsGemQM(vcl::TComponent* owner);
    ~TfrmVisionBinMapSecsGemQM() override;

    static TVisionBinMapWiring& Wiring();

    // Index 0 to 21: "Vision"/"Code", "SecsGem"/"Bin ID", "QM"/"Bin ID", "TH"/"Bin ID",
    // "PLC"/"Bin ID" and "Bin Description" of the left block (codes 0 to 14), then of the right.
    std::array<vcl::TLabel*, 22> lblHeader{};
    // Index = defect code.
    std::array<vcl::TLabel*, kCodes> lblVisionCode{};
    std::array<vcl::TMaskEdit*, kCodes> meSECSGEMVisionBinNo{}, meQMVisionBinNo{},
        meTHVisionBinNo{}, mePLCVisionBinNo{};
    std::array<vcl::TEdit*, kCodes> editVisionBinDescription{};
    TwButton *btnCancel, *btnOK;

    AnsiString RegistryKey;

    // Makes sure the key and its 130 values exist (a missing value gets its default, one that
    // exists is never changed); a failure inside: message 141 in a box. Raises when the key
    // itself cannot be made.
    void SetupRegistry();
    // Reads the 130 values into the rows; false (message 704 in a box) at the first value that is
    // missing or of another type, the values read before it kept.
    bool LoadFromRegistry();
    // Writes the 130 values; false at the first failure, without a box.
    bool SaveToRegistry();
    // The start's load: the setup, then the load. A key that cannot be made is told in the
    // setup's box and the map holds the defaults; the start goes on.
    void LoadMap();

    void FormShow(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // One audit line per row whose cells differ from its stored values, all with one time
    // stamp, in row order; false when a bin cell holds no number (the rows before it are
    // audited).
    bool LogMappingChanges();

    int32_t GetTHBinNo(int32_t defectCode) const;
    int32_t GetSECSGEMBinNo(int32_t defectCode) const;
    int32_t GetQMBinNo(int32_t defectCode) const;
    AnsiString GetBinDescription(int32_t defectCode) const;

    // The rows as they stand (a copy).
    Rows VisionBinMap() const;
    // The rows of a first start: row n holds n, n, n, n and "BinDescription<n>".
    static Rows DefaultRows();

private:
    void StoreRows(const Rows& rows);
    // One field of a code's row, read under the lock; outOfRange for a code outside 0 to 25.
    template <class T>
    T Field(int32_t defectCode, T stVisionBinMapRow::*field, T outOfRange) const;
    // The cells of row n, or none when a bin cell holds no number.
    std::optional<stVisionBinMapRow> CellsOf(int n) const;

    mutable std::mutex rowsLock_;
    Rows rows_{};
};

extern TfrmVisionBinMapSecsGemQM* frmVisionBinMapSecsGemQM;

// The program's map's handler bin of a defect code (99 while there is no map): what the vision
// link hands over for a unit's result.
int VisionHandlerBin(int defectCode);
