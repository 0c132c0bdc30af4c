// Request of a BIOS WMI command: command, feature, input bytes and the size of the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects {

class ExecuteBiosWmiCommandRequest {
public:
    // Throws ZirClientException when input is announced but absent, or when the
    // return size is none of 0, 4, 128, 1024 and 4096.
    ExecuteBiosWmiCommandRequest(std::int32_t inCommand, std::int32_t inCommandType, std::int32_t inInputDataSize,
                                 std::optional<std::vector<std::uint8_t>> inInputData, std::int32_t inReturnDataSize);

    std::int32_t Command;
    std::int32_t CommandType;
    std::int32_t InputDataSize;
    std::optional<std::vector<std::uint8_t>> InputData;
    std::int32_t ReturnDataSize;

    // {"command":..,"commandType":..,"inputDataSize":..,"inputData":<Base64 or null>,"returnDataSize":..}
    std::string ToJson() const;
};

} // namespace Norvik::Zodado::Client::SDKs::WMISDK::JsonObjects
