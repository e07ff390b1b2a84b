#pragma once
#include "platform/db/Table.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/db/DB.h"

#include <memory>

// The data module of the error catalogue: the three tables on the alias "Orvo" ("error.DB" by
// ErrorNo, "ErrCategory.db", "ErrorDescLookup.DB"), each with its data source, for the catalogue
// editors. Created once at start-up, among the first, and kept for the whole run; it has no
// behaviour of its own.
class TclsDMErrorMsg : public vcl::TComponent {
public:
    explicit TclsDMErrorMsg(vcl::TComponent* owner);
    ~TclsDMErrorMsg() override;

    std::unique_ptr<db::TTable> dboTableErrorMsg;
    std::unique_ptr<db::TTable> dboTableErrCategory;
    std::unique_ptr<db::TTable> dboTableErrorDescLookup;
    vcl::TDataSource* dboDSErrorMsg;
    vcl::TDataSource* dboDSErrCategory;
    vcl::TDataSource* dboDSErrorDescLookup;
};

extern TclsDMErrorMsg* clsDMErrorMsg;
