#pragma once
#include "links/tester/ExchangeLinks.h"

class TfrmMainForm;
class TTestTCPIP;

// The variant program's result exchange: the DB52 and DB53 objects, the six TCP tester links and
// the hand-over thread, made at the main window's first show (the links whose "ConnectTester" is
// set connected), the hand-over hold cleared at its end, all stopped at the window's close before
// the PLC link goes. Both calls are idempotent.
void StartExchange(TfrmMainForm& form);
void StopExchange();
// Tester link 1 to 6 of the exchange; nullptr before the main window's first show and after its
// close.
TTestTCPIP* ExchangeTester(int link);
// The links the hand-over thread is bound with (the start binds this function's answer, the
// hook census walks it).
TExchangeLinks ExchangeProgramLinks(TfrmMainForm& form);
class CPLCUserSettings;
// The exchange's DB52 object while the exchange runs, else none.
CPLCUserSettings* ExchangeUserSettings();
