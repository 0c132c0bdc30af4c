/*
 * Runs one end of an app-service connection. Send numbers a message, parks an empty slot for it in
 * pending_ and waits; Deliver takes frames from the channel and either fills such a slot or hands
 * a request to the handlers. mutex_ is released before the channel or a handler is called, since
 * either may come straight back into this object. Close and PeerClosed both set closed_, which is
 * never cleared, and wake the waiting sends. A channel must be attached before the first Send,
 * which otherwise fails at once.
 */
#include "Platform/winrt/AppServiceCore.h"

#include "Platform/async/ThreadPool.h"
#include "Platform/json/JsonRead.h"

#include <limits>
#include <vector>

namespace Platform::Detail {

using Json = nlohmann::json;

namespace {
// The 17th request to arrive before any handler exists is dropped without a response, so its
// sender gets Failure when its wait ends.
constexpr std::size_t kWaitingRequestCap = 16;
}

AppServiceCore::~AppServiceCore()
{
    if (channel_) {
        channel_->Stop();
    }
}

void AppServiceCore::Attach(std::unique_ptr<AppServiceChannel> channel)
{
    std::shared_ptr<AppServiceChannel> attached(std::move(channel));
    {
        std::lock_guard lock(mutex_);
        channel_ = attached;
    }
    // The channel is stored before it starts, so a request delivered from Start can already be
    // answered through channel_. Start runs unlocked because Deliver takes mutex_.
    attached->Start();
}

bool AppServiceCore::Attached() const
{
    std::lock_guard lock(mutex_);
    return channel_ != nullptr;
}

void AppServiceCore::SetPeerFamily(std::string family)
{
    std::lock_guard lock(mutex_);
    peerFamily_ = std::move(family);
}

std::string AppServiceCore::PeerFamily() const
{
    std::lock_guard lock(mutex_);
    return peerFamily_;
}

bool AppServiceCore::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return channel_ && !closed_;
}

bool AppServiceCore::SendFrame(const Json& frame)
{
    std::shared_ptr<AppServiceChannel> channel;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || !channel_) {
            return false;
        }
        channel = channel_;
    }
    // Never under the lock: an in-process peer answers from inside Send.
    return channel->Send(frame);
}

void AppServiceCore::Deliver(const Json& frame)
{
    const auto op = JsonMemberAs<std::string>(frame, "op");
    const auto id = JsonMemberAs<std::uint64_t>(frame, "id");
    const Json* body = JsonMember(frame, "message");
    if (!op || !id || !body) {
        return;
    }
    auto message = ValueSet::FromJson(*body);
    if (!message) {
        return;
    }
    if (*op == "response") {
        {
            std::lock_guard lock(mutex_);
            const auto waiting = pending_.find(*id);
            // A slot is absent (unknown id, or a send that gave up), empty (still waiting) or
            // filled, and only an empty one takes an answer. With sends 1 and 2 waiting, a
            // response with id 2 fills slot 2 and leaves send 1 waiting.
            if (waiting == pending_.end() || waiting->second) {
                return; // late, unknown or repeated answers are dropped
            }
            waiting->second = std::move(*message);
        }
        // Waiting sends share this condition variable and each checks its own slot, so notify_one
        // could wake the wrong one.
        answered_.notify_all();
        return;
    }
    if (*op != "request") {
        return;
    }
    auto request = std::make_shared<AppServiceRequest>(weak_from_this(), *id, std::move(*message));
    std::vector<AppServiceRequestHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        if (requestHandlers_.empty()) {
            // A served connection reaches its task before the task subscribes.
            if (waitingRequests_.size() < kWaitingRequestCap) {
                waitingRequests_.push_back(request);
            }
            return;
        }
        // Copied out so that a handler may send, or add and remove handlers, without locking
        // mutex_ a second time.
        for (const auto& [token, handler] : requestHandlers_) {
            handlers.push_back(handler);
        }
    }
    for (const auto& handler : handlers) {
        handler(request);
    }
}

void AppServiceCore::PeerClosed()
{
    std::vector<AppServiceClosedHandler> handlers;
    {
        std::lock_guard lock(mutex_);
        // Also the once-only mark: a repeated call, or one after this end's own Close, raises
        // nothing.
        if (closed_) {
            return;
        }
        closed_ = true;
        for (const auto& [token, handler] : closedHandlers_) {
            handlers.push_back(handler);
        }
    }
    answered_.notify_all();
    for (const auto& handler : handlers) {
        handler(AppServiceClosedStatus::Completed);
    }
}

// Raises no ServiceClosed here, unlike PeerClosed, and still stops the channel when the other end
// closed first.
void AppServiceCore::Close()
{
    std::shared_ptr<AppServiceChannel> channel;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        channel = channel_;
    }
    answered_.notify_all();
    if (channel) {
        channel->Stop();
    }
}

Task<AppServiceResponse> AppServiceCore::Send(ValueSet message)
{
    // Keeps the core alive while the coroutine is suspended, even if the connection that started
    // it is gone.
    auto self = shared_from_this();
    std::uint64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || !channel_) {
            co_return AppServiceResponse{AppServiceResponseStatus::Failure, {}};
        }
        id = nextId_++;
        // The slot must exist before the frame leaves: an in-process peer can call Deliver from
        // inside SendFrame, and an answer without a slot is dropped.
        pending_.emplace(id, std::nullopt);
    }
    if (!SendFrame(Json{{"op", "request"}, {"id", id}, {"message", message.ToJson()}})) {
        std::lock_guard lock(mutex_);
        pending_.erase(id);
        co_return AppServiceResponse{AppServiceResponseStatus::Failure, {}};
    }
    // The wait for the answer holds a worker, not the caller's thread.
    co_await resume_background();
    std::optional<ValueSet> answer;
    {
        std::unique_lock lock(mutex_);
        GetClock().WaitFor(lock, answered_, kAppServiceResponseTimeout,
                           [&] { return closed_ || pending_[id].has_value(); });
        // The slot decides, not closed_: an answer stored just before a close still counts as
        // Success, while a time-out or a close without an answer leaves it empty. Erasing the id
        // is what makes a late response find nothing.
        answer = std::move(pending_[id]);
        pending_.erase(id);
    }
    if (!answer) {
        co_return AppServiceResponse{AppServiceResponseStatus::Failure, {}};
    }
    co_return AppServiceResponse{AppServiceResponseStatus::Success, std::move(*answer)};
}

bool AppServiceCore::Respond(std::uint64_t id, const ValueSet& message)
{
    return SendFrame(Json{{"op", "response"}, {"id", id}, {"message", message.ToJson()}});
}

AppServiceEventToken AppServiceCore::AddRequestHandler(AppServiceRequestHandler handler)
{
    std::vector<std::shared_ptr<AppServiceRequest>> waiting;
    AppServiceEventToken token = 0;
    {
        std::lock_guard lock(mutex_);
        token = nextToken_++;
        requestHandlers_.emplace(token, std::move(handler));
        // Taken under the same lock that registers the handler, so a request either is in this
        // batch or finds the handler in Deliver.
        waiting.swap(waitingRequests_);
    }
    if (!waiting.empty()) {
        // Not from inside the subscriber's own call: it may not be ready yet.
        ThreadPool::Instance().Post([self = shared_from_this(), waiting = std::move(waiting)] {
            for (const auto& request : waiting) {
                std::vector<AppServiceRequestHandler> handlers;
                {
                    std::lock_guard lock(self->mutex_);
                    if (self->closed_) {
                        return;
                    }
                    // Read anew for each request, so handlers added or removed in the meantime
                    // count.
                    for (const auto& [key, current] : self->requestHandlers_) {
                        handlers.push_back(current);
                    }
                }
                for (const auto& current : handlers) {
                    current(request);
                }
            }
        });
    }
    return token;
}

void AppServiceCore::RemoveRequestHandler(AppServiceEventToken token)
{
    std::lock_guard lock(mutex_);
    requestHandlers_.erase(token);
}

AppServiceEventToken AppServiceCore::AddClosedHandler(AppServiceClosedHandler handler)
{
    std::lock_guard lock(mutex_);
    // Request and closed handlers draw from one counter, but a token only works with its own kind:
    // if the request handler got 1 and this one 2, RemoveRequestHandler(2) erases nothing.
    const auto token = nextToken_++;
    closedHandlers_.emplace(token, std::move(handler));
    return token;
}

void AppServiceCore::RemoveClosedHandler(AppServiceEventToken token)
{
    std::lock_guard lock(mutex_);
    closedHandlers_.erase(token);
}

} // namespace Platform::Detail
