#pragma once
#include "platform/rtl/Types.h"

#include <string>
#include <vector>

namespace print {

struct SendResult {
    bool ok = false;
    std::string error;  // why the job did not go out whole; empty on success
    // The printer was reached (the queue took a job, the connection or the file was opened), so
    // a failure came while the job was being sent; false when the printer could not be opened.
    bool opened = false;
    explicit operator bool() const { return ok; }
};

// Sends printer-language bytes unchanged, as one job, to a printer named in the settings:
//   "socket://host:port"  a network printer's raw port (9100 when no port is given); the job
//                         counts as sent once every byte was written and the printer, having
//                         received them all, closed its side of the connection;
//   "file:PATH"           appends to the file PATH (the folder must exist);
//   any other name        a CUPS queue, sent raw ("application/vnd.cups-raw"); sent once the
//                         print service accepted the whole job.
// Any failure is reported as such, with the reason; a failed append leaves the file as it was.
class RawPrinter {
public:
    static SendResult Send(const AnsiString& printerName, const AnsiString& jobName,
                           const AnsiString& bytes);
    // The print service's queues, by name (what the printer dialogs offer); empty when the
    // service cannot be reached.
    static std::vector<AnsiString> Queues();
};

}  // namespace print
