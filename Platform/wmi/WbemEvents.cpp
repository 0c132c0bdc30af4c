/*
 * Keeps the list of event subscriptions and hands raised events to their sinks. Subscribing checks
 * the query and adds an entry; raising an event posts a delivery to the thread of each matching
 * entry; cancelling takes the entry off the list first and then ends its thread. The list is
 * guarded by g_mutex, which is released before waiting for a delivery thread, because a sink may
 * call back into these functions from Indicate and would then need the mutex itself.
 */
#include "Platform/wmi/WbemEvents.h"

#include "Platform/async/NotificationThread.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"
#include "Platform/wmi/WqlQuery.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform {

namespace {

struct Subscription {
    std::string ns;
    std::string className;
    // Not owned; the pointer is also the key by which a cancel finds the entry.
    IWbemObjectSink* sink = nullptr;
    std::shared_ptr<NotificationThread> thread = std::make_shared<NotificationThread>();
};

std::mutex g_mutex;
std::vector<std::shared_ptr<Subscription>> g_subscriptions;

void CancelAll();
const bool g_eventsReset = (RegisterProcessReset(CancelAll), true);

// Removes the first entry for the sink, so a sink subscribed twice needs two cancels. Once an
// entry is off the list, no later event can be posted to its thread.
std::shared_ptr<Subscription> Take(IWbemObjectSink* sink)
{
    std::lock_guard lock(g_mutex);
    auto found = std::find_if(g_subscriptions.begin(), g_subscriptions.end(),
                              [sink](const auto& s) { return s->sink == sink; });
    if (found == g_subscriptions.end()) {
        return nullptr;
    }
    auto subscription = *found;
    g_subscriptions.erase(found);
    return subscription;
}

// Ending the delivery thread waits for an Indicate in progress, unless this is
// that Indicate, whose thread then ends by itself.
void Finish(const std::shared_ptr<Subscription>& subscription)
{
    std::shared_ptr<NotificationThread> thread;
    {
        std::lock_guard lock(g_mutex);
        // The move leaves the subscription without a thread, so Finish may run once per entry and
        // only after the entry has left the list, where RaiseWmiEvent would still use the pointer.
        thread = std::move(subscription->thread);
    }
    thread->Cancel(subscription->sink);
}

void CancelAll()
{
    std::vector<std::shared_ptr<Subscription>> taken;
    {
        std::lock_guard lock(g_mutex);
        taken.swap(g_subscriptions);
    }
    for (auto& subscription : taken) {
        Finish(subscription);
    }
}

// Cuts the condition off before parsing, since ParseWqlSelect refuses WHERE. In "SELECT * FROM A
// where x" the match is at 15, so "SELECT * FROM A" is parsed; without a match, npos keeps the
// whole query.
std::optional<std::string> EventClass(std::string_view query)
{
    std::string upper(query);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const auto where = upper.find(" WHERE ");
    const auto select = ParseWqlSelect(query.substr(0, where));
    if (!select || !select->properties.empty()) {
        return std::nullopt;
    }
    return select->className;
}

} // namespace

HRESULT SubscribeWmiEvents(std::string_view ns, std::string_view language, std::string_view query,
                           IWbemObjectSink* sink)
{
    if (sink == nullptr) {
        return WBEM_E_INVALID_PARAMETER;
    }
    if (!EqualsIgnoreCase(language, "WQL")) {
        return WBEM_E_INVALID_QUERY_TYPE;
    }
    const auto className = EventClass(query);
    if (!className) {
        return WBEM_E_INVALID_QUERY;
    }
    if (auto fault = WmiFaultFor(WmiFault::Subscribe, *className)) {
        return *fault;
    }
    // Asked before g_mutex is taken, as the answer may need wmi.json to be read.
    if (!WmiNamespaceExists(ns)) {
        return WBEM_E_INVALID_NAMESPACE;
    }
    auto subscription = std::make_shared<Subscription>();
    subscription->ns = std::string(ns);
    subscription->className = *className;
    subscription->sink = sink;
    std::lock_guard lock(g_mutex);
    g_subscriptions.push_back(subscription);
    return WBEM_S_NO_ERROR;
}

HRESULT CancelWmiEvents(IWbemObjectSink* sink)
{
    auto subscription = Take(sink);
    if (!subscription) {
        return WBEM_E_NOT_FOUND;
    }
    Finish(subscription);
    return WBEM_S_NO_ERROR;
}

void RaiseWmiEvent(std::string_view ns, std::string_view className, WmiRow event)
{
    std::lock_guard lock(g_mutex);
    for (auto& subscription : g_subscriptions) {
        if (EqualsIgnoreCase(subscription->className, className) &&
            EqualsIgnoreCase(subscription->ns, ns)) {
            IWbemObjectSink* sink = subscription->sink;
            // The delivery runs after this function has returned, so it holds copies of the name
            // and the event. The sink passed first is the one Finish later gives to Cancel.
            subscription->thread->Post(sink, [sink, name = subscription->className, event] {
                WbemClassObject object(name, event);
                const WbemClassObject* objects[] = {&object};
                sink->Indicate(1, objects);
            });
        }
    }
}

void WaitForWmiEventsForTest()
{
    // The shared pointers keep the thread objects alive should a cancel remove an entry during the
    // wait.
    std::vector<std::shared_ptr<NotificationThread>> threads;
    {
        std::lock_guard lock(g_mutex);
        for (const auto& subscription : g_subscriptions) {
            threads.push_back(subscription->thread);
        }
    }
    for (const auto& thread : threads) {
        thread->WaitIdle();
    }
}

std::size_t WmiEventSubscriptionsForTest()
{
    std::lock_guard lock(g_mutex);
    return g_subscriptions.size();
}

} // namespace Platform
