// masterdata-sim --out FOLDER: the host's copy of the production lot's master data (Paradox
// tables) into FOLDER, the station's "DB\" folder. --label prints the reel label its sub-type
// matches. --user STAFF,NAME,LEVEL,PASSWORD (again for more) also writes the user table
// access.DB with those users.
#include "sim/masterdata/MasterDataSim.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string out;
    bool label = false;
    std::vector<masterdatasim::User> users;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            out = argv[++i];
        } else if (!std::strcmp(argv[i], "--label")) {
            label = true;
        } else if (!std::strcmp(argv[i], "--user") && i + 1 < argc) {
            std::istringstream in(argv[++i]);
            masterdatasim::User u;
            std::string level;
            if (!std::getline(in, u.StaffID, ',') || !std::getline(in, u.Name, ',') ||
                !std::getline(in, level, ',') || !std::getline(in, u.Password) ||
                level.find_first_not_of("0123456789") != std::string::npos || level.empty() ||
                level.size() > 2) {
                std::fprintf(stderr, "masterdata-sim: --user takes STAFF,NAME,LEVEL,PASSWORD\n");
                return 2;
            }
            u.Level = std::stol(level);
            users.push_back(u);
        } else {
            std::fprintf(stderr,
                         "usage: masterdata-sim --out FOLDER [--user STAFF,NAME,LEVEL,PASSWORD]... "
                         "| --label\n");
            return 2;
        }
    }
    const masterdatasim::LotProduct product;
    if (label) std::printf("%s\n", masterdatasim::ReelLabel(product).c_str());
    if (out.empty()) return label ? 0 : 2;
    std::string error = masterdatasim::WriteLotMasterData(out, product);
    if (error.empty() && !users.empty()) error = masterdatasim::WriteUsers(out, users);
    if (!error.empty()) {
        std::fprintf(stderr, "masterdata-sim: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
