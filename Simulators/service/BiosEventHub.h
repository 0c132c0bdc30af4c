// The service's BIOS event listening: each start (WMIService command 4) is one
// listening of its client for one event id (0: every event). It stays pending,
// handing each matching event to its caller as the text
// {"eventId":N,"eventData":D}, until a stop (command 8) of the same client ends
// it. Custom triggers and tests see every event through subscriptions.
// Thread-safe.
//
// Start results: 0 the listening has ended; 3 the client already listens for that
// id (answered at once). Stop results: 0 the listening was asked to end (every
// listening of the client for id 0); 2 the client has no listening; 3 none for that id.
#pragma once

#include "Simulators/service/ServiceTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace Simulators::Service {

inline constexpr std::int32_t kListeningEnded = 0;
inline constexpr std::int32_t kAlreadyListening = 3;
inline constexpr std::int32_t kStopRequested = 0;
inline constexpr std::int32_t kNotListening = 2;
inline constexpr std::int32_t kEventIdNotListened = 3;

class BiosEventHub {
public:
    BiosEventHub() = default;
    ~BiosEventHub(); // Shutdown()
    BiosEventHub(const BiosEventHub&) = delete;
    BiosEventHub& operator=(const BiosEventHub&) = delete;

    // Blocks while the listening lasts; `progress` receives its events in order.
    std::int32_t Listen(const std::string& clientId, std::int32_t eventId, const ProgressSink& progress);
    std::int32_t Stop(const std::string& clientId, std::int32_t eventId);
    // Hands the event to every listening that takes it and to every subscriber.
    void Raise(std::int32_t eventId, std::uint64_t eventData);
    // Ends every listening; later starts end at once.
    void Shutdown();

    using Subscriber = std::function<void(std::int32_t eventId, std::uint64_t eventData)>;
    int Subscribe(Subscriber subscriber);
    void Unsubscribe(int token);

    // Listenings pending now.
    std::size_t Listenings() const;
    // Blocks until exactly `count` listenings are pending (tests).
    void WaitForListenings(std::size_t count) const;

    static std::string EventText(std::int32_t eventId, std::uint64_t eventData);

private:
    struct Listening {
        std::string clientId;
        std::int32_t eventId = 0;
        std::deque<std::string> pending;
        bool stopped = false;
    };

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::list<Listening> listenings_;
    std::map<int, Subscriber> subscribers_;
    int nextToken_ = 1;
    bool shutDown_ = false;
};

} // namespace Simulators::Service
