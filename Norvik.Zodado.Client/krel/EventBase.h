// A firmware event that subscribers register for: Register starts the
// service's BIOS event listening for the event id, every notification of it
// reaches WmiNotificationHandler, and UnRegister stops the listening.
//
//   auto handler = std::make_shared<BatteryEvent::Handler>(
//       [](auto& sender, auto& args) { use(args.Data); });
//   battery.Register(handler);   // keep `handler` alive while subscribed
//   ...
//   battery.UnRegister(handler);
//
// Subscribers are held weakly: one whose handler object is gone is skipped,
// never called. Notifications arrive on the RPC client's thread; each one
// calls the subscribers of that moment (a snapshot taken under the lock), so a
// concurrent Register or UnRegister affects the next notification. What a
// subscriber throws is swallowed.
//
// Destroying the event stops a listening that is still registered and waits
// for its requests to end, so no listening thread outlives the object. A
// listening the service cannot be asked to stop (unreachable service) is left
// to end with the connection; it no longer reaches the destroyed object.
// A subscriber must not destroy the event from inside its own call.
#pragma once

#include "Norvik.Zodado.Client/krel/KrelEventArgs.h"
#include "Norvik.Zodado.Client/wmi/BiosWmiEventNotificationResult.h"
#include "Norvik.Zodado.Client/wmi/WMIHelper.h"
#include "Platform/async/Task.h"
#include "Platform/core/FailureText.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK {

template <class T>
class EventBase {
public:
    using Handler = std::function<void(EventBase<T>& sender, KrelEventArgs<T>& args)>;
    using HandlerRef = std::shared_ptr<const Handler>;

    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;
    virtual ~EventBase() = default;

    // False, nothing changed, when the event is already registered.
    bool Register(const HandlerRef& eventHandler)
    {
        std::lock_guard lock(mutex_);
        if (bIsWmiEventRegistered) {
            return false;
        }
        PruneLocked();
        listens_.push_back(Listen(notifications_, nEventId));
        KrelEventHandler.push_back(eventHandler);
        bIsWmiEventRegistered = true;
        return true;
    }

    // False, nothing changed, when the event is not registered. A handler that
    // was never added leaves the list as it is.
    bool UnRegister(const HandlerRef& eventHandler)
    {
        std::lock_guard lock(mutex_);
        if (!bIsWmiEventRegistered) {
            return false;
        }
        RemoveLocked(eventHandler);
        PruneLocked();
        stops_.push_back(Stop(nEventId));
        bIsWmiEventRegistered = false;
        return true;
    }

    // Receives one notification text of the listening.
    virtual void WmiNotificationHandler(const std::string& szData) = 0;

protected:
    explicit EventBase(std::int32_t eventId)
        : nEventId(eventId), notifications_(std::make_shared<Notifications>(this))
    {
    }

    // Derived destructors call this first: no notification reaches the object
    // afterwards, and the listening requests have ended.
    void Shutdown()
    {
        {
            std::lock_guard lock(notifications_->mutex); // waits for a notification in progress
            notifications_->target = nullptr;
        }
        std::vector<::Platform::Task<void>> listens;
        std::vector<::Platform::Task<StopAnswer>> stops;
        {
            std::lock_guard lock(mutex_);
            if (bIsWmiEventRegistered) {
                stops_.push_back(Stop(nEventId));
                bIsWmiEventRegistered = false;
            }
            listens.swap(listens_);
            stops.swap(stops_);
        }
        bool listeningEnds = false;
        for (const auto& stop : stops) {
            const StopAnswer answer = stop.get();
            if (!answer) {
                return; // the service cannot be reached; its listening ends with the connection
            }
            listeningEnds = listeningEnds || EndsListening(*answer);
        }
        for (const auto& listen : listens) {
            // A start can reach the service after the stop did: ask again until one ends it.
            for (int attempt = 0; !listeningEnds && !listen.is_ready(); ++attempt) {
                const StopAnswer answer = Stop(nEventId).get();
                if (!answer || attempt == MaxStopAttempts) {
                    return;
                }
                listeningEnds = EndsListening(*answer);
                std::this_thread::yield();
            }
            listen.get();
        }
    }

    // The subscribers of this moment that still exist.
    std::vector<HandlerRef> Subscribers() const
    {
        std::lock_guard lock(mutex_);
        std::vector<HandlerRef> alive;
        for (const auto& weak : KrelEventHandler) {
            if (auto handler = weak.lock()) {
                alive.push_back(std::move(handler));
            }
        }
        return alive;
    }

    // Calls each subscriber; what one throws does not keep the others from their call.
    void Raise(const std::vector<HandlerRef>& subscribers, KrelEventArgs<T>& args)
    {
        for (const auto& handler : subscribers) {
            try {
                (*handler)(*this, args);
            } catch (...) {
                ::Platform::LogCaughtException("KREL event ", nEventId, ": a subscriber");
            }
        }
    }

    std::int32_t nEventId;

private:
    // The stop's result, or none when the service could not be asked.
    using StopAnswer = std::optional<std::int32_t>;
    static constexpr int MaxStopAttempts = 10000;

    // The service ends the listening for the id (stop results 0 and 1).
    static bool EndsListening(std::int32_t result)
    {
        return result == WMISDK::Enums::BiosWmiEventNotificationResult::RequestedStopEventListening ||
               result == WMISDK::Enums::BiosWmiEventNotificationResult::SpecifiedEventIdWasRemoved;
    }

    // What the listening's callback reaches; detached before the object goes.
    struct Notifications {
        explicit Notifications(EventBase* owner) : target(owner) {}
        std::mutex mutex;
        EventBase* target;
    };

    static ::Platform::Task<void> Listen(std::shared_ptr<Notifications> notifications, std::int32_t eventId)
    {
        co_await ::Platform::resume_background();
        try {
            RpcProgressCallback callback = [notifications](const std::string& text) {
                std::lock_guard lock(notifications->mutex);
                if (notifications->target) {
                    notifications->target->WmiNotificationHandler(text);
                }
            };
            (void)co_await WMISDK::WMIHelper::StartBiosEventListeningAsync<std::int32_t>(std::move(callback), eventId);
        } catch (...) {
            ::Platform::LogCaughtException("KREL event ", eventId, ": listening");
        }

    }

    static ::Platform::Task<StopAnswer> Stop(std::int32_t eventId)
    {
        co_await ::Platform::resume_background();
        try {
            co_return co_await WMISDK::WMIHelper::StopBiosEventListeningAsync<std::int32_t>(eventId);
        } catch (...) {
            co_return std::nullopt;
        }
    }

    // Removes the last occurrence, as removing a handler from a multicast list does.
    void RemoveLocked(const HandlerRef& eventHandler)
    {
        for (auto it = KrelEventHandler.rbegin(); it != KrelEventHandler.rend(); ++it) {
            if (!it->owner_before(eventHandler) && !eventHandler.owner_before(*it)) {
                KrelEventHandler.erase(std::next(it).base());
                return;
            }
        }
    }

    // Drops requests that have ended; they are joined by then.
    void PruneLocked()
    {
        std::erase_if(listens_, [](const auto& task) { return task.is_ready(); });
        std::erase_if(stops_, [](const auto& task) { return task.is_ready(); });
    }

    bool bIsWmiEventRegistered = false;
    mutable std::mutex mutex_;
    std::vector<std::weak_ptr<const Handler>> KrelEventHandler;
    std::shared_ptr<Notifications> notifications_;
    std::vector<::Platform::Task<void>> listens_;
    std::vector<::Platform::Task<StopAnswer>> stops_;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK
