#pragma once
#include "core/WButton.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Mask.h"
#include "platform/vcl/StdCtrls.h"

#include <array>
#include <cstdint>

class COtherRejectBinSorter;

// One NG bin mapping: the handler's TH bin code ("AV10": side A or B, V vision or P purge, the
// bin number), the QM host's bin number and its description.
struct stNGBinInfo {
    AnsiString THBinInfo;
    int32_t QMBinNumber = 0;
    AnsiString QMBinNumberDescription;
    bool operator==(const stNGBinInfo&) const = default;
};

// The NG bin map of the QM host's bin summary: 20 rows, each naming an other-reject bin by its
// TH bin code (side A bin k, side B bin k + 200) and giving it the host's bin number and
// description. The rows live in HKEY_LOCAL_MACHINE RegistryKey (THBinInfo<n>, QMBinNumber<n>,
// QMBinNumberDescription<n>); OK checks and applies the rows in order, stopping at the first bad
// code, and only when all 20 pass writes one audit line per changed row and saves the key.
// Created once at start-up and kept for the whole run; the main window's Edit menu shows it.
class TfrmOtherRejectBinMapQM : public vcl::TForm {
public:
    static constexpr int kRows = 20;
    using Rows = std::array<stNGBinInfo, kRows + 1>;  // index 1 to 20

    explicit TfrmOtherRejectBinMapQM(vcl::TComponent* owner);

    vcl::TLabel *lblBinID, *Label6, *Label4;
    // Index row - 1.
    std::array<vcl::TLabel*, kRows> lblBinList;
    std::array<vcl::TEdit*, kRows> editTHBinInfo;
    std::array<vcl::TMaskEdit*, kRows> meQMBinNo;
    std::array<vcl::TEdit*, kRows> editBinDescription;
    vcl::TMemo* Memo1;
    TwButton *btnCancel, *btnOK;

    AnsiString RegistryKey;
    Rows NGBinInfo;

    // Writes each of the 60 values that is missing; a failure: message 141 in a box.
    void SetupRegistry();
    // False (message 704 in a box) at the first value that cannot be read; a missing string
    // reads as empty.
    bool LoadFromRegistry();
    // False at the first failure, without a box.
    bool SaveToRegistry();

    void FormShow(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);
    // One audit line per row whose values changed from `before` to the row's controls, all with
    // one time stamp.
    void LogMappingChanges(const Rows& before);

    // The tester form's other-reject bins unless a test gives others.
    COtherRejectBinSorter* Sorter = nullptr;

    // The bin a TH bin code names: side A k is bin k, side B k is bin k + 200; 0 for a text that
    // is no code (wrong side or kind letter, a number that is missing, 0 or no number).
    static int CodeBin(const AnsiString& code);
    // Characters 3 to 5 as a whole decimal number; 0 when empty or no number.
    static int CodeNumber(const AnsiString& code);

private:
    COtherRejectBinSorter* Bins() const;
    void ApplyToBin(int bin, int32_t number, const AnsiString& description);
};

extern TfrmOtherRejectBinMapQM* frmOtherRejectBinMapQM;
