// The names and numbers the intelligent-charging code of the background
// tasks shares: local-setting keys, the engine pipe and its connect time-out,
// the app service and the package family, the notification texts and tags,
// the two 30-minute durations, and the two window flags that carry today's
// window choice from the selection to the start delay.
//
// The flags are process-wide; each is one atomic value and the last writer
// wins. The notification texts are the package's string resources, read once
// per process on first use (a missing key reads as "").
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/SupportPageLink.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

class ICSConstants {
public:
    static constexpr std::string_view ICSSupported = "ICS_Supported";
    static constexpr std::string_view IHSSupported = "IHS_Supported";
    static constexpr std::string_view ICSToggleStatus = "ICS_ToggleStatus";
    static constexpr std::string_view IsCommunicationOngoing = "IsCommunicationOngoing";
    static constexpr std::string_view dataCollectionDoneSettings = "DataCollectionDone";
    static constexpr std::string_view ICSCommunicator = "ICS_Communicator";
    static constexpr std::int32_t ICSConnectTimer = 3000; // milliseconds
    static constexpr std::string_view icsNotifBeforeStartTimeIdString = "ICSToast111";
    // The library's support address, so both sides open the same page.
    static std::string NorvikSupportPageLink()
    {
        return Norvik::AmporaClientLibrary::Helpers::SupportPageLink::NorvikSupportPageLink();
    }

    static constexpr std::string_view appServiceName = "ICSService";
    static constexpr std::string_view packageFamilyName = "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd";
    static constexpr std::string_view icsNotifBeforeStartTimetagString = "ICSToastBeforeStart";
    static constexpr std::int32_t notificationBeforeStartDuration = 30; // minutes
    static constexpr std::int32_t delayDuration = 30;                   // minutes

    static constexpr std::string_view BeforeStartResourceKey = "txt_Notification_ICS_30MinutesBefore";
    static constexpr std::string_view BatteryUnpluggedResourceKey = "txt_Notification_ICS_BatteryUnplugged";

    static std::string icsNotifBeforeStartTimeMessage();
    static std::string icsNotifOnStartTimeMessage();

    static inline std::atomic<bool> enableFirstTiming{false};
    static inline std::atomic<bool> enableSecondTiming{false};

    // The text of a key of the package's default string resources.
    static std::string ResourceText(std::string_view key);
};

// The names and entry points of the task registrations are the library's.
using Norvik::AmporaClientLibrary::PowerConstants;

} // namespace Norvik::AmporaBackgroundTask::Helpers
