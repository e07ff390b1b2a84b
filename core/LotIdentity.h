#pragma once
#include "core/GlobalVariable.h"

// What a lot start writes of its lot into the settings before the PLC and the host link have
// taken the lot: a start they refuse puts the last lot's back, so that neither the main window nor
// the settings on disk name a lot that never started.
struct TLotIdentity {
    AnsiString lotNo, staffId, timeStamp, continued, ended, chipType, controlFile, mc1TestFile,
        mc2TestFile, mc1CalFile, mc2CalFile, inputQuantity;

    static TLotIdentity Of(const TGlobalVariable& g)
    {
        return {g.StartLotNo, g.TimeStamp,   g.TimeStampContinueLot, g.TimeStampEndLot,
                g.ChipType,   g.ControlFile, g.MC1TestFile,          g.MC2TestFile,
                g.MC1CalFile, g.MC2CalFile,  g.LotInputQuantity};
    }

    // Put back into g and saved.
    void PutBack(TGlobalVariable& g) const
    {
        g.StartLotNo = lotNo;
        g.StaffID = staffId;
        g.TimeStamp = timeStamp;
        g.TimeStampContinueLot = continued;
        g.TimeStampEndLot = ended;
        g.ChipType = chipType;
        g.ControlFile = controlFile;
        g.MC1TestFile = mc1TestFile;
        g.MC2TestFile = mc2TestFile;
        g.MC1CalFile = mc1CalFile;
        g.MC2CalFile = mc2CalFile;
        g.LotInputQuantity = inputQuantity;
        g.SaveDefaultSettings();
        g.SaveLastUseData();
    }
};
