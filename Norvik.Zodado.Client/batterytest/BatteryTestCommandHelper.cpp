/*
 * Gathers what the battery test needs to know about the battery and the machine. The readings come
 * from an XML document through one pair of element readers, which throw rather than supply a
 * default. Power and adapter state come from the platform and the BIOS commands. For charge
 * control, both reading and writing try the override command first and fall back to the plain one.
 */
#include "Norvik.Zodado.Client/batterytest/BatteryTestCommandHelper.h"

#include "Norvik.Zodado.Client/krel/Diagnostics.h"
#include "Norvik.Zodado.Client/krel/KrelDocument.h"
#include "Norvik.Zodado.Client/krel/SmartAdapter.h"
#include "Platform/core/Clock.h"
#include "Platform/power/PowerManager.h"

#include <stdexcept>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper {

namespace {

using Commands::Diagnostics;

// The inner text of the first element of that name, anywhere in the document.
std::string ElementText(const pugi::xml_document& document, const char* name)
{
    // The search stops at the first match in document order, whatever its depth, so an earlier
    // element of the same name would hide the one wanted.
    const pugi::xml_node element = document.find_node([name](const pugi::xml_node& node) {
        return node.type() == pugi::node_element && std::string_view(node.name()) == name;
    });
    if (!element) {
        throw std::invalid_argument(std::string("the battery information has no ") + name);
    }
    return Detail::InnerText(element);
}

std::uint16_t ElementNumber(const pugi::xml_document& document, const char* name)
{
    const auto value = Detail::ParseInt32(ElementText(document, name));
    // The number is parsed as 32 bits and checked before it is narrowed. Otherwise 65536 would
    // wrap to 0 and -1 to 65535, and both would pass for readings.
    if (!value || *value < 0 || *value > 0xFFFF) {
        throw std::out_of_range(std::string("the battery information's ") + name + " is no 16-bit number");
    }
    return static_cast<std::uint16_t>(*value);
}

bool AcceptableAdapterStatus(std::uint64_t status)
{
    // Rejects just 2, 3 and 4.
    return status <= 1 || status >= 5;
}

} // namespace

void BatteryTestCommandHelper::ParseBatteryData(const pugi::xml_document* BatteryXmlData, BatteryData& batteryData,
                                                BatteryInfo& batteryInfo) const
{
    if (!BatteryXmlData) {
        return;
    }
    const pugi::xml_document& doc = *BatteryXmlData;
    // Fields are stored one by one, so after a throw the two records may mix new and old values
    // and should not be used.
    batteryData.Manufacturer = ElementText(doc, "Manufacturer");
    batteryData.SerialNumber = ElementText(doc, "SerialNumber");
    batteryData.CTLabel = ElementText(doc, "CTLabel");
    batteryData.RemainingCapacity = ElementNumber(doc, "RemainingCapacity");
    batteryInfo.CellVoltage1 = ElementNumber(doc, "CellVoltage1");
    batteryInfo.CellVoltage2 = ElementNumber(doc, "CellVoltage2");
    batteryInfo.CellVoltage3 = ElementNumber(doc, "CellVoltage3");
    batteryInfo.CellVoltage4 = ElementNumber(doc, "CellVoltage4");
    batteryInfo.Current = ElementNumber(doc, "Current");
    batteryInfo.CycleCount = ElementNumber(doc, "CycleCount");
    batteryInfo.DesignCapacity = ElementNumber(doc, "DesignCapacity");
    batteryInfo.DesignVoltage = ElementNumber(doc, "DesignVoltage");
    // The element name differs from the field name here, unlike in the other readings.
    batteryInfo.FullChargeCapacity = ElementNumber(doc, "LastFullChargeCapacity");
    batteryInfo.MaxError = ElementNumber(doc, "MaxError");
    batteryInfo.StatusWord = ElementNumber(doc, "StatusWord");
    batteryInfo.Temperature = ElementNumber(doc, "Temperature");
    batteryInfo.Voltage = ElementNumber(doc, "Voltage");
}

bool BatteryTestCommandHelper::GetACPowerStatus() const
{
    return Platform::Power::GetPowerSupplyStatus() != Platform::Power::PowerSupplyStatus::NotPresent;
}

bool BatteryTestCommandHelper::GetSmartAdapterStatus(std::uint64_t& ACAdapterStatus) const
{
    // The local keeps the caller's value intact when the read fails. A false result covers both a
    // failed read and an unacceptable status.
    std::uint64_t status = 0;
    if (!Commands::SmartAdapter().GetStatus(status)) {
        return false;
    }
    ACAdapterStatus = status;
    return AcceptableAdapterStatus(status);
}

ChargeControlSupport BatteryTestCommandHelper::GetChargeControlStatus(std::uint64_t& ulBatteryChargeControl) const
{
    ulBatteryChargeControl = 0;
    const Diagnostics diagnostics;
    // The second read runs only if the first fails, and either one is enough for support. Failed
    // is not among the answers given here.
    if (diagnostics.GetBatteryChargeControlOverride(ulBatteryChargeControl) ||
        diagnostics.GetBatteryChargeControl(ulBatteryChargeControl)) {
        return Supported;
    }
    return NotSupported;
}

bool BatteryTestCommandHelper::SetBatteryChargeState(std::uint8_t BatteryIndex, std::uint8_t ChargeState) const
{
    // The charge state fills the high byte and the battery index the low one: state 1 with index 2
    // gives 258. For index 99 the override gets 256, while the fallback gets 355.
    const std::uint64_t state = static_cast<std::uint64_t>(ChargeState) * 256;
    const Diagnostics diagnostics;
    const bool written = diagnostics.SetBatteryChargeControlOverride(state + (BatteryIndex == 99 ? 0 : BatteryIndex)) ||
                         diagnostics.SetBatteryChargeControl(state + BatteryIndex);
    // A refusal of both writes returns at once, without the wait that follows a successful one.
    if (!written) {
        return false;
    }
    // The firmware needs the time to switch charging.
    Platform::GetClock().SleepFor(Platform::Milliseconds(3000));
    return true;
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper
