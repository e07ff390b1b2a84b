#pragma once
#include "platform/rtl/Types.h"

#include <functional>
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
// A job has JobDeadlineSeconds in all to go out and be ended by its printer (a printer that
// takes the job and keeps sending status bytes without ever closing does not hold the station):
// past it the job is reported failed. The job is sent on a thread of its own while the caller
// serves its events (ServeWhileWaiting), so a GUI thread keeps answering meanwhile.
class RawPrinter {
public:
    static constexpr int JobDeadlineSeconds = 30;
    // Called over and over while a job goes out, on the sending thread; the form layer serves
    // the GUI thread's events with it. None: the caller just waits.
    static void ServeWhileWaiting(std::function<void()> serve);

    // delivered (when given) is called once, on the caller's thread and before Send returns,
    // as soon as the whole job is with the printer (every byte written to its connection, the
    // queue or the file), whether or not the printer then ends the job: from then on the job may
    // come out.
    static SendResult Send(const AnsiString& printerName, const AnsiString& jobName,
                           const AnsiString& bytes, const std::function<void()>& delivered = {});
    // The print service's queues, by name (what the printer dialogs offer); empty when the
    // service cannot be reached.
    static std::vector<AnsiString> Queues();
};

}  // namespace print
