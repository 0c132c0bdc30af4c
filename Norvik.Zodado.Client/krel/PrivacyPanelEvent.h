// The privacy-panel event (firmware event 20): subscribers receive a
// "PrivacyPaneEventOutput" document with the panel's state, visibility and
// control.
#pragma once

#include "Norvik.Zodado.Client/krel/EventBase.h"

#include <cstdint>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events {

class PrivacyPanelEvent final : public EventBase<std::string> {
public:
    static constexpr std::int32_t EventId = 20;

    PrivacyPanelEvent() : EventBase(EventId) {}
    ~PrivacyPanelEvent() override { Shutdown(); }

    void WmiNotificationHandler(const std::string& szData) override;

    // Byte 0 the state, byte 1 the visibility, byte 2 the control (0xFF invoke).
    // False, text unchanged, on failure.
    bool ConvertEventDataToXml(std::uint64_t ulEventData, std::string& szEventData) const;
};

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Events
