#include "ui/main/DMErrorMsg.h"

#include <exception>
#include <vector>

TclsDMErrorMsg* clsDMErrorMsg = nullptr;

namespace {

std::unique_ptr<db::TTable> CatalogueTable(const char* name, const char* index)
{
    auto table = std::make_unique<db::TTable>();
    table->setDatabaseName("Orvo");
    table->setTableName(name);
    if (index) table->setIndexFieldNames(index);
    return table;
}

vcl::TDataSource* Source(vcl::TComponent* owner, const char* name, db::TTable& table)
{
    auto* source = new vcl::TDataSource(owner);
    source->setName(name);
    source->setDataSet(&table);
    return source;
}

// A fresh installation ships no catalogue: without the tables every error the soft PLC raises
// would meet "Table not Active or Read Only!" and be lost. The missing ones are laid out empty
// (an error without its row then shows as not found, and the editors can fill them); existing
// tables are never touched. The graphic "Diagram" field, which the program neither reads nor
// writes, is left out.
void CreateMissingCatalogueTables()
{
    struct Field {
        const char* name;
        db::TFieldType type;
        int size;
        bool required;
    };
    struct Spec {
        const char* name;
        std::vector<Field> fields;
        const char* key;
    };
    const Spec specs[] = {
        {"error.DB",
         {{"ErrorNo", db::ftSmallint, 0, true},
          {"Category", db::ftString, 30, true},
          {"Description", db::ftString, 255, true},
          {"Type", db::ftString, 20, false}},
         "ErrorNo"},
        {"ErrCategory.db", {{"Category", db::ftString, 50, false}}, nullptr},
        {"ErrorDescLookup.DB", {{"DescLookup", db::ftString, 255, false}}, nullptr},
    };
    for (const Spec& spec : specs) {
        try {
            db::TTable t;
            t.setDatabaseName("Orvo");
            t.setTableName(spec.name);
            if (t.Exists()) continue;
            for (const Field& f : spec.fields)
                t.FieldDefs()->Add(f.name, f.type, f.size, f.required);
            if (spec.key) t.IndexDefs()->Add("", spec.key, {db::ixPrimary, db::ixUnique});
            t.CreateTable();
        } catch (const std::exception&) {
            // A folder that cannot be written: the error window says so when it needs the table.
        }
    }
}

}  // namespace

TclsDMErrorMsg::TclsDMErrorMsg(vcl::TComponent* owner) : vcl::TComponent(owner)
{
    setName("clsDMErrorMsg");
    CreateMissingCatalogueTables();
    dboTableErrorMsg = CatalogueTable("error.DB", "ErrorNo");
    dboTableErrCategory = CatalogueTable("ErrCategory.db", nullptr);
    dboTableErrorDescLookup = CatalogueTable("ErrorDescLookup.DB", nullptr);
    dboDSErrorMsg = Source(this, "dboDSErrorMsg", *dboTableErrorMsg);
    dboDSErrCategory = Source(this, "dboDSErrCategory", *dboTableErrCategory);
    dboDSErrorDescLookup = Source(this, "dboDSErrorDescLookup", *dboTableErrorDescLookup);
}

// The data sources (children) go before the tables they show.
TclsDMErrorMsg::~TclsDMErrorMsg()
{
    for (vcl::TDataSource* source : {dboDSErrorMsg, dboDSErrCategory, dboDSErrorDescLookup})
        source->setDataSet(nullptr);
}
