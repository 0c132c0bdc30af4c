/*
 * Loads and saves a simulated machine as JSON, finds its parts, and derives the device names and
 * registry paths that belong to them. Load reads and parses the file and hands the result to
 * FromJson, which works down from adapters to outputs to monitors. The readers below it throw on
 * bad data; FromJson catches that and returns nullopt with the message, so a machine is read whole
 * or not at all. Save writes what ToJson builds with matching writers, so each key has to be kept
 * in step on both sides.
 */
#include "Platform/machine/SimulatedMachine.h"

#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/machine/Edid.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>

namespace Platform {

using nlohmann::json;

namespace {

// Cuts the result at 159 characters plus the terminator. The callers here format only numbers,
// which stay far below that.
std::string Format(const char* format, auto... values)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

// The digits are a minimum width: 0x2A with 4 digits gives "0x002A", and a larger value grows
// instead of being cut. The cast makes the argument match %llX.
std::string Hex(std::uint64_t value, int digits) { return Format("0x%0*llX", digits, static_cast<unsigned long long>(value)); }

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High half first, the order ParseHexBytes reads: 0x4E becomes "4E".
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Spaces, tabs and newlines are dropped before pairing, so they may stand anywhere: "00 FF" and "0
// 0F F" both give the bytes 0 and 255. The bytes are taken as written, without a look at EDID
// structure.
std::vector<std::uint8_t> ParseHexBytes(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ' && c != '\n' && c != '\t') {
            digits.push_back(c);
        }
    }
    // Has to come before the loop, which reads digits[i + 1] at each step of two.
    if (digits.size() % 2 != 0) {
        throw std::invalid_argument("EDID hex text has an odd number of digits");
    }
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = HexDigit(digits[i]);
        const int low = HexDigit(digits[i + 1]);
        // HexDigit gives -1 for a non-hex character, so both halves are checked before they are
        // combined.
        if (high < 0 || low < 0) {
            throw std::invalid_argument("EDID hex text holds a non-hex character");
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

// Ids are written as "0x8086"; plain numbers and decimal texts are read too.
// A number that T cannot hold is damage, never cut to T.
template <std::integral T>
T ReadNumber(const json& j, const char* key, T fallback)
{
    const json* member = JsonMember(j, key);
    // Null counts as missing here, so both give the fallback.
    if (!member || member->is_null()) {
        return fallback;
    }
    if (member->is_string()) {
        const std::string& text = member->get_ref<const std::string&>();
        // std::stoull would skip leading blanks and take a sign, turning "-1" into the largest
        // 64-bit value. Asking for a digit first rules that out.
        if (text.empty() || text[0] < '0' || text[0] > '9') {
            throw JsonDamage(std::string("not a number: ") + key);
        }
        std::size_t used = 0;
        // Base 0 lets the prefix choose: "0x8086" and "32902" give the same number, and a leading
        // 0 alone means octal. A text too large for 64 bits makes stoull throw std::out_of_range,
        // which FromJson catches like the other errors.
        const std::uint64_t value = std::stoull(text, &used, 0);
        // The count of used characters finds trailing text, as in "12xyz" where only 2 are used;
        // in_range finds a value too big for T, such as 70000 for a 16-bit product code.
        if (used != text.size() || !std::in_range<T>(value)) {
            throw JsonDamage(std::string("not a number of its range: ") + key);
        }
        return static_cast<T>(value);
    }
    return ReadJson<T>(*member, key);
}

json RectToJson(const RECT& r) { return {{"left", r.left}, {"top", r.top}, {"right", r.right}, {"bottom", r.bottom}}; }

RECT RectFromJson(const json& j)
{
    return RECT{ReadJsonMember<LONG>(j, "left", 0), ReadJsonMember<LONG>(j, "top", 0),
                ReadJsonMember<LONG>(j, "right", 0), ReadJsonMember<LONG>(j, "bottom", 0)};
}

// An empty EDID is written as null, not as an empty text: MonitorFromJson takes null as "has no
// EDID" but builds a block for an empty text.
json MonitorToJson(const MachineMonitor& m)
{
    return {{"id", m.id},
            {"name", m.name},
            {"model", m.model},
            {"pnpId", m.pnpId},
            {"productCode", Hex(m.productCode, 4)},
            {"serialNumber", m.serialNumber},
            {"instanceId", m.instanceId},
            {"driverIndex", m.driverIndex},
            {"containerId", m.containerId},
            {"active", m.active},
            {"attached", m.attached},
            {"internal", m.internal},
            {"hdr", m.hdr},
            {"defaultProfile", m.defaultProfile},
            {"bitsPerColor", m.bitsPerColor},
            {"widthPx", m.widthPx},
            {"heightPx", m.heightPx},
            {"refreshHz", m.refreshHz},
            {"widthCm", m.widthCm},
            {"heightCm", m.heightCm},
            {"connector", m.connector},
            {"edid", m.edid.empty() ? json(nullptr) : json(HexBytes(m.edid))},
            {"ddc", DdcToJson(m.ddc)}};
}

MachineMonitor MonitorFromJson(const json& j)
{
    MachineMonitor m;
    m.id = ReadJsonMember<std::string>(j, "id", "");
    // Where a member's own value is passed as the fallback, a missing key keeps the default set in
    // the struct.
    m.name = ReadJsonMember<std::string>(j, "name", m.name);
    m.model = ReadJsonMember<std::string>(j, "model", "");
    m.pnpId = ReadJsonMember<std::string>(j, "pnpId", m.pnpId);
    m.productCode = ReadNumber<std::uint16_t>(j, "productCode", 0);
    m.serialNumber = ReadNumber<std::uint32_t>(j, "serialNumber", 0);
    m.instanceId = ReadJsonMember<std::string>(j, "instanceId", "");
    m.driverIndex = ReadJsonMember<std::string>(j, "driverIndex", m.driverIndex);
    m.containerId = ReadJsonMember<std::string>(j, "containerId", "");
    m.active = ReadJsonMember<bool>(j, "active", m.active);
    m.attached = ReadJsonMember<bool>(j, "attached", m.attached);
    m.internal = ReadJsonMember<bool>(j, "internal", m.internal);
    m.hdr = ReadJsonMember<bool>(j, "hdr", m.hdr);
    m.defaultProfile = ReadJsonMember<std::string>(j, "defaultProfile", "");
    m.bitsPerColor = ReadJsonMember<int>(j, "bitsPerColor", m.bitsPerColor);
    m.widthPx = ReadJsonMember<int>(j, "widthPx", m.widthPx);
    m.heightPx = ReadJsonMember<int>(j, "heightPx", m.heightPx);
    m.refreshHz = ReadJsonMember<int>(j, "refreshHz", m.refreshHz);
    m.widthCm = ReadJsonMember<int>(j, "widthCm", m.widthCm);
    m.heightCm = ReadJsonMember<int>(j, "heightCm", m.heightCm);
    m.connector = ReadJsonMember<int>(j, "connector", m.connector);
    // Three cases: null leaves the monitor without an EDID, a missing or empty text builds one
    // from the fields, and hex text is used as given. This must follow the identity, size and
    // refresh reads above, because RebuildEdid takes its input from them.
    const json* edidKey = JsonMember(j, "edid");
    const std::string edid = ReadJsonMember<std::string>(j, "edid", "");
    if (edidKey && edidKey->is_null()) {
        m.edid.clear();
    } else if (edid.empty()) {
        RebuildEdid(m);
    } else {
        m.edid = ParseHexBytes(edid);
    }
    // A ddc that is missing or no object leaves the default MachineDdc, which does not speak
    // DDC/CI.
    if (const json* ddc = JsonMember(j, "ddc"); ddc && ddc->is_object()) {
        m.ddc = DdcFromJson(*ddc);
    }
    return m;
}

json OutputToJson(const MachineOutput& o)
{
    json monitors = json::array();
    for (const auto& m : o.monitors) {
        monitors.push_back(MonitorToJson(m));
    }
    json modes = json::array();
    for (const auto& mode : o.modes) {
        modes.push_back({{"width", mode.width}, {"height", mode.height}, {"refreshHz", mode.refreshHz}});
    }
    json j = {{"deviceName", o.deviceName},
              {"attachedToDesktop", o.attachedToDesktop},
              {"mirroring", o.mirroring},
              {"primary", o.primary},
              {"remote", o.remote},
              {"modes", modes},
              {"desktop", RectToJson(o.desktop)},
              {"rotation", o.rotation},
              {"monitors", monitors}};
    // The key is left out when there are no blocks; OutputFromJson then adds none, so the round
    // trip holds.
    if (!o.colorPipeline.empty()) {
        json blocks = json::array();
        for (const auto& block : o.colorPipeline) {
            blocks.push_back({{"type", block.type}, {"samples", block.samples}});
        }
        j["colorPipeline"] = blocks;
    }
    return j;
}

MachineOutput OutputFromJson(const json& j)
{
    MachineOutput o;
    o.deviceName = ReadJsonMember<std::string>(j, "deviceName", "");
    // FindOutput looks outputs up by this name, so an output without one is refused and with it
    // the whole machine.
    if (o.deviceName.empty()) {
        throw std::invalid_argument("an output has no deviceName");
    }
    o.attachedToDesktop = ReadJsonMember<bool>(j, "attachedToDesktop", o.attachedToDesktop);
    o.mirroring = ReadJsonMember<bool>(j, "mirroring", o.mirroring);
    o.primary = ReadJsonMember<bool>(j, "primary", o.primary);
    o.remote = ReadJsonMember<bool>(j, "remote", o.remote);
    for (const auto& mode : ReadJsonArray(j, "modes")) {
        o.modes.push_back({ReadJsonMember<int>(mode, "width", 0), ReadJsonMember<int>(mode, "height", 0),
                           ReadJsonMember<int>(mode, "refreshHz", 0)});
    }
    // A missing desktop keeps the default rectangle, while one that is present gets 0 for each
    // edge it leaves out.
    if (const json* desktop = JsonMember(j, "desktop")) {
        o.desktop = RectFromJson(*desktop);
    }
    o.rotation = ReadJsonMember<int>(j, "rotation", o.rotation);
    for (const auto& m : ReadJsonArray(j, "monitors")) {
        o.monitors.push_back(MonitorFromJson(m));
    }
    for (const auto& b : ReadJsonArray(j, "colorPipeline")) {
        MachinePipelineBlock block;
        block.type = ReadJsonMember<int>(b, "type", block.type);
        block.samples = ReadJsonMember<std::uint32_t>(b, "samples", block.samples);
        // Types 1 to 4 are accepted; 0 or 5 fails the load before the block is added.
        if (block.type < 1 || block.type > 4) {
            throw std::invalid_argument("a colour pipeline block has an unknown type");
        }
        o.colorPipeline.push_back(block);
    }
    return o;
}

// The ids go out as padded hex text, which AdapterFromJson reads back with ReadNumber; the memory
// sizes go out as plain numbers, which ReadNumber takes as well.
json AdapterToJson(const MachineAdapter& a)
{
    json outputs = json::array();
    for (const auto& o : a.outputs) {
        outputs.push_back(OutputToJson(o));
    }
    return {{"id", a.id},
            {"description", a.description},
            {"vendorId", Hex(a.vendorId, 4)},
            {"deviceId", Hex(a.deviceId, 4)},
            {"subSysId", Hex(a.subSysId, 8)},
            {"revision", Hex(a.revision, 2)},
            {"pnpDeviceId", a.pnpDeviceId},
            {"matchingDeviceId", a.matchingDeviceId},
            {"luid", {{"low", Hex(a.luidLow, 8)}, {"high", a.luidHigh}}},
            {"dedicatedVideoMemory", a.dedicatedVideoMemory},
            {"dedicatedSystemMemory", a.dedicatedSystemMemory},
            {"sharedSystemMemory", a.sharedSystemMemory},
            {"software", a.software},
            {"driverVersion", a.driverVersion},
            {"releaseVersion", a.releaseVersion},
            {"driverDate", a.driverDate},
            {"installedDisplayDrivers", a.installedDisplayDrivers},
            {"driverIndex", a.driverIndex},
            {"videoKey", a.videoKey},
            {"outputs", outputs}};
}

MachineAdapter AdapterFromJson(const json& j)
{
    MachineAdapter a;
    a.id = ReadJsonMember<std::string>(j, "id", "");
    a.description = ReadJsonMember<std::string>(j, "description", "");
    a.vendorId = ReadNumber<std::uint32_t>(j, "vendorId", 0);
    a.deviceId = ReadNumber<std::uint32_t>(j, "deviceId", 0);
    a.subSysId = ReadNumber<std::uint32_t>(j, "subSysId", 0);
    a.revision = ReadNumber<std::uint32_t>(j, "revision", 0);
    a.pnpDeviceId = ReadJsonMember<std::string>(j, "pnpDeviceId", "");
    a.matchingDeviceId = ReadJsonMember<std::string>(j, "matchingDeviceId", "");
    // The two halves are read differently because low is unsigned and written as hex text, while
    // high is signed and written as a plain number that may be negative.
    const json& luid = ReadJsonObject(j, "luid");
    a.luidLow = ReadNumber<std::uint32_t>(luid, "low", 0);
    a.luidHigh = ReadJsonMember<std::int32_t>(luid, "high", 0);
    a.dedicatedVideoMemory = ReadNumber<std::uint64_t>(j, "dedicatedVideoMemory", 0);
    a.dedicatedSystemMemory = ReadNumber<std::uint64_t>(j, "dedicatedSystemMemory", 0);
    a.sharedSystemMemory = ReadNumber<std::uint64_t>(j, "sharedSystemMemory", 0);
    a.software = ReadJsonMember<bool>(j, "software", false);
    a.driverVersion = ReadJsonMember<std::string>(j, "driverVersion", "");
    a.releaseVersion = ReadJsonMember<std::string>(j, "releaseVersion", "");
    a.driverDate = ReadJsonMember<std::string>(j, "driverDate", "");
    for (const auto& name : ReadJsonArray(j, "installedDisplayDrivers")) {
        // Each list entry must itself be readable as a text; the key is passed along to name the
        // list in an error.
        a.installedDisplayDrivers.push_back(ReadJson<std::string>(name, "installedDisplayDrivers"));
    }
    a.driverIndex = ReadJsonMember<std::string>(j, "driverIndex", "");
    a.videoKey = ReadJsonMember<std::string>(j, "videoKey", "");
    for (const auto& o : ReadJsonArray(j, "outputs")) {
        a.outputs.push_back(OutputFromJson(o));
    }
    return a;
}

// Calls match on one adapter after another and returns the first pointer that is not null. The
// return type comes from decltype, which does not run its expression, so adapters.front() is
// harmless on a machine without adapters.
template <class Machine, class F>
auto FindIn(Machine& machine, F match) -> decltype(match(machine.adapters.front()))
{
    for (auto& adapter : machine.adapters) {
        if (auto found = match(adapter)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

// Pads the product code to four hex digits: "NVK" with code 10 gives "NVK000A".
std::string MachineMonitor::HardwareId() const { return pnpId + Format("%04X", productCode); }

// Empty when the adapter has no driver index, so a caller can tell that there is no key. The
// monitor's version below has no such case and always joins class and index.
std::string MachineAdapter::DriverKey() const
{
    return driverIndex.empty() ? std::string() : std::string(kDisplayClassGuid) + "\\" + driverIndex;
}

std::string MachineMonitor::DriverKey() const { return std::string(kMonitorClassGuid) + "\\" + driverIndex; }

// Built from the two methods above, so a changed pnpId, productCode or driverIndex shows at the
// next call; nothing is stored.
std::string MachineMonitor::DeviceId() const { return "MONITOR\\" + HardwareId() + "\\" + DriverKey(); }

// The parts are joined with # as they stand; instanceId is not converted, so it must already be in
// the form an interface name uses.
std::string MachineMonitor::DeviceInterfaceName() const
{
    return "\\\\?\\DISPLAY#" + HardwareId() + "#" + instanceId + "#" + kMonitorInterfaceGuid;
}

std::string MachineMonitor::DeviceKey() const
{
    return "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Class\\" + DriverKey();
}

// A given pnpDeviceId wins. Otherwise the masks keep vendor and device to four digits and the
// revision to two: vendor 0x1234, device 0xAB, subsystem 1 and revision 10 give
// PCI\VEN_1234&DEV_00AB&SUBSYS_00000001&REV_0A.
std::string MachineAdapter::DeviceId() const
{
    if (!pnpDeviceId.empty()) {
        return pnpDeviceId;
    }
    return Format("PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X", vendorId & 0xFFFF, deviceId & 0xFFFF, subSysId,
                  revision & 0xFF);
}

std::string MachineAdapter::MatchingDeviceId() const
{
    if (!matchingDeviceId.empty()) {
        return matchingDeviceId;
    }
    std::string id = DeviceId();
    // Drops everything from &REV_ to the end, so ...SUBSYS_00000001&REV_0A becomes
    // ...SUBSYS_00000001. An id without that part is returned whole.
    if (auto rev = id.find("&REV_"); rev != std::string::npos) {
        id.erase(rev);
    }
    return id;
}

// Each output has its own four-digit decimal subkey under the adapter's video key: output 0 ends
// in \0000, output 12 in \0012.
std::string MachineAdapter::DeviceKey(std::size_t outputIndex) const
{
    return "\\Registry\\Machine\\System\\CurrentControlSet\\Control\\Video\\" + videoKey +
           Format("\\%04zu", outputIndex);
}

// A monitor's own connector number wins when it is 0 or more; otherwise its place among all
// monitors of the adapter counts. With two monitors on output 0 and one on output 1, the latter
// gets 2. Indexes that name no monitor give -1.
int MachineAdapter::ConnectorOf(std::size_t outputIndex, std::size_t monitorIndex) const
{
    int place = 0;
    for (std::size_t o = 0; o < outputs.size(); ++o) {
        for (std::size_t m = 0; m < outputs[o].monitors.size(); ++m) {
            if (o == outputIndex && m == monitorIndex) {
                const int own = outputs[o].monitors[m].connector;
                return own >= 0 ? own : place;
            }
            // Counts monitors with their own connector number too, so setting one does not shift
            // the places of those after it.
            ++place;
        }
    }
    return -1;
}

// Replaces any EDID the monitor had. Call it after changing one of the copied fields, or the block
// keeps the old values. Week and year are not copied and stay at the EdidFields defaults, 10 and
// 2022.
void RebuildEdid(MachineMonitor& monitor)
{
    EdidFields fields;
    fields.pnpId = monitor.pnpId;
    fields.productCode = monitor.productCode;
    fields.serialNumber = monitor.serialNumber;
    fields.model = monitor.model;
    fields.widthPx = monitor.widthPx;
    fields.heightPx = monitor.heightPx;
    fields.refreshHz = monitor.refreshHz;
    fields.widthCm = monitor.widthCm;
    fields.heightCm = monitor.heightCm;
    monitor.edid = BuildEdid(fields);
}

std::optional<SimulatedMachine> SimulatedMachine::FromJson(const json& j, std::string* error)
{
    try {
        if (!j.is_object()) {
            throw std::invalid_argument("a machine is a JSON object");
        }
        SimulatedMachine machine;
        for (const auto& a : ReadJsonArray(j, "adapters")) {
            machine.adapters.push_back(AdapterFromJson(a));
        }
        const json& os = ReadJsonObject(j, "os");
        // The version numbers fall back to the defaults of the struct, the service pack numbers
        // below to 0.
        machine.os.major = ReadNumber<DWORD>(os, "major", machine.os.major);
        machine.os.minor = ReadNumber<DWORD>(os, "minor", machine.os.minor);
        machine.os.build = ReadNumber<DWORD>(os, "build", machine.os.build);
        machine.os.servicePackMajor = ReadNumber<WORD>(os, "servicePackMajor", 0);
        machine.os.servicePackMinor = ReadNumber<WORD>(os, "servicePackMinor", 0);
        // Missing and null both leave the product unset, which ToJson writes as null again.
        if (const json* board = JsonMember(j, "baseBoardProduct"); board && !board->is_null()) {
            machine.baseBoardProduct = ReadJson<std::string>(*board, "baseBoardProduct");
        }
        machine.cpuBrand = ReadJsonMember<std::string>(j, "cpuBrand", "");
        // A missing key keeps the default power state. Null is not treated as missing here or for
        // the audio list below: both readers refuse it.
        if (const json* power = JsonMember(j, "power")) {
            machine.power = MachinePowerFromJson(*power);
        }
        if (const json* audio = JsonMember(j, "audioEndpoints")) {
            machine.audioEndpoints = MachineAudioFromJson(*audio);
        }
        return machine;
    } catch (const std::exception& e) {
        // The message is optional, and error is left untouched on success.
        if (error) {
            *error = e.what();
        }
        return std::nullopt;
    }
}

json SimulatedMachine::ToJson() const
{
    json adapterList = json::array();
    // An empty machine still gets an adapters array, since the list does not start as null.
    for (const auto& a : adapters) {
        adapterList.push_back(AdapterToJson(a));
    }
    json j = {{"os",
               {{"major", os.major},
                {"minor", os.minor},
                {"build", os.build},
                {"servicePackMajor", os.servicePackMajor},
                {"servicePackMinor", os.servicePackMinor}}},
              {"cpuBrand", cpuBrand},
              {"adapters", adapterList},
              {"power", MachinePowerToJson(power)},
              {"audioEndpoints", MachineAudioToJson(audioEndpoints)}};
    j["baseBoardProduct"] = baseBoardProduct ? json(*baseBoardProduct) : json(nullptr);
    return j;
}

// Fails in three ways, each with its own message: the file cannot be read, its text is not JSON,
// or the JSON does not describe a machine, where FromJson supplies the message.
std::optional<SimulatedMachine> SimulatedMachine::Load(const std::filesystem::path& file, std::string* error)
{
    auto text = ReadWholeFile(file);
    if (!text) {
        if (error) {
            *error = "cannot read " + file.string();
        }
        return std::nullopt;
    }
    json j = Platform::ParseJsonOrDiscarded<json>(*text);
    // Bad syntax arrives as a discarded value, so it must be tested before FromJson, which would
    // report it as not being an object.
    if (j.is_discarded()) {
        if (error) {
            *error = "not JSON: " + file.string();
        }
        return std::nullopt;
    }
    return FromJson(j, error);
}

bool SimulatedMachine::Save(const std::filesystem::path& file) const
{
    // A bare file name has no parent path, so there is no directory to create.
    if (file.has_parent_path() && !CreateDirectoryChain(file.parent_path())) {
        return false;
    }
    // A text that is no UTF-8 (an adapter's name as a test gives it) is kept
    // with U+FFFD in its place, as the registry keeps such texts.
    return WriteFileAtomic(file, ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The const lookups forward to the non-const ones, which only search and change nothing. Keep that
// direction: a non-const version that called back to these would never end.
const MachineAdapter* SimulatedMachine::FindAdapter(std::string_view id) const
{
    return const_cast<SimulatedMachine*>(this)->FindAdapter(id);
}

const MachineOutput* SimulatedMachine::FindOutput(std::string_view deviceName) const
{
    return const_cast<SimulatedMachine*>(this)->FindOutput(deviceName);
}

const MachineMonitor* SimulatedMachine::FindMonitor(std::string_view id) const
{
    return const_cast<SimulatedMachine*>(this)->FindMonitor(id);
}

MachineAdapter* SimulatedMachine::FindAdapter(std::string_view id)
{
    for (auto& adapter : adapters) {
        // With duplicate ids the first adapter is found. The pointer goes into the adapters
        // vector, so it is no longer valid once that vector reallocates.
        if (adapter.id == id) {
            return &adapter;
        }
    }
    return nullptr;
}

MachineOutput* SimulatedMachine::FindOutput(std::string_view deviceName)
{
    // The lambda states its return type because it returns both a pointer and nullptr, which could
    // not be deduced as one type.
    return FindIn(*this, [&](MachineAdapter& adapter) -> MachineOutput* {
        for (auto& output : adapter.outputs) {
            if (output.deviceName == deviceName) {
                return &output;
            }
        }
        return nullptr;
    });
}

MachineMonitor* SimulatedMachine::FindMonitor(std::string_view id)
{
    // Searches in stored order through adapters, outputs and monitors, so the first monitor with
    // this id is returned even if another output repeats it.
    return FindIn(*this, [&](MachineAdapter& adapter) -> MachineMonitor* {
        for (auto& output : adapter.outputs) {
            for (auto& monitor : output.monitors) {
                if (monitor.id == id) {
                    return &monitor;
                }
            }
        }
        return nullptr;
    });
}

} // namespace Platform
