// Event queries: a subscription hands each event of its class to the sink
// on a delivery thread of its own, one event per Indicate call. Cancelling
// returns only once that thread has ended, so the sink may go afterwards.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/wmi/Wbem.h"
#include "Platform/wmi/WmiValue.h"

#include <string_view>

inline constexpr LONG WBEM_FLAG_SEND_STATUS = 0x80;

namespace Platform {

class IWbemObjectSink {
public:
    virtual HRESULT Indicate(LONG count, const WbemClassObject* const* objects) = 0;
    virtual HRESULT SetStatus(LONG flags, HRESULT result) = 0;

protected:
    ~IWbemObjectSink() = default;
};

// "SELECT * FROM <class> [WHERE ...]"; the condition is not evaluated.
[[nodiscard]] HRESULT SubscribeWmiEvents(std::string_view ns, std::string_view language, std::string_view query,
                                         IWbemObjectSink* sink);
// WBEM_E_NOT_FOUND for a sink without subscription. Called from the sink's
// own Indicate it cannot wait for itself and lets the delivery thread end alone.
HRESULT CancelWmiEvents(IWbemObjectSink* sink);

// Queues the event for every subscription to its class in the namespace.
void RaiseWmiEvent(std::string_view ns, std::string_view className, WmiRow event);

// Test API: returns once every queued event has been handed to its sink.
void WaitForWmiEventsForTest();
std::size_t WmiEventSubscriptionsForTest();

} // namespace Platform
