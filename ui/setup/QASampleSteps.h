#pragma once
// The QA tape sample's steps as both programs take them: the operator's request on the machine
// data setup window's tape page (its "Sampling" button per station), its end once the station has
// taped the sample, and the QA dialog's question for the sample's result. Each finds its window
// through the global pointer, so a window not made yet answers "no" and does nothing; a station
// outside 1 to 6 is none.
struct TMainThreadHost;

namespace qasample {

bool Requested(int station);
// The button is free again for the next request.
void EndRequest(int station);
void AskResult(int station);

// The machine cycle's three steps of the sample bound to those.
void BindCycleSteps(TMainThreadHost& host);

}  // namespace qasample
