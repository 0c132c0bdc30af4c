/*
 * Keeps a record of what an object has registered with one product, so that the same values can
 * later be handed back to RemoveListener. The typed overloads fix the event kind and go through
 * Listen or Unlisten, which call the product unlocked and then update registrations_ under mutex_.
 * UnlistenAll, also run by the destructor, empties that list.
 */
#include "Vistrel/core/events/EventListener.h"

#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

EventListener::~EventListener() { UnlistenAll(); }

IProduct* EventListener::RememberSource(IProduct* source)
{
    std::lock_guard lock(mutex_);
    // Only the first non-null source sticks: after A, passing B or null still returns A.
    if (source_ == nullptr) {
        source_ = source;
    }
    return source_;
}

// The product is called without this object's lock: handlers run under the
// hub's dispatch lock and may listen or unlisten here, so a thread that held
// this lock while it waited for the dispatch lock could wait for ever.
void EventListener::Listen(IProduct* source, EventType type, std::uint32_t id, IEvent* listener)
{
    IProduct* product = RememberSource(source);
    if (product != nullptr) {
        product->AddListener(type, id, listener);
    }
    std::lock_guard lock(mutex_);
    registrations_.push_back({type, id, listener});
}

void EventListener::Unlisten(IProduct* source, EventType type, std::uint32_t id, IEvent* listener)
{
    IProduct* product = RememberSource(source);
    if (product != nullptr) {
        product->RemoveListener(type, id, listener);
    }
    std::lock_guard lock(mutex_);
    // Erases at most one match, so after two equal Listen calls one Unlisten leaves a record; the
    // break matters because erase invalidates the iterator.
    for (auto it = registrations_.begin(); it != registrations_.end(); ++it) {
        if (it->type == type && it->id == id && it->listener == listener) {
            registrations_.erase(it);
            break;
        }
    }
}

void EventListener::ListenTyped(IProduct* source, std::uint32_t id, ISystemEvent* listener)
{
    Listen(source, EventType::System, id, listener);
}

void EventListener::ListenTyped(IProduct* source, std::uint32_t id, IPluginEvent* listener)
{
    Listen(source, EventType::Plugin, id, listener);
}

void EventListener::ListenTyped(IProduct* source, std::uint32_t id, IDataEvent* listener)
{
    Listen(source, EventType::Data, id, listener);
}

void EventListener::UnlistenTyped(IProduct* source, std::uint32_t id, ISystemEvent* listener)
{
    Unlisten(source, EventType::System, id, listener);
}

void EventListener::UnlistenTyped(IProduct* source, std::uint32_t id, IPluginEvent* listener)
{
    Unlisten(source, EventType::Plugin, id, listener);
}

void EventListener::UnlistenTyped(IProduct* source, std::uint32_t id, IDataEvent* listener)
{
    Unlisten(source, EventType::Data, id, listener);
}

void EventListener::UnlistenAll()
{
    std::list<Registration> registrations;
    IProduct* product;
    {
        std::lock_guard lock(mutex_);
        // The swap takes every record in one locked step, so the removals run unlocked on a local
        // list and a repeated call finds nothing.
        registrations.swap(registrations_);
        product = source_;
    }
    // No source was remembered, so there is nobody to unregister from and the records are dropped.
    if (product == nullptr) {
        return;
    }
    for (const Registration& registration : registrations) {
        product->RemoveListener(registration.type, registration.id, registration.listener);
    }
}

} // namespace Lumira
