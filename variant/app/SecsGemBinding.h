#pragma once

// Gives the SECS/GEM log window, before the forms are made, what its link reaches of the
// variant program: the settings object and the main window's cycle figures. The windows the link
// reports through are bound once they exist: the error window (app/ErrorMsgBinding.cpp), the main
// window (app/MainFormBinding.cpp), the lot start and end (app/RemoteLotBinding.cpp,
// app/EndLotBinding.cpp) and the rest (app/RestBinding.cpp).
void BindSecsGem();

// The hand-over thread's station report to the SECS/GEM host (on the GUI thread): station 0
// TopVisionA1, 1 TopVisionA2, 2 TopVisionB1, 3 TopVisionB2, 4 BinSort, 5 5SVision, 6 Tape1,
// 7 Tape2, at that station's reject, sort or tape position in the machine data log; only while
// the link is activated and connected.
void SecsGemStationReport(int station);

// What the hand-over thread asks of the SECS/GEM link: its station reports above, whether it is
// activated, its reel-completion summary switch, a tape's reel end (FinishReel) and the tape
// records' handshake (true when there is no link, so the tape jobs do not wait for it).
struct TExchangeLinks;
void BindSecsGemStations(TExchangeLinks& l);
