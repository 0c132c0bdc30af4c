/*
 * Extracts the return code and the data bytes from a BIOS WMI reply. Both readers fetch their
 * field through Member, which reports a wrong shape or a missing field by throwing, so callers
 * need no check for a half-read reply.
 */
#include "Norvik.Zodado.Client/krel/BiosWmiReply.h"

#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Platform/core/Base64.h"
#include "Platform/json/JsonRead.h"

#include <stdexcept>
#include <string>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {

namespace {

// The result refers into the reply, so it is valid only while the reply lives.
const nlohmann::json& Member(const nlohmann::json& reply, const char* name)
{
    if (!reply.is_object()) {
        throw std::invalid_argument("the BIOS WMI reply is not an object");
    }
    const nlohmann::json* member = ::Platform::JsonMember(reply, name);
    if (!member) {
        throw std::invalid_argument(std::string("the BIOS WMI reply has no ") + name);
    }
    return *member;
}

} // namespace

std::int32_t ReturnCodeOf(const nlohmann::json& reply)
{
    return Utils::ConvertJsonValue<std::int32_t>(Member(reply, "returnCode"));
}

std::vector<std::uint8_t> ReturnDataOf(const nlohmann::json& reply)
{
    // Two separate failures: a value that is not a text stops here, and a text that does not
    // decode stops below.
    const auto text = ::Platform::JsonAs<std::string>(Member(reply, "returnData"));
    if (!text) {
        throw std::invalid_argument("returnData is not a Base64 text");
    }
    auto bytes = ::Platform::Base64Decode(*text);
    if (!bytes) {
        throw std::invalid_argument("returnData is not valid Base64");
    }
    return std::move(*bytes);
}

std::uint8_t ByteAt(const std::vector<std::uint8_t>& data, std::size_t index)
{
    // Indexes start at 0: with 4 bytes, index 3 is the last, and index 4 throws "byte 4 of 4
    // returned bytes".
    if (index >= data.size()) {
        throw std::out_of_range("byte " + std::to_string(index) + " of " + std::to_string(data.size()) +
                                " returned bytes");
    }
    return data[index];
}

} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
