#pragma once
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// Objects, components and string lists as the class library has them.
//
// Events are std::function members named as the class library names them (OnClick, OnChange).
// A form binds its handlers in its constructor, with Bind for member functions:
//
//     btnSort->OnClick = vcl::Bind(this, &TfrmMachineModeSelection::btnSortClick);
//
// Assigning an event replaces the previous handler, as assigning an event does in the class
// library; an empty std::function means "no handler".
namespace vcl {

class TObject;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A member-function handler as a std::function of the same signature.
template <class C, class R, class... A>
std::function<R(A...)> Bind(C* object, R (C::*handler)(A...))
{
    return
        [object, handler](A... args) -> R { return (object->*handler)(std::forward<A>(args)...); };
}

class EComponentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by string lists for an index out of range ("List index out of bounds (5)"). One class
// with the text helpers' string lists, so a form that sees both names sees one error.
using ::EStringListError;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // Runs while the whole object still exists, before the destructors: forms fire OnDestroy
    // here. Owners call it before deleting what they own; Free() calls it before deleting.
    virtual void BeforeDestruction() {}

    // BeforeDestruction, then delete. Only for objects made with new.
    void Free();
};

// A component has an owner, which deletes it (last created first) when the owner is deleted.
// Names are unique among the components of one owner and compared without regard to case.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }

    const AnsiString& Name() const { return name_; }
    virtual void setName(const AnsiString& name);

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const;

    // A component this one owns directly, by name; nullptr when there is none.
    TComponent* FindComponent(const AnsiString& name) const;

    // A component anywhere below this one in the ownership tree, by name and type; nullptr when
    // there is none or it is of another type. Tests reach a form's controls with it.
    template <class T>
    T* find(const AnsiString& name) const
    {
        return dynamic_cast<T*>(FindDeep(name));
    }

    // True from the moment this component (or its owner) starts being destroyed; events are
    // not fired any more then.
    bool Destroying() const { return destroying_; }

    // Deletes every owned component, last created first.
    void DestroyComponents();

protected:
    enum TOperation { opInsert, opRemove };
    // Told when a component is added to or removed from this one's components.
    virtual void Notification(TComponent* component, TOperation operation);
    // Marks this component and everything it owns as being destroyed.
    virtual void MarkDestroying();

private:
    TComponent* FindDeep(const AnsiString& name) const;
    void Insert(TComponent* c);
    void Remove(TComponent* c);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    AnsiString name_;
    int tag_ = 0;
    bool destroying_ = false;
};

// The string-list interface of item lists and memo lines. Indices are 0-based; an index out of
// range raises EStringListError. Text joins the lines with CR LF after each line; setting Text
// splits on CR LF, LF or CR.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& s) = 0;
    virtual void Insert(int index, const AnsiString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    AnsiString Strings(int index) const { return Get(index); }
    AnsiString operator[](int index) const { return Get(index); }
    void setStrings(int index, const AnsiString& s) { Put(index, s); }

    int Add(const AnsiString& s);
    void AddStrings(const TStrings& other);
    void AddStrings(const std::vector<AnsiString>& lines);
    void Assign(const TStrings& other);
    void Assign(std::initializer_list<AnsiString> lines);
    // Case-insensitive, as the class library's lists compare; -1 when absent.
    int IndexOf(const AnsiString& s) const;
    virtual AnsiString Text() const;
    virtual void setText(const AnsiString& text);
    std::vector<AnsiString> ToVector() const;

protected:
    // Raises EStringListError unless 0 <= index < Count() (or <= Count() when allowEnd).
    void CheckIndex(int index, bool allowEnd = false) const;
};

}  // namespace vcl
