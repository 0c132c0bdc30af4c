/*
 * Checks and serialises a BIOS WMI command. The constructor stores the arguments first and then
 * checks the stored fields, throwing on a bad one, so no record comes out of a failed check.
 * ToJson writes whatever the public fields hold at that moment and does not repeat the checks.
 */
#include "Norvik.Zodado.Client/wmi/ExecuteBiosWmiCommandRequest.h"

#include "Norvik.Zodado.Client/wmi/Constants.h"
#include "Norvik.Zodado.Client/wmi/RequestChecks.h"
#include "Norvik.Zodado.Client/wmi/WMIServiceErrors.h"
#include "Platform/core/Base64.h"

#include <nlohmann/json.hpp>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

namespace {

// An exact list, not a range: 128 passes, while 129 and 2048 do not.
bool IsAllowedReturnSize(std::int32_t size)
{
    return size == 0 || size == 4 || size == 128 || size == 1024 || size == 4096;
}

} // namespace

ExecuteBiosWmiCommandRequest::ExecuteBiosWmiCommandRequest(std::int32_t inCommand, std::int32_t inCommandType,
                                                           std::int32_t inInputDataSize,
                                                           std::optional<std::vector<std::uint8_t>> inInputData,
                                                           std::int32_t inReturnDataSize)
    : Command(inCommand), CommandType(inCommandType), InputDataSize(inInputDataSize),
      InputData(std::move(inInputData)), ReturnDataSize(inReturnDataSize)
{
    constexpr std::string_view recordName = "ExecuteBiosWmiCommandRequest";
    const Utils::UtilHelper helper = Detail::MakeRecordUtilHelper();
    // Presence is what counts here: absent data is accepted only with size 0, and then becomes
    // null in the JSON.
    if (InputDataSize != 0 && !InputData) {
        Detail::ThrowArgumentError(helper, recordName, "InputData");
    }
    if (!IsAllowedReturnSize(ReturnDataSize)) {
        constexpr std::int32_t code = Enums::WMIServiceErrors::ReturnDataSizeInvalidError;
        // Unlike an argument error, which carries code 0 and an inner exception, this one carries
        // its own code and no inner exception.
        throw helper.GenerateException(recordName, *Enums::WMIServiceErrors::ErrorMessages().at(code), nullptr, code,
                                       Utils::EventLevel::Warning);
    }
}

std::string ExecuteBiosWmiCommandRequest::ToJson() const
{
    // ordered_json keeps the members in insertion order, where plain json would sort them by key.
    nlohmann::ordered_json json;
    json[Constants::CommandJsonName] = Command;
    json[Constants::CommandTypeJsonName] = CommandType;
    json[Constants::InputDataSizeJsonName] = InputDataSize;
    // Both branches are built as ordered_json to give the conditional one type. Bytes 1, 2, 3 are
    // written as "AQID".
    json[Constants::InputDataJsonName] = InputData ? nlohmann::ordered_json(Platform::Base64Encode(*InputData))
                                                   : nlohmann::ordered_json(nullptr);
    json[Constants::ReturnDataSizeJsonName] = ReturnDataSize;
    return json.dump();
}

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
