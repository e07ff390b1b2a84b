#include "platform/db/DataSet.h"

#include "platform/db/DataSource.h"
#include "platform/db/FieldValue.h"
#include "platform/db/FilterExpression.h"
#include "platform/db/Store.h"

#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace db {

using namespace detail;

namespace {

const char* const kNotEditing = "Dataset not in edit or insert mode";
const char* const kReadOnly = "Cannot modify a read-only dataset";
const char* const kEmpty = "Cannot perform this operation on an empty dataset";

AnsiString TrimBlanks(const AnsiString& s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == AnsiString::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

// Rows of the view by the values of some fields, each key folded and encoded so that two rows
// share a key exactly when MatchesKey would take one for the other.
// Rows of the view by the values of some fields, each key folded and encoded so that two rows
// share a key exactly when MatchesKey would take one for the other.
struct TDataSet::LocateIndex {
    std::vector<int> fields;
    bool caseInsensitive = false;
    int searches = 0;
    bool built = false;
    bool usable = true;                           // false: some row's value only the scan can judge
    std::unordered_map<std::string, long> first;  // key -> its first view position
};

size_t TDataSet::FoldedHash::operator()(std::string_view name) const
{
    size_t h = 14695981039346656037ull;
    for (char c : name)
        h = (h ^ static_cast<unsigned char>(rtl::UpperChar1252(c))) * 1099511628211ull;
    return h;
}

bool TDataSet::SameName::operator()(std::string_view a, std::string_view b) const
{
    return AnsiSameText(a, b);
}

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->DataSetGone();
}

void TDataSet::setActive(bool active)
{
    if (active) {
        Open();
    } else {
        Close();
    }
}

void TDataSet::Open()
{
    if (Active()) return;
    Fire(BeforeOpen);
    try {
        DoOpen();
    } catch (...) {
        fields_.clear();
        fieldsByName_.clear();
        records_.clear();
        view_.clear();
        throw;
    }
    DropEdit();
    BuildView();
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    SetState(dsBrowse);
    DataEvent(deLayoutChange);
    DataEvent(deDataSetChange);
    Fire(AfterOpen);
    if (!IsEmpty()) Fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active()) return;
    Fire(BeforeClose);
    // Unposted changes are dropped with the closed view.
    DropEdit();
    DoClose();
    records_.clear();
    view_.clear();
    cur_ = -1;
    bof_ = eof_ = true;
    SetState(dsInactive);
    fields_.clear();
    fieldsByName_.clear();
    ViewChanged();
    Fire(AfterClose);
}

void TDataSet::CheckActive() const
{
    if (!Active()) throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

// --- navigation --------------------------------------------------------------------------

void TDataSet::ScrollTo(long index, bool bof, bool eof, bool wholeChange)
{
    Fire(BeforeScroll);
    long distance = index - cur_;
    cur_ = view_.empty() ? -1 : std::clamp<long>(index, 0, long(view_.size()) - 1);
    bof_ = bof || view_.empty();
    eof_ = eof || view_.empty();
    if (wholeChange) {
        DataEvent(deDataSetChange);
    } else {
        DataEvent(deDataSetScroll, nullptr, int(distance));
    }
    Fire(AfterScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    ScrollTo(0, true, false, true);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    ScrollTo(long(view_.size()) - 1, false, true, true);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0 || view_.empty()) {
        if (view_.empty()) bof_ = eof_ = true;
        return 0;
    }
    if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    long last = long(view_.size()) - 1;
    long target = cur_ + distance;
    bool eof = distance > 0 && target > last;
    bool bof = distance < 0 && target < 0;
    target = std::clamp<long>(target, 0, last);
    int moved = int(target - cur_);
    ScrollTo(target, bof, eof, false);
    return moved;
}

bool TDataSet::Eof() const { return state_ == dsInsert ? false : eof_; }

bool TDataSet::Bof() const { return state_ == dsInsert ? false : bof_; }

bool TDataSet::IsEmpty() const { return view_.empty() && state_ != dsInsert; }

int TDataSet::RecordCount() const { return int(view_.size()); }

int TDataSet::RecNo() const { return cur_ < 0 ? 0 : int(cur_) + 1; }

void TDataSet::setRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (view_.empty()) return;
    ScrollTo(std::clamp<long>(recNo - 1, 0, long(view_.size()) - 1), false, false, false);
}

TBookmark TDataSet::GetBookmark() const
{
    const Record* r = CurrentRecord();
    return r ? TBookmark{r->id, true} : TBookmark{};
}

void TDataSet::GotoBookmark(const TBookmark& bookmark)
{
    CheckActive();
    CheckBrowseMode();
    long i = bookmark.valid ? ViewIndexOf(bookmark.id) : -1;
    if (i < 0) throw EDatabaseError("Record not found");
    ScrollTo(i, false, false, false);
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const
{
    return bookmark.valid && ViewIndexOf(bookmark.id) >= 0;
}

long TDataSet::ViewIndexOf(int64_t id) const
{
    for (size_t i = 0; i < view_.size(); ++i) {
        if (records_[view_[i]].id == id) return long(i);
    }
    return -1;
}

const TDataSet::Record* TDataSet::CurrentRecord() const
{
    if (cur_ < 0 || size_t(cur_) >= view_.size()) return nullptr;
    return &records_[view_[size_t(cur_)]];
}

// --- fields ------------------------------------------------------------------------------

void TDataSet::SetFieldSpecs(const std::vector<FieldSpec>& specs)
{
    fields_.clear();
    fieldsByName_.clear();
    for (size_t i = 0; i < specs.size(); ++i) {
        const FieldSpec& s = specs[i];
        fields_.emplace_back(new TField(this, int(i), s.name, s.type, s.size, s.required));
        // The first of two fields the same but for case is the one a name finds.
        fieldsByName_.emplace(s.name, fields_.back().get());
    }
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || size_t(index) >= fields_.size()) {
        throw EDatabaseError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return fields_[size_t(index)].get();
}

TField* TDataSet::FindField(std::string_view name) const
{
    // A program names its fields as they are spelled; the exact name is found without folding.
    for (const auto& f : fields_) {
        if (f->FieldName() == name) return f.get();
    }
    auto it = fieldsByName_.find(name);
    return it == fieldsByName_.end() ? nullptr : it->second;
}

TField* TDataSet::FieldByName(std::string_view name) const
{
    TField* f = FindField(name);
    if (!f) throw EDatabaseError("Field '" + AnsiString(name) + "' not found");
    return f;
}

std::vector<int> TDataSet::FieldIndexes(const AnsiString& names) const
{
    std::vector<int> out;
    size_t start = 0;
    while (start <= names.size()) {
        size_t end = names.find(';', start);
        if (end == AnsiString::npos) end = names.size();
        AnsiString one = TrimBlanks(names.substr(start, end - start));
        if (!one.empty()) out.push_back(FieldByName(one)->Index());
        start = end + 1;
    }
    if (out.empty()) throw EDatabaseError("Field '" + names + "' not found");
    return out;
}

Variant TDataSet::GetFieldValue(int index) const { return FieldValueRef(index); }

const Variant& TDataSet::FieldValueRef(int index) const
{
    static const Variant blank;
    if (index < 0 || size_t(index) >= fields_.size()) return blank;
    if (probe_) return probe_->values[size_t(index)];
    if (state_ == dsEdit || state_ == dsInsert) return buffer_[size_t(index)];
    const Record* r = CurrentRecord();
    return r ? r->values[size_t(index)] : blank;
}

void TDataSet::SetFieldValue(int index, const Variant& held)
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError(kNotEditing);
    TField* f = Fields(index);
    if (f->ReadOnly()) throw EDatabaseError("Field '" + f->FieldName() + "' cannot be modified");
    buffer_[size_t(index)] = held;
    modified_ = true;
    if (f->OnChange) f->OnChange(f);
    DataEvent(deFieldChange, f);
}

// --- editing -----------------------------------------------------------------------------

void TDataSet::SetState(TDataSetState state)
{
    if (state_ == state) return;
    state_ = state;
    DataEvent(deUpdateState);
}

void TDataSet::DropEdit()
{
    buffer_.clear();
    modified_ = false;
    insertView_ = -1;
    editId_ = 0;
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    // The engine starts a new row when there is none to edit.
    if (IsEmpty()) {
        Insert();
        return;
    }
    if (!DoCanModify()) throw EDatabaseError(kReadOnly);
    Fire(BeforeEdit);
    const Record* r = CurrentRecord();
    buffer_ = r->values;
    editId_ = r->id;
    modified_ = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Insert() { InsertRow(false); }

void TDataSet::Append() { InsertRow(true); }

void TDataSet::InsertRow(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (!DoCanModify()) throw EDatabaseError(kReadOnly);
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    buffer_.assign(fields_.size(), Variant());
    DoInitRecord(buffer_);
    insertView_ = append ? long(view_.size()) : cur_ < 0 ? 0 : cur_;
    editId_ = 0;
    SetState(dsInsert);
    Fire(OnNewRecord);
    modified_ = false;
    DataEvent(deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deUpdateRecord);
    Fire(BeforePost);
    for (const auto& f : fields_) {
        // Empty text is no value for a required field: the editors' cleared boxes write "" and
        // the engine refused those rows.
        const Variant& v = buffer_[size_t(f->Index())];
        bool missing = v.IsNull() || (v.kind() == Variant::Kind::Text && v.AsText().empty());
        if (f->Required() && f->DataType() != ftAutoInc && missing) {
            throw EDatabaseError("Field '" + f->FieldName() + "' must have a value");
        }
    }
    bool inserting = state_ == dsInsert;
    size_t recordIndex = records_.size();
    if (inserting) {
        if (insertView_ >= 0 && size_t(insertView_) < view_.size())
            recordIndex = view_[size_t(insertView_)];
    } else if (cur_ >= 0) {
        recordIndex = view_[size_t(cur_)];
    }
    long fallback = inserting ? insertView_ : cur_;
    int64_t id = DoPost(buffer_, inserting, editId_, recordIndex);
    DropEdit();
    SetState(dsBrowse);
    Resync(id, int(fallback));
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert) return;
    Fire(BeforeCancel);
    DropEdit();
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting the row being inserted only drops it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) throw EDatabaseError(kEmpty);
    if (!DoCanModify()) throw EDatabaseError(kReadOnly);
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    long pos = cur_;
    const Record* r = CurrentRecord();
    DoDelete(r->id, view_[size_t(cur_)]);
    DropEdit();
    SetState(dsBrowse);
    Resync(0, int(pos));
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deUpdateRecord);
    if (modified_) {
        Post();
    } else {
        Cancel();
    }
}

int64_t TDataSet::DoPost(const std::vector<Variant>&, bool, int64_t, size_t)
{
    throw EDatabaseError(kReadOnly);
}

void TDataSet::DoDelete(int64_t, size_t) { throw EDatabaseError(kReadOnly); }

void TDataSet::Refresh()
{
    CheckActive();
    CheckBrowseMode();
    const Record* r = CurrentRecord();
    int64_t keep = r ? r->id : 0;
    DoRefresh();
    Resync(keep, int(cur_));
    Fire(AfterRefresh);
}

void TDataSet::Resync(int64_t keepId, int fallback)
{
    BuildView();
    long i = -1;
    if (keepId != 0) {
        // The kept row is most often at or beside `fallback` (a posted row, the row a refresh
        // kept); look there before searching the whole view.
        long near = std::clamp<long>(fallback, 0, std::max<long>(long(view_.size()) - 1, 0));
        for (long k : {near, near - 1, near + 1}) {
            if (k >= 0 && size_t(k) < view_.size() && records_[view_[size_t(k)]].id == keepId)
                i = k;
        }
        if (i < 0) i = ViewIndexOf(keepId);
    }
    if (i < 0) i = view_.empty() ? -1 : std::clamp<long>(fallback, 0, long(view_.size()) - 1);
    cur_ = i;
    bof_ = eof_ = view_.empty();
    DataEvent(deDataSetChange);
}

// --- searching ---------------------------------------------------------------------------

bool TDataSet::MatchesKey(const Record& r, const std::vector<int>& fields,
                          const std::vector<Variant>& values, TLocateOptions options) const
{
    bool ci = options.Contains(loCaseInsensitive);
    bool partial = options.Contains(loPartialKey);
    for (size_t k = 0; k < fields.size(); ++k) {
        const TField* f = fields_[size_t(fields[k])].get();
        const Variant& have = r.values[size_t(fields[k])];
        const Variant& want = values[k];
        if (want.IsNull()) {
            if (!have.IsNull()) return false;
            continue;
        }
        if (f->DataType() == ftString) {
            std::string x = have.IsNull() ? "" : have.AsText();
            std::string y = ValueAsString(ftString, want);
            if (partial) {
                if (x.size() < y.size()) return false;
                x.resize(y.size());
            }
            if (ci ? !AnsiSameText(x, y) : x != y) return false;
            continue;
        }
        if (have.IsNull()) return false;
        Variant held = ToFieldValue(f->DataType(), 0, want, f->FieldName());
        if (held.IsNull()) return false;
        if (f->DataType() == ftBoolean) {
            if (ValueAsBoolean(ftBoolean, have) != held.AsBool()) return false;
        } else if (ValueAsFloat(f->DataType(), have) != ValueAsFloat(f->DataType(), held)) {
            return false;
        }
    }
    return true;
}

bool TDataSet::Locate(const AnsiString& keyFields, const Variant& keyValue, TLocateOptions options)
{
    return Locate(keyFields, std::vector<Variant>{keyValue}, options);
}

bool TDataSet::Locate(const AnsiString& keyFields, const std::vector<Variant>& keyValues,
                      TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<int> fields = FieldIndexes(keyFields);
    if (fields.size() != keyValues.size()) {
        throw EDatabaseError("Locate of '" + keyFields + "' needs one value per field");
    }
    if (auto found = LocateIndexed(fields, keyValues, options)) {
        if (*found < 0) return false;
        ScrollTo(*found, false, false, false);
        return true;
    }
    for (size_t i = 0; i < view_.size(); ++i) {
        if (MatchesKey(records_[view_[i]], fields, keyValues, options)) {
            ScrollTo(long(i), false, false, false);
            return true;
        }
    }
    return false;
}

namespace {

// One field's part of a LocateIndex key; false when the value has no part MatchesKey would
// agree with (a blank or unreadable number, a text in a number field), so the scan decides.
bool AppendKeyPart(std::string& key, TFieldType type, const Variant& v, bool caseInsensitive)
{
    using K = Variant::Kind;
    if (type == ftString) {
        if (!v.IsNull() && v.kind() != K::Text) return false;
        const AnsiString empty;
        const AnsiString& text = v.IsNull() ? empty : v.AsText();
        uint32_t n = uint32_t(text.size());
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (caseInsensitive) {
            for (char c : text) key.push_back(rtl::UpperChar1252(c));
        } else {
            key += text;
        }
        return true;
    }
    if (v.IsNull() || v.kind() == K::Text) return false;
    if (type == ftBoolean) {
        key.push_back(ValueAsBoolean(ftBoolean, v) ? '1' : '0');
        return true;
    }
    double d = ValueAsFloat(type, v);
    if (std::isnan(d)) return false;
    if (d == 0) d = 0;  // -0 and 0 are one key
    char bytes[sizeof d];
    std::memcpy(bytes, &d, sizeof d);
    key.append(bytes, sizeof d);
    return true;
}

}  // namespace

std::optional<long> TDataSet::LocateIndexed(const std::vector<int>& fields,
                                            const std::vector<Variant>& values,
                                            TLocateOptions options)
{
    if (options.Contains(loPartialKey)) return std::nullopt;
    bool ci = options.Contains(loCaseInsensitive);
    // The wanted key, as MatchesKey reads the wanted values; whatever it would raise or refuse
    // is left to the scan, which raises or refuses the same way.
    std::string want;
    try {
        for (size_t k = 0; k < fields.size(); ++k) {
            const TField* f = fields_[size_t(fields[k])].get();
            if (values[k].IsNull()) return std::nullopt;
            Variant held = f->DataType() == ftString
                               ? Variant(ValueAsString(ftString, values[k]))
                               : ToFieldValue(f->DataType(), 0, values[k], f->FieldName());
            if (!AppendKeyPart(want, f->DataType(), held, ci)) return std::nullopt;
        }
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
    auto index = std::find_if(locateIndexes_.begin(), locateIndexes_.end(), [&](const auto& ix) {
        return ix->fields == fields && ix->caseInsensitive == ci;
    });
    if (index == locateIndexes_.end()) {
        // A few field sets are kept; a program searching by more drops the oldest.
        if (locateIndexes_.size() >= 4) locateIndexes_.erase(locateIndexes_.begin());
        auto fresh = std::make_unique<LocateIndex>();
        fresh->fields = fields;
        fresh->caseInsensitive = ci;
        locateIndexes_.push_back(std::move(fresh));
        index = locateIndexes_.end() - 1;
    }
    LocateIndex& ix = **index;
    // One search scans; building the index pays from the second on the same rows.
    if (!ix.usable || (!ix.built && ++ix.searches < 2)) return std::nullopt;
    if (!ix.built) {
        ix.built = true;
        ix.first.reserve(view_.size());
        std::string key;
        for (size_t i = 0; i < view_.size(); ++i) {
            const Record& r = records_[view_[i]];
            key.clear();
            bool keyed = true;
            for (int f : fields) {
                const Variant& have = r.values[size_t(f)];
                // A blank number matches nothing; a text in a number field is the scan's to judge.
                if (fields_[size_t(f)]->DataType() != ftString && have.IsNull()) {
                    keyed = false;
                    break;
                }
                if (!AppendKeyPart(key, fields_[size_t(f)]->DataType(), have, ci)) {
                    ix.usable = false;
                    ix.first.clear();
                    return std::nullopt;
                }
            }
            if (keyed) ix.first.emplace(key, long(i));
        }
    }
    auto it = ix.first.find(want);
    return it == ix.first.end() ? -1 : it->second;
}

void TDataSet::ViewChanged() { locateIndexes_.clear(); }

// --- filters -----------------------------------------------------------------------------

void TDataSet::setFilter(const AnsiString& text)
{
    std::unique_ptr<FilterExpression> parsed;
    if (!TrimBlanks(text).empty()) parsed = std::make_unique<FilterExpression>(text);
    if (Active()) CheckBrowseMode();
    std::swap(filter_, parsed);
    if (Active() && filtered_) {
        try {
            Resync(0, 0);
        } catch (...) {
            // A text naming a field the dataset lacks: keep the filter that worked.
            std::swap(filter_, parsed);
            Resync(0, 0);
            throw;
        }
    }
    filterText_ = text;
}

void TDataSet::setFiltered(bool filtered)
{
    if (Active()) CheckBrowseMode();
    if (filtered_ == filtered) return;
    filtered_ = filtered;
    if (Active()) Resync(0, 0);
}

void TDataSet::setFilterOptions(TFilterOptions options)
{
    if (Active()) CheckBrowseMode();
    filterOptions_ = options;
    if (Active() && filtered_) Resync(0, 0);
}

bool TDataSet::PassesFilter(const Record& r)
{
    if (filter_) {
        auto getter = [&](const AnsiString& name, TFieldType& type) -> Variant {
            TField* f = FieldByName(name);
            type = f->DataType();
            return r.values[size_t(f->Index())];
        };
        if (!filter_->Matches(getter, filterOptions_)) return false;
    }
    if (OnFilterRecord) {
        bool accept = true;
        probe_ = &r;
        try {
            OnFilterRecord(this, accept);
        } catch (...) {
            probe_ = nullptr;
            throw;
        }
        probe_ = nullptr;
        if (!accept) return false;
    }
    return true;
}

void TDataSet::BuildView()
{
    ViewChanged();
    view_.clear();
    if (!filtered_) {
        view_.resize(records_.size());
        std::iota(view_.begin(), view_.end(), size_t(0));
        return;
    }
    for (size_t i = 0; i < records_.size(); ++i) {
        if (PassesFilter(records_[i])) view_.push_back(i);
    }
}

bool TDataSet::Find(bool forward, bool fromEnd)
{
    CheckActive();
    CheckBrowseMode();
    long n = long(view_.size());
    long i = fromEnd ? (forward ? 0 : n - 1) : (forward ? cur_ + 1 : cur_ - 1);
    for (; i >= 0 && i < n; i += forward ? 1 : -1) {
        if (PassesFilter(records_[view_[size_t(i)]])) {
            ScrollTo(i, false, false, false);
            return true;
        }
    }
    return false;
}

bool TDataSet::FindFirst() { return Find(true, true); }

bool TDataSet::FindLast() { return Find(false, true); }

bool TDataSet::FindNext() { return Find(true, false); }

bool TDataSet::FindPrior() { return Find(false, false); }

// --- display rows ------------------------------------------------------------------------

int TDataSet::DisplayRowCount() const { return int(view_.size()) + (state_ == dsInsert ? 1 : 0); }

int TDataSet::DisplayRow() const
{
    if (state_ == dsInsert) return int(std::clamp<long>(insertView_, 0, long(view_.size())));
    return int(cur_);
}

Variant TDataSet::DisplayValue(int row, int field) const
{
    if (row < 0 || row >= DisplayRowCount() || field < 0 || size_t(field) >= fields_.size()) {
        return Variant();
    }
    const int current = DisplayRow();
    if ((state_ == dsInsert || state_ == dsEdit) && row == current) return buffer_[size_t(field)];
    size_t viewIndex = size_t(row);
    if (state_ == dsInsert && row > current) --viewIndex;
    return records_[view_[viewIndex]].values[size_t(field)];
}

AnsiString TDataSet::DisplayText(int row, int field) const
{
    if (field < 0 || size_t(field) >= fields_.size()) return AnsiString();
    return ValueAsString(fields_[size_t(field)]->DataType(), DisplayValue(row, field));
}

void TDataSet::setDisplayRow(int row)
{
    CheckActive();
    if (row < 0 || row >= DisplayRowCount() || row == DisplayRow()) return;
    long viewIndex = row;
    if (state_ == dsInsert && row > DisplayRow()) --viewIndex;
    // Posting or dropping the row being edited can reorder the rows: the target is found again
    // by its id afterwards.
    const int64_t target = records_[view_[size_t(viewIndex)]].id;
    CheckBrowseMode();
    const long i = ViewIndexOf(target);
    if (i >= 0) ScrollTo(i, false, false, false);
}

// --- notifications -----------------------------------------------------------------------

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls()
{
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        changedWhileDisabled_ = false;
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
    }
}

void TDataSet::DataEvent(TDataEvent event, TField* field, int info)
{
    if (disableCount_ > 0) {
        changedWhileDisabled_ = true;
        return;
    }
    if (sources_.empty()) return;
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) {
        if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) {
            s->DataEvent(event, field, info);
        }
    }
}

}  // namespace db
