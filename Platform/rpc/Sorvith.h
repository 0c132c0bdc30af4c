// Sorvith: Norvik's Windows Runtime RPC client class "Sorvith.RpcClient" (stand-in).
//
// It sits on the same transport as Orvanel (RpcTransport.h): the in-process
// server when one is installed, otherwise the socket <StateRoot()>/rpc/<endpoint>.
// Texts cross the class's boundary as UTF-16 (std::u16string).
//
// Including this header makes "Sorvith.RpcClient" activatable by name in the
// process (Platform/winrt/Activation.h); its factory is agile and answers for
// IRpcClientStatics.
#pragma once

#include "Platform/winrt/ActivationFactory.h"
#include "Platform/winrt/Inspectable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Platform::Sorvith {

inline constexpr std::u16string_view RpcClientClassName = u"Sorvith.RpcClient";

struct IRpcClientStatics : WinRT::IInspectable {
    static constexpr GUID IID{0x5D0C2E71, 0x8A3B, 0x4F19, {0xA6, 0x4E, 0x13, 0x9B, 0x7C, 0x52, 0xE0, 0x8D}};

    // One command, synchronously: opens a connection to `endpoint`, sends
    // `message` to module `serviceProvider` as `command`, waits for the answer
    // and closes again. 0: `resultMessage` holds the service's reply text (may be
    // empty). Otherwise the transport's or the service's status, and
    // `resultMessage` is empty. Raises HResultError only when out of memory.
    virtual std::int32_t ExecuteCommandWithEndpoint(const std::u16string& endpoint,
                                                    const std::u16string& serviceProvider, std::uint32_t command,
                                                    const std::u16string& message, std::u16string& resultMessage) = 0;

protected:
    ~IRpcClientStatics() = default;
};

class RpcClient {
public:
    static std::int32_t ExecuteCommandWithEndpoint(const std::u16string& endpoint,
                                                   const std::u16string& serviceProvider, std::uint32_t command,
                                                   const std::u16string& message, std::u16string& resultMessage);
};

// Registers "Sorvith.RpcClient" as a class the platform provides (done once,
// at start-up, by including this header).
bool RegisterRpcClientClass();
inline const bool RpcClientClassRegistered = RegisterRpcClientClass();

} // namespace Platform::Sorvith
