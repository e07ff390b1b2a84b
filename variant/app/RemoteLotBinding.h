#pragma once
#include <functional>

class TQMTCPIP;
struct TQMLinks;

// Gives the SECS/GEM link, before the forms are made, the road of a new lot for its host: the
// QM host link's new-lot request, its Dunmir request and "DADUDO?", and the "LNP;" outcomes;
// and gives the offline new-lot dialog the log window's link object. The lot start itself,
// the close of its master-data tables, the Dunmir option and the main window's lot-active
// state come with their own windows; until then those hooks stay unbound.
// qmLink: the program's QM host link (nullptr while there is none).
void BindRemoteLot(std::function<TQMTCPIP*()> qmLink);
// The QM host link's "LNP;" lot start: the lot start form's host-driven new lot.
void BindQmRemoteLot(TQMLinks& links);
