#pragma once
#include "core/Debugger.h"

class TStringList;

// A log sink that keeps its lines in a string list, newest first. The list belongs to the creator
// and must outlive the sink.
class CLogStrings : public IDebugger {
public:
    explicit CLogStrings(TStringList* target);

    IDebugger* GetNext() const override { return next_; }
    void SetNext(IDebugger* next) override { next_ = next; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() const override { return enabled_; }
    void SetTimeStamp(bool timeStamp) override { timeStamp_ = timeStamp; }
    bool IsTimeStamp() const override { return timeStamp_; }
    // Inserts the line at the top of the list.
    void Write(AnsiString line) override;

private:
    IDebugger* next_ = nullptr;
    bool enabled_ = true;
    bool timeStamp_ = true;
    TStringList* target_;
};
