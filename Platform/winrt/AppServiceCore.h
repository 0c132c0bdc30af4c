// Inside of an app-service connection: the pending sends, the handlers and
// the channel that carries frames to the other end.
#pragma once

#include "Platform/winrt/AppServiceConnection.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace Platform::Detail {

class AppServiceChannel {
public:
    virtual ~AppServiceChannel() = default;
    // Begins delivering frames to the core, once it holds the channel.
    virtual void Start() {}
    [[nodiscard]] virtual bool Send(const nlohmann::json& frame) = 0;
    // Tells the other end; no frame arrives afterwards. Idempotent.
    virtual void Stop() = 0;
};

class AppServiceCore : public std::enable_shared_from_this<AppServiceCore> {
public:
    explicit AppServiceCore(std::string peerFamily) : peerFamily_(std::move(peerFamily)) {}
    ~AppServiceCore();

    void Attach(std::unique_ptr<AppServiceChannel> channel);
    // Whether a channel was ever attached (a core is used for one connection).
    bool Attached() const;
    void SetPeerFamily(std::string family);

    // A frame from the other end. Malformed frames are dropped.
    void Deliver(const nlohmann::json& frame);
    // The other end went away.
    void PeerClosed();
    // This end closes.
    void Close();

    Task<AppServiceResponse> Send(ValueSet message);
    [[nodiscard]] bool Respond(std::uint64_t id, const ValueSet& message);

    AppServiceEventToken AddRequestHandler(AppServiceRequestHandler handler);
    void RemoveRequestHandler(AppServiceEventToken token);
    AppServiceEventToken AddClosedHandler(AppServiceClosedHandler handler);
    void RemoveClosedHandler(AppServiceEventToken token);

    std::string PeerFamily() const;
    bool IsOpen() const;

private:
    [[nodiscard]] bool SendFrame(const nlohmann::json& frame);

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::string peerFamily_;
    std::shared_ptr<AppServiceChannel> channel_;
    bool closed_ = false;
    std::uint64_t nextId_ = 1;
    AppServiceEventToken nextToken_ = 1;
    std::map<std::uint64_t, std::optional<ValueSet>> pending_;
    std::map<AppServiceEventToken, AppServiceRequestHandler> requestHandlers_;
    // Requests that came before any handler: the first handler gets them.
    std::vector<std::shared_ptr<AppServiceRequest>> waitingRequests_;
    std::map<AppServiceEventToken, AppServiceClosedHandler> closedHandlers_;
};

} // namespace Platform::Detail
