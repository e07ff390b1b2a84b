#pragma once

class CDetape;
struct TExchangeLinks;
struct TMainThreadHost;
struct TQMLinks;
struct TStartLotFormLinks;
struct TLotCombineLinks;
struct TModuleSetupFormLinks;

// Once every form exists and the tester form has made its hand-over thread: the detape window's
// links, its restore from the lot's input logs and DB38/DB39, and detaper 1's switch copied into
// the hand-over thread (a later change reaches the thread at the next start).
void BindDetapeWindow();
// Detaper 1's switch is the machine's detape feature; off before the window exists.
bool DetapeFeatureOn();
// Detaper 1 to 3 of the window; none for another number or before the window exists.
CDetape* ProgramDetaper(int detaper);

// What the other owners reach of the detape window, each bound where the owner's links are.
// The worker shows the detaped counts while detaper 1 is on.
void BindDetapeMainThread(TMainThreadHost& host);
// The hand-over thread's detape jobs: the soft PLC's detape information, the detaped quantity of
// DB39, the input records, the reports over the serial tester of the QM host.
void BindDetapeExchange(TExchangeLinks& l);
// The QM host's "DTPROTOCOL" request: the lot's detape summary while detaper 1 is on.
void BindDetapeQM(TQMLinks& l);
// The lot start's new lot and purge, and the end lot's three summary steps.
void BindDetapeStartLot(TStartLotFormLinks& l);
void BindDetapeLotCombine(TLotCombineLinks& l);
void BindDetapeModuleSetup(TModuleSetupFormLinks& l);
