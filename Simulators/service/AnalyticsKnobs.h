// Faults and states of the analytics peer that tests set. Thread-safe.
//
// A reply knob replaces the whole reply text of a request (0 stays the status)
// and the request is then not applied: nothing stored, nothing taken in. With
// `onlyNth` it applies to the nth such request after it was set (from 1), else
// to every one. Statuses, empty replies, delays and the open status (5) are the
// core's knobs (ServiceKnobs.h).
#pragma once

#include "Simulators/service/SelvoMessage.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Simulators::Service {

// What the version probe answers unless a knob says otherwise: 1.46 to 1.48
// take events over the client route and the consent over the service route.
inline constexpr std::string_view kDefaultServiceVersion = "1.48.0.0";

class AnalyticsKnobs {
public:
    void SetServiceVersion(std::string version);
    std::string ServiceVersion() const;
    // The probe's whole reply (a text that is not JSON, say), in place of the version.
    void SetProbeReply(std::string text);
    std::optional<std::string> ProbeReply() const;

    // Client route: "App::ACK:: " as a wrong acknowledgement, "Max number of
    // concurrent connections was reached.", or anything else.
    void SetSelvoReply(SelvoRequest request, std::string text, std::optional<unsigned> onlyNth = std::nullopt);
    // Client route: "ErrorCode : <name>".
    void SetSelvoError(SelvoRequest request, std::string_view name, std::optional<unsigned> onlyNth = std::nullopt);
    // Service route ("AnalyticsService"): the reply text of a command.
    void SetServiceReply(std::uint32_t command, std::string text, std::optional<unsigned> onlyNth = std::nullopt);

    // Counts the request and returns the reply that replaces its own, if any.
    std::optional<std::string> TakeSelvoReply(SelvoRequest request);
    std::optional<std::string> TakeServiceReply(std::uint32_t command);

    void Clear();

private:
    struct Override {
        std::string text;
        std::optional<unsigned> onlyNth;
        unsigned seen = 0;
    };
    template <class Key>
    static std::optional<std::string> Take(std::map<Key, Override>& overrides, const Key& key);

    mutable std::mutex mutex_;
    std::string version_{kDefaultServiceVersion};
    std::optional<std::string> probeReply_;
    std::map<SelvoRequest, Override> selvo_;
    std::map<std::uint32_t, Override> service_;
};

} // namespace Simulators::Service
