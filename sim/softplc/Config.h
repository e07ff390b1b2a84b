#pragma once
#include "platform/plc32/Image.h"

#include <string>
#include <vector>

namespace softplc {

// How the soft-PLC simulator is set up: its memory, its scan and where it listens.
struct Config {
    std::string shmName;      // KAVRON_SOFTPLC_SHM, default "/kavron-softplc"
    std::string controlPath;  // Unix-domain socket of the control channel
    int scanMs = 10;
    int manualScans = 10;  // scans a manual action keeps DB1.DBX0.3 set
    int cycleScans = 20;   // scans a single cycle (DB1.DBX2.5) runs before the machine stops
    int bins = 128;        // sorter bins (128, or 256 for machine types 4 and 5)
    bool variant = false;  // the variant program's block layout (UseVariantLayout)
    plc32::ImageLayout layout;

    // Every block the program reads or writes, at its documented length, and the process image.
    static Config Defaults();
    // The variant program's blocks in place of the primary's where they differ.
    void UseVariantLayout();
    // The control socket that goes with a shared-memory name when none is given.
    static std::string DefaultControlPath(const std::string& shmName);
};

enum class ParseResult { Ok, Help, Error };

// Applies command-line options to `config`; an unknown option or a bad value is an error with a
// message, so a misspelt knob cannot silently test nothing.
ParseResult ParseArguments(const std::vector<std::string>& args, Config& config,
                           std::string& error);

std::string Usage();

}  // namespace softplc
