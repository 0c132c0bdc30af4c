/*
 * Runs single commands for callers that use UTF-16, and registers the class's activation factory
 * by name. The factory only forwards to the static RpcClient functions, so activated and direct
 * calls behave alike. A command converts its texts to UTF-8, opens a channel, executes, closes and
 * converts the reply back; no connection is kept between calls.
 */
#include "Platform/rpc/Sorvith.h"

#include "Platform/core/Text.h"
#include "Platform/rpc/RpcTransport.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Platform/winrt/RuntimeClass.h"

#include <new>

namespace Platform::Sorvith {

namespace {

using WinRT::ComPtr;

// Connections carry the package's family name when the process has one.
std::string ClientId()
{
    // A process without package identity, or one where the lookup raises HResultError, uses the
    // fixed name below, so a missing identity does not stop the command.
    try {
        if (PackageIdentity::HasIdentity())
            return PackageIdentity::FamilyName();
    } catch (const HResultError&) {
    }
    return "Sorvith.RpcClient";
}

class RpcClientFactory final
    : public WinRT::RuntimeClass<RpcClientFactory, WinRT::IActivationFactory, IRpcClientStatics,
                                 WinRT::IAgileObject> {
public:
    std::u16string GetRuntimeClassName() override { return std::u16string(RpcClientClassName); }

    ComPtr<WinRT::IInspectable> ActivateInstance() override
    {
        // The class is used through its statics; activating an instance is refused with E_NOTIMPL.
        WinRT::ThrowHResult(E_NOTIMPL, "Sorvith.RpcClient has no default constructor.");
    }

    std::int32_t ExecuteCommandWithEndpoint(const std::u16string& endpoint, const std::u16string& serviceProvider,
                                            std::uint32_t command, const std::u16string& message,
                                            std::u16string& resultMessage) override
    {
        return RpcClient::ExecuteCommandWithEndpoint(endpoint, serviceProvider, command, message, resultMessage);
    }

    ComPtr<IRpcClient> GetClientForEndpoint(const std::u16string& endpoint) override
    {
        return RpcClient::GetClientForEndpoint(endpoint);
    }
};

} // namespace

std::int32_t RpcClient::ExecuteCommandWithEndpoint(const std::u16string& endpoint,
                                                   const std::u16string& serviceProvider, std::uint32_t command,
                                                   const std::u16string& message, std::u16string& resultMessage)
{
    // Cleared first so that each early return leaves it empty. If the open yields 1722, for
    // example, the caller gets 1722 and an empty text.
    resultMessage.clear();
    try {
        auto opened = Rpc::OpenChannel(Utf16ToUtf8(endpoint), ClientId());
        // The channel is null whenever the status is non-zero, so this return has to come before
        // its first use.
        if (opened.status != 0)
            return opened.status;
        // The empty sink means that progress texts sent during the command are dropped.
        auto reply = opened.channel->Execute(Utf16ToUtf8(serviceProvider), command, Utf16ToUtf8(message), {});
        // Closed before the reply is converted, so the connection has already ended if the
        // conversion runs out of memory.
        opened.channel->Close();
        if (reply.status == 0)
            resultMessage = Utf8ToUtf16(reply.reply);
        return reply.status;
    } catch (const std::bad_alloc&) {
        resultMessage.clear();
        WinRT::ThrowHResult(E_OUTOFMEMORY, "Not enough memory.");
    }
}

// The constant result lets the header call this from the initialiser of an inline variable, which
// is how including it registers the class.
bool RegisterRpcClientClass()
{
    WinRT::RegisterPlatformClass(std::u16string(RpcClientClassName), [] {
        // The factory object is created when this callback runs, not at registration.
        return ComPtr<WinRT::IActivationFactory>(WinRT::MakeObject<RpcClientFactory>());
    });
    return true;
}

} // namespace Platform::Sorvith
