/*
 * Keeps one client per endpoint name and sends commands to the service over that client's
 * connection. GetClientForEndpoint hands out the shared client, OpenConnection must succeed before
 * ExecuteCommand will send, and CloseConnection gives the handles back. The lock of a client
 * guards its handles, open flag and server info, but is not held during a command. A process reset
 * closes the clients yet keeps the objects, so holders can open them again. Statuses come from the
 * library or, for failures on this side, from ClientErrors.
 */
#include "Norvik.Zodado.Client/rpc/RpcClient.h"

#include "Norvik.Zodado.Client/logging/ApplicationHelperEventSource.h"
#include "Norvik.Zodado.Client/logging/DiagnosticsEventSource.h"
#include "Norvik.Zodado.Client/logging/NetworkEventSource.h"
#include "Norvik.Zodado.Client/logging/QuillerEventSource.h"
#include "Norvik.Zodado.Client/logging/QuorvexEventSource.h"
#include "Norvik.Zodado.Client/logging/SystemInformationEventSource.h"
#include "Norvik.Zodado.Client/rpc/ClientErrors.h"
#include "Norvik.Zodado.Client/rpc/ServerInfoConverter.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/SecureWipe.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/PackageIdentity.h"

#include <array>
#include <map>
#include <new>
#include <utility>
#include <vector>

namespace Norvik::Zodado::Client {

namespace Orvanel = Platform::Orvanel;
using Error::ClientErrors;

namespace {

using LoggerTable = std::vector<std::pair<std::string_view, Logging::IZirEventSource*>>;

// Built once; makes all six providers, used or not.
const LoggerTable& Loggers()
{
    // The first row is also the fallback of LoggerFor, so the system information entry must stay
    // first.
    static const LoggerTable* const table = new LoggerTable{
        {RpcClient::SysInfoEndpoint, &Logging::SystemInformationEventSource::Log()},
        {RpcClient::AppHelperEndpoint, &Logging::ApplicationHelperEventSource::Log()},
        {RpcClient::NetworkEndpoint, &Logging::NetworkEventSource::Log()},
        {RpcClient::QuillerEndpoint, &Logging::QuillerEventSource::Log()},
        {RpcClient::DiagnosticsEndpoint, &Logging::DiagnosticsEventSource::Log()},
        {RpcClient::QuorvexEndpoint, &Logging::QuorvexEventSource::Log()},
    };
    return *table;
}

// Matches the exact name; an endpoint that is not in the table gets the first row's provider.
Logging::IZirEventSource& LoggerFor(std::string_view endpoint)
{
    const LoggerTable& table = Loggers();
    for (const auto& [name, source] : table) {
        if (name == endpoint) {
            return *source;
        }
    }
    return *table.front().second;
}

// The clients by endpoint name; the mutex guards the map, not the clients in it.
struct ClientMap {
    std::mutex mutex;
    // std::less<> lets find take a string_view without building a std::string.
    std::map<std::string, std::shared_ptr<RpcClient>, std::less<>> clients;
};

// Clients live as long as the process; the map is never torn down, so a thread
// still using a client while the process ends never meets a destroyed one.
ClientMap& Clients()
{
    static ClientMap* const map = new ClientMap();
    return *map;
}

// Gives an empty text for a code that has no entry or whose entry holds no text, so logging a
// failure cannot fail on the lookup.
std::string ClientText(std::int32_t code)
{
    const auto& table = ClientErrors::Errors();
    const auto entry = table.find(code);
    return entry != table.end() && entry->second ? *entry->second : std::string();
}

// Throws when no slot can be had, for OpenConnection. ExecuteCommand calls the library directly
// instead, because it reports that case as the OutOfMemory status.
Orvanel::RpcHandle* AllocSlot()
{
    Orvanel::RpcHandle* slot = Orvanel::AllocHandleSlot();
    if (!slot) {
        throw std::bad_alloc();
    }
    return slot;
}

// Gives a reply block back to the library however the copy ends.
class ReplyBlock {
public:
    // Takes over the block. Copying is deleted because two owners would free it twice.
    explicit ReplyBlock(void* block) noexcept : block_(block) {}
    ~ReplyBlock() { Orvanel::RpcUserFreeMem(block_); }
    ReplyBlock(const ReplyBlock&) = delete;
    ReplyBlock& operator=(const ReplyBlock&) = delete;

private:
    void* block_;
};

} // namespace

// Puts the known clients back into the unopened state; runs as a process reset callback.
void RpcClient::ResetCachedClients()
{
    // The pointers are copied out first so that the map's mutex is free again while each client
    // waits for its own lock and closes its connection. Lookups are not held up meanwhile.
    std::vector<std::shared_ptr<RpcClient>> clients;
    {
        ClientMap& map = Clients();
        std::lock_guard lock(map.mutex);
        for (const auto& [name, client] : map.clients) {
            clients.push_back(client);
        }
    }
    for (const auto& client : clients) {
        client->ResetForNewProcess();
    }
}

void RpcClient::ResetForNewProcess()
{
    // Nothing is logged: a line written now would cache the old client id again.
    std::lock_guard lock(lockObj);
    // The close needs the handles in both slots, so it comes before the slots are freed.
    if (connectionOpen) {
        (void)Orvanel::CloseRpcConnection(pBindingHandle, ppContextHandle);
        connectionOpen = false;
    }
    for (Orvanel::RpcHandle** slot : {&pBindingHandle, &ppContextHandle}) {
        Orvanel::FreeHandleSlot(*slot);
        *slot = nullptr;
    }
    // An empty ServerInfo, not none: none is what OpenConnection leaves when the library's text
    // cannot be read.
    serverInfo = ServerInfo();
    // Read at the next open: the package identity may not have been reset yet.
    clientIdStale = true;
}

// Gives null for an absent or empty name, else the one client of that name, made on the first
// request. The client is not opened here.
std::shared_ptr<RpcClient> RpcClient::GetClientForEndpoint(std::optional<std::string_view> rpcEndpoint)
{
    if (!rpcEndpoint || rpcEndpoint->empty()) {
        return nullptr;
    }
    // The comma expression registers the callback and yields true; as the initialiser of a static
    // it runs once, even if several threads arrive together.
    static const bool registered = (Platform::RegisterProcessReset(&RpcClient::ResetCachedClients), true);
    (void)registered;
    ClientMap& map = Clients();
    // Held while a new client is built, so two threads asking for the same new name get the same
    // client. If the constructor throws, nothing has been stored and a later call tries again.
    std::lock_guard lock(map.mutex);
    const auto found = map.clients.find(*rpcEndpoint);
    if (found != map.clients.end()) {
        return found->second;
    }
    std::shared_ptr<RpcClient> client(new RpcClient(std::string(*rpcEndpoint)));
    map.clients.emplace(client->endpoint, client);
    return client;
}

// LoggerFor reads the member endpoint because endpointName has been moved from; endpoint must
// therefore be declared before logger. A failure to read the package name leaves the constructor
// as an exception.
RpcClient::RpcClient(std::string endpointName)
    : endpoint(std::move(endpointName)), clientId(Platform::PackageIdentity::FamilyName()),
      logger(LoggerFor(endpoint))
{
}

RpcClient::~RpcClient()
{
    // A destructor is noexcept by default, so an exception that got out would end the process.
    try {
        CloseConnection();
    } catch (...) {
        ::Platform::LogCaughtException("RPC client: closing the connection to ", endpoint);
    }

}

std::int32_t RpcClient::OpenConnection()
{
    std::lock_guard lock(lockObj);
    // Slots are made when missing and stay after a failed open, ready for the next attempt;
    // CloseConnection or a reset frees them.
    if (!pBindingHandle) {
        pBindingHandle = AllocSlot();
    }
    if (!ppContextHandle) {
        ppContextHandle = AllocSlot();
    }
    // Opening an open client does nothing and counts as success.
    if (connectionOpen) {
        return 0;
    }
    if (clientIdStale) {
        // Cleared before the read, so a failed read is not repeated at each open but waits for the
        // next reset.
        clientIdStale = false;
        try {
            clientId = Platform::PackageIdentity::FamilyName();
        } catch (const std::exception&) {
            // No identity now: the id of before stays, as the constructor could not have made this client.
        }
    }

    // One element more than the size the library is told, which leaves room for the terminator set
    // below.
    std::array<char16_t, ServerInfoMaxSize + 1> buffer{};
    const std::int32_t status =
        Orvanel::OpenRpcConnection(Platform::Utf8ToUtf16(endpoint), Platform::Utf8ToUtf16(clientId),
                                   ServerInfoMaxSize, buffer.data(), pBindingHandle, ppContextHandle);
    // Read no further than the buffer, whatever the library wrote.
    buffer.back() = u'\0';
    // With an empty text the earlier server info stays as it was.
    if (status == 0 && buffer.front() != u'\0') {
        try {
            serverInfo = ServerInfoConverter::Deserialize(Platform::Utf16ToUtf8(std::u16string_view(buffer.data())));
        } catch (const std::exception& e) {
            logger.Error(std::string("Deserializing ServerInfo json failed with message: ") + e.what());
            // Unreadable server info does not fail the open: the client is left without info, but
            // the connection counts as open by the status alone.
            serverInfo.reset();
        }
    }
    connectionOpen = status == 0;
    logger.Info("RpcClient.OpenRpcConnection returning with status " + std::to_string(status));
    return status;
}

// The info is filled in on failure too, and then holds what the client knew before.
std::int32_t RpcClient::OpenConnection(std::optional<ServerInfo>& info)
{
    const std::int32_t status = OpenConnection();
    info = RpcServerInfo();
    return status;
}

// May be called on a client that was not opened: the status is then 0 and any slots left by a
// failed open are freed.
std::int32_t RpcClient::CloseConnection()
{
    std::lock_guard lock(lockObj);
    std::int32_t status = 0;
    if (connectionOpen) {
        status = Orvanel::CloseRpcConnection(pBindingHandle, ppContextHandle);
        // Cleared whatever the status, so a failed close is not tried again with the same handles.
        connectionOpen = false;
    }
    logger.Info("RpcClient.CloseRpcConnection returning with status " + std::to_string(status));
    // The slots are released after the native close, which reads them, and set to null so that the
    // next open makes new ones.
    if (pBindingHandle) {
        Orvanel::FreeHandleSlot(pBindingHandle);
        pBindingHandle = nullptr;
    }
    if (ppContextHandle) {
        Orvanel::FreeHandleSlot(ppContextHandle);
        ppContextHandle = nullptr;
    }
    return status;
}

std::int32_t RpcClient::ExecuteCommand(std::optional<std::string_view> serviceProvider, std::uint32_t command,
                                       std::optional<std::string_view> message, std::optional<std::string>& response)
{
    return ExecuteCommand(serviceProvider, command, message, RpcProgressCallback(), response);
}

// Returns 0 with the reply in response, or another status with response empty. That status is the
// library's own, or a ClientErrors code when the failure arose on this side. Library calls and
// conversions that throw a std::exception end as ExceptionMakingNativeCall instead of reaching the
// caller.
std::int32_t RpcClient::ExecuteCommand(std::optional<std::string_view> serviceProvider, std::uint32_t command,
                                       std::optional<std::string_view> message, const RpcProgressCallback& cb,
                                       std::optional<std::string>& response)
{
    response.reset();
    // An empty message is allowed, an absent one is not; the provider must be there and not empty.
    if (!serviceProvider || serviceProvider->empty() || !message) {
        logger.Error(ClientText(ClientErrors::NullParameter));
        return ClientErrors::NullParameter;
    }

    Orvanel::RpcHandle context = nullptr;
    {
        // Held just while the context handle is copied, so other threads need not wait for the
        // whole native call.
        std::lock_guard lock(lockObj);
        if (!connectionOpen) {
            logger.Error(ClientText(ClientErrors::ConnectionNotOpen));
            return ClientErrors::ConnectionNotOpen;
        }
        context = *ppContextHandle;
    }

    // Each call has a slot of its own, so commands running at the same time do not overwrite each
    // other's reply.
    Orvanel::RpcHandle* resultSlot = Orvanel::AllocHandleSlot();
    if (!resultSlot) {
        logger.Error(ClientText(ClientErrors::OutOfMemory));
        return ClientErrors::OutOfMemory;
    }

    std::int32_t status = 0;
    // The request may hold a secret: this copy is wiped on every path.
    std::u16string request;
    try {
        CommandCallback callback;
        if (cb) {
            // Exceptions of the caller's callback are logged and stop here, so they do not pass
            // through the library and the command goes on. As cb is captured by reference, the
            // wrapper must not run after this method has returned.
            callback = [this, &cb](const std::u16string& data) {
                try {
                    cb(Platform::Utf16ToUtf8(data));
                } catch (const std::exception& e) {
                    logger.Error(std::string("Supplied callback threw exception: ") + e.what());
                } catch (...) {
                    logger.Error("Supplied callback threw exception: unknown failure");
                }
            };
        }
        request = Platform::Utf8ToUtf16(*message);
        logger.Info("Calling NativeMethods.RpcExecuteCommand");
        status = Orvanel::RpcExecuteCommand(context, Platform::Utf8ToUtf16(*serviceProvider), command, request,
                                            callback, resultSlot);
        logger.Info("NativeMethods.RpcExecuteCommand returned");
        if (status == 0) {
            // The reply's address is taken out and the slot cleared, so the block has one owner,
            // the ReplyBlock below.
            const auto* reply = static_cast<const char16_t*>(*resultSlot);
            *resultSlot = nullptr;
            // Success without a reply is treated as a failure; the handler below turns it into a
            // status.
            if (!reply) {
                throw std::runtime_error("the library returned no reply");
            }
            // Takes hold before the conversion, so the block is given back even if the conversion
            // throws.
            ReplyBlock block(const_cast<char16_t*>(reply));
            response = Platform::Utf16ToUtf8(std::u16string_view(reply));
        } else {
            // The library's status goes to the caller unchanged.
            logger.Error("NativeMethods.RpcExecuteCommand returned with status " + std::to_string(status));
        }
    } catch (const std::exception& e) {
        // Replaces even a status of 0: if converting the reply fails, the caller sees an error
        // although the service may have carried out the command.
        status = ClientErrors::ExceptionMakingNativeCall;
        response.reset();
        logger.Error(ClientText(ClientErrors::ExceptionMakingNativeCall) + " - " + e.what());
    }
    // A caught std::exception comes through here as well, so the wipe and the release of the slot
    // are written once.
    Platform::SecureWipe(request);
    Orvanel::FreeHandleSlot(resultSlot);
    return status;
}

// Runs the blocking ExecuteCommand on a background thread and reports its status and reply
// together. The arguments are taken by value because the caller's own may be gone when the
// coroutine resumes.
Platform::Task<RpcClientResult> RpcClient::ExecuteCommandAsync(std::optional<std::string> serviceProvider,
                                                               std::uint32_t command,
                                                               std::optional<std::string> message,
                                                               RpcProgressCallback cb)
{
    // Keeps the client alive across the suspension; the client must already be owned by a
    // shared_ptr, as those from GetClientForEndpoint are.
    const std::shared_ptr<RpcClient> self = shared_from_this();
    // Set up before the first suspension, so the coroutine's copy of the message is wiped when the
    // coroutine ends, by return or by exception.
    Platform::ScopedSecureWipe wipe(message);
    co_await Platform::resume_background();
    RpcClientResult result;
    result.Status = self->ExecuteCommand(serviceProvider, command, message, cb, result.Message);
    co_return result;
}

Platform::Task<RpcClientResult> RpcClient::ExecuteCommandAsync(std::optional<std::string> serviceProvider,
                                                               std::uint32_t command,
                                                               std::optional<std::string> message)
{
    return ExecuteCommandAsync(std::move(serviceProvider), command, std::move(message), RpcProgressCallback());
}

std::optional<ServerInfo> RpcClient::RpcServerInfo() const
{
    // The copy is made under the lock, because an open or a reset on another thread may replace
    // the info.
    std::lock_guard lock(lockObj);
    return serverInfo;
}

} // namespace Norvik::Zodado::Client
