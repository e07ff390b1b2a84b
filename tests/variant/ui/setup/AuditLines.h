#pragma once
// The audit trail of the setup windows' tests: the lines one OK writes, kept in the order they
// were written, and their parts from the window's name on.
#include "station/Station.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setuptest {

class AuditCollector : public IAuditTrail {
public:
    void AddLogLine(const AnsiString& line) override { lines.push_back(line); }
    std::vector<AnsiString> lines;
};

inline AuditCollector& Audit()
{
    static AuditCollector collector;
    return collector;
}

// Each line from `window` on ("Module Setup", "System Setup"; "" for any), after its stamp and the
// empty staff ID and operator name (all lines of one OK share them).
inline std::vector<std::string> AuditTails(const std::string& window)
{
    std::vector<std::string> tails;
    for (const AnsiString& line : Audit().lines) {
        const std::string s = line.c_str();
        const size_t at = s.find(", , , " + window);
        EXPECT_NE(at, std::string::npos) << s;
        if (at != std::string::npos) tails.push_back(s.substr(at + 6));
    }
    return tails;
}

}  // namespace setuptest
