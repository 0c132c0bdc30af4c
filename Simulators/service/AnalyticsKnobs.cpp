/*
 * Holds canned replies that tests plant and request handlers collect, all under one mutex. A
 * setter stores an override for a request kind; the matching Take call counts a request against it
 * and returns the text when it applies, and nullopt otherwise. Setting a knob again replaces the
 * entry and restarts its count.
 */
#include "Simulators/service/AnalyticsKnobs.h"

#include <limits>

namespace Simulators::Service {

void AnalyticsKnobs::SetServiceVersion(std::string version)
{
    std::lock_guard lock(mutex_);
    version_ = std::move(version);
}

std::string AnalyticsKnobs::ServiceVersion() const
{
    std::lock_guard lock(mutex_);
    return version_;
}

void AnalyticsKnobs::SetProbeReply(std::string text)
{
    std::lock_guard lock(mutex_);
    probeReply_ = std::move(text);
}

std::optional<std::string> AnalyticsKnobs::ProbeReply() const
{
    std::lock_guard lock(mutex_);
    return probeReply_;
}

void AnalyticsKnobs::SetSelvoReply(SelvoRequest request, std::string text, std::optional<unsigned> onlyNth)
{
    std::lock_guard lock(mutex_);
    selvo_[request] = Override{std::move(text), onlyNth};
}

// Takes no lock itself: SetSelvoReply locks the non-recursive mutex_, so locking here as well
// would deadlock.
void AnalyticsKnobs::SetSelvoError(SelvoRequest request, std::string_view name, std::optional<unsigned> onlyNth)
{
    SetSelvoReply(request, SelvoError(name), onlyNth);
}

void AnalyticsKnobs::SetServiceReply(std::uint32_t command, std::string text, std::optional<unsigned> onlyNth)
{
    std::lock_guard lock(mutex_);
    service_[command] = Override{std::move(text), onlyNth};
}

// Callers hold mutex_, since the count changes here. With onlyNth 2, seen runs 1, 2, 3 and only
// the second call returns the text; onlyNth 0 matches no call, as seen is at least 1 by then.
template <class Key>
std::optional<std::string> AnalyticsKnobs::Take(std::map<Key, Override>& overrides, const Key& key)
{
    auto it = overrides.find(key);
    if (it == overrides.end())
        return std::nullopt;
    auto& entry = it->second;
    if (entry.seen < std::numeric_limits<unsigned>::max())
        ++entry.seen;
    if (entry.onlyNth && *entry.onlyNth != entry.seen)
        return std::nullopt;
    return entry.text;
}

std::optional<std::string> AnalyticsKnobs::TakeSelvoReply(SelvoRequest request)
{
    std::lock_guard lock(mutex_);
    return Take(selvo_, request);
}

std::optional<std::string> AnalyticsKnobs::TakeServiceReply(std::uint32_t command)
{
    std::lock_guard lock(mutex_);
    return Take(service_, command);
}

void AnalyticsKnobs::Clear()
{
    std::lock_guard lock(mutex_);
    version_ = std::string(kDefaultServiceVersion);
    probeReply_.reset();
    selvo_.clear();
    service_.clear();
}

} // namespace Simulators::Service
