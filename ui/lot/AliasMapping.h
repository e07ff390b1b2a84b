#pragma once
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <array>

// The alias mapping editor: up to ten site codes ("#" and two characters), each standing for one
// of the system's own control codes, kept in HKEY_CURRENT_USER "Software\KAVRON\Alias". The lot
// start expands a product's control codes with the active aliases. Shown modally by the main
// window's menu; created once at start-up.
class TfrmAliasMapping : public vcl::TForm {
public:
    static constexpr int Rows = 10;
    // The codes every list offers, by position.
    static const std::array<const char*, 34> MapCodes;

    explicit TfrmAliasMapping(vcl::TComponent* owner);

    std::array<vcl::TEdit*, Rows> edtAlias{};
    std::array<vcl::TComboBox*, Rows> cbMap{};
    std::array<vcl::TCheckBox*, Rows> chkActivateAlias{};
    std::array<vcl::TLabel*, Rows> lblRow{};
    vcl::TButton* btnOK;
    vcl::TButton* btnCancel;

    // Appends to `codes` the mapped code of every active alias found in it (case respected), row
    // by row on the growing text. Reads the rows as last loaded or saved, never edits left on
    // the window by a Cancel.
    void ExpandAliases(AnsiString& codes) const;
    bool LoadAliases();
    bool SaveAliases();
    static bool CheckAliasCharacters(const AnsiString& alias);

    void FormActivate(vcl::TObject* Sender) override;
    void btnOKClick(vcl::TObject* Sender);
    void btnCancelClick(vcl::TObject* Sender);

private:
    struct Stored {
        AnsiString alias;
        int map = -1;
        bool active = false;
    };
    void KeepShown();
    bool CheckRow(int row);
    AnsiString key_;
    std::array<Stored, Rows> stored_{};
};

extern TfrmAliasMapping* frmAliasMapping;
