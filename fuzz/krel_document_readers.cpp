// KREL request documents as a caller hands them in: each reader given the
// text and the buffer its command sends (128 bytes for every schedule).
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanel.h"
#include "fuzz/support/FuzzInput.h"

#include <array>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using Norvik::Zodado::Client::SDKs::KrelSDK::Helper::KrelSdkHelper;
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t reader = input.Byte();
    const std::string_view xml = input.Rest();
    // Larger than any request, so a reader that writes past its command's length is seen.
    std::array<std::uint8_t, 256> buffer{};
    switch (reader % 5) {
    case 0: (void)KrelSdkHelper::ConvertPowerScheduleXmlToDataArray(xml, std::span(buffer).first(128)); break;
    case 1:
        (void)KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray(xml, std::span(buffer).first(128));
        break;
    case 2:
        (void)KrelSdkHelper::ConvertIntelligentHibernateTimesXmlToDataArray(xml, std::span(buffer).first(128));
        break;
    case 3: (void)KrelSdkHelper::ConvertChargingInfoXmlToDataArray(xml, std::span(buffer).first(128)); break;
    default: {
        const Norvik::Zodado::Client::SDKs::KrelSDK::Commands::PrivacyPanel panel;
        (void)panel.ConvertPrivacyPanelStateXmlToDataArray(xml, std::span(buffer).first(4));
        break;
    }
    }
    return 0;
}
