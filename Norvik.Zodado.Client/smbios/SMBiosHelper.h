// The typed client of the service module "SMBiosService" on "NorvikSysInfoRpcEndpoint":
// the machine's SMBIOS data as raw bytes, every structure of a type, or one
// field of every structure of a type. Every read reports every failure through
// its task; nothing is cached.
//
//   // product name of every system-information structure; absent entries are null
//   std::vector<std::optional<std::string>> names = SMBiosHelper::ReadString(1, 5).get();
#pragma once

#include "Norvik.Zodado.Client/logging/IZirEventSource.h"
#include "Norvik.Zodado.Client/rpc/RpcClient.h"
#include "Norvik.Zodado.Client/rpc/UtilHelper.h"
#include "Platform/async/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::SmbiosSDK {

using Bytes = std::vector<std::uint8_t>;

class SMBiosHelper {
public:
    SMBiosHelper() = delete;

    // At most this many structures are taken from a reply: SMBIOS handles are 16 bits.
    static constexpr std::int32_t MaxInstances = 65535;

    static Platform::Task<Bytes> ReadRawData();
    // One entry per structure, structure 1 first.
    static Platform::Task<std::vector<Bytes>> ReadType(std::int32_t ntype);
    static Platform::Task<std::vector<std::optional<std::string>>> ReadString(std::int32_t type, std::int32_t index);
    static Platform::Task<std::vector<std::uint8_t>> ReadByte(std::int32_t type, std::int32_t index);
    static Platform::Task<std::vector<std::uint16_t>> ReadWord(std::int32_t type, std::int32_t index);
    static Platform::Task<std::vector<std::uint32_t>> ReadDWord(std::int32_t type, std::int32_t index);
    static Platform::Task<std::vector<std::uint64_t>> ReadQWord(std::int32_t type, std::int32_t index);

    // Closes the endpoint's connection for every client of it; the next command reopens it.
    static void CloseRPCConnection();

private:
    static constexpr std::string_view SmbiosServiceName = "SMBiosService";
    static constexpr std::string_view RpcClientEndPointName = "NorvikSysInfoRpcEndpoint";

    struct SharedState {
        Logging::IZirEventSource* logger;
        Utils::UtilHelper utilHelper;
        std::shared_ptr<RpcClient> client;
    };
    static const SharedState& Shared();

    template <class Entry, class Convert>
    static Platform::Task<std::vector<Entry>> ReadList(std::string_view operation, std::uint32_t command,
                                                       std::string message, Convert convert);
};

} // namespace Norvik::Zodado::Client::SDKs::SmbiosSDK
