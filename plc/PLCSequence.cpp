/*
 * Runs the steps of a sequence in the fixed order of a table and stops with an exception at the
 * first that answers false. The table holds pointers to virtual methods, so each call reaches the
 * derived class's override.
 */
#include "plc/PLCSequence.h"

#include "core/Exception.h"

void IPLCSequence::Execute()
{
    struct Step {
        bool (IPLCSequence::*run)();
        int code;
        const char* suffix;
    };
    static const Step steps[] = {{&IPLCSequence::Read, 108, ".ReadFailed"},
                                 {&IPLCSequence::Process, 109, ".ExecuteFailed"},
                                 {&IPLCSequence::Write, 110, ".WriteFailed"}};
    for (const Step& step : steps)
        if (!(this->*step.run)())
            KV_THROW_EEXCEPTION(step.code, 0, GetName() + " " + GetVersion() + step.suffix,
                                "IPLCSequence::Execute");
}
