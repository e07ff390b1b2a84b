/*
 * Appends the rows that describe the handheld scanner page to a form's design table: a group box
 * with five label and combo box pairs for the serial port, then the switches, status line and
 * printer fields around it. The template takes the form class F, so one layout serves any form
 * that declares members of these names and types. Rows already in the vector stay as they are, and
 * the group's row goes in ahead of the rows that name it as their parent.
 */
#pragma once
// The handheld scanner page's rows on a system setup form's "ctlHandheldScanner", shared by both
// programs' windows (each adds the one switch of its own).
#include "platform/vcl/Design.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "ui/setup/SystemSetupPages.h"

#include <tuple>
#include <type_traits>
#include <vector>

namespace handheld {

// The member pointers are formed from F here, so a form lacking one of these members, or declaring
// a port label or box as another type, fails to compile rather than at run time.
template <class F>
void AddRows(std::vector<vcl::design::Row<F>>& rows, const char* printer2Caption)
{
    using namespace vcl;
    using namespace systemsetup;
    using design::MakeMemberRow;
// One spelling yields both the member pointer and the design name, so the two cannot drift apart.
// The members are pointers to controls; stripping the pointer gives the control class that
// MakeMemberRow takes.
#define HANDHELD_ROW(member) \
    MakeMemberRow<std::remove_pointer_t<decltype(F::member)>>(&F::member, #member)
    const char* page = "ctlHandheldScanner";
    rows.push_back(
        HANDHELD_ROW(grpHandheld).In(page).Caption("Handheld Scanner").Bounds(8, 8, 200, 180));
    // The order of the entries is the order on the page, since the loop index sets the height of
    // each pair.
    const std::tuple<TLabel * F::*, const char*, const char*, TComboBox * F::*, const char*, int>
        serial[5] = {
            {&F::lblComPort, "lblComPort", "Com Port :", &F::cmbComPort, "cmbComPort", kPortBox},
            {&F::lblBaudRate, "lblBaudRate", "Baud Rate :", &F::cmbBaudRate, "cmbBaudRate",
             kBaudBox},
            {&F::lblDataBits, "lblDataBits", "Data Bits :", &F::cmbDataBits, "cmbDataBits",
             kDataBitsBox},
            {&F::lblParity, "lblParity", "Parity :", &F::cmbParity, "cmbParity", kParityBox},
            {&F::lblStopBits, "lblStopBits", "Stop Bits :", &F::cmbStopBits, "cmbStopBits",
             kStopBitsBox}};
    // Pairs sit 30 apart: for k = 4 the label is at 148 and the box at 144, ending at 168 within
    // the group's height of 180.
    for (int k = 0; k < 5; ++k) {
        const auto& [lbl, lblName, caption, cmb, cmbName, kind] = serial[k];
        rows.push_back(MakeMemberRow<TLabel>(lbl, lblName)
                           .In("grpHandheld")
                           .Caption(caption)
                           .Bounds(8, 28 + 30 * k, 70, 18));
        // The port and parity are stored as item indexes, so the order in which their boxes are
        // filled is part of the stored format.
        rows.push_back(
            MakeMemberRow<TComboBox>(cmb, cmbName)
                .In("grpHandheld")
                .Bounds(88, 24 + 30 * k, 100, 24)
                .Init(kind == kPortBox ? FillSerialBox(kPortBox, {"", 15}) : FillSerialBox(kind)));
    }
    rows.push_back(HANDHELD_ROW(chkHandheld).In(page).Caption("Activate").Bounds(12, 196, 120, 22));
    rows.push_back(
        HANDHELD_ROW(lblStatus).In(page).Caption("Status:Not Connected").Bounds(12, 224, 190, 18));
    rows.push_back(HANDHELD_ROW(lblPrinterName)
                       .In(page)
                       .Caption("Barcode Printer Name:")
                       .Bounds(224, 12, 240, 18));
    rows.push_back(HANDHELD_ROW(txtPrinterName).In(page).Bounds(224, 32, 300, 24));
    rows.push_back(HANDHELD_ROW(chkAccumulatedQty)
                       .In(page)
                       .Caption("Print accumulated qty at end lot")
                       .Bounds(224, 62, 300, 22));
    rows.push_back(HANDHELD_ROW(chkLastScanInfoVisible)
                       .In(page)
                       .Caption("Last scan info visible")
                       .Bounds(224, 86, 300, 22));
    rows.push_back(HANDHELD_ROW(chkPrintHeaderWithQty)
                       .In(page)
                       .Caption("Print header label with qty")
                       .Bounds(224, 110, 300, 22));
    rows.push_back(
        HANDHELD_ROW(lblPrinterName2).In(page).Caption(printer2Caption).Bounds(224, 144, 240, 18));
    rows.push_back(HANDHELD_ROW(txtPrinterName2).In(page).Bounds(224, 164, 300, 24));
#undef HANDHELD_ROW
}

}  // namespace handheld
