/*
 * Checks trigger requests and writes them as JSON. The constructors decide which ids are accepted,
 * and ToJson later writes the fields in a fixed order as compact text. The id fields are public
 * and can change after construction, so ToJson copes with an absent id even where the constructor
 * refused one.
 */
#include "Norvik.Zodado.Client/customtrigger/TriggerRequests.h"

#include "Norvik.Zodado.Client/customtrigger/Constants.h"
#include "Norvik.Zodado.Client/customtrigger/CustomTriggerServiceErrors.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::JsonObjects {

namespace {

std::optional<std::string> RequiredTriggerId(std::optional<std::string> triggerId, std::string_view recordName)
{
    // Absent and empty count as the same mistake; a text of blanks passes.
    if (!triggerId || triggerId->empty()) {
        // Built only on the failing path, so a valid id costs no helper.
        const Utils::UtilHelper helper(&Logging::SystemInformationEventSource::Log(),
                                       &Enums::CustomTriggerServiceErrors::ErrorMessages());
        throw helper.GenerateException(recordName, Utils::ArgumentNullError::MessageFor("TriggerId"),
                                       std::make_exception_ptr(Utils::ArgumentNullError("TriggerId")), 0,
                                       Utils::EventLevel::Warning);
    }
    return triggerId;
}

// Both branches name ordered_json so that the conditional has a single type. An absent text
// becomes null, while a present but empty one stays "".
nlohmann::ordered_json TextOrNull(const std::optional<std::string>& text)
{
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

std::string Dump(const nlohmann::ordered_json& json)
{
    // An indent of -1 keeps the text on one line. With replace, invalid UTF-8 in an id becomes the
    // replacement character; the default handler would throw instead.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace

CustomTriggerIdRequest::CustomTriggerIdRequest(std::optional<std::string> inTriggerId)
    : TriggerId(RequiredTriggerId(std::move(inTriggerId), "CustomTriggerIdRequest"))
{
}

std::string CustomTriggerIdRequest::ToJson() const
{
    nlohmann::ordered_json json;
    json[Constants::triggerIdJsonName] = TextOrNull(TriggerId);
    return Dump(json);
}

StartBiosEventCustomTriggerRequest::StartBiosEventCustomTriggerRequest(std::optional<std::string> inTriggerId,
                                                                       std::uint32_t inEventId)
    : TriggerId(RequiredTriggerId(std::move(inTriggerId), "StartBiosEventCustomTriggerRequest")), EventId(inEventId)
{
}

std::string StartBiosEventCustomTriggerRequest::ToJson() const
{
    // ordered_json keeps insertion order: id "abc" with event 20 gives
    // {"triggerId":"abc","eventId":20}, where plain json would sort eventId first.
    nlohmann::ordered_json json;
    json[Constants::triggerIdJsonName] = TextOrNull(TriggerId);
    json[Constants::eventIdJsonName] = EventId;
    return Dump(json);
}

StopBiosEventCustomTriggerRequest::StopBiosEventCustomTriggerRequest(std::optional<std::string> inTriggerId)
{
    // Folds the empty text into the absent one, so both are written as {"triggerId":null}.
    if (inTriggerId && !inTriggerId->empty()) {
        TriggerId = std::move(inTriggerId);
    }
}

std::string StopBiosEventCustomTriggerRequest::ToJson() const
{
    nlohmann::ordered_json json;
    json[Constants::triggerIdJsonName] = TextOrNull(TriggerId);
    return Dump(json);
}

} // namespace Norvik::Zodado::Client::SDKs::CustomTriggerSDK::JsonObjects
