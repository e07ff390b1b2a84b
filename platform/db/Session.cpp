#include "platform/db/Session.h"

#include "platform/db/Database.h"
#include "platform/db/Store.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace db {

using namespace detail;

TSession& Session()
{
    static TSession session;
    return session;
}

namespace {
constexpr const char* kDefaultAlias = "Orvo";
constexpr const char* kDefaultFolder = "DB\\";
}  // namespace

TSession::TSession() { AddAlias(kDefaultAlias, kDefaultFolder); }

TSession::~TSession() { defaults_.clear(); }

void TSession::AddAlias(const AnsiString& name, const AnsiString& folder)
{
    for (auto& a : aliases_) {
        if (AnsiSameText(a.first, name)) {
            a.second = folder;
            return;
        }
    }
    aliases_.emplace_back(name, folder);
}

void TSession::DeleteAlias(const AnsiString& name)
{
    aliases_.erase(std::remove_if(aliases_.begin(), aliases_.end(),
                                  [&](const auto& a) { return AnsiSameText(a.first, name); }),
                   aliases_.end());
}

bool TSession::IsAlias(const AnsiString& name) const
{
    return std::any_of(aliases_.begin(), aliases_.end(),
                       [&](const auto& a) { return AnsiSameText(a.first, name); });
}

std::vector<AnsiString> TSession::GetAliasNames() const
{
    std::vector<AnsiString> names;
    for (const auto& a : aliases_) names.push_back(a.first);
    return names;
}

std::string TSession::AliasFolder(const AnsiString& name) const
{
    for (const auto& a : aliases_) {
        if (AnsiSameText(a.first, name)) return rtl::NativePath(a.second);
    }
    throw EDatabaseError("Alias '" + name + "' not found");
}

TDatabase* TSession::FindDatabase(const AnsiString& name) const
{
    for (TDatabase* d : databases_) {
        if (!d->DatabaseName().empty() && AnsiSameText(d->DatabaseName(), name)) return d;
    }
    return nullptr;
}

TDatabase* TSession::OpenDatabase(const AnsiString& name)
{
    TDatabase* d = FindDatabase(name);
    if (!d) {
        if (!IsAlias(name)) throw EDatabaseError("Unknown database or alias '" + name + "'");
        auto own = std::make_unique<TDatabase>();
        own->setDatabaseName(name);
        own->setAliasName(name);
        d = own.get();
        defaults_.push_back(std::move(own));
    }
    if (!d->Connected()) d->Open();
    return d;
}

std::vector<AnsiString> TSession::GetTableNames(const AnsiString& databaseName)
{
    return OpenDatabase(databaseName)->store().TableNames();
}

void TSession::CloseDefaultDatabases() { defaults_.clear(); }

void TSession::ResetForTests()
{
    defaults_.clear();
    aliases_.clear();
    AddAlias(kDefaultAlias, kDefaultFolder);
}

void TSession::Register(TDatabase* db) { databases_.push_back(db); }

void TSession::Unregister(TDatabase* db)
{
    databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
}

}  // namespace db
