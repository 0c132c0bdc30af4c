/*
 * Passes BIOS events from Raise to blocked Listen calls and to subscriber callbacks. Each Listen
 * call owns one entry in listenings_ and sleeps on changed_ until Raise queues a text in it or a
 * stop marks it; only that call removes the entry. Listeners, Shutdown and WaitForListenings wait
 * on the same condition variable for different things, hence notify_all. Callbacks run without
 * mutex_ held.
 */
#include "Simulators/service/BiosEventHub.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace Simulators::Service {

BiosEventHub::~BiosEventHub()
{
    Shutdown();
}

std::string BiosEventHub::EventText(std::int32_t eventId, std::uint64_t eventData)
{
    // ordered_json keeps insertion order; plain json would sort the keys and put eventData before
    // eventId.
    nlohmann::ordered_json text;
    text["eventId"] = eventId;
    text["eventData"] = eventData;
    return text.dump();
}

std::int32_t BiosEventHub::Listen(const std::string& clientId, std::int32_t eventId, const ProgressSink& progress)
{
    std::unique_lock lock(mutex_);
    if (shutDown_)
        return kListeningEnded;
    // A stopped entry that is still draining does not count, so a client can start again for the
    // same id straight after a stop.
    for (const auto& other : listenings_) {
        if (other.clientId == clientId && other.eventId == eventId && !other.stopped)
            return kAlreadyListening;
    }
    // std::list keeps self valid while other calls insert or erase entries during the unlocked
    // delivery.
    auto self = listenings_.insert(listenings_.end(), Listening{clientId, eventId, {}, false});
    changed_.notify_all();
    for (;;) {
        changed_.wait(lock, [&] { return self->stopped || !self->pending.empty(); });
        if (self->pending.empty())
            break; // stopped, and everything raised before the stop delivered
        std::string text = std::move(self->pending.front());
        self->pending.pop_front();
        lock.unlock();
        if (progress)
            progress(text);
        lock.lock();
    }
    listenings_.erase(self);
    changed_.notify_all();
    return kListeningEnded;
}

std::int32_t BiosEventHub::Stop(const std::string& clientId, std::int32_t eventId)
{
    std::lock_guard lock(mutex_);
    // Tells the two refusals apart: a client listening only for 7 that stops 9 gets
    // kEventIdNotListened, one with no unstopped listening gets kNotListening.
    bool any = false;
    bool stopped = false;
    for (auto& listening : listenings_) {
        if (listening.clientId != clientId || listening.stopped)
            continue;
        any = true;
        if (eventId == 0 || listening.eventId == eventId) {
            listening.stopped = true;
            stopped = true;
        }
    }
    if (!any)
        return kNotListening;
    if (!stopped)
        return kEventIdNotListened;
    changed_.notify_all();
    return kStopRequested;
}

void BiosEventHub::Raise(std::int32_t eventId, std::uint64_t eventData)
{
    std::vector<Subscriber> subscribers;
    {
        std::lock_guard lock(mutex_);
        const std::string text = EventText(eventId, eventData);
        for (auto& listening : listenings_) {
            if (!listening.stopped && (listening.eventId == 0 || listening.eventId == eventId))
                listening.pending.push_back(text);
        }
        // Copied so that subscribers run unlocked and may call the hub; one removed meanwhile can
        // therefore still get this event.
        for (const auto& [token, subscriber] : subscribers_)
            subscribers.push_back(subscriber);
        changed_.notify_all();
    }
    for (const auto& subscriber : subscribers)
        subscriber(eventId, eventData);
}

// Waits until the Listen calls have drained and left, so calling it from a progress callback would
// wait for itself.
void BiosEventHub::Shutdown()
{
    std::unique_lock lock(mutex_);
    shutDown_ = true;
    for (auto& listening : listenings_)
        listening.stopped = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return listenings_.empty(); });
}

int BiosEventHub::Subscribe(Subscriber subscriber)
{
    std::lock_guard lock(mutex_);
    const int token = nextToken_++;
    subscribers_[token] = std::move(subscriber);
    return token;
}

void BiosEventHub::Unsubscribe(int token)
{
    std::lock_guard lock(mutex_);
    subscribers_.erase(token);
}

std::size_t BiosEventHub::Listenings() const
{
    std::lock_guard lock(mutex_);
    return listenings_.size();
}

void BiosEventHub::WaitForListenings(std::size_t count) const
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return listenings_.size() == count; });
}

} // namespace Simulators::Service
