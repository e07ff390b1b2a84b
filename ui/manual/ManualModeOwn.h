// Members of the manual-mode window that differ by program, included inside the class (the
// variant's file of this path holds its lifespan pages too). No include guard on purpose.

// A reel abort's scanner log line: the station's text, written after the tape length.
static constexpr bool kAbortReelLineFirst = false;
// Its time stamp's pattern; empty: the short date and the long time.
static constexpr const char* kAbortReelStampFormat = "";
static AnsiString AbortReelText(int station)
{
    return "Tape " + std::to_string(station) + " : Manual Abort Reel done by user.";
}
