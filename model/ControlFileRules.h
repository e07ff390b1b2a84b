#pragma once
#include "model/ControlFile.h"

#include <span>

// The control-code decoder's own steps, which each program has in model/ControlFileOwn.cpp (the
// variant's copy stands in its overlay); model/ControlFile.cpp holds the codes both share and
// calls these in its order.
namespace controlfile {

// The parsed flags a TCP tester row asks for; every flag it does not name must be clear.
enum Flag : unsigned { BS = 1, T1 = 2, T2 = 4, ST = 8, SC = 16, PA = 32, T3 = 64, X = 128 };

// One row of the TCP testers' table: the SETVAR and datalog indexes and, per machine type, the
// links to connect (bit n-1 for link n; the others are disabled). Machine type 3 reads the column
// of "#NA" first, then of "#NB", else its own.
struct TcpRow {
    unsigned flags;
    int mode, datalog;
    unsigned type0, type1, type2, type3NA, type3NB, type3;
};
std::span<const TcpRow> TcpRows();

// "#T1" to "#T3": the boxes and the parsed test flags, by the stations fitted.
void DecodeTestCodes(const AnsiString& codes, const Machine& m, const Options& previous,
                     Options& o);
// The codes only this program knows, after the shared ones.
void DecodeOwnCodes(const AnsiString& codes, const Machine& m, Options& o);

}  // namespace controlfile
