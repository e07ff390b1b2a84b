#pragma once
#include "core/GlobalVariable.h"

#include <array>
#include <utility>

// What a lot start writes of its lot into the settings before the PLC and the host link have
// taken the lot: a start they refuse puts the last lot's back, so that neither the main window nor
// the settings on disk name a lot that never started.
struct TLotIdentity {
    AnsiString lotNo, staffId, timeStamp, continued, ended, chipType, controlFile, mc1TestFile,
        mc2TestFile, mc1CalFile, mc2CalFile, inputQuantity;

    static TLotIdentity Of(const TGlobalVariable& g)
    {
        TLotIdentity i;
        for (const auto& [mine, setting] : Fields()) i.*mine = g.*setting;
        return i;
    }

    // Put back into g and saved.
    void PutBack(TGlobalVariable& g) const
    {
        for (const auto& [mine, setting] : Fields()) g.*setting = this->*mine;
        g.SaveDefaultSettings();
        g.SaveLastUseData();
    }

private:
    using Field = std::pair<AnsiString TLotIdentity::*, AnsiString TGlobalVariable::*>;
    static const std::array<Field, 12>& Fields()
    {
        static const std::array<Field, 12> fields = {{
            {&TLotIdentity::lotNo, &TGlobalVariable::StartLotNo},
            {&TLotIdentity::staffId, &TGlobalVariable::StaffID},
            {&TLotIdentity::timeStamp, &TGlobalVariable::TimeStamp},
            {&TLotIdentity::continued, &TGlobalVariable::TimeStampContinueLot},
            {&TLotIdentity::ended, &TGlobalVariable::TimeStampEndLot},
            {&TLotIdentity::chipType, &TGlobalVariable::ChipType},
            {&TLotIdentity::controlFile, &TGlobalVariable::ControlFile},
            {&TLotIdentity::mc1TestFile, &TGlobalVariable::MC1TestFile},
            {&TLotIdentity::mc2TestFile, &TGlobalVariable::MC2TestFile},
            {&TLotIdentity::mc1CalFile, &TGlobalVariable::MC1CalFile},
            {&TLotIdentity::mc2CalFile, &TGlobalVariable::MC2CalFile},
            {&TLotIdentity::inputQuantity, &TGlobalVariable::LotInputQuantity},
        }};
        return fields;
    }
};
