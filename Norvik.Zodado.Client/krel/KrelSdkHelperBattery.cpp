// Battery charging information and battery information.
#include "Norvik.Zodado.Client/krel/KrelSdkHelper.h"

#include "Norvik.Zodado.Client/krel/KrelDocument.h"

#include <algorithm>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {
namespace {

using namespace Detail;

constexpr std::size_t ChargingInfoReplyLength = 3;
// The request buffer must have exactly this size, whereas the reply lengths are minimums.
constexpr std::size_t ChargingInfoRequestLength = 128;
// 28 bytes of words, then texts of 16, 18 and 16 bytes: 28 + 50 = 78.
constexpr std::size_t BatteryInfoLength = 78;
constexpr std::size_t CtLabelMaxLength = 14;

// Names one two-byte value of the battery reply and the offset of its low byte.
struct WordElement {
    const char* name;
    std::size_t offset;
};

// The order here is the order of the elements in the document. The last word fills bytes 26 and
// 27, right before the serial number at 28.
constexpr WordElement BatteryWords[] = {
    {"DesignCapacity", 0}, {"LastFullChargeCapacity", 2}, {"RemainingCapacity", 4}, {"MaxError", 6},
    {"CycleCount", 8},     {"Temperature", 10},           {"Voltage", 12},          {"Current", 14},
    {"DesignVoltage", 16}, {"StatusWord", 18},            {"CellVoltage1", 20},     {"CellVoltage2", 22},
    {"CellVoltage3", 24},  {"CellVoltage4", 26},
};

// One character per byte, NULs trimmed at both ends. Bytes above 0x7F become
// '?', and so do control bytes left inside, which an XML text cannot hold.
std::string BatteryText(std::span<const std::uint8_t> bytes)
{
    std::size_t first = 0;
    std::size_t last = bytes.size();
    while (first < last && bytes[first] == 0) {
        ++first;
    }
    // Stops at first, so a field of nothing but NULs gives an empty text. 00 41 42 00 gives "AB";
    // a NUL between characters stays and becomes '?'.
    while (last > first && bytes[last - 1] == 0) {
        --last;
    }
    std::string text;
    text.reserve(last - first);
    for (std::size_t i = first; i < last; ++i) {
        const std::uint8_t b = bytes[i];
        const bool xmlControl = b < 0x20 && b != '\t' && b != '\n' && b != '\r';
        text += (b > 0x7F || xmlControl) ? '?' : static_cast<char>(b);
    }
    return text;
}

// Keeps a capacity within 20 to 100, which also makes the later cast to a byte lossless.
int Clamp(int value)
{
    return std::clamp(value, 20, 100);
}

} // namespace

bool KrelSdkHelper::ConvertChargingInfoDataArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData)
{
    if (arrayData.size() < ChargingInfoReplyLength) {
        return false;
    }
    KrelOutputDocument document("GetBatteryCharginInfoOutput");
    AppendTextElement(document.Data(), "MaxCapacity", std::to_string(arrayData[0]));
    AppendTextElement(document.Data(), "MinCapacity", std::to_string(arrayData[1]));
    // Any value other than zero reads as enabled.
    AppendTextElement(document.Data(), "FastCharge", arrayData[2] != 0 ? "Enabled" : "Disabled");
    szXmlData = document.ToString();
    return true;
}

bool KrelSdkHelper::ConvertBatteryInfoArrayToXml(std::span<const std::uint8_t> arrayData, std::string& szXmlData)
{
    if (arrayData.size() < BatteryInfoLength) {
        return false;
    }
    KrelOutputDocument document("GetBatteryInfoOutput");
    for (const auto& word : BatteryWords) {
        // Low byte first: 10 27 gives 0x2710, written as "10000".
        const unsigned value = arrayData[word.offset] | (static_cast<unsigned>(arrayData[word.offset + 1]) << 8);
        AppendTextElement(document.Data(), word.name, std::to_string(value));
    }
    // The three texts lie back to back from byte 28 to byte 77, all covered by the length check
    // above. The label is cut after trimming, so leading NULs do not use up its 14 characters.
    AppendTextElement(document.Data(), "SerialNumber", BatteryText(arrayData.subspan(28, 16)));
    AppendTextElement(document.Data(), "Manufacturer", BatteryText(arrayData.subspan(44, 18)));
    // At most 14 characters: a shorter label is still a label.
    AppendTextElement(document.Data(), "CTLabel", BatteryText(arrayData.subspan(62, 16)).substr(0, CtLabelMaxLength));
    szXmlData = document.ToString();
    return true;
}

bool KrelSdkHelper::ConvertChargingInfoXmlToDataArray(std::string_view xmlString,
                                                      std::span<std::uint8_t> byteInputData)
{
    if (xmlString.empty() || byteInputData.size() != ChargingInfoRequestLength) {
        return false;
    }
    pugi::xml_document doc;
    const auto root = LoadRoot(doc, xmlString);
    if (!root) {
        return false;
    }
    // Everything starts at zero, and what the document leaves out stays so until the clamping at
    // the end.
    std::uint8_t flags = 0;
    int upper = 0;
    int lower = 0;
    int fastCharge = 0;
    // Neither the root's name nor the presence of "Input" is checked. A well-formed document
    // without it still succeeds and yields the bytes 0, 20, 20, 0.
    for (pugi::xml_node input : root->children("Input")) {
        for (pugi::xml_node part : input.children()) {
            const std::string_view partName = part.name();
            if (part.type() != pugi::node_element) {
                continue;
            }
            if (partName == "Command") {
                for (pugi::xml_node command : part.children()) {
                    // The match is exact: "true", "1" or "True" with spaces around it leaves the
                    // flag clear.
                    if (command.type() != pugi::node_element || InnerText(command) != "True") {
                        continue;
                    }
                    const std::string_view name = command.name();
                    if (name == "SetMaxCapacity") {
                        // Each command owns one bit, so they combine: SetMaxCapacity with
                        // SetFastCharge gives 0x05.
                        flags |= 0x01;
                    } else if (name == "SetMinCapacity") {
                        flags |= 0x02;
                    } else if (name == "SetFastCharge") {
                        flags |= 0x04;
                    }
                }
            } else if (partName == "Data") {
                for (pugi::xml_node value : part.children()) {
                    if (value.type() != pugi::node_element) {
                        continue;
                    }
                    const std::string_view name = value.name();
                    const auto number = ParseInt32(InnerText(value));
                    // A value that is no 32-bit integer is skipped and keeps what was there
                    // before. When an element is repeated, the last readable one wins.
                    if (!number) {
                        continue;
                    }
                    if (name == "MaxCapacity") {
                        upper = *number;
                    } else if (name == "MinCapacity") {
                        lower = *number;
                    } else if (name == "FastCharge") {
                        fastCharge = *number;
                    }
                }
            }
        }
    }
    // The buffer is first touched here, after the whole document has been read, so each false
    // return above leaves it unchanged. Bytes from 4 on are never written and keep the caller's
    // content.
    byteInputData[0] = flags;
    // Both capacities are written whether or not their command bit is set. A maximum of 120
    // becomes 100, and a missing one becomes 20.
    byteInputData[1] = static_cast<std::uint8_t>(Clamp(upper));
    byteInputData[2] = static_cast<std::uint8_t>(Clamp(lower));
    // Not clamped like the capacities; only the low byte is kept, so 256 becomes 0.
    byteInputData[3] = static_cast<std::uint8_t>(fastCharge & 0xFF);
    return true;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
