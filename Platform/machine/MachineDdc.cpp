/*
 * Looks up, builds and converts the DDC/CI description of a simulated monitor. DdcToJson and
 * DdcFromJson share one set of keys, so a field added to one must be added to the other or it is
 * lost between saving and loading. Reading goes through the typed JSON readers, and Bounded
 * narrows the integers, so bad input ends in an exception and no half-read value is returned.
 */
#include "Platform/machine/MachineDdc.h"

#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Platform {

using nlohmann::json;

const MachineVcpControl* MachineDdc::FindControl(std::uint8_t code) const
{
    // When a code is listed twice, the first entry wins and the later one is never reached.
    for (const auto& control : controls) {
        if (control.code == code) {
            return &control;
        }
    }
    return nullptr;
}

MachineVcpControl* MachineDdc::FindControl(std::uint8_t code)
{
    // Casting const away is sound here because this overload runs only on a non-const object.
    return const_cast<MachineVcpControl*>(static_cast<const MachineDdc*>(this)->FindControl(code));
}

MachineDdc MakeSpeakingDdc(std::string model)
{
    MachineDdc ddc;
    ddc.speaks = true;
    ddc.capabilities = "(prot(monitor)type(lcd)model(" + model +
                       ")cmds(01 02 03 0C E3 F3)vcp(02 04 10 12 14(05 08 0B) 16 18 1A 60(01 03 11) C8 C9 DF)"
                       "mswhql(1)asset_eep(40)mccs_ver(2.1))";
    // Each entry is code, type, maximum, current. The values agree with the string above: 0x60
    // stands at 17, which is 0x11 in its list, and 0xDF holds 0x0201 for version 2.1.
    ddc.controls = {{0x10, 0, 100, 50}, {0x12, 0, 100, 50}, {0x14, 0, 11, 5}, {0x60, 0, 17, 17},
                    {0xC8, 0, 0xFFFF, 0x0005}, {0xC9, 0, 0xFFFF, 0x0102}, {0xDF, 0, 0xFFFF, 0x0201}};
    ddc.serialText = "NVK0000001";
    return ddc;
}

json DdcToJson(const MachineDdc& ddc)
{
    json controls = json::array();
    for (const auto& c : ddc.controls) {
        // Codes are written as plain numbers, so 0x10 becomes 16.
        controls.push_back({{"code", c.code}, {"type", c.type}, {"maximum", c.maximum}, {"current", c.current}});
    }
    return {{"speaks", ddc.speaks},           {"capabilities", ddc.capabilities},
            {"controls", controls},           {"serialText", ddc.serialText},
            {"readMs", ddc.readMs},           {"writeMs", ddc.writeMs},
            {"badChecksumSegment", ddc.badChecksumSegment},
            {"garbledReplies", ddc.garbledReplies},
            {"silentSegment", ddc.silentSegment},
            {"noReply", ddc.noReply},         {"wrongOffset", ddc.wrongOffset},
            {"delayMs", ddc.delayMs},         {"resultCode", ddc.resultCode},
            {"foreignEcho", ddc.foreignEcho}, {"recoveryMs", ddc.recoveryMs}};
}

namespace {

template <class T>
T Bounded(const json& j, const char* key, T fallback, long long low, long long high)
{
    // Reads wide first, so 256 for a byte reaches the check below and throws instead of wrapping
    // to 0. A fraction or text throws JsonDamage here.
    const long long value = ReadJsonMember<long long>(j, key, fallback);
    if (value < low || value > high) {
        throw std::invalid_argument(std::string("DDC/CI value out of range: ") + key);
    }
    return static_cast<T>(value);
}

} // namespace

MachineDdc DdcFromJson(const json& j)
{
    // The fallbacks repeat the struct's own defaults, so an empty object reads as a default
    // MachineDdc.
    MachineDdc ddc;
    ddc.speaks = ReadJsonMember<bool>(j, "speaks", false);
    ddc.capabilities = ReadJsonMember<std::string>(j, "capabilities", "");
    // An absent or null list gives no controls; an entry that is not an object throws.
    for (const auto& c : ReadJsonArray(j, "controls")) {
        ddc.controls.push_back({Bounded<std::uint8_t>(c, "code", 0, 0, 255),
                                Bounded<std::uint8_t>(c, "type", 0, 0, 255),
                                Bounded<std::uint16_t>(c, "maximum", 100, 0, 65535),
                                Bounded<std::uint16_t>(c, "current", 0, 0, 65535)});
    }
    ddc.serialText = ReadJsonMember<std::string>(j, "serialText", "");
    ddc.readMs = Bounded<int>(j, "readMs", 40, 0, 60000);
    ddc.writeMs = Bounded<int>(j, "writeMs", 50, 0, 60000);
    // The lower limit is -1 because that value means no segment is affected.
    ddc.badChecksumSegment = Bounded<int>(j, "badChecksumSegment", -1, -1, 1 << 20);
    ddc.garbledReplies = Bounded<int>(j, "garbledReplies", 0, 0, 1 << 20);
    ddc.silentSegment = Bounded<int>(j, "silentSegment", -1, -1, 1 << 20);
    ddc.noReply = ReadJsonMember<bool>(j, "noReply", false);
    ddc.wrongOffset = ReadJsonMember<bool>(j, "wrongOffset", false);
    ddc.delayMs = Bounded<int>(j, "delayMs", 0, 0, 600000);
    ddc.resultCode = Bounded<int>(j, "resultCode", 0, 0, 255);
    ddc.foreignEcho = ReadJsonMember<bool>(j, "foreignEcho", false);
    ddc.recoveryMs = Bounded<int>(j, "recoveryMs", 0, 0, 600000);
    return ddc;
}

} // namespace Platform
