// Included inside the class body of both programs' TfrmStartLot (ui/lot/StartLot.h and the
// variant's): the controls the shared design rows (StartLotRows.def, StartLotRows.h) name. Each
// program declares its own controls after these. No include guard on purpose.
vcl::TEdit* txtEditChipType;
vcl::TEdit* txtEditControlFile;
vcl::TEdit* txtEditLotStTesterNo1TestFile;
vcl::TEdit* txtEditLotStTesterNo2TestFile;
vcl::TEdit* txtEditLotStTesterNo1CalFile;
vcl::TEdit* txtEditLotStTesterNo2CalFile;
vcl::TButton* btnChangeStation;
vcl::TButton* btnNewLot;
vcl::TButton* btnContinueLot;
vcl::TButton* btnEndLot;
vcl::TButton* btnCancel;
vcl::TButton* btnOK;
vcl::TButton* btnClose;
std::array<vcl::TLabel*, 6> lblTape{};
// The option boxes, by controlfile::Box; all disabled, they only show the decoded codes.
std::array<vcl::TCheckBox*, controlfile::BoxCount> OptionBoxes{};
vcl::TEdit* txtPackageType;
vcl::TPanel* paMessage;
// The product directory's chip types and the chosen chip type's sub-types.
vcl::TDBGrid* grdDBGridChipType;
vcl::TDBGrid* grdDBGridSubType;
