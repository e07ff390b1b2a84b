// The main window's rows both programs share, as functions of the window's type: the run strip
// beside the tape stations and the running lot's labels on the user panel. Each takes the styles
// and sizes it uses; the caller adds them to its own rows.
#pragma once

#include "platform/vcl/Design.h"

#include <type_traits>
#include <vector>

namespace mainrows {

// The row of the member `member` of the window type F.
#define KV_MAIN_ROW(member) \
    ::vcl::design::MakeMemberRow<std::remove_pointer_t<decltype(F::member)>>(&F::member, #member)

// The run and reference buttons' style (their hints shown) and the run strip's state labels'.
inline vcl::Style RunButtonStyle() { return vcl::Style().ShowHint(true); }
inline vcl::Style RunStatusStyle()
{
    using namespace vcl;
    return Style().FontHeight(-16).FontStyle(fsBold).AutoSize(false).Alignment(taCenter);
}

// Input feeding on the panel beside the tape stations, Cycle Run, Stop, Auto Run and End Lot on
// the next, each panel's state label below its buttons. The programs' buttons differ only in how
// far down they reach over the state labels (`buttonHeight`).
template <class F>
std::vector<vcl::design::Row<F>> RunStripRows(int buttonHeight)
{
    using namespace vcl;
    const Style runButton = RunButtonStyle();
    const Style status = RunStatusStyle();
    return {
        KV_MAIN_ROW(pnlTape7).In("Panel1").Caption("").Bounds(577, 1, 83, 115),
        KV_MAIN_ROW(btnBowlStop)
            .In("pnlTape7")
            .Like(runButton)
            .Caption("Feeding")
            .Hint("Start or Stop Input Feeding(VB/ Tube)")
            .Bounds(1, 1, 81, buttonHeight)
            .OnClick(&F::btnBowlStopClick),
        KV_MAIN_ROW(labelBowlStatus)
            .In("pnlTape7")
            .Like(status)
            .Caption("RUN")
            .FontStyle(fsBold | fsItalic)
            .FontColor(clLime)
            .Bounds(1, 79, 81, 30),

        KV_MAIN_ROW(pnlTape8).In("Panel1").Caption("").Bounds(661, 1, 329, 115),
        KV_MAIN_ROW(btnCycleRun)
            .In("pnlTape8")
            .Like(runButton)
            .Caption("Cycle Run")
            .Hint("Activate machine to run 1 cycle")
            .Bounds(1, 1, 81, buttonHeight)
            .OnClick(&F::btnCycleRunClick),
        KV_MAIN_ROW(btnStopRun)
            .In("pnlTape8")
            .Like(runButton)
            .Caption("Stop")
            .Hint("Stop machine running in Auto mode")
            .Bounds(83, 1, 81, buttonHeight)
            .OnClick(&F::btnStopRunClick),
        KV_MAIN_ROW(btnAutoRun)
            .In("pnlTape8")
            .Like(runButton)
            .Caption("Auto Run")
            .Hint("Activate machine to run in AUTO mode")
            .Bounds(165, 1, 81, buttonHeight)
            .OnClick(&F::btnAutoRunClick),
        KV_MAIN_ROW(btnEndLot)
            .In("pnlTape8")
            .Like(runButton)
            .Caption("End Lot")
            .Hint("End production lot by clearing machine")
            .Bounds(247, 1, 81, buttonHeight)
            .OnClick(&F::btnEndLotClick),
        KV_MAIN_ROW(labelMachineStatus)
            .In("pnlTape8")
            .Like(status)
            .Caption("STOP")
            .FontColor(clRed)
            .Bounds(1, 79, 327, 30),
    };
}

// The servo and stepper reference buttons side by side on `parent`, the first at left, top (the
// primary's production strip, the variant's user panel).
template <class F>
std::vector<vcl::design::Row<F>> ReferenceRows(const char* parent, int left, int top)
{
    const vcl::Style runButton = RunButtonStyle();
    return {
        KV_MAIN_ROW(btnServoRef)
            .In(parent)
            .Like(runButton)
            .Caption("Servo Ref")
            .Hint("Activate machine servomotors reference and clear machine")
            .Bounds(left, top, 90, 36)
            .OnClick(&F::btnServoRefClick),
        KV_MAIN_ROW(btnStepperRef)
            .In(parent)
            .Like(runButton)
            .Caption("Stepper Ref")
            .Hint("Activate machine stepper motors reference")
            .Bounds(left + 92, top, 90, 36)
            .OnClick(&F::btnStepperRefClick),
    };
}

// The running lot's labels down the left of the user panel "pnlUser", in the white text style
// `text`; they follow that panel's row.
template <class F>
std::vector<vcl::design::Row<F>> LotLabelRows(const vcl::Style& text)
{
    using namespace vcl;
    std::vector<design::Row<F>> rows;
    const char* const names[][2] = {{"lblLotNo", "Lot No :"},
                                    {"lblStaffID", "Staff ID :"},
                                    {"lblTimeStamp", "Time Stamp :"},
                                    {"lblProduct", "Product :"}};
    TLabel* F::*const values[] = {&F::txtLotNo, &F::txtStaffID, &F::txtTimeStamp, &F::txtProduct};
    const char* const valueNames[] = {"txtLotNo", "txtStaffID", "txtTimeStamp", "txtProduct"};
    for (int i = 0; i < 4; ++i) {
        const int top = 8 + 22 * i;
        rows.push_back(design::MakeRow<TLabel, F>(names[i][0])
                           .In("pnlUser")
                           .Like(text)
                           .Caption(names[i][1])
                           .Bounds(8, top, 100, 18));
        rows.push_back(design::MakeMemberRow<TLabel>(values[i], valueNames[i])
                           .In("pnlUser")
                           .Like(text)
                           .Caption(" ")
                           .Bounds(110, top, 300, 18));
    }
    return rows;
}

#undef KV_MAIN_ROW

}  // namespace mainrows
