#include "platform/db/ParadoxImport.h"

#include "platform/db/FieldValue.h"
#include "platform/db/Store.h"

#include "platform/db/Pxlib.h"
#include <sys/stat.h>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Strings.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace db::detail {
namespace {

// Days from 0001-01-01 (day 1 of Paradox dates) to 1899-12-30 (day 0 of TDateTime).
constexpr double kParadoxDateShift = 693594;
constexpr double kMsPerDay = 86400000.0;

struct FileStamp {
    int64_t mtime = 0;  // nanoseconds
    int64_t size = 0;
};

struct ParadoxField {
    AnsiString name;
    int type = 0;
    int length = 0;
    TFieldType fieldType = ftUnknown;  // ftUnknown: not imported (memo, blob, BCD, bytes, graphic)
};

struct ParadoxTable {
    std::vector<ParadoxField> fields;
    int keyFields = 0;
    std::vector<std::vector<Variant>> rows;
};

std::optional<std::string> FindParadoxFile(const std::string& folder, const AnsiString& table)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    AnsiString wanted = table + ".db";
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (AnsiSameText(name, wanted) && it->is_regular_file(ec)) return it->path().string();
    }
    return std::nullopt;
}

TFieldType MapType(int pxType)
{
    switch (pxType) {
        case pxfAlpha: return ftString;
        case pxfShort: return ftSmallint;
        case pxfLong: return ftInteger;
        case pxfAutoInc: return ftAutoInc;
        case pxfNumber:
        case pxfCurrency: return ftFloat;
        case pxfLogical: return ftBoolean;
        case pxfDate: return ftDate;
        case pxfTime: return ftTime;
        case pxfTimestamp: return ftDateTime;
        default: return ftUnknown;
    }
}

// One field of a raw record. A field whose bytes are all zero is blank; pxlib's own record
// reader does not tell blank integers, times and timestamps from values, so the bytes decide.
bool DecodeField(pxdoc_t* doc, const ParadoxField& f, char* data, Variant& out)
{
    out = Variant();
    bool blank = true;
    for (int i = 0; i < f.length && blank; ++i) blank = data[i] == 0;
    if (blank || f.fieldType == ftUnknown) return true;
    switch (f.type) {
        case pxfAlpha: {
            char* text = nullptr;
            int rc = PX_get_data_alpha(doc, data, f.length, &text);
            if (rc < 0) return false;
            if (text) {
                out = Variant(AnsiString(text));
                doc->free(doc, text);
            }
            return true;
        }
        case pxfShort: {
            short v = 0;
            if (PX_get_data_short(doc, data, f.length, &v) < 0) return false;
            out = Variant(int(v));
            return true;
        }
        case pxfLong:
        case pxfAutoInc:
        case pxfDate:
        case pxfTime: {
            long v = 0;
            if (PX_get_data_long(doc, data, f.length, &v) < 0) return false;
            if (f.type == pxfDate) {
                out = Variant(double(v) - kParadoxDateShift);
            } else if (f.type == pxfTime) {
                out = Variant(double(v) / kMsPerDay);
            } else {
                out = Variant(static_cast<long long>(v));
            }
            return true;
        }
        case pxfLogical: {
            char v = 0;
            if (PX_get_data_byte(doc, data, f.length, &v) < 0) return false;
            out = Variant(v != 0);
            return true;
        }
        case pxfNumber:
        case pxfCurrency:
        case pxfTimestamp: {
            double v = 0;
            if (PX_get_data_double(doc, data, f.length, &v) < 0) return false;
            out = Variant(f.type == pxfTimestamp ? v / kMsPerDay - kParadoxDateShift : v);
            return true;
        }
        default: return true;
    }
}

struct Errors {
    std::string first;
};

void OnPxError(pxdoc_t*, int level, const char* msg, void* data)
{
    auto* e = static_cast<Errors*>(data);
    if (level == PX_Warning || !e->first.empty()) return;
    e->first = msg ? msg : "unknown error";
}

// Reads the whole file; nullopt with `why` set when it cannot be read whole.
std::optional<ParadoxTable> ReadParadox(const std::string& path, int64_t fileSize, std::string& why)
{
    static std::once_flag boot;
    std::call_once(boot, [] { PX_boot(); });

    Errors errors;
    pxdoc_t* doc = PX_new3(OnPxError, nullptr, nullptr, nullptr, &errors);
    if (!doc) {
        why = "out of memory";
        return std::nullopt;
    }
    struct Closer {
        pxdoc_t* d;
        bool open = false;
        ~Closer()
        {
            if (open) PX_close(d);
            PX_delete(d);
        }
    } closer{doc};

    PX_set_parameter(doc, "warning", "false");
    if (PX_open_file(doc, path.c_str()) < 0) {
        why = errors.first.empty() ? "not a Paradox table" : errors.first;
        return std::nullopt;
    }
    closer.open = true;
    pxhead_t* head = doc->px_head;
    int nfields = PX_get_num_fields(doc);
    int nrecords = PX_get_num_records(doc);
    if (!head || nfields <= 0 || nrecords < 0 ||
        (head->px_filetype != pxfFileTypIndexDB && head->px_filetype != pxfFileTypNonIndexDB)) {
        why = "not a Paradox data table";
        return std::nullopt;
    }
    ParadoxTable table;
    int recordSize = 0;
    for (int i = 0; i < nfields; ++i) {
        pxfield_t* f = PX_get_field(doc, i);
        if (!f) {
            why = "damaged field list";
            return std::nullopt;
        }
        ParadoxField pf;
        pf.name = f->px_fname ? f->px_fname : "";
        pf.type = f->px_ftype;
        pf.length = f->px_flen;
        pf.fieldType = MapType(pf.type);
        recordSize += pf.length;
        if (pf.name.empty() || pf.length <= 0) {
            why = "damaged field list";
            return std::nullopt;
        }
        table.fields.push_back(pf);
    }
    // The header must describe the file that is there: a record of the fields' size and data
    // blocks that the file holds.
    int64_t blockSize = int64_t(head->px_maxtablesize) * 1024;
    if (recordSize != PX_get_recordsize(doc) || blockSize <= 0 ||
        int64_t(head->px_headersize) + int64_t(head->px_fileblocks) * blockSize > fileSize ||
        int64_t(nrecords) * recordSize > int64_t(head->px_fileblocks) * blockSize) {
        why = "the file is shorter than its header says (damaged or still being copied)";
        return std::nullopt;
    }
    table.keyFields = head->px_filetype == pxfFileTypIndexDB ? head->px_primarykeyfields : 0;
    if (table.keyFields < 0 || table.keyFields > nfields) table.keyFields = 0;
    // Text arrives in the program's code page whatever the file's.
    if (head->px_doscodepage != 1252 && head->px_doscodepage != 0) {
        PX_set_parameter(doc, "targetencoding", "CP1252");
    }
    errors.first.clear();

    std::vector<char> raw(static_cast<size_t>(recordSize));
    for (int r = 0; r < nrecords; ++r) {
        if (!PX_get_record(doc, r, raw.data())) {
            why = "record " + std::to_string(r + 1) + " cannot be read" +
                  (errors.first.empty() ? "" : ": " + errors.first);
            return std::nullopt;
        }
        std::vector<Variant> row(static_cast<size_t>(nfields));
        char* p = raw.data();
        for (int i = 0; i < nfields; ++i) {
            const ParadoxField& f = table.fields[size_t(i)];
            if (!DecodeField(doc, f, p, row[size_t(i)])) {
                why = "record " + std::to_string(r + 1) + ", field '" + f.name + "' cannot be read";
                return std::nullopt;
            }
            p += f.length;
        }
        table.rows.push_back(std::move(row));
    }
    if (!errors.first.empty()) {
        why = errors.first;
        return std::nullopt;
    }
    return table;
}

std::optional<FileStamp> LastImport(Store& store, const AnsiString& table)
{
    Statement st(store.Handle(), "SELECT mtime, size FROM \"__paradox_imports\" WHERE tbl = ?1");
    st.Bind(1, table);
    if (!st.Step()) return std::nullopt;
    return FileStamp{st.Column(0).AsInt(), st.Column(1).AsInt()};
}

void RecordImport(Store& store, const AnsiString& table, const FileStamp& stamp, bool ok,
                  const std::string& message)
{
    Statement st(store.Handle(),
                 "INSERT OR REPLACE INTO \"__paradox_imports\" (tbl, mtime, size, ok, message) "
                 "VALUES (?1, ?2, ?3, ?4, ?5)");
    st.Bind(1, table);
    st.Bind(2, Variant(static_cast<long long>(stamp.mtime)));
    st.Bind(3, Variant(static_cast<long long>(stamp.size)));
    st.Bind(4, Variant(ok));
    st.Bind(5, message.empty() ? Variant() : Variant(message));
    st.Step();
}

void WriteRows(Store& store, const AnsiString& tableName, const ParadoxTable& px)
{
    auto schema = store.FindTable(tableName);
    if (!schema) {
        TableSchema created;
        created.name = tableName;
        for (size_t i = 0; i < px.fields.size(); ++i) {
            const ParadoxField& f = px.fields[i];
            if (f.fieldType == ftUnknown) continue;
            created.columns.push_back({f.name, f.fieldType, f.fieldType == ftString ? f.length : 0, false});
            if (int(i) < px.keyFields) created.primaryKey.push_back(f.name);
        }
        store.CreateTable(created);
        schema = store.FindTable(tableName);
        if (!schema) throw EDatabaseError("the table could not be created");
    }
    // Which file field feeds each table field (-1: none, the field stays blank).
    std::vector<int> source(schema->columns.size(), -1);
    for (size_t c = 0; c < schema->columns.size(); ++c) {
        for (size_t i = 0; i < px.fields.size(); ++i) {
            if (px.fields[i].fieldType != ftUnknown &&
                AnsiSameText(px.fields[i].name, schema->columns[c].name)) {
                source[c] = int(i);
                break;
            }
        }
    }
    store.Exec(rtl::Cp1252ToUtf8("DELETE FROM " + QuoteIdent(schema->name)));
    AnsiString names, marks;
    for (size_t c = 0; c < schema->columns.size(); ++c) {
        names += (c ? ", " : "") + QuoteIdent(schema->columns[c].name);
        marks += c ? ", ?" : "?";
    }
    Statement st(store.Handle(), rtl::Cp1252ToUtf8("INSERT INTO " + QuoteIdent(schema->name) +
                                                   " (" + names + ") VALUES (" + marks + ")"));
    for (size_t r = 0; r < px.rows.size(); ++r) {
        st.Reset();
        for (size_t c = 0; c < schema->columns.size(); ++c) {
            const ColumnDef& col = schema->columns[c];
            Variant v = source[c] < 0 ? Variant() : px.rows[r][size_t(source[c])];
            st.Bind(int(c) + 1, ToFieldValue(col.type, 0, v, col.name));
        }
        try {
            st.Step();
        } catch (const EDatabaseError& e) {
            throw EDatabaseError("record " + std::to_string(r + 1) + ": " + e.what());
        }
    }
}

}  // namespace

void ImportParadoxIfNewer(Store& store, const AnsiString& tableName)
{
    auto path = FindParadoxFile(store.Folder(), tableName);
    if (!path) return;
    struct stat info {};
    if (::stat(path->c_str(), &info) != 0) return;
    FileStamp stamp{int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, int64_t(info.st_size)};
    auto last = LastImport(store, tableName);
    if (last && last->mtime == stamp.mtime && last->size == stamp.size) return;

    std::string fileName = std::filesystem::path(*path).filename().string();
    std::string why;
    auto px = ReadParadox(*path, stamp.size, why);
    if (px) {
        try {
            Store::Transaction tx(store);
            WriteRows(store, tableName, *px);
            RecordImport(store, tableName, stamp, true, "");
            tx.Commit();
            return;
        } catch (const EDatabaseError& e) {
            why = e.what();
        }
    }
    while (!why.empty() && (why.back() == '.' || why.back() == ' ')) why.pop_back();
    RecordImport(store, tableName, stamp, false, why);
    throw EDatabaseError("Import of the Paradox table '" + fileName + "' failed: " + why +
                         ". The table keeps its previous rows.");
}

}  // namespace db::detail
