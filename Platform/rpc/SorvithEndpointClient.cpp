// The per-endpoint client objects of Sorvith.RpcClient and their process table.
#include "Platform/core/Text.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/rpc/RpcTransport.h"
#include "Platform/rpc/Sorvith.h"
#include "Platform/winrt/ErrorInfo.h"
#include "Platform/winrt/PackageIdentity.h"
#include "Platform/winrt/RuntimeClass.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace Platform::Sorvith {

namespace {

using WinRT::ComPtr;

// The package family name is used only when the query succeeds. A process without identity, or a
// query that throws HResultError, falls through to the fixed text, so opening a connection does
// not fail for want of an identity.
std::string EndpointClientId()
{
    try {
        if (PackageIdentity::HasIdentity())
            return PackageIdentity::FamilyName();
    } catch (const HResultError&) {
    }
    return "Sorvith.RpcClient";
}

struct ClientTable {
    std::mutex mutex;
    // Keyed by the exact endpoint text. The table holds a reference, so a client lives at least
    // until the next reset.
    std::map<std::u16string, ComPtr<IRpcClient>> clients;
    // Holds failing codes only, because setting a success code erases the entry.
    std::map<std::u16string, HRESULT> failures;
};

ClientTable& Table()
{
    static ClientTable table;
    // The comma expression exists for its side effect: the static initialiser runs once, so the
    // reset hook is registered once, on first use. The table is declared first, so it is already
    // built when the hook is registered.
    static const bool registered = (RegisterProcessReset([] { ResetRpcClientsForTest(); }), true);
    (void)registered;
    return table;
}

// S_OK stands for no failure set. The code is copied out under the table's lock, which is released
// before a client takes its own mutex, so the two are not held together here.
HRESULT CallFailure(const std::u16string& endpoint)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.failures.find(endpoint);
    return it == table.failures.end() ? S_OK : it->second;
}

class EndpointClient final : public WinRT::RuntimeClass<EndpointClient, IRpcClient, WinRT::IAgileObject> {
public:
    explicit EndpointClient(std::u16string endpoint) : endpoint_(std::move(endpoint)) {}

    std::u16string GetRuntimeClassName() override { return std::u16string(RpcClientClassName); }

    // Empty until an open succeeds. CloseConnection leaves the text in place, so the last server's
    // answer can still be read after closing.
    std::u16string ServerVersion() override
    {
        FailIfKnobbed();
        std::lock_guard lock(mutex_);
        return serverInfo_;
    }

    std::int32_t OpenConnection() override
    {
        FailIfKnobbed();
        return Guarded([&] {
            std::lock_guard lock(mutex_);
            // Opening again while a channel is held succeeds without asking the server. The lock
            // stays held through OpenChannel, so two threads opening together end up sharing one
            // channel.
            if (channel_)
                return 0;
            auto opened = Rpc::OpenChannel(Utf16ToUtf8(endpoint_), EndpointClientId());
            // A refused open changes neither member, so the text of an earlier successful open
            // stays readable.
            if (opened.status == 0) {
                channel_ = std::move(opened.channel);
                serverInfo_ = Utf8ToUtf16(opened.serverInfo);
            }
            return opened.status;
        });
    }

    std::int32_t CloseConnection() override
    {
        FailIfKnobbed();
        std::shared_ptr<Rpc::RpcChannel> channel;
        {
            std::lock_guard lock(mutex_);
            // Moving the pointer out empties the member under the lock, so of two threads closing
            // together only one calls Close. The call itself is made after the lock is released.
            channel = std::move(channel_);
        }
        if (channel)
            channel->Close();
        return 0;
    }

    std::int32_t ExecuteCommand(const std::u16string& serviceProvider, std::uint32_t command,
                                const std::u16string& message, const ProgressCallback& progress,
                                std::u16string& resultMessage) override
    {
        FailIfKnobbed();
        // Cleared before the command starts, so a nonzero status leaves an empty result and not
        // the caller's old text.
        resultMessage.clear();
        return Guarded([&] {
            std::shared_ptr<Rpc::RpcChannel> channel;
            {
                std::lock_guard lock(mutex_);
                // The copy keeps the channel object alive if CloseConnection drops the member
                // meanwhile. The lock is not held during Execute, so one long command does not
                // hold up other calls on this client.
                channel = channel_;
            }
            if (!channel)
                return Rpc::kStatusInvalidHandle;
            // Stays empty when the caller gave no callback. Otherwise it refers to the caller's
            // callback without copying it, so it must not be called after this method has
            // returned.
            Rpc::ProgressSink sink;
            if (progress)
                sink = [&progress](const std::string& text) { progress(Utf8ToUtf16(text)); };
            auto reply = channel->Execute(Utf16ToUtf8(serviceProvider), command, Utf16ToUtf8(message), sink);
            if (reply.status == 0)
                resultMessage = Utf8ToUtf16(reply.reply);
            return reply.status;
        });
    }

    std::int32_t ExecuteCommand(const std::u16string& serviceProvider, std::uint32_t command,
                                const std::u16string& message, std::u16string& resultMessage) override
    {
        return ExecuteCommand(serviceProvider, command, message, ProgressCallback{}, resultMessage);
    }

private:
    void FailIfKnobbed() const
    {
        if (const HRESULT code = CallFailure(endpoint_); FAILED(code))
            WinRT::ThrowHResult(code, "The remote procedure call failed.");
    }

    // Turns running out of memory into an HRESULT error; other exceptions pass through unchanged.
    template <class Body>
    static std::int32_t Guarded(Body body)
    {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            WinRT::ThrowHResult(E_OUTOFMEMORY, "Not enough memory.");
        }
    }

    const std::u16string endpoint_;
    std::mutex mutex_;
    std::shared_ptr<Rpc::RpcChannel> channel_;
    std::u16string serverInfo_;
};

} // namespace

ComPtr<IRpcClient> IRpcClientStatics::GetClientForEndpoint(const std::u16string&)
{
    WinRT::ThrowHResult(E_NOTIMPL, "GetClientForEndpoint is not implemented by this factory.");
}

ComPtr<IRpcClient> RpcClient::GetClientForEndpoint(const std::u16string& endpoint)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    // The lookup inserts an empty entry for a new endpoint and fills it under the same lock, so
    // callers share one client per endpoint. If creation throws, the empty entry remains and the
    // next call tries again.
    auto& client = table.clients[endpoint];
    if (!client)
        client = ComPtr<IRpcClient>(WinRT::MakeObject<EndpointClient>(endpoint));
    return client;
}

// Clients look the code up on every call, so a change also reaches clients handed out earlier.
// S_OK removes the entry; E_FAIL, for example, is stored and then thrown by their methods.
void SetCallFailureForTest(const std::u16string& endpoint, HRESULT code)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    if (SUCCEEDED(code))
        table.failures.erase(endpoint);
    else
        table.failures[endpoint] = code;
}

void ResetRpcClientsForTest()
{
    // Declared outside the locked block so that the references are dropped after the mutex is
    // released; a client's destruction then never runs under the table's lock.
    std::map<std::u16string, ComPtr<IRpcClient>> released;
    auto& table = Table();
    {
        std::lock_guard lock(table.mutex);
        released.swap(table.clients);
        table.failures.clear();
    }
}

} // namespace Platform::Sorvith
