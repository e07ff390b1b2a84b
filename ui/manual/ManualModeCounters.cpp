// The lifespan and unit-ID counter boxes both programs' windows fill alike: the refresh of every
// counter from one read of DB18, and the six unit-ID counters as last read.
#include "lifespan/CounterLifeSpan.h"
#include "plc/PLCUnitIDCounter.h"
#include "ui/manual/ManualMode.h"

namespace {

AnsiString D(uint32_t n) { return std::to_string(n); }

}  // namespace

// An operator's refresh (a Refresh button, the page entered) shows every failed read of DB18;
// the window's own refreshes (its activation, the master timer) show one per streak.
void TfrmManualMode::btnRefreshReadCounterClick(vcl::TObject* Sender)
{
    CCounterLifeSpan* life = Links.LifeSpan;
    if (!life) return;
    const bool read = Sender != this ? life->ReadCountersAsked() : life->ReadCounters();
    const auto show = [](vcl::TEdit* box, uint32_t v) { box->setText(D(v)); };
    for (int n = 1; n <= 8; ++n) show(txtTestProbe[size_t(n - 1)], life->GetTestProbeCounter(n));
    for (int n = 1; n <= 4; ++n) show(txtSorter[size_t(n - 1)], life->GetSorterChuteCounter(n));
    for (int n = 1; n <= 12; ++n) {
        show(n <= 8 ? txtActualTestProbeCounter[size_t(n - 1)]
                    : txtActualSorterChuteCounter[size_t(n - 9)],
             life->GetActualCounter(n));
    }
    for (unsigned n = 1; n <= txtOtherLifeSpanCounter.size(); ++n)
        show(txtOtherLifeSpanCounter[n - 1], life->GetOtherCounter(n));
    for (unsigned n = 1; n <= txtActualOtherLifeSpanCounter.size(); ++n)
        show(txtActualOtherLifeSpanCounter[n - 1], life->GetActualOtherCounter(n));
    // Without the block the save has no counter to store (and would ask the soft PLC again).
    if (life->Activated && read) life->SaveSettings();
}

void TfrmManualMode::ctlTabLifeSpanCounterEnter(vcl::TObject*)
{
    if (btnRefreshReadCounter->OnClick) btnRefreshReadCounter->OnClick(btnRefreshReadCounter);
}

void TfrmManualMode::ShowUnitIDCounters(CPLCUnitIDCounter& u)
{
    u.ReadDataBlocks();
    const int values[6] = {u.GetSideACounterDB201(), u.GetSideACounterDB211(),
                           u.GetSideACounterDB221(), u.GetSideBCounterDB201(),
                           u.GetSideBCounterDB211(), u.GetSideBCounterDB221()};
    for (size_t i = 0; i < 6; ++i) txtUnitID[i]->setText(D(uint32_t(values[i])));
}
