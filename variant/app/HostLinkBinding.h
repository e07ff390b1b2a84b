#pragma once
#include "platform/rtl/Types.h"

class COrvoNet;
struct TMainThreadHost;
struct TQMLinks;

// Before the forms are made: the "OrvoNet Module" window's links (the tester form's sides, the
// lot manager's current side, the serial testers, the diagnostics switch) and the lot flows'
// wait, which keeps the windows answering.
void BindHostLinkWindow();
// Once every form exists: the lot start's and the end lot's host-file-link steps, the reel
// dialog's online-log line, the module setup's host-link and dual-lot switches.
void BindHostLinkLotSteps();
// The worker thread's lot gates of the two sides and the restart's wait for a standing machine.
void BindHostLinkThread(TMainThreadHost& host);
// The tester form's host-file-link side 1 or 2, the lot manager's current side; none before the
// tester form exists.
COrvoNet* HostSide(int side);
COrvoNet* HostLotSide();
// A line on top of the host file link's online log.
void AddHostLinkOnlineLine(const AnsiString& line);
// Side 1's "AutoPurgeAfterDays" (30 before the tester form exists), the age at which the links'
// datalog files go.
int HostPurgeDays();
// The QM host link's host-file-link hooks: side 1's product directory, purge age, lot summary,
// pre-run mark, lot clearing and tester counters, and the lot start the host's pre-run end asks.
void BindQmHostFileLink(TQMLinks& l);
