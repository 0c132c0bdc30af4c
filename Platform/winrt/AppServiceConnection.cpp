/*
 * Opens, accepts and pairs app-service connections; messages are handled by the core that a
 * connection holds. A caller connects to the socket at the service's path and sends an open frame,
 * the listener checks it and replies opened, and each side then attaches a socket channel to its
 * core. The handshake has to end before that, because the channel's reader takes whatever arrives
 * on the pipe. Opening and responding do their work on the calling thread and return tasks that
 * are already finished.
 */
#include "Platform/winrt/AppServiceConnection.h"

#include "Platform/core/StateRoot.h"
#include "Platform/json/JsonRead.h"
#include "Platform/pipes/NamedPipeClient.h"
#include "Platform/pipes/NamedPipeServer.h"
#include "Platform/winrt/AppServiceChannels.h"
#include "Platform/winrt/AppServiceCore.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <system_error>

namespace Platform {

using Json = nlohmann::json;

AppServiceRequest::AppServiceRequest(std::weak_ptr<Detail::AppServiceCore> core, std::uint64_t id, ValueSet message)
    : core_(std::move(core)), id_(id), message_(std::move(message))
{
}

Task<AppServiceResponseStatus> AppServiceRequest::SendResponseAsync(const ValueSet& response)
{
    const auto core = core_.lock();
    // A request can be answered once: the exchange marks it before the response is sent, so a send
    // that fails uses up the attempt too. When the core is gone, the request is not marked.
    if (!core || answered_.exchange(true)) {
        return Task<AppServiceResponseStatus>::FromResult(AppServiceResponseStatus::Failure);
    }
    return Task<AppServiceResponseStatus>::FromResult(core->Respond(id_, response) ? AppServiceResponseStatus::Success
                                                                                   : AppServiceResponseStatus::Failure);
}

namespace {

// Caller and listener both build the path here, so they meet at
// StateRoot()/appservices/family/service. No path comes back when PlainStateName turns either name
// down.
std::optional<std::filesystem::path> ServicePath(std::string_view family, std::string_view service)
{
    const auto familyName = PlainStateName(family);
    const auto serviceName = PlainStateName(service);
    if (!familyName || !serviceName) {
        return std::nullopt;
    }
    return StateRoot() / "appservices" / *familyName / *serviceName;
}

std::string OwnFamily() { return PackageIdentity::HasIdentity() ? PackageIdentity::FamilyName() : std::string(); }

} // namespace

AppServiceConnection::AppServiceConnection() = default;

AppServiceConnection::AppServiceConnection(std::shared_ptr<Detail::AppServiceCore> core) : core_(std::move(core)) {}

AppServiceConnection::~AppServiceConnection() { Close(); }

// Blocks while connecting and again while waiting for the reply, each with kAppServiceOpenTimeout.
// No folder for the family means AppNotInstalled; no connection, or a name that gives no path,
// AppServiceUnavailable; a failed handshake, AppUnavailable.
Task<AppServiceConnectionStatus> AppServiceConnection::OpenAsync()
{
    const auto path = ServicePath(familyName_, serviceName_);
    if (!path) {
        return Task<AppServiceConnectionStatus>::FromResult(AppServiceConnectionStatus::AppServiceUnavailable);
    }
    std::error_code ignored;
    if (!std::filesystem::is_directory(path->parent_path(), ignored)) {
        return Task<AppServiceConnectionStatus>::FromResult(AppServiceConnectionStatus::AppNotInstalled);
    }
    auto pipe = ConnectSocketPath(*path, PipeMode::Message, kAppServiceOpenTimeout);
    if (!pipe) {
        return Task<AppServiceConnectionStatus>::FromResult(AppServiceConnectionStatus::AppServiceUnavailable);
    }
    if (!Detail::WriteFrame(*pipe, Json{{"op", "open"}, {"service", serviceName_}, {"family", OwnFamily()}})) {
        return Task<AppServiceConnectionStatus>::FromResult(AppServiceConnectionStatus::AppUnavailable);
    }
    const auto opened = Detail::ReadFrame(*pipe, kAppServiceOpenTimeout);
    if (!opened || JsonMemberAs<std::string>(*opened, "op") != "opened") {
        return Task<AppServiceConnectionStatus>::FromResult(AppServiceConnectionStatus::AppUnavailable);
    }
    // Handlers added before opening stay with the connection.
    if (!core_ || core_->Attached()) {
        // A core already attached is closed and replaced, and handlers added to it are not carried
        // over to the new one.
        if (core_) {
            core_->Close();
        }
        core_ = std::make_shared<Detail::AppServiceCore>(familyName_);
    }
    // The family name may have been set after an early handler created the core, so the core is
    // told again.
    core_->SetPeerFamily(familyName_);
    core_->Attach(Detail::MakeSocketChannel(std::move(pipe), core_));
    return Task<AppServiceConnectionStatus>::FromResult(AppServiceConnectionStatus::Success);
}

Task<AppServiceResponse> AppServiceConnection::SendMessageAsync(const ValueSet& message)
{
    if (!core_) {
        return Task<AppServiceResponse>::FromResult(AppServiceResponse{AppServiceResponseStatus::Failure, {}});
    }
    return core_->Send(message);
}

AppServiceEventToken AppServiceConnection::AddRequestReceived(AppServiceRequestHandler handler)
{
    // Handlers may come before OpenAsync, which then attaches this same core.
    if (!core_) {
        core_ = std::make_shared<Detail::AppServiceCore>(familyName_);
    }
    return core_->AddRequestHandler(std::move(handler));
}

void AppServiceConnection::RemoveRequestReceived(AppServiceEventToken token)
{
    if (core_) {
        core_->RemoveRequestHandler(token);
    }
}

AppServiceEventToken AppServiceConnection::AddServiceClosed(AppServiceClosedHandler handler)
{
    if (!core_) {
        core_ = std::make_shared<Detail::AppServiceCore>(familyName_);
    }
    return core_->AddClosedHandler(std::move(handler));
}

void AppServiceConnection::RemoveServiceClosed(AppServiceEventToken token)
{
    if (core_) {
        core_->RemoveClosedHandler(token);
    }
}

// On an accepted connection this is the family from the caller's open frame; on one that opened a
// service, the service's family.
std::string AppServiceConnection::CallerPackageFamilyName() const { return core_ ? core_->PeerFamily() : familyName_; }

void AppServiceConnection::Close()
{
    // The core itself is kept, so handlers can still be removed after closing.
    if (core_) {
        core_->Close();
    }
}

bool AppServiceConnection::IsOpen() const { return core_ && core_->IsOpen(); }

std::pair<std::shared_ptr<AppServiceConnection>, std::shared_ptr<AppServiceConnection>>
AppServiceConnection::CreateInProcessPair(std::string serviceName, std::string servingFamily,
                                          std::string callingFamily)
{
    // The names cross over, as a core is given the family of its peer: with serving A and calling
    // B, the serving core gets B and the calling core A. Both cores must exist before the
    // channels, which each point at the other one.
    auto servingCore = std::make_shared<Detail::AppServiceCore>(callingFamily);
    auto callingCore = std::make_shared<Detail::AppServiceCore>(servingFamily);
    servingCore->Attach(Detail::MakeInProcessChannel(callingCore));
    callingCore->Attach(Detail::MakeInProcessChannel(servingCore));
    auto serving = std::make_shared<AppServiceConnection>(servingCore);
    auto calling = std::make_shared<AppServiceConnection>(callingCore);
    serving->AppServiceName(serviceName);
    // Both ends carry the serving family here, because this name tells whose service it is, not
    // who is at the other end.
    serving->PackageFamilyName(servingFamily);
    calling->AppServiceName(std::move(serviceName));
    calling->PackageFamilyName(std::move(servingFamily));
    return {serving, calling};
}

struct AppServiceListener::Impl {
    std::string serviceName;
    std::unique_ptr<NamedPipeServer> server;
};

AppServiceListener::AppServiceListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AppServiceListener::~AppServiceListener() = default;

std::unique_ptr<AppServiceListener> AppServiceListener::Create(std::string_view serviceName)
{
    if (!PackageIdentity::HasIdentity()) {
        return nullptr;
    }
    const auto path = ServicePath(PackageIdentity::FamilyName(), serviceName);
    if (!path) {
        return nullptr;
    }
    auto server = NamedPipeServer::CreateAtPath(*path, PipeMode::Message);
    if (!server) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Kept as given, not as PlainStateName returns it, because Accept compares it with the name
    // the caller sends.
    impl->serviceName = std::string(serviceName);
    impl->server = std::move(server);
    return std::unique_ptr<AppServiceListener>(new AppServiceListener(std::move(impl)));
}

std::shared_ptr<AppServiceConnection> AppServiceListener::Accept(Milliseconds timeout)
{
    for (;;) {
        // The timeout bounds each wait for a caller; after a dropped caller a new wait begins in
        // full.
        auto pipe = impl_->server->Accept(timeout);
        if (!pipe) {
            return nullptr;
        }
        const auto open = Detail::ReadFrame(*pipe, kAppServiceOpenTimeout);
        if (!open) {
            continue;
        }
        // The family may be empty, as a caller without an identity sends it, but must be present.
        // Writing the reply is the last test, so opened goes only to a caller that passed the
        // others.
        auto family = JsonMemberAs<std::string>(*open, "family");
        // A caller that does not open this service properly is dropped unseen.
        if (JsonMemberAs<std::string>(*open, "op") != "open" ||
            JsonMemberAs<std::string>(*open, "service") != impl_->serviceName || !family ||
            !Detail::WriteFrame(*pipe, Json{{"op", "opened"}})) {
            continue;
        }
        auto core = std::make_shared<Detail::AppServiceCore>(std::move(*family));
        core->Attach(Detail::MakeSocketChannel(std::move(pipe), core));
        auto connection = std::make_shared<AppServiceConnection>(core);
        connection->AppServiceName(impl_->serviceName);
        connection->PackageFamilyName(PackageIdentity::FamilyName());
        return connection;
    }
}

void AppServiceListener::Stop() { impl_->server->Stop(); }

} // namespace Platform
