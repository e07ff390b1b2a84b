/*
 * Gives the numbered members of the settings object an index, so that code can loop over stations,
 * clamps and bins instead of naming each member. The tables hold pointers to members, not values,
 * and must be applied to an object: g.*kLeader[2] is that object's Tape3LeaderSet. Messages is
 * separate from them and picks the string table for the boxes at each call.
 */
#pragma once
// What the machine data setup window's files share: the settings object's per-station,
// per-clamp and per-bin members it edits, by number, so its pages are walked as tables, and the
// message table its boxes read.
#include "core/GlobalVariable.h"
#include "core/StringTable.h"
#include "station/Station.h"

#include <array>

namespace mdsettings {

using G = TGlobalVariable;

// Entry i must be the member numbered i + 1. All entries share one type, so a swapped pair would
// still compile and silently address the wrong clamp.
inline constexpr std::array<bool G::*, 20> kClamp = {
    &G::ClampNo1,  &G::ClampNo2,  &G::ClampNo3,  &G::ClampNo4,  &G::ClampNo5,
    &G::ClampNo6,  &G::ClampNo7,  &G::ClampNo8,  &G::ClampNo9,  &G::ClampNo10,
    &G::ClampNo11, &G::ClampNo12, &G::ClampNo13, &G::ClampNo14, &G::ClampNo15,
    &G::ClampNo16, &G::ClampNo17, &G::ClampNo18, &G::ClampNo19, &G::ClampNo20};
// Runs parallel to kClamp: index 4 is ClampNo5 there and HolderNo5 here.
inline constexpr std::array<bool G::*, 20> kHolder = {
    &G::HolderNo1,  &G::HolderNo2,  &G::HolderNo3,  &G::HolderNo4,  &G::HolderNo5,
    &G::HolderNo6,  &G::HolderNo7,  &G::HolderNo8,  &G::HolderNo9,  &G::HolderNo10,
    &G::HolderNo11, &G::HolderNo12, &G::HolderNo13, &G::HolderNo14, &G::HolderNo15,
    &G::HolderNo16, &G::HolderNo17, &G::HolderNo18, &G::HolderNo19, &G::HolderNo20};
// The tables of six share one station index, counted from 0, so station n is at n - 1 in each.
inline constexpr std::array<bool G::*, 6> kActivated = {&G::ActivatedTS1, &G::ActivatedTS2,
                                                        &G::ActivatedTS3, &G::ActivatedTS4,
                                                        &G::ActivatedTS5, &G::ActivatedTS6};
inline constexpr std::array<bool G::*, 6> kNewReel = {
    &G::TS1NewReel, &G::TS2NewReel, &G::TS3NewReel, &G::TS4NewReel, &G::TS5NewReel, &G::TS6NewReel};
inline constexpr std::array<int G::*, 6> kSize = {&G::Tape1SizeSet, &G::Tape2SizeSet,
                                                  &G::Tape3SizeSet, &G::Tape4SizeSet,
                                                  &G::Tape5SizeSet, &G::Tape6SizeSet};
inline constexpr std::array<int G::*, 6> kLeader = {&G::Tape1LeaderSet, &G::Tape2LeaderSet,
                                                    &G::Tape3LeaderSet, &G::Tape4LeaderSet,
                                                    &G::Tape5LeaderSet, &G::Tape6LeaderSet};
inline constexpr std::array<int G::*, 6> kTrailer = {&G::Tape1TrailerSet, &G::Tape2TrailerSet,
                                                     &G::Tape3TrailerSet, &G::Tape4TrailerSet,
                                                     &G::Tape5TrailerSet, &G::Tape6TrailerSet};

// Pastes the station number into ten member names: KV_MC(3) runs from MCBinForTape3MCResult1 to
// MCBinForTape3MCResult10.
#define KV_MC(n)                                                            \
    std::array<int G::*, 10>                                                \
    {                                                                       \
        &G::MCBinForTape##n##MCResult1, &G::MCBinForTape##n##MCResult2,     \
            &G::MCBinForTape##n##MCResult3, &G::MCBinForTape##n##MCResult4, \
            &G::MCBinForTape##n##MCResult5, &G::MCBinForTape##n##MCResult6, \
            &G::MCBinForTape##n##MCResult7, &G::MCBinForTape##n##MCResult8, \
            &G::MCBinForTape##n##MCResult9, &G::MCBinForTape##n##MCResult10 \
    }
// Station first, then bin, both from 0: kMCResult[1][9] is MCBinForTape2MCResult10.
inline constexpr std::array<std::array<int G::*, 10>, 6> kMCResult = {KV_MC(1), KV_MC(2), KV_MC(3),
                                                                      KV_MC(4), KV_MC(5), KV_MC(6)};
#undef KV_MC

// The main window's message table, or one of its own before the main window has one.
inline const CStringTable& Messages()
{
    // Built on the first call and kept until the program ends, so the reference to it stays valid.
    // The choice below is made anew each time; a reference kept from before the main window had
    // its table would go on naming this one.
    static const CStringTable own;
    return StationMain() && StationMain()->StringTable ? *StationMain()->StringTable : own;
}

}  // namespace mdsettings
