#pragma once
#include <string>

namespace registry {

// The process-wide registry store: one in-memory tree per root, written behind to a SQLite file
// ("registry.db" in the working directory unless KAVRON_REGISTRY names another), opened on first
// use. A change is committed to the file shortly after the burst that made it (within 200 ms on an
// unloaded machine); a crash loses only what was not yet committed and leaves the file intact.
// The store flushes itself when the process exits.
class Store {
public:
    // Writes every change made so far; false when the file could not be written (the changes
    // stay listed and are written by the next flush that succeeds; rows of the file that this
    // process did not change or delete are never touched, whatever another process wrote).
    static bool Flush();

    // A step's state on disk before the step tells anyone of it (a file, a host, the operator):
    // a kill after the announcement must not bring back the state before it. Flushes; true when
    // every change is on disk, and also when this session keeps no file at all (read-only or
    // memory-only: nothing it stores ever outlives it, as the start told the operator). False
    // only when the file could not be written now; the store keeps trying.
    // `step` names the step in the flush's announcement ("store flush <step>"), so that a test
    // program can stop dead right after a given step's flush.
    static bool MakeDurable(const char* step = nullptr);

    // Final flush, stops the flusher and closes the file. The store stays usable; from then on
    // every change is written at once.
    static void Shutdown();

    // The file in use (opens the store).
    static std::string FileName();

    // How this session keeps its settings, as the file was found when the store opened.
    enum class Mode {
        ReadWrite,   // read from the file and saved to it
        ReadOnly,    // read from a file that cannot be written: changes last until the exit
        MemoryOnly,  // nothing could be read: defaults, and changes last until the exit
    };
    struct Status {
        Mode mode = Mode::ReadWrite;
        std::string reason;  // why the file cannot be written; "" for ReadWrite
        // The name a damaged file was kept under when the store opened on a fresh one: none of
        // its settings are in this session. "" when the file was sound.
        std::string damagedCopy;
    };
    // Opens the store.
    static Status CurrentStatus();

    // Test hooks. ResetForTests flushes, closes and forgets the tree: the next use reads the file
    // again (KAVRON_REGISTRY is read anew). Keys still open on a TRegistry then act as deleted.
    // HoldFlusherForTests keeps the flusher from writing (Flush still does) while held.
    static void ResetForTests();
    static void HoldFlusherForTests(bool hold);
};

}  // namespace registry
