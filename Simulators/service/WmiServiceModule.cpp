/*
 * Turns the WMI module's JSON requests into calls on the firmware and the event hub, and their
 * results into replies. The queries share Select, which checks the request, fetches the instances
 * of the class and applies the filter; the commands then shape the chosen objects as values or as
 * text. A fault in the request is answered with a status of its own, whereas the outcome the
 * firmware reports for an accepted request is placed inside the result.
 */
#include "Simulators/service/WmiServiceModule.h"

#include "Platform/json/JsonRead.h"

#include "Platform/core/Base64.h"
#include "Platform/core/Text.h"
#include "Simulators/service/ReplyEnvelope.h"
#include "Simulators/service/RequestOutcome.h"
#include "Simulators/service/ServiceEndpoints.h"
#include "Simulators/service/WmiFilter.h"

#include <variant>

namespace Simulators::Service {

namespace {

namespace S = WmiServiceStatus;

// A text member: nullopt when absent or null; `wrongType` set when it is not a text.
std::optional<std::string> TextMember(const Json& object, const char* key, bool& wrongType)
{
    // The flag is set but not cleared here, so a caller can read several members with one flag and
    // test it once at the end.
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    auto text = Platform::JsonAs<std::string>(*it);
    if (!text)
        wrongType = true;
    return text;
}

// Five fixed sizes, not a range: 128 passes and 100 is refused.
bool IsAllowedReturnSize(std::int32_t size)
{
    return size == 0 || size == 4 || size == 128 || size == 1024 || size == 4096;
}

// Answers the first fault it meets, in the order numbers, input data, return size; the firmware
// runs only when all of them pass.
CommandReply ExecuteBiosWmiCommand(FirmwareState& firmware, const CommandCall& call)
{
    auto request = ParseRequestObject(call.request);
    if (!request)
        return StatusReply(S::FailedToParseJson);
    struct Field {
        const char* key;
        std::int32_t nullStatus;
    };
    // The row order is the order of checking and must match the names bound to values below, or
    // the firmware would get its arguments swapped.
    const Field fields[] = {{"command", S::CommandNull},
                            {"commandType", S::CommandTypeNull},
                            {"inputDataSize", S::InputDataSizeNull},
                            {"returnDataSize", S::ReturnDataSizeNull}};
    std::int32_t values[4] = {};
    for (int i = 0; i < 4; ++i) {
        // A null number has a status of its own for each member, while one that is not integral
        // counts as a parse failure.
        if (IsNullMember(*request, fields[i].key))
            return StatusReply(fields[i].nullStatus);
        auto value = IntegralMember(*request, fields[i].key);
        if (!value)
            return StatusReply(S::FailedToParseJson);
        values[i] = *value;
    }
    const auto [command, commandType, inputDataSize, returnDataSize] = values;

    Bytes input;
    if (IsNullMember(*request, "inputData")) {
        // Null input goes with a declared size of 0 only; input then stays empty and passes the
        // size check below.
        if (inputDataSize != 0)
            return StatusReply(S::InputDataNull);
    } else {
        const auto data = Platform::JsonMemberAs<std::string>(*request, "inputData");
        if (!data)
            return StatusReply(S::InputDataInvalid);
        auto decoded = Platform::Base64Decode(*data);
        if (!decoded)
            return StatusReply(S::InputDataInvalid);
        input = std::move(*decoded);
    }
    // The sign is tested first because the cast would turn -1 into a huge size. The declared size
    // counts decoded bytes: "AQID" needs 3, not 4.
    if (inputDataSize < 0 || input.size() != static_cast<std::size_t>(inputDataSize))
        return StatusReply(S::InputDataInvalid);
    if (!IsAllowedReturnSize(returnDataSize))
        return StatusReply(S::ReturnDataSizeInvalid);

    auto result = firmware.ExecuteBiosWmiCommand(command, commandType, input, returnDataSize);
    Json reply = Json::object();
    // The firmware's return code is part of the result, so a client has to read it there and not
    // in the reply's status.
    reply["returnCode"] = result.returnCode;
    reply["returnData"] = Platform::Base64Encode(result.returnData);
    return ResultReply(reply);
}

// What a query picked: the objects that passed the filter, and the property's name as the first of
// them spells it. The name stays empty when no property was asked for or nothing was selected.
struct Selection : RequestOutcome<Selection> {
    std::vector<WmiObject> objects;
    std::string property;
};

// Resolves namespace, class, filter and (when asked) property of a query request.
Selection Select(const FirmwareState& firmware, const std::string& requestText, bool withProperty)
{
    auto request = ParseRequestObject(requestText);
    if (!request)
        return Selection::Failed(S::FailedToParseJson);
    bool wrongType = false;
    auto property = withProperty ? TextMember(*request, "property", wrongType) : std::optional<std::string>("");
    auto wmiClass = TextMember(*request, "wmiClass", wrongType);
    auto filterText = TextMember(*request, "filter", wrongType);
    auto wmiNamespace = TextMember(*request, "wmiNamespace", wrongType);
    // A member of the wrong type is reported before a missing one, whichever member it is.
    if (wrongType)
        return Selection::Failed(S::FailedToParseJson);
    if (withProperty && (!property || property->empty()))
        return Selection::Failed(S::PropertyNull);
    if (!wmiClass || wmiClass->empty())
        return Selection::Failed(S::ClassNull);
    if (!wmiNamespace || wmiNamespace->empty())
        return Selection::Failed(S::NamespaceNull);
    // Tested apart from the class, so that an unknown namespace and an unknown class get different
    // statuses.
    if (!firmware.HasWmiNamespace(*wmiNamespace))
        return Selection::Failed(S::NamespaceInvalid);
    auto instances = firmware.QueryClass(*wmiNamespace, *wmiClass);
    if (!instances)
        return Selection::Failed(S::ClassInvalid);

    Selection selection;
    // An absent, null or empty filter selects all instances of the class.
    if (filterText && !filterText->empty()) {
        auto filter = WmiFilter::Parse(*filterText);
        if (!filter)
            return Selection::Failed(S::FilterInvalid);
        for (auto& object : *instances) {
            if (filter->Matches(object))
                selection.objects.push_back(std::move(object));
        }
    } else {
        selection.objects = std::move(*instances);
    }
    // Selecting nothing is no failure of the query; each command says what it answers for it.
    if (withProperty && !selection.objects.empty()) {
        // The first object alone decides whether the property exists. Its spelling is kept because
        // later lookups are exact: a request for "currentsetting" finds "CurrentSetting" and goes
        // on with that key.
        const auto& first = selection.objects.front().properties;
        bool found = false;
        for (auto it = first.begin(); it != first.end(); ++it) {
            if (Platform::EqualsIgnoreCase(it.key(), *property)) {
                selection.property = it.key();
                found = true;
                break;
            }
        }
        if (!found)
            return Selection::Failed(S::PropertyInvalid);
    }
    return selection;
}

CommandReply GetPropertyValue(const FirmwareState& firmware, const CommandCall& call, bool multi)
{
    auto selection = Select(firmware, call.request, true);
    if (selection.status != 0)
        return StatusReply(selection.status);
    // As WMI's own query: no instance gives no values, while one value needs an instance to read.
    if (selection.objects.empty())
        return multi ? ResultReply(Json::array()) : StatusReply(S::FilterInvalid);
    // Select found this key in the first object, so the lookup does not insert a null.
    const Json& value = selection.objects.front().properties[selection.property];
    // A single object's array already is the list of values and is not wrapped again: ["a","b"]
    // stays as it is, while a single "a" becomes ["a"] below. Arrays of several objects become an
    // array of arrays.
    if (!multi || (value.is_array() && selection.objects.size() == 1))
        return ResultReply(value);
    // One value per selected object (absent where an object lacks the property).
    Json values = Json::array();
    for (auto& object : selection.objects) {
        // Without this test the lookup would add a null for a missing key and report it as a
        // value.
        if (object.properties.contains(selection.property))
            values.push_back(object.properties[selection.property]);
    }
    return ResultReply(values);
}

// Writes a value in MOF syntax, calling itself for array elements: texts in quotes with quote and
// backslash escaped, arrays in braces, the rest as JSON prints it. The array [1,"x"] becomes {1,
// "x"}.
std::string MofText(const Json& value)
{
    if (const auto text = Platform::JsonAs<std::string>(value)) {
        std::string out = "\"";
        for (char c : *text) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }
    if (value.is_array()) {
        std::string out = "{";
        for (std::size_t i = 0; i < value.size(); ++i)
            out += (i ? ", " : "") + MofText(value[i]);
        return out + "}";
    }
    return value.dump();
}

CommandReply GetClassObjectText(const FirmwareState& firmware, const CommandCall& call)
{
    auto selection = Select(firmware, call.request, false);
    if (selection.status != 0)
        return StatusReply(selection.status);
    // Unlike the read of several values, a text of no instances is refused, with the filter's
    // status even if the request had no filter.
    if (selection.objects.empty())
        return StatusReply(S::FilterInvalid);
    std::string text;
    for (const auto& object : selection.objects) {
        text += "\ninstance of " + object.className + "\n{\n";
        for (auto it = object.properties.begin(); it != object.properties.end(); ++it)
            text += "\t" + it.key() + " = " + MofText(it.value()) + ";\n";
        text += "};\n";
    }
    return ResultReply(text);
}

CommandReply SetBiosSetting(FirmwareState& firmware, const CommandCall& call)
{
    auto request = ParseRequestObject(call.request);
    if (!request)
        return StatusReply(S::FailedToParseJson);
    bool wrongType = false;
    auto name = TextMember(*request, "name", wrongType);
    auto value = TextMember(*request, "value", wrongType);
    auto password = TextMember(*request, "password", wrongType);
    if (wrongType)
        return StatusReply(S::FailedToParseJson);
    // An empty name is refused, but an empty value goes on to the firmware; only an absent or null
    // value is refused here.
    if (!name || name->empty())
        return StatusReply(S::SettingNameNull);
    if (!value)
        return StatusReply(S::SettingValueNull);
    // An absent or null password reaches the firmware as an empty one. The firmware's verdict
    // becomes the result, so a setting it refuses still gets a reply with a result.
    auto status = firmware.SetBiosSetting(*name, *value, password.value_or(""));
    return ResultReply(static_cast<std::int32_t>(status));
}

CommandReply SetBiosSystemDefaults(FirmwareState& firmware, const CommandCall& call)
{
    auto request = ParseRequestObject(call.request);
    if (!request)
        return StatusReply(S::FailedToParseJson);
    bool wrongType = false;
    auto password = TextMember(*request, "password", wrongType);
    if (wrongType)
        return StatusReply(S::FailedToParseJson);
    // The password and the verdict are treated as in SetBiosSetting.
    return ResultReply(static_cast<std::int32_t>(firmware.SetBiosSystemDefaults(password.value_or(""))));
}

// The event id of a listening request, or the status that refuses it.
std::variant<std::int32_t, CommandReply> FilterEvent(const CommandCall& call)
{
    auto request = ParseRequestObject(call.request);
    if (!request)
        return StatusReply(S::FailedToParseJson);
    auto id = IntegralMember(*request, "filterEvent");
    // Event id 0 is accepted; an absent, non-integral or negative one is refused.
    if (!id || *id < 0)
        return StatusReply(S::FilterEventInvalid);
    return *id;
}

} // namespace

void AddWmiServiceModule(ServiceCore& core, const std::string& endpoint, std::shared_ptr<FirmwareState> firmware,
                         std::shared_ptr<BiosEventHub> events)
{
    namespace C = WmiServiceCommand;
    auto& module = core.AddModule(endpoint, std::string(kWmiServiceModule));
    // Each handler holds its own shared pointer, so the firmware and the hub live as long as the
    // handlers that use them.
    module.SetCommand(C::ExecuteBiosWmiCommand, [firmware](const CommandCall& call, const ProgressSink&) {
        return ExecuteBiosWmiCommand(*firmware, call);
    });
    module.SetCommand(C::GetWmiPropertyValue, [firmware](const CommandCall& call, const ProgressSink&) {
        return GetPropertyValue(*firmware, call, false);
    });
    module.SetCommand(C::GetWmiPropertyMultiValues, [firmware](const CommandCall& call, const ProgressSink&) {
        return GetPropertyValue(*firmware, call, true);
    });
    module.SetCommand(C::SetBiosSetting, [firmware](const CommandCall& call, const ProgressSink&) {
        return SetBiosSetting(*firmware, call);
    });
    module.SetCommand(C::SetBiosSystemDefaults, [firmware](const CommandCall& call, const ProgressSink&) {
        return SetBiosSystemDefaults(*firmware, call);
    });
    module.SetCommand(C::GetWmiClassObjectText, [firmware](const CommandCall& call, const ProgressSink&) {
        return GetClassObjectText(*firmware, call);
    });
    // Without a hub the two listening commands are not registered, while those above still work.
    if (!events)
        return;
    module.SetCommand(C::RegisterBiosWmiEventNotification,
                      [events](const CommandCall& call, const ProgressSink& progress) {
                          auto id = FilterEvent(call);
                          // FilterEvent gives either an id or a finished refusal; once the refusal
                          // is ruled out, the std::get below cannot throw.
                          if (auto* refused = std::get_if<CommandReply>(&id))
                              return *refused;
                          return ResultReply(events->Listen(call.clientId, std::get<std::int32_t>(id), progress));
                      });
    module.SetCommand(C::UnregisterBiosWmiEventNotification, [events](const CommandCall& call, const ProgressSink&) {
        auto id = FilterEvent(call);
        if (auto* refused = std::get_if<CommandReply>(&id))
            return *refused;
        // Passes the same pair of client id and event id as Listen, so a client stops a listening
        // by repeating the event id it registered.
        return ResultReply(events->Stop(call.clientId, std::get<std::int32_t>(id)));
    });
}

} // namespace Simulators::Service
