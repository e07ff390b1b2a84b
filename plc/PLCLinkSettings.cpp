/*
 * Answers the link's questions about settings straight from the settings object, keeping no
 * copies, so a changed setting shows in the next call. Values that exist once per tape station go
 * through OfStation, which picks the member from a table by station number; the others are
 * returned directly.
 */
#include "plc/PLCLinkSettings.h"

#include "core/GlobalVariable.h"

namespace {

// The members of station 1 to 6; 0 or false for any other station.
template <class T, size_t N>
T OfStation(const TGlobalVariable& s, T TGlobalVariable::*const (&members)[N], int station)
{
    // Stations count from 1 and the tables from 0, so station 1 reads entry 0 and station 6 entry
    // 5. The range test runs first, so station 0 or 7 gives T{} without touching the table. N
    // comes from the table's own length.
    return station >= 1 && station <= int(N) ? s.*members[station - 1] : T{};
}

using G = TGlobalVariable;
// In this and the tables below, position alone ties a member to its station, so the entries must
// stay in station order.
bool G::*const kActivated[] = {&G::ActivatedTS1, &G::ActivatedTS2, &G::ActivatedTS3,
                               &G::ActivatedTS4, &G::ActivatedTS5, &G::ActivatedTS6};
int G::*const kSize[] = {&G::Tape1SizeSet, &G::Tape2SizeSet, &G::Tape3SizeSet,
                         &G::Tape4SizeSet, &G::Tape5SizeSet, &G::Tape6SizeSet};
int G::*const kLeader[] = {&G::Tape1LeaderSet, &G::Tape2LeaderSet, &G::Tape3LeaderSet,
                           &G::Tape4LeaderSet, &G::Tape5LeaderSet, &G::Tape6LeaderSet};
int G::*const kTrailer[] = {&G::Tape1TrailerSet, &G::Tape2TrailerSet, &G::Tape3TrailerSet,
                            &G::Tape4TrailerSet, &G::Tape5TrailerSet, &G::Tape6TrailerSet};
int G::*const kMCBin[] = {&G::MCBinForTape1MCResult1, &G::MCBinForTape2MCResult1,
                          &G::MCBinForTape3MCResult1, &G::MCBinForTape4MCResult1,
                          &G::MCBinForTape5MCResult1, &G::MCBinForTape6MCResult1};

}  // namespace

// Only a reference is kept, so the settings object must outlive this one.
CPLCLinkSettings::CPLCLinkSettings(const TGlobalVariable& settings) : settings_(settings) {}

bool CPLCLinkSettings::TestProgramVerified() const { return settings_.TestProgramVerified; }

bool CPLCLinkSettings::UseTapeConsecutiveEmptyPocket() const
{
    return settings_.UseTapeConsecutiveEmptyPocket;
}

bool CPLCLinkSettings::ActivatedTS(int station) const
{
    return OfStation(settings_, kActivated, station);
}

bool CPLCLinkSettings::ActivateIXE() const { return settings_.ActivateIXE; }

int CPLCLinkSettings::TapeSizeSet(int station) const
{
    return OfStation(settings_, kSize, station);
}

int CPLCLinkSettings::TapeLeaderSet(int station) const
{
    return OfStation(settings_, kLeader, station);
}

int CPLCLinkSettings::TapeTrailerSet(int station) const
{
    return OfStation(settings_, kTrailer, station);
}

int CPLCLinkSettings::MCBinForTapeMCResult1(int station) const
{
    return OfStation(settings_, kMCBin, station);
}

int CPLCLinkSettings::FirstRetestBinNo() const { return settings_.FirstBinNo; }

int CPLCLinkSettings::SecondRetestBinNo() const { return settings_.SecondBinNo; }
