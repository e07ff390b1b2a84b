#pragma once
// The ways a lot of the lot window's New Lot button ends without starting, the same in both
// programs: the new-lot dialog's test program choice (0 continue the running program, 1 a new
// program, 2 the scanner load) with the lot refused, cancelled in the lot window, or its scanner
// load refused. Each leaves the open lot's record (operator, shift, quantity) as it was, in the
// settings and in the registry. The status line each program shows is its own.
#include <gtest/gtest.h>

#include <array>

namespace kvtest {

struct UnstartedNewLot {
    const char* name;
    int program;         // the dialog's test program choice
    bool cancelAfter;    // the operator cancels the waiting new lot in the lot window
    const char* status;  // the lot window's status line after; nullptr: not judged
};

inline std::array<UnstartedNewLot, 3> UnstartedNewLots(const char* continueRefused,
                                                       const char* programCancelled,
                                                       const char* scannerLoadCancelled)
{
    return {{{"continue refused", 0, false, continueRefused},
             {"new program cancelled", 1, true, programCancelled},
             {"scanner load cancelled", 2, false, scannerLoadCancelled}}};
}

// The open lot's record before the new lot is asked for, saved as the program keeps it.
template <typename Globals>
void PutOpenLotRecord(Globals& settings)
{
    settings.OperatorID = "OP0";
    settings.ShiftID = "SH0";
    settings.LotInputQuantity = "50";
    ASSERT_TRUE(settings.SaveLastUseData());
}

// The record as PutOpenLotRecord left it, in the settings and as a restarted program reads it.
template <typename Globals>
void ExpectOpenLotRecord(const Globals& settings)
{
    Globals restarted;
    ASSERT_TRUE(restarted.LoadLastUseData());
    for (const Globals* g : {&settings, static_cast<const Globals*>(&restarted)}) {
        EXPECT_EQ(g->OperatorID, "OP0");
        EXPECT_EQ(g->ShiftID, "SH0");
        EXPECT_EQ(g->LotInputQuantity, "50");
    }
}

}  // namespace kvtest
