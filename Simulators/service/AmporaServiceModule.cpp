/*
 * Answers the module's commands from one shared OledState. Commands 1 to 8 go through a common
 * helper that checks the request and replies with text, while command 9 takes a boolean from an
 * object and replies with a boolean. The OLED switch is kept in the registry and read again at
 * each query; the OPST and ELP switches are plain members. One mutex guards them all, and the
 * handlers share ownership of the state, so it lives as long as they do.
 */
#include "Simulators/service/AmporaServiceModule.h"

#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/registry/Registry.h"
#include "Platform/registry/RegistryData.h"
#include "Platform/registry/RegistryKey.h"
#include "Simulators/service/ReplyEnvelope.h"


namespace Simulators::Service {

// Leaves the switches as they are: if OPST is on when its support is withdrawn, OpstOn still
// answers true, and SetOpst(false) is refused.
void OledState::SetSupport(bool oled, bool opst)
{
    std::lock_guard lock(mutex_);
    oledSupported_ = oled;
    opstSupported_ = opst;
}

bool OledState::OledSupported() const
{
    std::lock_guard lock(mutex_);
    return oledSupported_;
}

namespace {

// The hive's text of the OLED value; none when the key or the value is missing.
std::optional<std::string> ReadOledValue()
{
    const auto key = Platform::RegistryKey::Open(HKEY_LOCAL_MACHINE, kOledRegistryKey);
    return key ? key->GetString(kOledRegistryValue) : std::nullopt;
}

bool WriteOledValue(const char* text)
{
    HKEY key = nullptr;
    // Creates the key when it is missing, so the first switch works on a hive that never held it.
    if (Platform::RegCreateKeyEx(HKEY_LOCAL_MACHINE, kOledRegistryKey, &key) != ERROR_SUCCESS)
        return false;
    const auto data = Platform::RegistryDetail::StringData(text);
    const bool written = Platform::RegSetValueEx(key, kOledRegistryValue, REG_SZ, data.data(),
                                                 static_cast<DWORD>(data.size())) == ERROR_SUCCESS;
    Platform::RegCloseKey(key);
    return written;
}

} // namespace

bool OledState::OledOn() const
{
    std::lock_guard lock(mutex_);
    // A missing key or value compares unequal to "1" and so reads as off, as does other text.
    return ReadOledValue() == "1";
}

void OledState::SetOledDropsAfterSwitchOn(bool drops)
{
    std::lock_guard lock(mutex_);
    oledDropsAfterOn_ = drops;
}

bool OledState::OpstSupported() const
{
    std::lock_guard lock(mutex_);
    return opstSupported_;
}

bool OledState::OpstOn() const
{
    std::lock_guard lock(mutex_);
    return opstOn_;
}

bool OledState::Elp() const
{
    std::lock_guard lock(mutex_);
    return elp_;
}

bool OledState::SetOled(bool on)
{
    std::lock_guard lock(mutex_);
    // Support is tested first, so an unsupported switch never touches the hive.
    if (!oledSupported_ || !WriteOledValue(on ? "1" : "0"))
        return false;
    // Both writes happen under the lock, so OledOn cannot see the "1" in between. The call still
    // returns true, as the switch-on itself was accepted.
    if (on && oledDropsAfterOn_)
        (void)WriteOledValue("0");
    return true;
}

bool OledState::SetOpst(bool on)
{
    std::lock_guard lock(mutex_);
    if (!opstSupported_)
        return false;
    opstOn_ = on;
    return true;
}

bool OledState::SetElp(bool on)
{
    std::lock_guard lock(mutex_);
    // ELP has no support flag of its own and follows that of OPST.
    if (!opstSupported_)
        return false;
    elp_ = on;
    return true;
}

namespace {

// Commands 1 to 8 carry the JSON string "{}".
bool IsEmptyRequest(const std::string& request)
{
    // The request must be a JSON string whose content is {}, quotes included; a bare {} parses as
    // an object.
    return Platform::JsonAs<std::string>(Platform::ParseJsonOrDiscarded<Json>(request)) == "{}";
}

std::string Flag(bool value, const char* yes, const char* no)
{
    return value ? yes : no;
}

} // namespace

void AddAmporaServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<OledState> oled)
{
    auto& module = core.AddModule(endpoint, std::string(kAmporaServiceModule));
    // The answer is a plain function pointer, so the lambdas passed below cannot capture and reach
    // the state through their parameter. The handler holds its own shared pointer, as it runs
    // after this function has returned.
    auto text = [&module, oled](std::uint32_t command, std::string (*answer)(OledState&)) {
        module.SetCommand(command, [oled, answer](const CommandCall& call, const ProgressSink&) {
            if (!IsEmptyRequest(call.request))
                return StatusReply(kAmporaFailedToParseJson);
            return ResultReply(answer(*oled));
        });
    };
    text(1, [](OledState& s) { return Flag(s.OpstOn(), "1", "0"); });
    text(2, [](OledState& s) { return Flag(s.SetOpst(true), "true", "false"); });
    text(3, [](OledState& s) { return Flag(s.SetOpst(false), "true", "false"); });
    text(4, [](OledState& s) { return Flag(s.OledSupported(), "true", "false"); });
    text(5, [](OledState& s) { return Flag(s.SetOled(true), "true", "false"); });
    text(6, [](OledState& s) { return Flag(s.SetOled(false), "true", "false"); });
    text(7, [](OledState& s) { return Flag(s.OledOn(), "1", "0"); });
    text(8, [](OledState& s) { return Flag(s.OpstSupported(), "true", "false"); });
    module.SetCommand(9, [oled](const CommandCall& call, const ProgressSink&) {
        const auto request = ParseRequestObject(call.request);
        const auto on = request ? Platform::JsonMemberAs<bool>(*request, "BValue") : std::nullopt;
        // Replies before SetElp is reached, so a request without a usable BValue changes nothing.
        if (!on)
            return StatusReply(kAmporaFailedToParseJson);
        return ResultReply(oled->SetElp(*on));
    });
}

} // namespace Simulators::Service
