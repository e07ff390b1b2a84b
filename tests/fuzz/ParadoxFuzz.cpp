// Paradox tables the host and the server copy into an alias folder: a file either imports or
// raises EDatabaseError, and what it imports reads back field by field.
#include "platform/db/Field.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
constexpr const char* kFolder = "fuzzdb";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    db::Session().AddAlias("Fuzz", AnsiString(kFolder) + "\\");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fresh alias folder: no table and no record of an earlier import.
    db::Session().CloseDefaultDatabases();
    std::error_code ec;
    fs::remove_all(kFolder, ec);
    fs::create_directories(kFolder);
    {
        std::ofstream out(fs::path(kFolder) / "F.DB", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        db::TTable t;
        t.setDatabaseName("Fuzz");
        t.setTableName("F");
        t.Open();
        for (t.First(); !t.Eof(); t.Next()) {
            for (int i = 0; i < t.FieldCount(); ++i) {
                db::TField* f = t.Fields(i);
                if (!f->IsNull()) (void)f->AsString();
            }
        }
    } catch (const Exception&) {
        // Refused with the engine's error: the sound answer to a damaged file.
    }
    db::Session().CloseDefaultDatabases();
    return 0;
}
