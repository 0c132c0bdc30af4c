/*
 * Sends a one-byte battery information request to the firmware and cuts the four chemistry
 * characters out of the returned bytes. The return code is judged first and the length second; the
 * output text is assigned only after both pass.
 */
#include "Norvik.AmporaClientLibrary/KRELAccess/BatteryChemistry.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"

#include <vector>

namespace Norvik::AmporaClientLibrary::KRELAccess {

namespace KrelHelper = Zodado::Client::SDKs::KrelSDK::Helper;

bool ReadBatteryChemistry(std::int32_t batteryIndex, std::string& chemistry)
{
    using KrelHelper::CommandTypes;
    using KrelHelper::InputOutputDataBytes;
    auto request = KrelHelper::Detail::BiosWmiRequest::Read(CommandTypes::BatteryInfo, InputOutputDataBytes::Bytes128);
    request.inputDataSize = 1;
    // Only the low byte of the index is sent, so 256 would ask for battery 0.
    request.inputData = std::vector<std::uint8_t>{static_cast<std::uint8_t>(batteryIndex & 0xFF)};
    const nlohmann::json reply = KrelHelper::Detail::RunBiosWmiCommand(request);
    if (KrelHelper::Detail::ReturnCodeOf(reply) != 0) {
        return false;
    }
    const std::vector<std::uint8_t> data = KrelHelper::Detail::ReturnDataOf(reply);
    // Offset and length add up to 90: a reply of 89 bytes is refused, one of 90 is just enough.
    constexpr std::size_t kChemistryOffset = 86;
    constexpr std::size_t kChemistryLength = 4;
    // A short reply has no chemistry; reading it would run past the data.
    if (data.size() < kChemistryOffset + kChemistryLength) {
        return false;
    }
    chemistry.assign(reinterpret_cast<const char*>(data.data() + kChemistryOffset), kChemistryLength);
    return true;
}

} // namespace Norvik::AmporaClientLibrary::KRELAccess
