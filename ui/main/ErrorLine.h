#pragma once
#include "platform/rtl/Types.h"

// The error line every posting writes into the error window and the error history: the short
// date, a blank, the long time, the marker "@# : ", the error number, " : ", the category or
// source word, " : " and the text. The lines come back from TEMP.RTF and the daily files, so
// reading one never trusts its shape.

// The date, a blank, the time and the marker that open every error line and operator action.
AnsiString ErrorLineStamp();

// The error window's reading of a selected line (its wrapped rest already joined): behind the
// first "@# : ", the text before the first " : " is the number, the text behind it the rest.
// False when there is no marker or the number is no whole number.
bool ReadSelectedErrorLine(const AnsiString& line, AnsiString& numberText, AnsiString& rest,
                           int& number);

// The history review's reading: the number stands between "@# :" and the next ':' (blanks
// trimmed); the description is what follows the first ':' found 11 characters or more behind the
// marker's "@" (for a four-digit number, behind the category). False without the marker or a
// whole number.
bool ReadReviewLine(const AnsiString& line, int& number, AnsiString& description);
