#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"

// The detape window. Created once at start-up and kept for the whole run. So far it holds the
// detape-taped records of tape stations 1 and 2: the detape reels whose units the station's
// current tape reel holds, reported to the QM host with the tape reel. GUI thread only.
class TfrmDetape : public vcl::TForm {
public:
    // Reads both records back from their files.
    explicit TfrmDetape(vcl::TComponent* owner);

    // Index 0 = tape station 1. Entries: first field of the detape label, ";", a quantity, "|".
    AnsiString DetapeTapedRecord[2];

    // Replaces the contents of "Detape\DetapeTaped<station>.txt" by that one line, creating the
    // folder when missing. A folder or file that cannot be written is told in a box captioned
    // "Detape" and leaves the file as it was.
    void AppendDetapeTapedRecord(short station, const AnsiString& line);
    // The station's record emptied in memory and in its file (1 or 2; else nothing).
    void ClearDetapeTapedRecord(int station);

    static AnsiString DetapeTapedFile(int station);
};

extern TfrmDetape* frmDetape;
