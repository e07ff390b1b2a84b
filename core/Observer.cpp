#include "core/Observer.h"

#include <algorithm>

void IObservable::Attach(IObserver* observer)
{
    TObserverList& list = GetObservers();
    if (std::find(list.begin(), list.end(), observer) == list.end()) list.push_back(observer);
}

void IObservable::Detach(IObserver* observer)
{
    TObserverList& list = GetObservers();
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

void IObservable::Notify(const AnsiString& topic, Variant value)
{
    // Walk a snapshot, so an Update that attaches or detaches cannot move the storage under us,
    // and skip anyone detached meanwhile: a detached observer may already be gone.
    const TObserverList snapshot = GetObservers();
    for (IObserver* observer : snapshot) {
        const TObserverList& live = GetObservers();
        if (std::find(live.begin(), live.end(), observer) == live.end()) continue;
        observer->Update(this, topic, value);
    }
}
