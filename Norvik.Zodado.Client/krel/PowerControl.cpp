// Power-control commands built on BIOS WMI command byte arrays.
#include "Norvik.Zodado.Client/krel/PowerControl.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"
#include "Norvik.Zodado.Client/rpc/ZirClientException.h"
#include "Platform/core/WinTypes.h"

#include <span>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::CommandTypes;
using Helper::InputOutputDataBytes;
using Helper::KrelSdkHelper;
using Helper::Detail::BiosWmiRequest;
using Helper::Detail::ByteAt;
using Helper::Detail::ReturnCodeOf;
using Helper::Detail::ReturnDataOf;
using Helper::Detail::RunBiosWmiCommand;

namespace {

// Large enough for both schedule layouts, which use 29 and 57 bytes. The whole buffer is sent, not
// just the used part.
constexpr std::size_t ScheduleBufferSize = 128;

using ToXml = bool (*)(std::span<const std::uint8_t>, std::string&);
using FromXml = bool (*)(std::string_view, std::span<std::uint8_t>);

// Reads a feature and hands the data to `convert` when the firmware answered 0.
template <class Convert>
bool ReadFeature(CommandTypes type, InputOutputDataBytes returnSize, Convert convert)
{
    // Exceptions from the request are not caught here and reach the caller of the command.
    const nlohmann::json reply = RunBiosWmiCommand(BiosWmiRequest::Read(type, returnSize));
    if (ReturnCodeOf(reply) != 0) {
        return false;
    }
    // Runs only after a 0 return code, so a refusal leaves the caller's output untouched. The
    // converter's own false, for example on short data, becomes the result.
    return convert(ReturnDataOf(reply));
}

// The converter writes straight into the caller's text, so what the text holds after a false
// depends on that converter.
bool ReadDocument(CommandTypes type, ToXml toXml, std::string& text)
{
    return ReadFeature(type, InputOutputDataBytes::Bytes128,
                       [&](const std::vector<std::uint8_t>& data) { return toXml(data, text); });
}

// Takes the bytes by value and moves them into the request. Only the return code of the reply is
// looked at.
bool WriteFeature(CommandTypes type, std::vector<std::uint8_t> input)
{
    return ReturnCodeOf(RunBiosWmiCommand(BiosWmiRequest::Write(type, std::move(input)))) == 0;
}

// A document that does not convert would reach the firmware half-filled and
// erase or corrupt its schedule: nothing is sent then.
bool WriteDocument(CommandTypes type, FromXml fromXml, std::string_view text)
{
    // A local buffer, so whatever a failed conversion left in it is dropped. The schedule
    // converters replace the zeros with the length byte and 0xFF.
    std::vector<std::uint8_t> buffer(ScheduleBufferSize, 0);
    if (!fromXml(text, buffer)) {
        return false;
    }
    return WriteFeature(type, std::move(buffer));
}

// Keeps the lowest eight bits: 300 (0x12C) becomes 44 and -1 becomes 255.
std::uint8_t LowByte(std::int32_t value)
{
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFF);
}

// Reads the BIOS features and sets `flag` from bit `bit` of byte `index`.
bool ReadFeatureBit(std::size_t index, int bit, bool& flag)
{
    return ReadFeature(CommandTypes::BiosFeatures, InputOutputDataBytes::Bytes128,
                       [&](const std::vector<std::uint8_t>& data) {
                           // Written for both bit values, so a 0 clears the flag; it stays
                           // untouched when the firmware refuses.
                           flag = KrelSdkHelper::GetBinaryBitValue(ByteAt(data, index), bit) == 1;
                           return true;
                       });
}

} // namespace

// Fewer than 29 bytes from the firmware give false and leave the text unchanged.
bool PowerControl::GetPeakShift(std::string& szPeakShiftInfo) const
{
    return ReadDocument(CommandTypes::PowerControlPeakShift, &KrelSdkHelper::ConvertPowerScheduleDataArrayToXml,
                        szPeakShiftInfo);
}

// Replaces the whole week. Days missing from the document go out as unused, so changing one day
// means sending the others along with it.
bool PowerControl::SetPeakShift(std::string_view szPeakShiftInfo) const
{
    return WriteDocument(CommandTypes::PowerControlPeakShift, &KrelSdkHelper::ConvertPowerScheduleXmlToDataArray,
                         szPeakShiftInfo);
}

bool PowerControl::GetIntelligentChargeScheduler(std::string& szIntelligentChargeSchedulerInfo) const
{
    return ReadDocument(CommandTypes::PowerControlIntelligentChargeScheduler,
                        &KrelSdkHelper::ConvertIntelligentChargeSchedulerDataArrayToXml,
                        szIntelligentChargeSchedulerInfo);
}

// Replaces both windows of all days; a single time that does not parse stops the whole write.
bool PowerControl::SetIntelligentChargeScheduler(std::string_view szIntelligentChargeSchedulerInfo) const
{
    return WriteDocument(CommandTypes::PowerControlIntelligentChargeScheduler,
                         &KrelSdkHelper::ConvertIntelligentChargeSchedulerXmlToDataArray,
                         szIntelligentChargeSchedulerInfo);
}

// Uses the same 57-byte layout as the charge scheduler, with its own command type and root name.
bool PowerControl::GetIntelligentHibernateTimes(std::string& szIntelligentHibernateTimes) const
{
    return ReadDocument(CommandTypes::PowerControlIntelligentHibernateTimes,
                        &KrelSdkHelper::ConvertIntelligentHibernateTimesDataArrayToXml, szIntelligentHibernateTimes);
}

// As with the charge scheduler, windows left out of the document are sent as unused instead of
// keeping their current times.
bool PowerControl::SetIntelligentHibernateTimes(std::string_view szIntelligentHibernateTimes) const
{
    return WriteDocument(CommandTypes::PowerControlIntelligentHibernateTimes,
                         &KrelSdkHelper::ConvertIntelligentHibernateTimesXmlToDataArray, szIntelligentHibernateTimes);
}

bool PowerControl::GetBatteryChargeInfo(std::string& szChargeInfo) const
{
    return ReadDocument(CommandTypes::PowerControlBatteryChargeInfo, &KrelSdkHelper::ConvertChargingInfoDataArrayToXml,
                        szChargeInfo);
}

// Takes the same route as the schedules: a 128-byte buffer, sent only if the converter accepts the
// document.
bool PowerControl::SetBatteryChargeInfo(std::string_view szChargeInfo) const
{
    return WriteDocument(CommandTypes::PowerControlBatteryChargeInfo,
                         &KrelSdkHelper::ConvertChargingInfoXmlToDataArray, szChargeInfo);
}

bool PowerControl::GetBatteryInfo(std::int32_t nBatteryNumber, std::string& szBatteryInfo) const
{
    // Built by hand because this read also carries input, which ReadFeature has no way to pass.
    BiosWmiRequest request = BiosWmiRequest::Read(CommandTypes::BatteryInfo, InputOutputDataBytes::Bytes128);
    // The declared size must match the single byte placed in inputData. Only the low byte of the
    // number is sent, so 256 asks for the same battery as 0.
    request.inputDataSize = static_cast<std::int32_t>(InputOutputDataBytes::Bytes1);
    request.inputData = std::vector<std::uint8_t>{LowByte(nBatteryNumber)};
    const nlohmann::json reply = RunBiosWmiCommand(request);
    if (ReturnCodeOf(reply) != 0) {
        return false;
    }
    return KrelSdkHelper::ConvertBatteryInfoArrayToXml(ReturnDataOf(reply), szBatteryInfo);
}

bool PowerControl::GetDeviceMode(std::string& szDeviceMode) const
{
    return ReadFeature(CommandTypes::DeviceMode, InputOutputDataBytes::Bytes4,
                       [&](const std::vector<std::uint8_t>& data) {
                           // Gives the number as decimal text, so a byte of 0x0A becomes "10".
                           szDeviceMode = std::to_string(ByteAt(data, 0));
                           return true;
                       });
}

bool PowerControl::SetDeviceMode(std::int32_t szDeviceMode) const
{
    // Sends a single byte, although the matching read asks for four.
    return WriteFeature(CommandTypes::DeviceMode, {LowByte(szDeviceMode)});
}

bool PowerControl::GetBatterySwitchThreshold(std::int32_t& nTheadshold) const
{
    return ReadFeature(CommandTypes::PowerControlBatterySwitchThreshold, InputOutputDataBytes::Bytes4,
                       [&](const std::vector<std::uint8_t>& data) {
                           nTheadshold = ByteAt(data, 0);
                           return true;
                       });
}

bool PowerControl::SetBatterySwitchThreshold(std::int32_t nTheadshold) const
{
    // The value goes in the first of four bytes, where the getter reads it: 80 is sent as 0x50, 0,
    // 0, 0.
    return WriteFeature(CommandTypes::PowerControlBatterySwitchThreshold, {LowByte(nTheadshold), 0, 0, 0});
}

bool PowerControl::GetPowerControl2Supported(bool& bIsPowerControl2Supported) const
{
    // A local flag keeps ReadFeatureBit from writing a 0 into the caller's variable: a flag passed
    // in as true stays true even if the bit is 0.
    bool supported = false;
    if (!ReadFeatureBit(3, 0, supported)) {
        return false;
    }
    if (supported) {
        bIsPowerControl2Supported = true;
    }
    return true;
}

// This and the next two flags sit side by side in byte 4, yet each call sends its own request.
// Unlike the query above, they overwrite the caller's flag with false when the bit is 0.
bool PowerControl::GetKOVAICSSupport(bool& szKOVAICSSupport) const
{
    return ReadFeatureBit(4, 5, szKOVAICSSupport);
}

bool PowerControl::GetKOVASystemControlSupport(bool& szKOVASystemControlSupport) const
{
    return ReadFeatureBit(4, 6, szKOVASystemControlSupport);
}

bool PowerControl::GetKOVAIHSSupport(bool& szKOVAIHSSupport) const
{
    return ReadFeatureBit(4, 7, szKOVAIHSSupport);
}

bool PowerControl::ProbeCustomCapability() const
{
    try {
        (void)RunBiosWmiCommand(BiosWmiRequest::Read(CommandTypes::BiosFeatures, InputOutputDataBytes::Bytes128));
        // The reply is dropped without checking its return code, since getting one at all shows
        // that the caller was let in.
        return true;
    } catch (const Exceptions::ZirClientException& e) {
        // The service checks the package's capability when it is called.
        if (e.HResult() == static_cast<std::int32_t>(ERROR_ACCESS_DENIED) || e.HResult() == E_ACCESSDENIED) {
            // Access denied is accepted in two forms: the plain Win32 code 5 and the HRESULT
            // 0x80070005.
            return false;
        }
        // Rethrows the same exception, so a passing failure is not mistaken for a missing
        // capability. Exceptions of other types never enter this handler.
        throw;
    }
}

// A false does not tell a refused caller from a service that failed for a moment;
// ProbeCustomCapability keeps the two apart.
bool PowerControl::IsCustomCapabilityAvailable() const
{
    try {
        return ProbeCustomCapability();
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
