#include "platform/vcl/Classes.h"

#include "platform/vcl/Internal.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <string>

namespace vcl {

void TObject::Free()
{
    BeforeDestruction();
    delete this;
}

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_) owner_->Insert(this);
}

TComponent::~TComponent()
{
    destroying_ = true;
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

void TComponent::setName(const AnsiString& name)
{
    if (name == name_) return;
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        if (other && other != this) {
            throw EComponentError("A component named " + name + " already exists");
        }
    }
    name_ = name;
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount()) {
        throw EComponentError("Component index out of bounds (" + std::to_string(index) + ")");
    }
    return components_[size_t(index)];
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    if (name.empty()) return nullptr;
    for (TComponent* c : components_) {
        if (AnsiSameText(c->name_, name)) return c;
    }
    return nullptr;
}

TComponent* TComponent::FindDeep(const AnsiString& name) const
{
    if (TComponent* c = FindComponent(name)) return c;
    for (TComponent* c : components_) {
        if (TComponent* deep = c->FindDeep(name)) return deep;
    }
    return nullptr;
}

void TComponent::DestroyComponents()
{
    while (!components_.empty()) {
        TComponent* c = components_.back();
        c->MarkDestroying();
        c->BeforeDestruction();
        delete c;  // removes itself from components_
    }
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::MarkDestroying()
{
    destroying_ = true;
    for (TComponent* c : components_) c->MarkDestroying();
}

void TComponent::Insert(TComponent* c)
{
    components_.push_back(c);
    Notification(c, opInsert);
}

void TComponent::Remove(TComponent* c)
{
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return;
    components_.erase(it);
    c->owner_ = nullptr;
    Notification(c, opRemove);
}

// --- TStrings ---

int TStrings::Add(const AnsiString& s)
{
    const int index = Count();
    Insert(index, s);
    return index;
}

void TStrings::AddStrings(const TStrings& other)
{
    const std::vector<AnsiString> lines = other.ToVector();  // other may be this list
    AddStrings(lines);
}

void TStrings::AddStrings(const std::vector<AnsiString>& lines)
{
    for (const AnsiString& s : lines) Add(s);
}

void TStrings::Assign(const TStrings& other)
{
    if (&other == this) return;
    Clear();
    AddStrings(other);
}

void TStrings::Assign(std::initializer_list<AnsiString> lines)
{
    Clear();
    for (const AnsiString& s : lines) Add(s);
}

int TStrings::IndexOf(const AnsiString& s) const
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (AnsiSameText(Get(i), s)) return i;
    }
    return -1;
}

AnsiString TStrings::Text() const
{
    AnsiString out;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        out += Get(i);
        out += "\r\n";
    }
    return out;
}

void TStrings::setText(const AnsiString& text)
{
    Clear();
    AddStrings(rtl::SplitLines(text));
}

std::vector<AnsiString> TStrings::ToVector() const
{
    std::vector<AnsiString> out;
    const int n = Count();
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(Get(i));
    return out;
}

void TStrings::CheckIndex(int index, bool allowEnd) const
{
    const int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit) {
        throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
    }
}

}  // namespace vcl
