#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class CColletOrClamperActivation;
class CMachineData;
class CStringTable;
class TGlobalVariable;
class TMC300B;
class TPCPLC;
class TQMTCPIP;
class TSecsGemTHDataClientTCPIP;
struct TErrorMsgLinks;
struct TMainThreadHost;

// What the error window's links read, each answering nullptr while its owner is not there.
struct TErrorWindowPeers {
    std::function<TPCPLC*()> Plc;
    std::function<const CStringTable*()> Messages;
    std::function<const TGlobalVariable*()> Settings;
    std::function<CMachineData*()> MachineData;
    std::function<CColletOrClamperActivation*()> ColletOrClamper;
    std::function<TSecsGemTHDataClientTCPIP*()> SecsGem;
    std::function<TQMTCPIP*()> QMLink;
    std::function<TMC300B*()> QMHostTester;  // tester link 1 or 2 of type 5
    std::function<void(bool enabled)> SetMainResetEnabled;
};

// The error window's links over those peers.
void BindErrorWindowLinks(TErrorMsgLinks& l, const TErrorWindowPeers& peers);
// The variant program's peers: the main window's PLC link, message table, settings and Reset
// Error button ("btnResetError"), the machine data, the collet and clamper counters made at the
// first charge (ProgramColletOrClamper), the SECS/GEM window's link and the tester form's QM
// host links.
TErrorWindowPeers ProgramErrorWindowPeers();
// Before the forms are made: the window's wiring, and the SECS/GEM link's TCP/IP errors.
void BindErrorWindow();
// The collet and clamper lot counters; made when first asked for.
CColletOrClamperActivation* ProgramColletOrClamper();

// The window's postings as the other windows' and links' hooks take them (GUI thread): text,
// machine-data error type (empty: none), alarm, stop request. Nothing while the window is not
// there.
void PostProgramErrorToWindow(const AnsiString& text, const AnsiString& errorType, bool alarm,
                              bool stopRequest);
void PostTcpIpErrorToWindow(const AnsiString& text, const AnsiString& errorType, bool alarm,
                            bool stopRequest);
// A program message without machine-data type or PLC request, as a one-text hook takes it (the
// worker thread's cycle, the vision window, the tape stations, the manual mode).
std::function<void(const AnsiString& text)> ErrorWindowProgramMessage();
// The worker thread's three hooks (it calls them synchronised onto the GUI thread).
void BindErrorWindowHooks(TMainThreadHost& host);

// For the main window: its Reset Error button and exit command (the window's reset), its error
// window command (shows the window), and its master timer (the category picture's blinking).
void ResetErrorWindow();
void ShowErrorWindow();
void BlinkErrorWindow();
