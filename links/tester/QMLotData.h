#pragma once
#include "platform/rtl/Types.h"

// The data of the QM host's "NP" (new lot) and "RR" (chip-type re-registration) lot functions:
// one delimiter, the lot number, a comma, the chip type, one delimiter and the side letter, as in
// ",LOT8,CHIPX,A". Error is 21 when the data is shorter than 4 characters, 22 when no comma
// follows the first character, 23 when that comma is the last character; else 0 and the parts.
// The chip type is what lies between the comma and the last two characters (empty when nothing
// does); `last` is those two characters.
struct TQMLotData {
    int error = 0;
    AnsiString lot, chip, side, last;
};

TQMLotData SplitQMLotData(const AnsiString& data);

// The QM host's "NP" answered across a kill. The lot an order starts is on disk with the start's
// flush and the host hears the order's data back only after it: killed in between, the station
// holds the lot and the host, unanswered, orders it again, which a running lot would refuse (2).
// So the order (the tester's number and its data) goes into the settings store before the start
// and is on disk with the lot; a repeat of that order that finds its lot still the station's
// running lot is answered as the first would have been, and nothing starts again. Once the
// answer has left, the order is forgotten (the flush "qm new lot answered"); a refused order, a
// lot that ended or another lot that started leaves nothing to answer.
namespace qmlot {

// Tester n's order `data` owed its answer, in place of any owed before; stored with the next
// flush (the lot start's).
void OweNewLotAnswer(int tester, const AnsiString& data);
// Whether tester n's order `data` is the one owed.
bool NewLotAnswerOwed(int tester, const AnsiString& data);
// Nothing owed any longer; durable: on disk before this returns, and tester n's operator told
// when the settings file does not take it (a stop before it does would answer a repeat of the
// order as started by it).
void ForgetNewLotAnswer(int tester, bool durable);

}  // namespace qmlot
