#include "platform/db/Query.h"

#include "platform/rtl/DurableWrite.h"

#include "platform/db/FieldValue.h"
#include "platform/db/ParadoxImport.h"
#include "platform/db/SqlDialect.h"
#include "platform/db/Store.h"

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <sqlite3.h>

namespace db {

using namespace detail;

namespace {

constexpr const char* kAmbiguous = "ambiguous column name: ";

}  // namespace

TQuery::TQuery()
{
    sql_.OnChange = [this] { SqlChanged(); };
}

TQuery::~TQuery()
{
    Close();
    stmt_.reset();
    ReleaseStore();
}

void TQuery::SqlChanged()
{
    Close();
    UnPrepare();
    params_.Rebuild(ParameterNames(sql_.Text()));
}

AnsiString TQuery::Text() const { return ParameterText(sql_.Text()); }

void TQuery::Prepare()
{
    if (stmt_) return;
    Store& s = AcquireStore();
    try {
        const AnsiString text = sql_.Text();
        tables_ = StatementTables(text);
        ImportCopiedTables();
        TranslatedSql t =
            TranslateSql(text, [&s](const AnsiString& table, const AnsiString& column) {
                std::optional<TFieldType> type;
                auto schema = s.FindTable(table);
                const int c = schema ? schema->ColumnIndex(column) : -1;
                if (c >= 0) type = schema->columns[size_t(c)].type;
                return type;
            });
        // An unqualified column several joined tables hold is the first table's.
        for (int attempt = 0;; ++attempt) {
            try {
                stmt_ = std::make_unique<Statement>(s.Handle(), rtl::Cp1252ToUtf8(t.text));
                break;
            } catch (const EDBEngineError& e) {
                std::string msg = e.what();
                if (attempt >= 16 || msg.rfind(kAmbiguous, 0) != 0) throw;
                AnsiString column = msg.substr(std::string(kAmbiguous).size());
                auto hasColumn = [&](const AnsiString& table, const AnsiString& col) {
                    auto schema = s.FindTable(table);
                    return schema && schema->ColumnIndex(col) >= 0;
                };
                if (!QualifyAmbiguousColumn(t.text, column, hasColumn)) throw;
            }
        }
    } catch (...) {
        if (!Active()) ReleaseStore();
        throw;
    }
}

void TQuery::ImportCopiedTables()
{
    for (const AnsiString& table : tables_) ImportParadoxIfNewer(store(), table);
}

void TQuery::UnPrepare()
{
    stmt_.reset();
    if (!Active()) ReleaseStore();
}

void TQuery::BindParams()
{
    stmt_->Reset();
    for (int i = 1; i <= stmt_->ParameterCount(); ++i) {
        std::string name = stmt_->ParameterName(i);
        if (name.size() > 1 && name[0] == ':') name.erase(0, 1);
        TParam* p = params_.FindParam(rtl::Utf8ToCp1252(name));
        if (!p || !p->Bound()) {
            throw EDatabaseError("No value for parameter '" + rtl::Utf8ToCp1252(name) + "'");
        }
        stmt_->Bind(i, p->Value());
    }
}

void TQuery::ExecSQL()
{
    PrepareForRun();
    BindParams();
    while (stmt_->Step()) {
    }
    rowsAffected_ = stmt_->ColumnCount() == 0 ? sqlite3_changes(store().Handle()) : 0;
    stmt_->Reset();
    // Each statement commits on its own: the rows it changed are on disk now.
    if (rowsAffected_ > 0) {
        std::string statement;
        for (int i = 0; i < sql_.Count(); ++i) statement += std::string(sql_.Strings(i)) + " ";
        rtl::durable::Written("table row " + statement.substr(0, 120));
    }
}

void TQuery::Fetch(bool defineFields)
{
    BindParams();
    int n = stmt_->ColumnCount();
    if (n == 0) throw EDatabaseError("Error creating cursor handle: the statement returns no rows");
    // A declared column's values take their field's form as they are read; a computed column's
    // type comes from all its values, so those are shaped after.
    std::vector<TFieldType> declared(size_t(n), ftUnknown);
    std::vector<int> computed;
    for (int c = 0; c < n; ++c) {
        std::string decl = stmt_->ColumnDeclType(c);
        int size = 0;
        if (decl.empty()) {
            computed.push_back(c);
        } else {
            ParseDeclType(decl, declared[size_t(c)], size);
        }
    }
    std::vector<Record> rows;
    int64_t id = 0;
    for (Record r; stmt_->StepRow(r.values); r = Record()) {
        r.id = ++id;
        for (int c = 0; c < n; ++c) {
            TFieldType type = declared[size_t(c)];
            if (type != ftUnknown) ShapeStored(type, r.values[size_t(c)]);
        }
        rows.push_back(std::move(r));
    }
    std::vector<FieldSpec> specs;
    for (int c = 0; c < n; ++c) {
        FieldSpec f;
        f.name = stmt_->ColumnName(c);
        // Result names are unique: a second "ChipType" becomes "ChipType_1".
        AnsiString base = f.name;
        for (int k = 1;; ++k) {
            bool taken = false;
            for (const auto& s : specs) taken = taken || AnsiSameText(s.name, f.name);
            if (!taken) break;
            f.name = base + "_" + std::to_string(k);
        }
        std::string decl = stmt_->ColumnDeclType(c);
        if (!decl.empty()) {
            ParseDeclType(decl, f.type, f.size);
        } else {
            // A computed column: its type from the values it holds.
            f.type = ftString;
            for (const Record& r : rows) {
                const Variant& v = r.values[size_t(c)];
                if (v.IsNull()) continue;
                f.type = v.kind() == Variant::Kind::Int     ? ftInteger
                         : v.kind() == Variant::Kind::Float ? ftFloat
                                                            : ftString;
                if (f.type != ftInteger) break;
            }
        }
        specs.push_back(f);
    }
    for (Record& r : rows) {
        for (int c : computed) ShapeStored(specs[size_t(c)].type, r.values[size_t(c)]);
    }
    stmt_->Reset();
    if (defineFields) SetFieldSpecs(specs);
    Records() = std::move(rows);
}

void TQuery::PrepareForRun()
{
    // A statement prepared before still reads a table copied in since: the copy is imported
    // first, as opening a table does.
    if (stmt_) {
        ImportCopiedTables();
    } else {
        Prepare();
    }
}

void TQuery::DoOpen()
{
    PrepareForRun();
    try {
        Fetch(true);
    } catch (...) {
        stmt_->Reset();
        throw;
    }
}

void TQuery::DoClose()
{
    // The statement stays prepared until the text changes or UnPrepare.
    if (!stmt_) ReleaseStore();
}

void TQuery::DatabaseClosing()
{
    Close();
    UnPrepare();
}

void TQuery::DoRefresh() { Fetch(false); }

}  // namespace db
