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

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ComPtr.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Platform::Sorvith {

inline constexpr std::u16string_view RpcClientClassName = u"Sorvith.RpcClient";

// Receives the service's progress texts while a command runs; an empty
// function is no callback.
using ProgressCallback = std::function<void(const std::u16string& progress)>;

// One client per endpoint (GetClientForEndpoint). Integer results are the
// transport's or the service's statuses, 0 = success; a failed call itself
// (as opposed to a non-zero result) raises HResultError. Safe from any thread.
struct IRpcClient : WinRT::IInspectable {
    static constexpr GUID IID{0x2B7E94C3, 0x61D0, 0x4A8F, {0x9E, 0x15, 0x7C, 0x3A, 0xD2, 0x48, 0x0B, 0x6E}};

    // The server information of the last successful open ("" before one).
    virtual std::u16string ServerVersion() = 0;
    // 0 once the connection is open; 0 at once when it already is.
    [[nodiscard]] virtual std::int32_t OpenConnection() = 0;
    // 0 also when nothing was open.
    virtual std::int32_t CloseConnection() = 0;
    // Blocks until the reply is in. 0: `resultMessage` holds the reply (may be
    // empty); otherwise it is empty. Not open: kStatusInvalidHandle (6).
    [[nodiscard]] virtual std::int32_t ExecuteCommand(const std::u16string& serviceProvider, std::uint32_t command,
                                                      const std::u16string& message, const ProgressCallback& progress,
                                                      std::u16string& resultMessage) = 0;
    [[nodiscard]] virtual std::int32_t ExecuteCommand(const std::u16string& serviceProvider, std::uint32_t command,
                                                      const std::u16string& message, std::u16string& resultMessage) = 0;

protected:
    ~IRpcClient() = default;
};

struct IRpcClientStatics : WinRT::IInspectable {
    static constexpr GUID IID{0x5D0C2E71, 0x8A3B, 0x4F19, {0xA6, 0x4E, 0x13, 0x9B, 0x7C, 0x52, 0xE0, 0x8D}};

    // One command, synchronously: opens a connection to `endpoint`, sends
    // `message` to module `serviceProvider` as `command`, waits for the answer
    // and closes again. 0: `resultMessage` holds the service's reply text (may be
    // empty). Otherwise the transport's or the service's status, and
    // `resultMessage` is empty. Raises HResultError only when out of memory.
    [[nodiscard]] virtual std::int32_t ExecuteCommandWithEndpoint(const std::u16string& endpoint,
                                                                  const std::u16string& serviceProvider,
                                                                  std::uint32_t command, const std::u16string& message,
                                                                  std::u16string& resultMessage) = 0;

    // The one client of `endpoint` in this process, made on first request.
    // The platform's factory answers it; other factories may not (E_NOTIMPL).
    virtual WinRT::ComPtr<IRpcClient> GetClientForEndpoint(const std::u16string& endpoint);

protected:
    ~IRpcClientStatics() = default;
};

class RpcClient {
public:
    [[nodiscard]] static std::int32_t ExecuteCommandWithEndpoint(const std::u16string& endpoint,
                                                                 const std::u16string& serviceProvider,
                                                                 std::uint32_t command, const std::u16string& message,
                                                                 std::u16string& resultMessage);
    static WinRT::ComPtr<IRpcClient> GetClientForEndpoint(const std::u16string& endpoint);
};

// Test knobs. Every call of the endpoint's client raises HResultError(`code`)
// until cleared with S_OK.
void SetCallFailureForTest(const std::u16string& endpoint, HRESULT code);
// Forgets every client and knob of the process.
void ResetRpcClientsForTest();

// Registers "Sorvith.RpcClient" as a class the platform provides (done once,
// at start-up, by including this header).
bool RegisterRpcClientClass();
inline const bool RpcClientClassRegistered = RegisterRpcClientClass();

} // namespace Platform::Sorvith
