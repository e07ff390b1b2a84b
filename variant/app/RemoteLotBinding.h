#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class TQMTCPIP;
struct TQMLinks;
struct TStartLotFormLinks;

// Gives the SECS/GEM link, before the forms are made, the road of a new lot for its host: the
// QM host link's new-lot request, its Dunmir request and "DADUDO?", and the "LNP;" outcomes;
// and gives the offline new-lot dialog the log window's link object, the lot start form's new
// lots and the close of its master-data tables (each refused while the form is not made). The
// Dunmir option is bound in app/SecsGemBinding.cpp, the main window's lot-active state in
// app/MainFormBinding.cpp.
// qmLink: the program's QM host link (nullptr while there is none); testerDadudo: the tester
// window's "DADUDO?" with its online-window line, false while there is no window to send it.
void BindRemoteLot(std::function<TQMTCPIP*()> qmLink,
                   std::function<bool(const AnsiString& source)> testerDadudo = {});
// The QM host link's "LNP;" lot start: the lot start form's host-driven new lot.
void BindQmRemoteLot(TQMLinks& links);
// The lot start's host lots: what their hosts are owed of their start, and the SECS/GEM link's
// lot record, taken right before the start's flush that stores the lot.
void BindHostLotAnnouncements(TStartLotFormLinks& links, std::function<TQMTCPIP*()> qmLink);
