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

    // ---- The lot flows' tester commands ----
    // The bin-quantity summary request, its output to the handler.
    virtual bool HandlerBinQtySummary() = 0;
    // The unit records switched on, their output to the handler.
    virtual bool HandlerRecordOn() = 0;
    virtual bool RecordOff() = 0;
    virtual bool DatalogOff() = 0;
    virtual bool ScreenUpdate() = 0;
    virtual bool TestProgramSelect(unsigned n) = 0;
    // 1 the ZU300B type, 5 a link to the QM master host.
    virtual unsigned HostTesterType() const = 0;
    // Runs the link's parser over the bytes received so far, raising its data events here.
    virtual void CheckDataBuffer() = 0;
    virtual unsigned BytesInInputBuffer() = 0;

protected:
    ~IHostTesterLink() = default;
};
