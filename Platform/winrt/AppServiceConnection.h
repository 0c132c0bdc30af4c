// App-service connections: a string-keyed message (ValueSet) sent to the other
// end, whose RequestReceived handler answers it once. Either end may send.
//
// The package serves an app service at <root>/appservices/<family>/<name>
// (AppServiceListener); a caller opens it with the package's family name and
// the service name, and the serving side learns the caller's family name.
// Frames are JSON messages over the pipes layer's message-mode sockets:
//   {"op":"open","service":...,"family":...} -> {"op":"opened"}
//   {"op":"request","id":N,"message":{...}}  -> {"op":"response","id":N,"message":{...}}
// Tests use CreateInProcessPair, which delivers the same frames without sockets.
//
// SendMessageAsync never throws: without an answer within the response
// time-out on the process clock, or once either end closed, it completes with
// AppServiceResponseStatus::Failure and an empty message.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/Clock.h"
#include "Platform/winrt/ValueSet.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Platform {

enum class AppServiceConnectionStatus { Success, AppNotInstalled, AppUnavailable, AppServiceUnavailable, Unknown };
enum class AppServiceResponseStatus { Success, Failure, ResourceLimitsExceeded, Unknown };
enum class AppServiceClosedStatus { Completed, Canceled, ResourceLimitsExceeded, Unknown };

inline constexpr Milliseconds kAppServiceResponseTimeout = std::chrono::seconds(25);
inline constexpr Milliseconds kAppServiceOpenTimeout = std::chrono::seconds(5);

struct AppServiceResponse {
    AppServiceResponseStatus Status = AppServiceResponseStatus::Unknown;
    ValueSet Message;
};

namespace Detail {
class AppServiceCore;
}

// One received message; the first response sent wins, later ones fail.
class AppServiceRequest {
public:
    AppServiceRequest(std::weak_ptr<Detail::AppServiceCore> core, std::uint64_t id, ValueSet message);

    const ValueSet& Message() const { return message_; }
    Task<AppServiceResponseStatus> SendResponseAsync(const ValueSet& response);

private:
    std::weak_ptr<Detail::AppServiceCore> core_;
    std::uint64_t id_;
    ValueSet message_;
    std::atomic<bool> answered_{false};
};

using AppServiceRequestHandler = std::function<void(const std::shared_ptr<AppServiceRequest>&)>;
using AppServiceClosedHandler = std::function<void(AppServiceClosedStatus)>;
using AppServiceEventToken = std::uint64_t;

class AppServiceConnection {
public:
    // A caller's connection, to be named and opened.
    AppServiceConnection();
    // Closes the connection.
    ~AppServiceConnection();
    AppServiceConnection(const AppServiceConnection&) = delete;
    AppServiceConnection& operator=(const AppServiceConnection&) = delete;

    void AppServiceName(std::string name) { serviceName_ = std::move(name); }
    const std::string& AppServiceName() const { return serviceName_; }
    void PackageFamilyName(std::string family) { familyName_ = std::move(family); }
    const std::string& PackageFamilyName() const { return familyName_; }

    // Connects to the named service of the named package, announcing this
    // process's package family (empty without identity). AppNotInstalled: no
    // such package serves anything; AppServiceUnavailable: it does not serve
    // that name (or the names are no plain names); AppUnavailable: it did not
    // take the connection in time.
    Task<AppServiceConnectionStatus> OpenAsync();

    Task<AppServiceResponse> SendMessageAsync(const ValueSet& message);

    // Handlers run on the connection's reader thread (the sender's thread for
    // an in-process pair). Remove them before what they refer to goes away.
    AppServiceEventToken AddRequestReceived(AppServiceRequestHandler handler);
    void RemoveRequestReceived(AppServiceEventToken token);
    // Raised once when the other end closes.
    AppServiceEventToken AddServiceClosed(AppServiceClosedHandler handler);
    void RemoveServiceClosed(AppServiceEventToken token);

    // The family name the other end announced (serving side), or the one
    // opened (calling side).
    std::string CallerPackageFamilyName() const;

    // Ends the connection; the other end's pending sends fail and its
    // ServiceClosed is raised. Idempotent.
    void Close();
    bool IsOpen() const;

    // {serving end, calling end} of one connection without sockets.
    static std::pair<std::shared_ptr<AppServiceConnection>, std::shared_ptr<AppServiceConnection>>
    CreateInProcessPair(std::string serviceName, std::string servingFamily, std::string callingFamily);

    // For the listener.
    explicit AppServiceConnection(std::shared_ptr<Detail::AppServiceCore> core);

private:
    std::string serviceName_;
    std::string familyName_;
    std::shared_ptr<Detail::AppServiceCore> core_;
};

// The package's side: takes the connections callers open to one service.
class AppServiceListener {
public:
    // Serves `serviceName` of this process's package. Nullptr when the name is
    // no plain name, there is no identity or another process serves it.
    static std::unique_ptr<AppServiceListener> Create(std::string_view serviceName);
    ~AppServiceListener();

    // The next caller that opened this service; nullptr after `timeout` on the
    // process clock or once Stop() was called.
    std::shared_ptr<AppServiceConnection> Accept(Milliseconds timeout);
    void Stop();

private:
    struct Impl;
    explicit AppServiceListener(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace Platform
