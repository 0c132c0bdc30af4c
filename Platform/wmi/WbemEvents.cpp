#include "Platform/wmi/WbemEvents.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/wmi/WmiFaults.h"
#include "Platform/wmi/WmiRepository.h"
#include "Platform/wmi/WqlQuery.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform {

namespace {

struct Subscription {
    std::string ns;
    std::string className;
    IWbemObjectSink* sink = nullptr;
    std::deque<WmiRow> queue;
    bool cancelled = false;
    bool delivering = false;
    std::thread thread;
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<std::shared_ptr<Subscription>> g_subscriptions;

void CancelAll();
const bool g_eventsReset = (RegisterProcessReset(CancelAll), true);

void Deliver(std::shared_ptr<Subscription> subscription)
{
    std::unique_lock lock(g_mutex);
    for (;;) {
        g_changed.wait(lock, [&] { return subscription->cancelled || !subscription->queue.empty(); });
        if (subscription->cancelled) {
            break;
        }
        WbemClassObject event(subscription->className, std::move(subscription->queue.front()));
        subscription->queue.pop_front();
        subscription->delivering = true;
        lock.unlock();
        const WbemClassObject* objects[] = {&event};
        subscription->sink->Indicate(1, objects);
        lock.lock();
        subscription->delivering = false;
        g_changed.notify_all();
    }
    subscription->delivering = false;
    g_changed.notify_all();
}

std::shared_ptr<Subscription> Take(IWbemObjectSink* sink)
{
    auto found = std::find_if(g_subscriptions.begin(), g_subscriptions.end(),
                              [sink](const auto& s) { return s->sink == sink; });
    if (found == g_subscriptions.end()) {
        return nullptr;
    }
    auto subscription = *found;
    g_subscriptions.erase(found);
    subscription->cancelled = true;
    subscription->queue.clear();
    return subscription;
}

void Finish(const std::shared_ptr<Subscription>& subscription)
{
    if (subscription->thread.get_id() == std::this_thread::get_id()) {
        subscription->thread.detach();
    } else if (subscription->thread.joinable()) {
        subscription->thread.join();
    }
}

void CancelAll()
{
    std::vector<std::shared_ptr<Subscription>> taken;
    {
        std::lock_guard lock(g_mutex);
        for (auto& subscription : g_subscriptions) {
            subscription->cancelled = true;
        }
        taken.swap(g_subscriptions);
        g_changed.notify_all();
    }
    for (auto& subscription : taken) {
        Finish(subscription);
    }
}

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
    if (!WmiNamespaceExists(ns)) {
        return WBEM_E_INVALID_NAMESPACE;
    }
    auto subscription = std::make_shared<Subscription>();
    subscription->ns = std::string(ns);
    subscription->className = *className;
    subscription->sink = sink;
    std::lock_guard lock(g_mutex);
    subscription->thread = std::thread(Deliver, subscription);
    g_subscriptions.push_back(subscription);
    return WBEM_S_NO_ERROR;
}

HRESULT CancelWmiEvents(IWbemObjectSink* sink)
{
    std::shared_ptr<Subscription> subscription;
    {
        std::lock_guard lock(g_mutex);
        subscription = Take(sink);
        g_changed.notify_all();
    }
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
            subscription->queue.push_back(event);
        }
    }
    g_changed.notify_all();
}

void WaitForWmiEventsForTest()
{
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [] {
        return std::all_of(g_subscriptions.begin(), g_subscriptions.end(),
                           [](const auto& s) { return s->queue.empty() && !s->delivering; });
    });
}

std::size_t WmiEventSubscriptionsForTest()
{
    std::lock_guard lock(g_mutex);
    return g_subscriptions.size();
}

} // namespace Platform
