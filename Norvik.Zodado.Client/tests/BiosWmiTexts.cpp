/*
 * Builds the expected JSON texts of BIOS WMI requests and replies, with binary data written as
 * Base64.
 */
#include "Norvik.Zodado.Client/tests/BiosWmiTexts.h"

#include "Platform/core/Base64.h"

namespace Norvik::Zodado::Client::Testing {

std::string BiosWmiRequest(int command, int type, int inputSize, std::optional<Bytes> input, int returnSize)
{
    // Keeps insertion order, where plain json sorts its keys; the order of these lines is
    // therefore part of the text.
    nlohmann::ordered_json json;
    json["command"] = command;
    json["commandType"] = type;
    json["inputDataSize"] = inputSize;
    // A missing input becomes JSON null, while an empty one is still encoded as a string.
    json["inputData"] = input ? nlohmann::ordered_json(Platform::Base64Encode(*input)) : nlohmann::ordered_json();
    json["returnDataSize"] = returnSize;
    return json.dump();
}

std::string ResultReply(const nlohmann::json& result) { return nlohmann::json{{"result", result}}.dump(); }

std::string BiosWmiReply(int returnCode, const Bytes& data)
{
    nlohmann::ordered_json result;
    result["returnCode"] = returnCode;
    result["returnData"] = Platform::Base64Encode(data);
    return nlohmann::ordered_json{{"result", result}}.dump();
}

} // namespace Norvik::Zodado::Client::Testing
