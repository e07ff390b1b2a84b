#pragma once
#include "platform/rtl/Types.h"

#include <functional>

class CPLCUserSettings;
class TGlobalVariable;
struct TSecsGemLinks;

// The SECS/GEM link's hooks into the PLC's user settings and the master data: the unit-validation
// handshake bit (DB52.DBX155.7, written at once), the user word the tape datalogs add to a reel's
// required quantity, the recipe list (the chip types of "Chip_Type.DB" on the alias "Orvo") and
// the program's version (variable 112) and, given packageType, the lot's package type (variable
// 108). db52: the user settings the result exchange holds, or nullptr before it has made them (a
// bit asked for then is written when they are made, by WriteSecsGemUnitValidation).
void BindSecsGemSettings(TSecsGemLinks& l, std::function<CPLCUserSettings*()> db52,
                         std::function<AnsiString()> packageType = {});

// At the result exchange's start: the unit-validation bit as the SECS/GEM link's switch holds it
// now (the link asked for it at its construction, before DB52 had an owner), written to the PLC.
void WriteSecsGemUnitValidation(CPLCUserSettings& db52);

// The audit trail's settings object and the main window's closing flag.
void BindSystemLog(std::function<const TGlobalVariable*()> settings,
                   std::function<bool()> mainWindowClosing);
