#pragma once
#include "platform/rtl/Types.h"

// What a side of the host file link asks of its tester links: the tester link component (TMC300B)
// gives it.
class IHostTesterLink {
public:
    virtual bool IsPortOpen() const = 0;
    virtual bool CountersReset() = 0;
    // The bin-dadudo summary request, its output to the handler.
    virtual bool HandlerBinDadudoSummary() = 0;
    virtual bool SendHandlerData(const AnsiString& data, const AnsiString& pre,
                                 const AnsiString& post, bool escPost) = 0;

protected:
    ~IHostTesterLink() = default;
};
