#include "tests/support/ParadoxWriter.h"

#include <gtest/gtest.h>

namespace kvtest {

namespace {
constexpr long kDateShift = 693594;
}

long PxDate(TDateTime d) { return long(d) + kDateShift; }

long PxTime(int h, int m, int s) { return ((h * 60L + m) * 60L + s) * 1000L; }

double PxTimestamp(TDateTime d) { return (d + kDateShift) * 86400000.0; }

void WriteParadox(const std::filesystem::path& path, const std::vector<PxField>& fields,
                  int keyFields, const std::vector<std::vector<PxValue>>& rows)
{
    ASSERT_EQ(masterdatasim::WriteTable(path, fields, keyFields, rows), "");
}

}  // namespace kvtest
