#pragma once
#include "platform/rtl/Types.h"
#include "plc/PLCDataBlock.h"

#include <array>
#include <memory>

class TStringList;

// The process-wide list of data blocks the operator registered in the data-block monitor, kept in
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\PLC\DataBlocks" (one value "DB n" per block) and
// shared by every screen and report that reads a block by its number. Each block is an image of
// up to MaxWords words whose length is learned at its first read. A first start, which finds no
// list, lists the blocks the program reads at its start (build::kFirstStartDataBlocks).
//
// Created on first use; after that it has no lock and is used from the GUI thread.
class CPLCManager {
public:
    // Creates the manager on the first call (loading the list). Raises code 1 when the creation
    // cannot be serialised within 30 s.
    static CPLCManager* GetInstance();
    static void DestroyInstance();

    ~CPLCManager();
    CPLCManager(const CPLCManager&) = delete;
    CPLCManager& operator=(const CPLCManager&) = delete;

    // DB 1 to 255 not yet registered, and readable: registered and the list saved.
    bool AddDataBlock(int dbNumber);
    bool RemoveDataBlock(int dbNumber);
    // "DB 3", "DB 12", ... in ascending order.
    void GetDataBlockList(TStringList* list) const;
    // The block, read now (or, in hold mode, as last read when it was the last one asked for);
    // nullptr when it is not registered or its read failed (which also ends hold mode).
    CPLCDataBlock* GetDataBlock(int dbNumber);
    // The registered block as it is, without a read (nullptr when not registered): for a caller
    // that reads it itself, once for many users, and keeps it across a link that is down.
    CPLCDataBlock* RegisteredBlock(int dbNumber) const;

    const int MaxWords = 8096;
    const AnsiString RegistryKey = "\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks";
    bool HoldMode = false;
    bool Held = false;
    unsigned LastDB = 0;
    std::array<std::unique_ptr<CPLCDataBlock>, 256> Blocks;

private:
    CPLCManager();
    void LoadList();
    bool SaveList();
    static AnsiString ValueName(int dbNumber);
};
