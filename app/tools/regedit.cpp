// kavron-regedit: imports registry files into the program's settings store and exports keys
// from it, as regedit and reg.exe do on the machines the program came from. The store is the one
// the program uses: KAVRON_REGISTRY, else "registry.db" in the working directory.
//
//   kavron-regedit import FILE...        apply .reg files (Version 5.00 or REGEDIT4), in order
//   kavron-regedit export KEY FILE       write KEY and everything below it as a Version 5.00 file
//
// A file with an error changes nothing and ends the tool with status 1; bad usage gives 2. An
// import names on standard error each sealed value it brought that this machine's key does not
// open (a backup restored on another machine: the key is never part of a backup).
#include "core/SealedSecret.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Store.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// Every string value under `key` that is sealed and does not open here, as "key\name: why".
void ListUnopenedSealedValues(TRegistry& reg, const std::string& key, std::vector<std::string>& out)
{
    if (!reg.OpenKeyReadOnly(key)) return;
    std::vector<AnsiString> names, children;
    reg.GetValueNames(names);
    reg.GetKeyNames(children);
    for (const AnsiString& name : names) {
        AnsiString text, clear;
        try {
            text = reg.ReadString(name);
        } catch (const std::exception&) {
            continue;  // not a string
        }
        if (sealed::IsSealed(text) && !sealed::Unseal(text, clear))
            out.push_back(key + "\\" + name + ": " + sealed::LastError());
    }
    for (const AnsiString& child : children) {
        TRegistry sub;
        sub.setRootKey(reg.RootKey());
        ListUnopenedSealedValues(sub, key + "\\" + child, out);
    }
}

void ReportUnopenedSealedValues()
{
    std::vector<std::string> unopened;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        TRegistry reg;
        reg.setRootKey(root);
        ListUnopenedSealedValues(reg, "\\Software", unopened);
    }
    for (const std::string& line : unopened)
        std::fprintf(stderr,
                     "kavron-regedit: sealed value %s; enter it again in the program's setup\n",
                     line.c_str());
}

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
            ReportUnopenedSealedValues();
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
