#pragma once
#include "links/tester/ExchangeLinks.h"

class CPLCUserSettings;
class TfrmMainForm;
class TTestTCPIP;

// The variant program's result exchange, made by the tester form: the hand-over hold is cleared
// at the end of the main window's first show (the DB52 start-up bits written), and the thread is
// stopped at the window's close before the PLC link goes. Both calls are idempotent.
void StartExchange(TfrmMainForm& form);
void StopExchange();
// Tester link 1 to 6 of the tester form; nullptr while it does not exist.
TTestTCPIP* ExchangeTester(int link);
// The links the hand-over thread is bound with (the start binds this function's answer, the
// hook census walks it).
TExchangeLinks ExchangeProgramLinks(TfrmMainForm& form);
class CPLCUserSettings;
// The main window's DB52 object, which the exchange uses; none without the main window.
CPLCUserSettings* ExchangeUserSettings();
// DB52's three pre-run bits (DBX150.0, DBX151.3, DBX151.4) set or cleared and sent: the soft PLC
// runs a QM host's pre-run while they are set. Nothing without the main window's DB52 object.
void WritePreRunBits(bool on);
