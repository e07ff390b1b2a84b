// Included inside the class body of both programs' TfrmMainForm (ui/main/MainForm.h and the
// variant's): the six tape stations' panels in the lower strip `Panel1`, which each window
// declares itself, and what the shared design rows (TapePanelRows.def) and steps
// (TapePanelSteps.h) name. Each array holds stations 1 to 6; the design names carry the digit
// ("pnlTape3", "lblTape3BauNo", "lblTapeLengthTS3"). The station-6 bevel is named Bevel2.
// No include guard on purpose.
using Station = std::array<vcl::TStaticText*, 6>;
std::array<vcl::TPanel*, 6> pnlTape;
std::array<vcl::TSpeedButton*, 6> btnTape;  // flat, "1" to "6": a manual reel-label scan
Station lblTapeQtyTaped;                    // lblTape<n>QtyTaped
Station lblEmptyPocketTP;                   // lblEmptyPocketTP<n>
Station lblTapingBottomOrientation;         // lblTapingBottomOrientation<n>, hidden at start
std::array<vcl::TBevel*, 5> ctlBevelTape;   // ctlBevelTape1 to ctlBevelTape5
vcl::TBevel* Bevel2;                        // the bevel of station 6
Station lblTapeBauNo;                       // lblTape<n>BauNo: the reel's product (lot) number
Station lblTapeGroup;                       // lblTape<n>Group
Station lblTapeLengthTS;                    // lblTapeLengthTS<n>: carrier tape left
Station lblTapeQty;                         // lblTape<n>Qty: the reel's required quantity
Station lblCTBalQtyTS;                      // lblCTBalQtyTS<n>: cover tape left
// The texts the shared steps read and write.
tapepanels::TTapePanelTexts TapePanelTexts() const
{
    return {pnlTape,       lblTapeBauNo,     lblTapeGroup,
            lblTapeQty,    lblTapeQtyTaped,  lblTapeLengthTS,
            lblCTBalQtyTS, lblEmptyPocketTP, lblTapingBottomOrientation};
}
