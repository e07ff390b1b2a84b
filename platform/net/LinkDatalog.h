#pragma once
#include "platform/rtl/Types.h"

// The open TX/RX datalog file of a TCP link: one file of the link's folder, opened for reading and
// writing (created when missing) and written at its end. What the file is called, and when a lot
// moves on to its next file, are the link's own: it asks Full() before a write and names the next
// file itself.
namespace net {

// "<lot start>_<lot>_<index>.txt", the name of a lot's datalog file; empty when the lot number is
// blank (no lot is open) or when the lot start or the lot number would name another folder or
// file.
AnsiString LotDatalogName(const AnsiString& lotStart, const AnsiString& lotNo, int index);

// Deletes the "*.txt" files of the folder whose last write is `days` whole days ago or longer; a
// missing folder or a file that cannot be deleted is left alone, and so is everything when `days`
// is 0 or less.
void PurgeTextFiles(const AnsiString& folder, int days);
// The same over the files whose extension is `extension` (".RTF"), or every file when it is empty.
void PurgeFiles(const AnsiString& folder, int days, const AnsiString& extension);

class TLinkDatalogFile {
public:
    static constexpr long long kLimit = 1048576;  // bytes a file may hold before the next begins

    TLinkDatalogFile() = default;
    ~TLinkDatalogFile() { Close(); }
    TLinkDatalogFile(const TLinkDatalogFile&) = delete;
    TLinkDatalogFile& operator=(const TLinkDatalogFile&) = delete;

    // Opens path (the system's path text) at its end; false when it can be neither opened nor
    // created.
    bool Open(const AnsiString& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The open file holds more than limit bytes (or its size cannot be read).
    bool Full(long long limit = kLimit) const;
    // Appends the whole text; false when the file is not open or the write fails.
    bool Write(const AnsiString& text);

private:
    int fd_ = -1;
};

}  // namespace net
