// The battery event (firmware event 24): subscribers receive the event's data
// word as a 32-bit signed integer.
#pragma once

#include "Norvik.Zodado.Client/krel/EventBase.h"

#include <cstdint>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events {

class BatteryEvent final : public EventBase<std::int32_t> {
public:
    static constexpr std::int32_t EventId = 24;

    BatteryEvent() : EventBase(EventId) {}
    ~BatteryEvent() override { Shutdown(); }

    void WmiNotificationHandler(const std::string& szData) override;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events
