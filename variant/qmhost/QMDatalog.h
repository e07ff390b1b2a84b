#pragma once
#include "platform/rtl/Types.h"

#include <functional>
#include <mutex>
#include <sys/types.h>

// The TX/RX datalog of a QM host channel: "<folder><lot start>_<lot>_<n>.txt", continued in the
// next file once it has grown past its limit. Its name and running number are the channel's
// settings (a restart during a lot goes on in the same file), so the channel passes them in with
// its save. Lines come from the GUI thread and the hand-over thread; each is written whole.
class TQMDatalogFile {
public:
    struct Settings {
        AnsiString& fileName;
        int& lastFileIndexNo;
        std::function<void()> save;
        std::function<AnsiString()> lotStart;  // the settings object's "TimeStampNewLot"
        std::function<AnsiString()> lotNo;     // its "StartLotNo"
    };

    TQMDatalogFile(AnsiString folder, off_t limit, Settings settings);
    ~TQMDatalogFile();
    TQMDatalogFile(const TQMDatalogFile&) = delete;
    TQMDatalogFile& operator=(const TQMDatalogFile&) = delete;

    const AnsiString Folder;
    const off_t Limit;

    // Appends the text unchanged (callers end their lines); false when no file could be opened or
    // the write failed (the line is lost).
    bool Write(const AnsiString& text);
    // A new lot's file, index 1, names trimmed; false when it cannot be opened (no purge then).
    // failLine gets the text of a folder that cannot be made.
    bool StartNew(const AnsiString& lotStart, const AnsiString& lotNo,
                  const std::function<void(const AnsiString&)>& failLine,
                  const AnsiString& rootFailText, const AnsiString& folderFailText);
    // The end of the lot: closed and its name forgotten.
    void Close();
    // Closed; the next line opens the same file again.
    void CloseHandle();
    // Every "*.txt" of the folder at least `days` whole days old.
    void Purge(int days);
    bool IsOpen() const { return fd_ >= 0; }
    // Runs f under the file's lock, so the channel's settings walk reads its name and index whole
    // while another thread writes a line.
    template <typename F>
    auto Locked(F&& f)
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return f();
    }

private:
    AnsiString NameOf(const AnsiString& lotStart, const AnsiString& lotNo, int index) const;
    bool Open();
    void CloseFd();

    Settings s_;
    int fd_ = -1;
    std::recursive_mutex lock_;  // the save runs under it and takes it again
};
