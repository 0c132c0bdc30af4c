// KREL reply documents written from whatever bytes the firmware returns: each
// writer given the input, and what it writes must read back as a document
// (through the command's own reader where there is one).
#include "Norvik.Zodado.Client/krel/KrelDocument.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanel.h"
#include "Norvik.Zodado.Client/krel/PrivacyPanelEvent.h"
#include "fuzz/support/FuzzInput.h"

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

using namespace Norvik::Zodado::Client::SDKs::KrelSDK;
using Helper::KrelSdkHelper;

using FromXml = bool (*)(std::string_view, std::span<std::uint8_t>);

void MustRead(const std::string& xml, FromXml reader = nullptr)
{
    pugi::xml_document doc;
    if (!Helper::Detail::LoadRoot(doc, xml))
        std::abort();
    std::array<std::uint8_t, 128> buffer{};
    if (reader)
        (void)reader(xml, buffer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzInput input(data, size);
    const std::uint8_t writer = input.Byte();
    const std::string_view rest = input.Rest();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(rest.data()), rest.size());
    std::string xml;
    switch (writer % 8) {
    case 0:
        if (KrelSdkHelper::ConvertPowerScheduleDataArrayToXml(bytes, xml))
            MustRead(xml, &KrelSdkHelper::ConvertPowerScheduleXmlToDataArray);
        break;
    case 1:
        if (KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml(bytes, xml))
            MustRead(xml, &KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray);
        break;
    case 2:
        if (KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml(bytes, xml))
            MustRead(xml, &KrelSdkHelper::ConvertIntelligentHibernateTimesXmlToDataArray);
        break;
    case 3:
        if (KrelSdkHelper::ConvertChargingInfoDataArrayToXml(bytes, xml))
            MustRead(xml);
        break;
    case 4:
        if (KrelSdkHelper::ConvertBatteryInfoArrayToXml(bytes, xml))
            MustRead(xml);
        break;
    case 5: {
        const Commands::PrivacyPanel panel;
        if (panel.ConvertPrivacyPanelDataArrayToXml(bytes, xml))
            MustRead(xml);
        break;
    }
    case 6: {
        static auto* event = new Events::PrivacyPanelEvent();
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < bytes.size() && i < 8; ++i)
            word |= std::uint64_t(bytes[i]) << (8 * i);
        if (event->ConvertEventDataToXml(word, xml))
            MustRead(xml);
        break;
    }
    default:
        // The warranty date, written in the culture's form from the firmware's digits.
        try {
            (void)KrelSdkHelper::ConvertWarrantyArrayToString(bytes, xml);
        } catch (const std::out_of_range&) {
            // digits that form no date, as documented
        }
        break;
    }
    return 0;
}
