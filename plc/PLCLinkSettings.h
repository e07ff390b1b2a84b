#pragma once
#include "plc/PLCLinkHost.h"

class TGlobalVariable;

// The link's host over the settings object: every settings value the link sends is read from
// `settings` when the link needs it. What the main window and the lifespan counters answer (a red
// tape-station panel, a reached lifespan limit, the machine type) stays at its default here; the
// main window derives from this and answers those.
class CPLCLinkSettings : public IPLCLinkHost {
public:
    explicit CPLCLinkSettings(const TGlobalVariable& settings);

    bool TestProgramVerified() const override;
    bool ActivateAdvancedLifespanCounter() const override;
    bool UseTapeConsecutiveEmptyPocket() const override;
    bool ActivatedTS(int station) const override;
    bool ActivateIXE() const override;
    int TapeSizeSet(int station) const override;
    int TapeLeaderSet(int station) const override;
    int TapeTrailerSet(int station) const override;
    int MCBinForTapeMCResult1(int station) const override;
    int FirstRetestBinNo() const override;
    int SecondRetestBinNo() const override;

private:
    const TGlobalVariable& settings_;
};
