#pragma once
#include <string>

// The system's strings are 8-bit Windows-1252 text; they are converted only at the Qt boundary.
using AnsiString = std::string;

// Days since 1899-12-30 00:00; the fraction is the time of day.
using TDateTime = double;

// The 16-bit unsigned integer the date and time decoders fill in.
using Word = unsigned short;
