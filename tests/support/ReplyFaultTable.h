#pragma once
// The rows of a table of faults a peer's answers show, one record at a time, and the count of
// log lines each row expects told once or not at all (both programs' tables of a link).
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

struct ReplyFaultRow {
    const char* condition;
    std::function<void()> fault;  // on the record's request, sent and unanswered
    int stale;  // answers of the peer's that come once the station gathered its next record
    bool own;   // the record ends on its own answer
};

inline int LinesHolding(const std::vector<std::string>& lines, const std::string& text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

}  // namespace kvtest
