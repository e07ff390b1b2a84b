#pragma once
#include "core/Variant.h"
#include "platform/rtl/Types.h"

#include <vector>

class IObserver;

// The list an observable keeps of its observers; it does not own them.
using TObserverList = std::vector<IObserver*>;

// A subject that notifies its observers with a topic text and a value. The implementing class
// holds the list as a member and hands it out through GetObservers; the operations on it take no
// lock, so a subject is attached to, detached from and notified on one thread at a time.
class IObservable {
public:
    virtual TObserverList& GetObservers() = 0;
    virtual ~IObservable() = default;

    // Appends the observer unless the same pointer is already listed.
    void Attach(IObserver* observer);
    // Removes every entry equal to the pointer; the others keep their order.
    void Detach(IObserver* observer);
    // Calls Update on every observer, first attached first, on the calling thread; each gets its
    // own copy of the value. An observer detached during the walk is not called after that; one
    // attached during it is called from the next notification on.
    void Notify(const AnsiString& topic, Variant value);
};

class IObserver {
public:
    virtual void Update(IObservable* sender, const AnsiString& topic, Variant value) = 0;
    virtual ~IObserver() = default;
};

// An object that hands out a copy of itself: a new object on the heap, owned by the caller.
class ICloneable {
public:
    virtual ~ICloneable() = default;
    virtual ICloneable* Clone() const = 0;
};
