// masterdata-sim --out FOLDER: the host's copy of the production lot's master data (Paradox
// tables) into FOLDER, the station's "DB\" folder. --label prints the reel label its sub-type
// matches.
#include "sim/masterdata/MasterDataSim.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    std::string out;
    bool label = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--label")) {
            label = true;
        } else {
            std::fprintf(stderr, "usage: masterdata-sim --out FOLDER | --label\n");
            return 2;
        }
    }
    const masterdatasim::LotProduct product;
    if (label) std::printf("%s\n", masterdatasim::ReelLabel(product).c_str());
    if (out.empty()) return label ? 0 : 2;
    const std::string error = masterdatasim::WriteLotMasterData(out, product);
    if (!error.empty()) {
        std::fprintf(stderr, "masterdata-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
