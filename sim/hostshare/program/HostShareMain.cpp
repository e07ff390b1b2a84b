// hostshare-sim --root DRIVEROOT [--drive X] [--set NAME] [--incomplete NAME] [--program N:FILE]
// [--restart]: lays out a host's share "\\HOST\PROD" under the station's drive root, mapped as
// drive X (H by default), with a complete master-data set in the product directory (or in its
// sub-folder NAME, repeatable), an incomplete one (no "SUB_TYPE.VAL") in sub-folder NAME, a test
// program FILE for tester N (1 or 2) dated now, and the restart marker.
#include "sim/hostshare/HostShare.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string root;
    char drive = 'H';
    std::vector<std::string> sets, incomplete, programs;
    bool restart = false;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--root") && more) {
            root = argv[++i];
        } else if (!std::strcmp(argv[i], "--drive") && more && std::strlen(argv[i + 1]) == 1) {
            drive = argv[++i][0];
        } else if (!std::strcmp(argv[i], "--set") && more) {
            sets.emplace_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--incomplete") && more) {
            incomplete.emplace_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--program") && more &&
                   (!std::strncmp(argv[i + 1], "1:", 2) || !std::strncmp(argv[i + 1], "2:", 2))) {
            programs.emplace_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--restart")) {
            restart = true;
        } else {
            std::fprintf(stderr,
                         "usage: hostshare-sim --root DRIVEROOT [--drive X] [--set NAME] "
                         "[--incomplete NAME] [--program N:FILE] [--restart]\n");
            return 2;
        }
    }
    if (root.empty()) return 2;
    try {
        hostsharesim::HostShare share(root, drive);
        const std::time_t now = std::time(nullptr);
        if (sets.empty()) sets.emplace_back();
        for (const std::string& s : sets)
            if (std::string e = share.WriteMasterDataSet(s, "DEMO-SOT23", now); !e.empty())
                throw std::runtime_error(e);
        for (const std::string& s : incomplete)
            if (std::string e = share.WriteMasterDataSet(s, "DEMO-SOT23", now, {"SUB_TYPE.VAL"});
                !e.empty())
                throw std::runtime_error(e);
        for (const std::string& p : programs)
            share.AddTestProgram(p[0] - '0', p.substr(2), "PROGRAM " + p.substr(2) + "\r\n", now);
        if (restart) share.PlaceRestartMarker();
        share.KeepMapping();
        std::printf("%s\n", share.NetworkPath(hostsharesim::Folder::Product).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hostshare-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
