/*
 * Sends SMBIOS read commands to the service and turns the replies into typed values. The list
 * reads each build a JSON request, supply a converter for one entry and hand both to ReadList,
 * which awaits the reply, checks its count and converts the numbered members in order. ReadRawData
 * works alone, because its reply is a single Base64 text with no count. All reads share one
 * logger, error helper and client, made on first use.
 */
#include "Norvik.Zodado.Client/smbios/SMBiosHelper.h"

#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ArgumentNullError.h"
#include "Norvik.Zodado.Client/rpc/JsonValueConversion.h"
#include "Norvik.Zodado.Client/rpc/RpcClientUtil.h"
#include "Norvik.Zodado.Client/smbios/Constants.h"
#include "Norvik.Zodado.Client/smbios/ReadTypeRequest.h"
#include "Norvik.Zodado.Client/smbios/ReadTypeRequests.h"
#include "Norvik.Zodado.Client/smbios/SmbiosCommands.h"
#include "Norvik.Zodado.Client/smbios/SmbiosServiceErrors.h"
#include "Platform/core/Base64.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK {

using Enums::SmbiosCommands;
using Utils::ConvertJsonValue;
using Utils::EventLevel;
using Utils::RpcClientUtil;

namespace {

// The RPC call takes an unsigned number while the enum is signed; the values are 1 to 7, so the
// cast changes none.
constexpr std::uint32_t CommandNumber(SmbiosCommands command)
{
    return static_cast<std::uint32_t>(command);
}

// Absent text and malformed text fail differently: the first as a null argument, the second as an
// invalid one.
Bytes DecodeBase64(const std::optional<std::string>& text)
{
    if (!text) {
        throw Utils::ArgumentNullError("s");
    }
    std::optional<Bytes> bytes = Platform::Base64Decode(*text);
    if (!bytes) {
        throw std::invalid_argument("The input is not a valid Base-64 string");
    }
    // The explicit move is needed because *bytes is an lvalue inside the optional; without it the
    // whole buffer would be copied.
    return std::move(*bytes);
}

// A numbered member, which an integer or byte read requires.
const nlohmann::json& RequiredMember(const nlohmann::json& result, const std::string& name)
{
    const auto member = result.find(name);
    if (member == result.end()) {
        throw std::invalid_argument("the reply holds no structure " + name);
    }
    // The reference points into the reply, so it must be used while ReadList still holds that
    // reply.
    return *member;
}

} // namespace

// Built once, on the first call, with concurrent first callers waiting for the same
// initialization. The state is never destroyed, so references to it stay valid across suspensions
// and during static destruction.
const SMBiosHelper::SharedState& SMBiosHelper::Shared()
{
    static const SharedState* const state = [] {
        const Error::ErrorTable& table = Enums::SmbiosServiceErrors::ErrorMessages();
        Logging::IZirEventSource* logger = &Logging::SystemInformationEventSource::Log();
        return new SharedState{logger, Utils::UtilHelper(logger, &table),
                               RpcClient::GetClientForEndpoint(RpcClientEndPointName)};
    }();
    return *state;
}

// The message and converter are taken by value, so the coroutine owns them after the caller
// returns. The operation is only a view and is used after the await, so it must outlive the task;
// the callers pass string literals.
template <class Entry, class Convert>
Platform::Task<std::vector<Entry>> SMBiosHelper::ReadList(std::string_view operation, std::uint32_t command,
                                                          std::string message, Convert convert)
{
    const SharedState& state = Shared();
    // This await stands outside the try block, so a failed command passes on as thrown; only
    // faults in the reply's content are wrapped below.
    const nlohmann::json result = co_await RpcClientUtil::RunCustomCapabilityCommandAsync<nlohmann::json>(
        state.client, &state.utilHelper, state.logger, std::string(SmbiosServiceName), std::move(message), command);

    std::vector<Entry> list;
    std::exception_ptr failure;
    try {
        // find on a non-object just returns end, so without this check a null or array result
        // would be reported as a missing instance count.
        if (!result.is_object()) {
            throw std::invalid_argument(std::string("the reply's result is a JSON ") + result.type_name() +
                                        ", not an object");
        }
        const auto instance = result.find(Constants::InstanceJsonName);
        if (instance == result.end()) {
            throw std::invalid_argument("the reply names no instance count");
        }
        const std::int32_t count = ConvertJsonValue<std::int32_t>(*instance);
        // 65535 is still accepted and 65536 throws, before any entry is converted.
        if (count > MaxInstances) {
            throw std::out_of_range("instance count " + std::to_string(count) + " is out of range");
        }
        // Members are numbered from 1 but the list from 0, so member "1" becomes entry 0. A count
        // of 0 gives an empty list.
        for (std::int32_t k = 1; k <= count; ++k) {
            list.push_back(convert(result, std::to_string(k)));
        }
    } catch (...) {
        // One bad entry fails the whole read; entries already converted are not returned.
        failure = std::current_exception();
    }
    if (failure) {
        std::string text;
        // Rethrowing is the way to reach the text behind an exception_ptr.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
            // No text to take; the failure itself is passed on below.
        }

        // The original failure goes along with its text, so the cause is not lost in the generated
        // exception.
        throw state.utilHelper.GenerateException(operation, text, failure, 0, EventLevel::Warning);
    }
    co_return list;
}

// The command has no parameters from the caller, so its message is a fixed word. A decoding
// failure reaches the task as DecodeBase64 threw it, without the wrapping that ReadList does.
Platform::Task<Bytes> SMBiosHelper::ReadRawData()
{
    const SharedState& state = Shared();
    const std::optional<std::string> text =
        co_await RpcClientUtil::RunCustomCapabilityCommandAsync<std::optional<std::string>>(
            state.client, &state.utilHelper, state.logger, std::string(SmbiosServiceName), "dummy",
            CommandNumber(SmbiosCommands::ReadRawData));
    co_return DecodeBase64(text);
}

// ReadType(1) sends {"type":1}. Each entry is one structure's bytes as Base64; an absent or
// undecodable entry fails the whole list.
Platform::Task<std::vector<Bytes>> SMBiosHelper::ReadType(std::int32_t ntype)
{
    return ReadList<Bytes>("ReadType", CommandNumber(SmbiosCommands::ReadType),
                           JsonObjects::ReadTypeRequest(ntype).ToJson(),
                           [](const nlohmann::json& result, const std::string& name) {
                               return DecodeBase64(ConvertJsonValue<std::optional<std::string>>(
                                   RequiredMember(result, name)));
                           });
}

// A missing member becomes a null entry instead of a failure, which keeps positions aligned: with
// a count of 3 and no "2", the list has three entries and the second is null.
Platform::Task<std::vector<std::optional<std::string>>> SMBiosHelper::ReadString(std::int32_t type,
                                                                                 std::int32_t index)
{
    return ReadList<std::optional<std::string>>(
        "ReadString", CommandNumber(SmbiosCommands::ReadString), JsonObjects::ReadTypeRequests(type, index).ToJson(),
        [](const nlohmann::json& result, const std::string& name) -> std::optional<std::string> {
            const auto member = result.find(name);
            if (member == result.end()) {
                return std::nullopt;
            }
            return ConvertJsonValue<std::optional<std::string>>(*member);
        });
}

// Converts straight to the unsigned type, unlike the wider reads below, which go through a signed
// one.
Platform::Task<std::vector<std::uint8_t>> SMBiosHelper::ReadByte(std::int32_t type, std::int32_t index)
{
    return ReadList<std::uint8_t>("ReadByte", CommandNumber(SmbiosCommands::ReadByte),
                                  JsonObjects::ReadTypeRequests(type, index).ToJson(),
                                  [](const nlohmann::json& result, const std::string& name) {
                                      return ConvertJsonValue<std::uint8_t>(RequiredMember(result, name));
                                  });
}

// The value is read as signed 16-bit and cast, which keeps its bits: -2 in the reply becomes
// 65534.
Platform::Task<std::vector<std::uint16_t>> SMBiosHelper::ReadWord(std::int32_t type, std::int32_t index)
{
    return ReadList<std::uint16_t>("ReadWord", CommandNumber(SmbiosCommands::ReadWord),
                                   JsonObjects::ReadTypeRequests(type, index).ToJson(),
                                   [](const nlohmann::json& result, const std::string& name) {
                                       return static_cast<std::uint16_t>(
                                           ConvertJsonValue<std::int16_t>(RequiredMember(result, name)));
                                   });
}

// Same signed route at 32 bits: -1 in the reply becomes 4294967295.
Platform::Task<std::vector<std::uint32_t>> SMBiosHelper::ReadDWord(std::int32_t type, std::int32_t index)
{
    return ReadList<std::uint32_t>("ReadDWord", CommandNumber(SmbiosCommands::ReadDWord),
                                   JsonObjects::ReadTypeRequests(type, index).ToJson(),
                                   [](const nlohmann::json& result, const std::string& name) {
                                       return static_cast<std::uint32_t>(
                                           ConvertJsonValue<std::int32_t>(RequiredMember(result, name)));
                                   });
}

// At 64 bits, -1 in the reply becomes 18446744073709551615.
Platform::Task<std::vector<std::uint64_t>> SMBiosHelper::ReadQWord(std::int32_t type, std::int32_t index)
{
    return ReadList<std::uint64_t>("ReadQWord", CommandNumber(SmbiosCommands::ReadQWord),
                                   JsonObjects::ReadTypeRequests(type, index).ToJson(),
                                   [](const nlohmann::json& result, const std::string& name) {
                                       return static_cast<std::uint64_t>(
                                           ConvertJsonValue<std::int64_t>(RequiredMember(result, name)));
                                   });
}

// Only the connection is closed; the client object stays in the shared state for later reads.
// Called before any read, this builds that state first.
void SMBiosHelper::CloseRPCConnection()
{
    (void)Shared().client->CloseConnection();
}

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK
