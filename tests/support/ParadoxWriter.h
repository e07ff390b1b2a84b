#pragma once
// Paradox tables written with pxlib, the way the host and the server folders hand them over.
#include "platform/rtl/DateTime.h"
#include "sim/masterdata/MasterDataSim.h"

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace kvtest {

// The host simulator's writer (sim/masterdata), so tests and the demo write tables alike.
using PxField = masterdatasim::PxField;
using PxValue = masterdatasim::PxValue;

// Paradox day numbers count from 0001-01-01; times are milliseconds of the day.
long PxDate(TDateTime d);
long PxTime(int h, int m, int s);
double PxTimestamp(TDateTime d);

// Writes a table: fields, the number of key fields (0: no primary index), rows. Creates the
// folder. A failure of pxlib fails the running test.
void WriteParadox(const std::filesystem::path& path, const std::vector<PxField>& fields,
                  int keyFields, const std::vector<std::vector<PxValue>>& rows);

}  // namespace kvtest
