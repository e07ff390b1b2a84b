#pragma once
// The last lot's identity, taken before a lot start writes the new lot's into the settings: a
// start that the PLC or the host link then refuses puts it back and shows it again.
#include "core/GlobalVariable.h"
#include "core/LotIdentity.h"

namespace startlot {

class LastLot {
public:
    explicit LastLot(const TGlobalVariable* g)
        : lot_(g ? TLotIdentity::Of(*g) : TLotIdentity()),
          newLotStamp_(g ? g->TimeStampNewLot : AnsiString())
    {
    }

    // show: the main window's lot fields (chip type, time stamp, lot number), when bound.
    template <class Show>
    void PutBack(TGlobalVariable* g, const Show& show) const
    {
        if (!g) return;
        g->TimeStampNewLot = newLotStamp_;
        lot_.PutBack(*g);
        if (show) show(g->ChipType, g->TimeStamp, g->StartLotNo);
    }

private:
    TLotIdentity lot_;
    AnsiString newLotStamp_;
};

}  // namespace startlot
