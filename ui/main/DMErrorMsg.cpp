#include "ui/main/DMErrorMsg.h"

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

}  // namespace

TclsDMErrorMsg::TclsDMErrorMsg(vcl::TComponent* owner) : vcl::TComponent(owner)
{
    setName("clsDMErrorMsg");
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
