/*
 * Builds the simulator's settings in layers: Defaults fills in the memory layout, UseVariantLayout
 * changes the blocks that differ, and ParseArguments applies the command line on top, from left to
 * right. Options change blocks by number through SetBlock, so a later option overrides an earlier
 * one. The default control path is worked out last, because it depends on the final shared-memory
 * name. A help request or an error ends the parsing at once and leaves config with the options
 * applied so far.
 */
#include "sim/softplc/Config.h"

#include "sim/softplc/StatsCounters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace softplc {

namespace {

// Takes a decimal number only if it runs to the end of the text and lies within min and max; "10x"
// and "" fail, and value is then left alone. strtol does not reset errno on success, so it is
// cleared first to tell an overflow in this call from an older error.
bool ParseInt(const std::string& text, long min, long max, long& value)
{
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    value = v;
    return true;
}

// Keeps one entry for a block number: an existing block is resized in place, a new one is
// appended, and 0 words removes it. Removing a block that is not there does nothing.
void SetBlock(plc32::ImageLayout& layout, int number, int words)
{
    auto& blocks = layout.blocks;
    auto it = std::find_if(blocks.begin(), blocks.end(),
                           [&](const plc32::ImageLayout::Block& b) { return b.number == number; });
    if (words == 0) {
        if (it != blocks.end()) blocks.erase(it);
    } else if (it != blocks.end()) {
        it->words = words;
    } else {
        blocks.push_back({number, words});
    }
}

}  // namespace

Config Config::Defaults()
{
    Config c;
    const char* shm = std::getenv("KAVRON_SOFTPLC_SHM");
    // An empty environment variable counts as unset.
    c.shmName = shm && *shm ? shm : "/kavron-softplc";
    // Pairs of block number and length in words, so {1, 18} is DB1 with 36 bytes. The lists here
    // are joined without SetBlock, so a number must not be entered twice: SetBlock would later
    // change only the first of the two.
    c.layout.blocks = {{1, 18},    {2, 300},    {3, 534},    {9, 24},   {10, 20},  {11, 700},
                       {12, 890},  {14, 12},    {50, 20},    {51, 9},   {52, 268}, {53, 160},
                       {84, 42},   {86, 42},    {87, 42},    {88, 42},  {94, 82},  {107, 202},
                       {117, 202}, {127, 202},  {61, 256},   {108, 80}, {118, 80}, {128, 80},
                       {182, 256}, {183, 1000}, {184, 1000}, {39, 99},  {98, 242}, {38, 152}};
    // The unit-ID counter blocks (DBD164 and DBD168 of each).
    c.layout.blocks.insert(c.layout.blocks.end(), {{201, 96}, {211, 96}, {221, 96}});
    // The tooling lifespan counters (current and accumulated double words), which each unit
    // sorted counts (LifespanCounters.h); `SET` changes them too.
    c.layout.blocks.push_back({18, 726});
    // The accumulated bin, tube and tape/other-reject/purge counts the reports read.
    c.layout.blocks.insert(c.layout.blocks.end(), {{161, 512}, {162, 128}, {163, 440}});
    // The statistics counters and the collet word of each alarm (StatsCounters.h).
    c.layout.blocks.insert(c.layout.blocks.end(),
                           {{kStatsBlock, kStatsWords}, {kColletBlock, kColletWords}});
    c.layout.inputBytes = 256;
    c.layout.outputBytes = 256;
    c.layout.flagBytes = 1024;
    return c;
}

void Config::UseVariantLayout()
{
    variant = true;
    // DB1 of 16 words, DB2 of 200, the reject counters in DB12 words 450 to 899, the lifespan
    // counters in DB18 (800 words) with the IMQ data in DB19 (600 words), the module timers in
    // DB98 (908 bytes), the position flags of table drive A1, the turret and table drive B1 in
    // DB100, DB110 and DB120 (512 bytes each), and the collet or clamper word of each alarm 1 to
    // 1800 in DB168 (alarms from 1801 in DB169).
    const std::pair<int, int> blocks[] = {{1, 16},    {2, 200},   {12, 900},  {18, 800},
                                          {19, 600},  {98, 454},  {100, 256}, {110, 256},
                                          {120, 256}, {168, 1800}};
    // Numbers already in the layout are resized, DB1 from 18 to 16 words for example, and the
    // others are added; blocks not listed keep their length.
    for (const auto& [number, words] : blocks) SetBlock(layout, number, words);
}

std::string Config::DefaultControlPath(const std::string& shmName)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string base = dir && *dir ? dir : "/tmp";
    // Drops the leading slash of the shared-memory name: "/line2" without XDG_RUNTIME_DIR gives
    // "/tmp/line2.ctl". A name of one character or none falls back to the default name.
    std::string name = shmName.size() > 1 ? shmName.substr(1) : "kavron-softplc";
    return base + "/" + name + ".ctl";
}

std::string Usage()
{
    return "usage: softplc [options]\n"
           "  --shm NAME          shared-memory image (default $KAVRON_SOFTPLC_SHM or "
           "/kavron-softplc)\n"
           "  --control PATH      control socket (default $XDG_RUNTIME_DIR or /tmp, NAME.ctl)\n"
           "  --scan-ms N         scan period, 1 to 1000 ms (default 10)\n"
           "  --db N=WORDS        data block N with WORDS words (0 removes it); repeatable\n"
           "  --inputs BYTES      input bytes 'E', at least 5 (default 256)\n"
           "  --outputs BYTES     output bytes 'A' (default 256)\n"
           "  --flags BYTES       flag bytes 'M' (default 1024)\n"
           "  --manual-scans N    scans a manual action runs (default 10)\n"
           "  --cycle-scans N     scans a single cycle runs (default 20)\n"
           "  --bins 128|256      sorter bins (default 128)\n"
           "  --variant           the variant program's blocks (DB1 16 words, DB2 200, DB12 900,\n"
           "                      DB18 800, DB19 600, DB98 454, DB100/110/120 256); a later\n"
           "                      --db changes them\n"
           "  --help              this text\n";
}

ParseResult ParseArguments(const std::vector<std::string>& args, Config& config, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::string value;
        bool inlineValue = false;
        if (option == "--help" || option == "-h") return ParseResult::Help;
        // Applied at its place in the list: "--db 1=30 --variant" ends with 16 words in DB1,
        // "--variant --db 1=30" with 30.
        if (option == "--variant") {
            config.UseVariantLayout();
            continue;
        }
        if (option.rfind("--", 0) != 0) {
            error = "unexpected argument \"" + option + "\"";
            return ParseResult::Error;
        }
        // Only the first equals sign splits, so "--db=5=20" gives the option "--db" and the value
        // "5=20".
        if (auto eq = option.find('='); eq != std::string::npos) {
            value = option.substr(eq + 1);
            option = option.substr(0, eq);
            inlineValue = true;
        }
        static const std::vector<std::string> known = {
            "--shm",     "--control", "--scan-ms",      "--db",          "--inputs",
            "--outputs", "--flags",   "--manual-scans", "--cycle-scans", "--bins"};
        if (std::find(known.begin(), known.end(), option) == known.end()) {
            error = "unknown option \"" + option + "\"";
            return ParseResult::Error;
        }
        // The flag decides, not an empty value, so that "--shm=" is judged as an empty name and
        // does not swallow the next argument.
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return ParseResult::Error;
            }
            value = args[++i];
        }
        // Puts the option and its value into the message and returns Error, so that a failed check
        // can end in one return statement.
        auto bad = [&](const std::string& why) {
            error = option + " " + value + ": " + why;
            return ParseResult::Error;
        };
        long n = 0;
        if (option == "--shm") {
            // The name also becomes the file name of the default control socket, so a further
            // slash would point into another directory.
            if (value.size() < 2 || value[0] != '/' || value.find('/', 1) != std::string::npos)
                return bad("must be \"/\" followed by a plain name");
            config.shmName = value;
        } else if (option == "--control") {
            // On Linux a socket path has 108 bytes including its terminating zero, so 100
            // characters fit.
            if (value.empty() || value.size() > 100)
                return bad("must be a path of at most 100 characters");
            config.controlPath = value;
        } else if (option == "--scan-ms") {
            if (!ParseInt(value, 1, 1000, n)) return bad("must be 1 to 1000");
            config.scanMs = int(n);
        } else if (option == "--db") {
            auto eq = value.find('=');
            long number = 0, words = 0;
            // 32767 words are 65534 bytes, so the byte addresses within a block stay below 65536.
            if (eq == std::string::npos || !ParseInt(value.substr(0, eq), 1, 65535, number) ||
                !ParseInt(value.substr(eq + 1), 0, 32767, words))
                return bad("must be N=WORDS with N 1 to 65535 and WORDS 0 to 32767");
            SetBlock(config.layout, int(number), int(words));
        } else if (option == "--inputs") {
            if (!ParseInt(value, 5, 65536, n))
                return bad("must be 5 to 65536 (the reset button is E4.3)");
            config.layout.inputBytes = int(n);
        } else if (option == "--outputs" || option == "--flags") {
            if (!ParseInt(value, 0, 65536, n)) return bad("must be 0 to 65536");
            (option == "--outputs" ? config.layout.outputBytes : config.layout.flagBytes) = int(n);
        } else if (option == "--manual-scans" || option == "--cycle-scans") {
            if (!ParseInt(value, 1, 100000, n)) return bad("must be 1 to 100000");
            (option == "--manual-scans" ? config.manualScans : config.cycleScans) = int(n);
        } else if (option == "--bins") {
            // The range check alone would let 200 through; only its two ends are valid.
            if (!ParseInt(value, 128, 256, n) || (n != 128 && n != 256))
                return bad("must be 128 or 256");
            config.bins = int(n);
        }
    }
    if (config.controlPath.empty()) config.controlPath = Config::DefaultControlPath(config.shmName);
    return ParseResult::Ok;
}

}  // namespace softplc
