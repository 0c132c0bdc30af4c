/*
 * Reads identity strings from SMBIOS and the USB Type-C configuration from the firmware, and turns
 * exceptions into false. The two string getters share a helper that runs the read on a worker and
 * keeps the first string. The two USB Type-C queries send the same request and decode different
 * amounts of its reply. The blocks of all ports are merged into one record, which therefore tells
 * what at least one port offers, but not which port.
 */
#include "Norvik.Zodado.Client/krel/Platform.h"

#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"
#include "Norvik.Zodado.Client/krel/BiosWmiRequest.h"
#include "Norvik.Zodado.Client/krel/CommandVocabulary.h"
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"

#include <algorithm>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands {

using Helper::Command;
using Helper::CommandTypes;
using Helper::InputOutputDataBytes;
using Helper::SmbiosIndex;
using Helper::Detail::BiosWmiRequest;
using Helper::Detail::ByteAt;

namespace {

// SMBIOS structure type 1 is System Information.
constexpr std::int32_t SystemInformationType = 1;

bool ReadFirstSystemString(SmbiosIndex index, std::optional<std::string>& text)
{
    try {
        auto strings = Helper::Detail::RunOnWorkerAndWait([index] {
            return SmbiosSDK::SMBiosHelper::ReadString(SystemInformationType, static_cast<std::int32_t>(index));
        });
        // Must precede front(), which is undefined on an empty container.
        if (strings.empty()) {
            return false;
        }
        text = std::move(strings.front());
        return true;
    } catch (...) {
        return false;
    }
}

// The USB Type-C configuration, or nullopt when the firmware refused.
std::optional<std::vector<std::uint8_t>> ReadUsbTypeC()
{
    // The command field is set to UsbTypeC before the request runs; the BiosFeatures reads leave
    // it as Read made it.
    BiosWmiRequest request = BiosWmiRequest::Read(CommandTypes::UsbTypeCConfig, InputOutputDataBytes::Bytes128);
    request.command = static_cast<std::int32_t>(Command::UsbTypeC);
    const nlohmann::json reply = Helper::Detail::RunBiosWmiCommand(request);
    if (Helper::Detail::ReturnCodeOf(reply) != 0) {
        return std::nullopt;
    }
    return Helper::Detail::ReturnDataOf(reply);
}

// Within a port's block: the capability byte first, the 10-bit power value in
// bytes 4 and 5 (low byte first), the lane byte at 6.
constexpr std::size_t PowerOffset = 4;
constexpr std::size_t LaneOffset = 6;

} // namespace

bool Platform::GetManufacturer(std::optional<std::string>& szManufacturer) const
{
    return ReadFirstSystemString(SmbiosIndex::Manufacturer, szManufacturer);
}

bool Platform::GetModelName(std::optional<std::string>& szModelName) const
{
    return ReadFirstSystemString(SmbiosIndex::ModelName, szModelName);
}

bool Platform::GetUsbcSupported(bool& bSupported) const
{
    try {
        const auto data = ReadUsbTypeC();
        if (!data) {
            return false;
        }
        // Byte 0 is the port count, so one port or more gives true. The flag is not touched when
        // the answer is false.
        bSupported = ByteAt(*data, 0) != 0;
        return true;
    } catch (...) {
        return false;
    }
}

bool Platform::GetUSBCConfiguration(USBTypeCInfo& usbTypeCInfo) const
{
    // The flags below are ORed and the power is a running maximum, so values from an earlier call
    // would survive without this reset.
    usbTypeCInfo = USBTypeCInfo{};
    try {
        const auto data = ReadUsbTypeC();
        // The two header bytes, port count and block size, are needed to find any port.
        if (!data || data->size() < 2) {
            return false;
        }
        const std::vector<std::uint8_t>& d = *data;
        usbTypeCInfo.NumberOfPorts = d[0];
        usbTypeCInfo.SizeOfPort = d[1];
        for (std::size_t i = 0; i < static_cast<std::size_t>(usbTypeCInfo.NumberOfPorts); ++i) {
            // Blocks follow the header at the stride the firmware reports. With a size of 8, the
            // second port starts at 2 + 1 * 8 = 10, its power at byte 14 and its lanes at byte 16.
            const std::size_t p = 2 + i * static_cast<std::size_t>(usbTypeCInfo.SizeOfPort);
            const std::uint8_t capability = ByteAt(d, p);
            usbTypeCInfo.BasicUsbSupport |= (capability & 0x01) != 0;
            usbTypeCInfo.Usb31Gen2Support |= (capability & 0x02) != 0;
            usbTypeCInfo.UpstreamPowerDeliverySupport |= (capability & 0x04) != 0;
            usbTypeCInfo.DownstreamPowerDeliverySupport |= (capability & 0x08) != 0;
            usbTypeCInfo.DisplayPortSupport |= (capability & 0x10) != 0;
            usbTypeCInfo.ThunderboltSupport |= (capability & 0x20) != 0;
            // The mask drops the upper six bits of the high byte: 0x2C and 0x05 combine to 0x52C,
            // which leaves 0x12C, or 300.
            const std::int32_t power =
                (ByteAt(d, p + PowerOffset) | (ByteAt(d, p + PowerOffset + 1) << 8)) & 0x3FF;
            // Keeps the highest value of a single port, not the sum over the ports.
            usbTypeCInfo.MaxDownstreamPower = std::max(usbTypeCInfo.MaxDownstreamPower, power);
            const std::uint8_t lanes = ByteAt(d, p + LaneOffset);
            usbTypeCInfo.DisplayPortLaneX2Support |= (lanes & 0x01) != 0;
            usbTypeCInfo.DisplayPortLaneX4Support |= (lanes & 0x02) != 0;
        }
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Commands
