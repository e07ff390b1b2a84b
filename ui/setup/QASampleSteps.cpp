/*
 * Carries the sample steps of the machine cycle to the setup and result windows: BindCycleSteps
 * puts the three functions into the host's hooks, and the cycle then reaches the windows through
 * them.
 */
#include "ui/setup/QASampleSteps.h"

#include "links/scan/QAResultForm.h"
#include "sequence/MainThreadHost.h"
#include "ui/setup/MachineDataSetup.h"

#include <cstddef>

namespace qasample {
namespace {

bool Station(int station) { return station >= 1 && station <= TfrmMachineDataSetup::kStations; }

}  // namespace

bool Requested(int station)
{
    // The range check must precede the index: station 1 reads element 0, while station 0 would
    // wrap to a huge size_t.
    return frmMachineDataSetup && Station(station) &&
           frmMachineDataSetup->TapeSampleRequest[std::size_t(station - 1)];
}

void EndRequest(int station)
{
    if (frmMachineDataSetup) frmMachineDataSetup->EndTapeSampleRequest(station);
}

void AskResult(int station)
{
    if (frmQAResultForm && Station(station))
        frmQAResultForm->ShowSamplingReached(unsigned(station));
}

void BindCycleSteps(TMainThreadHost& host)
{
    host.TapeSampleRequested = Requested;
    host.EnableSamplingButton = EndRequest;
    host.ShowSamplingReached = AskResult;
}

}  // namespace qasample
