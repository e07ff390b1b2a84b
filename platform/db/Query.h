#pragma once
#include "platform/db/DBDataSet.h"
#include "platform/db/Params.h"

#include "platform/rtl/StringList.h"

#include <memory>

namespace db {

namespace detail {
class Statement;
}

// A statement in the system's SQL dialect (translated as SqlDialect.h documents) with :name
// parameters bound by name without case. Open runs a SELECT and shows its rows (read-only);
// ExecSQL runs any one statement. A parameter without a value refuses to run.
class TQuery : public TDBDataSet {
public:
    TQuery();
    ~TQuery() override;

    // The statement is the lines joined by line breaks, so each added fragment stands on its own
    // line; any change closes the query and reads its parameters anew.
    TStringList* SQL() { return &sql_; }
    TParams* Params() { return &params_; }
    int ParamCount() const { return params_.Count(); }
    TParam* ParamByName(const AnsiString& name) { return params_.ParamByName(name); }

    void Prepare();
    void UnPrepare();
    bool Prepared() const { return stmt_ != nullptr; }
    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }
    // The statement as handed to the engine, "?" in place of each parameter.
    AnsiString Text() const;

    // Kept for the callers; results are read-only.
    bool RequestLive() const { return requestLive_; }
    void setRequestLive(bool v) { requestLive_ = v; }
    bool CachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool v) { cachedUpdates_ = v; }

protected:
    void DoOpen() override;
    void DoClose() override;
    void DoRefresh() override;
    void DatabaseClosing() override;

private:
    void SqlChanged();
    void PrepareForRun();
    // Imports the Paradox files newer than their last import of the tables the statement names.
    void ImportCopiedTables();
    void BindParams();
    void Fetch(bool defineFields);

    TStringList sql_;
    TParams params_;
    std::unique_ptr<detail::Statement> stmt_;
    std::vector<AnsiString> tables_;  // named by the statement; set when it is prepared
    int rowsAffected_ = -1;
    bool requestLive_ = false;
    bool cachedUpdates_ = false;
};

}  // namespace db
