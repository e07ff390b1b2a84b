// kavron-regedit: imports registry files into the program's settings store and exports keys
// from it, as regedit and reg.exe do on the machines the program came from. The store is the one
// the program uses: KAVRON_REGISTRY, else "registry.db" in the working directory.
//
//   kavron-regedit import FILE...        apply .reg files (Version 5.00 or REGEDIT4), in order
//   kavron-regedit export KEY FILE       write KEY and everything below it as a Version 5.00 file
//
// A file with an error changes nothing and ends the tool with status 1; bad usage gives 2.
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: kavron-regedit import FILE...\n"
                 "       kavron-regedit export KEY FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    try {
        if (command == "import" && argc >= 3) {
            for (int i = 2; i < argc; ++i) registry::ImportRegFile(argv[i]);
        } else if (command == "export" && argc == 4) {
            registry::ExportRegFile(argv[2], argv[3]);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kavron-regedit: %s\n", e.what());
        return 1;
    }
    if (!registry::Store::Flush()) {
        std::fprintf(stderr, "kavron-regedit: the settings store %s cannot be written\n",
                     registry::Store::FileName().c_str());
        return 1;
    }
    return 0;
}
