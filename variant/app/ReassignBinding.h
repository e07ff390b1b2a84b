#pragma once

struct TQMLinks;
struct TReassignBinLinks;

// What the bin re-assignment windows reach in this program: the tester window's sorter, bin
// assignment, log and hand-over thread, tester 2's answer, the QM host link's answer (requester
// "Tester1Tcp") and the main window's PLC link. Made afresh each time a window opens, so a window
// never keeps a pointer into a tester window that is gone.
TReassignBinLinks VariantReassignBinLinks();

// The QM host link's single-bin map opens the two windows through these (drawer 0: A or the only
// sorter, 1: B), with the host's request as the reply's prefix and "Tester1Tcp" as requester.
void BindReassignWindows(TQMLinks& l);
