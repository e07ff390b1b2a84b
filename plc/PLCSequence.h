#pragma once
#include "platform/rtl/Types.h"

// A small PLC-driven sequence that the worker thread steps once per cycle in which the soft PLC's
// activity word moved: read its data, process, write its data. A sequence that is switched off
// answers true from its steps; Execute does not look at IsActivated.
class IPLCSequence {
public:
    virtual AnsiString GetName() const = 0;
    virtual AnsiString GetVersion() const = 0;
    virtual bool IsActivated() const = 0;
    virtual void SetActivated(bool activated) = 0;
    virtual bool Read() = 0;
    virtual bool Process() = 0;
    virtual bool Write() = 0;
    virtual ~IPLCSequence() = default;

    // One step. A false Read, Process or Write raises code 108, 109 or 110 ("<name> <version>
    // .ReadFailed", ".ExecuteFailed", ".WriteFailed") and the later steps are not run.
    void Execute();
};
