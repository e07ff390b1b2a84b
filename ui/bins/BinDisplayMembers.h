// Included inside the class body of each program's TfrmDisplayBinsQty (ui/bins/DisplayBinsQty.h
// and the variant's copy), after its PerPage and PerBin: the controls both displays have, which
// the shared design rows (ui/bins/BinDisplayRows.h) make. Arrays hold the pages in order (index 0
// is bins 1-32) or the bins (index bin - 1). No include guard on purpose.

// ---- Top panel ----
vcl::TPanel* pnlTop;
vcl::TButton* btnClose;
vcl::TButton* btnExecute;
vcl::TGroupBox* grpLastScanInfo;
vcl::TLabel *lblStatus, *lblCondition, *lblActivate, *lblLastScanInfo;
vcl::TLabel *lblTitleTime, *lblTime, *lblTitleBinNo, *lblBinNo, *lblTitleGroup, *lblGroup,
    *lblTitleQty, *lblQty;
vcl::TPageControl* ctlPageControl;

// ---- Sort pages: ctlTabBinsorterInfo, ctlTabBinsorter33to64 ... ----
PerPage<vcl::TTabSheet> ctlTabBinsorter;
PerPage<vcl::TGroupBox> grpBinInfo;         // grpBinInfo, grpBinInfo33to64 ...
PerPage<vcl::TPanel> pnlSinSorterQty;       // pnlSinSorterQty, pnlSinSorterQty33to64 ...
PerPage<vcl::TLabel> lblBinDesc;            // lblBinQtyInfo2, lblBin33to64Desc ...
PerPage<vcl::TButton> btnUpdateBinNo;       // btnUpdateBinNo, btnUpdateBinNo33to64 ...
PerPage<vcl::TComboBox> cmbBinNo;           // cmbBinNo, cmbBinNo33to64 ...
PerPage<vcl::TButton> btnClearBinQty;       // btnClearBinQty, btnClearBinQty33to64 ...
PerPage<vcl::TButton> btnSetManualScanBin;  // btnSetManualScanBin1to32 ...
PerPage<vcl::TButton> btnRetestBin;         // btnRetestBin1to32 ...
PerBin<vcl::TMaskEdit> txtMEditSortBinQty;  // txtMEditSortBin<n>Qty
PerBin<vcl::TLabel> lblBinNos;              // lblBinNo<n>, "<n> :"
vcl::TPanel* pnlBinQty;
vcl::TMaskEdit* txtMEditOSQty;
vcl::TMaskEdit* txtMEditClearMachineQty;

// ---- Yield pages: ctlTabYieldInfo, ctlTabYieldInfo2 ... ----
PerPage<vcl::TTabSheet> ctlTabYieldInfo;
PerPage<vcl::TGroupBox> grpYield;   // grpYield, grpYield2 ...
PerBin<vcl::TLabel> lblBinCaption;  // lblBinCaption<n>, "Bin <n> Qty"
PerBin<vcl::TStaticText> lblBin;    // lblBin<n>: the quantity
PerBin<vcl::TStaticText> lblpBin;   // lblpBin<n>: the yield
vcl::TStaticText *lblTotal, *lblGT20, *lblpGT20;
std::array<vcl::TStaticText*, 6> lblTS, lblpTS;
vcl::TStaticText *lblMachineCycles0, *lblMultiply, *lblMachineCycles1, *stTemp;
vcl::TStaticText *lblInfoBinGreaterThan128, *lblBinGreaterThan128, *lblpBinGreaterThan128;

// ---- A+B yield pages ----
std::array<vcl::TTabSheet*, 2> ctlTabYieldABInfo;  // ctlTabYieldABInfo1, 2
std::array<vcl::TGroupBox*, 2> grpYieldAB;
std::array<vcl::TLabel*, 64> lblBinABCaption;  // "Bin A<n>+B<n> Qty"
std::array<vcl::TStaticText*, 64> lblBinAB, lblpBinAB;
