/*
 * Carries JSON frames between two app-service cores, over a socket or directly within the process.
 * On the socket, a reader thread turns each message into a frame and delivers it to the core,
 * while senders write under a mutex. The end of the stream, a bad frame or a delivery that throws
 * makes the reader close the connection. Both channels hold a core only weakly, so a channel does
 * not keep one alive.
 */
#include "Platform/winrt/AppServiceChannels.h"

#include "Platform/core/FailureText.h"
#include "Platform/core/LastError.h"
#include "Platform/json/JsonParse.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform::Detail {

using Json = nlohmann::json;

// False for a frame over the cap, which is refused before any byte is written.
bool WriteFrame(PipeConnection& pipe, const Json& frame)
{
    const std::string text = frame.dump();
    return text.size() <= kAppServiceFrameCap && pipe.Write(text);
}

std::optional<Json> ReadFrame(PipeConnection& pipe, Milliseconds timeout)
{
    std::string text;
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        std::size_t got = 0;
        // A message larger than the buffer comes in pieces, each but the last reported as
        // ERROR_MORE_DATA: 150000 bytes can arrive as 65536, 65536 and 18928. The timeout applies
        // to each read, not to the whole frame.
        const bool whole = pipe.Read(buffer, got, timeout);
        if (!whole && GetLastError() != ERROR_MORE_DATA) {
            return std::nullopt;
        }
        text.append(reinterpret_cast<const char*>(buffer.data()), got);
        if (text.size() > kAppServiceFrameCap) {
            return std::nullopt;
        }
        if (whole) {
            break;
        }
    }
    Json frame = ParseJsonOrDiscarded<Json>(text);
    if (!frame.is_object()) {
        return std::nullopt;
    }
    return frame;
}

namespace {

// Shared by the channel and its reader, so a detached reader still has a pipe after the channel is
// gone.
struct SocketState {
    explicit SocketState(std::unique_ptr<PipeConnection> connection) : pipe(std::move(connection)) {}
    std::unique_ptr<PipeConnection> pipe;
    std::mutex writeMutex;
};

class SocketChannel final : public AppServiceChannel {
public:
    SocketChannel(std::unique_ptr<PipeConnection> pipe, std::weak_ptr<AppServiceCore> core)
        : state_(std::make_shared<SocketState>(std::move(pipe))), core_(std::move(core))
    {
    }

    void Start() override
    {
        std::lock_guard lock(stopMutex_);
        if (started_) {
            return;
        }
        started_ = true;
        // The reader keeps only the socket and a weak link to the core, so the
        // core may go away (even from inside a handler) while it runs.
        reader_ = std::thread([state = state_, core = core_] {
            for (;;) {
                const auto frame = ReadFrame(*state->pipe, kPipeWaitForever);
                // Locked only after the wait; a strong reference held during the read would keep
                // the core alive for as long as the peer is silent.
                const auto owner = core.lock();
                if (!owner) {
                    return;
                }
                if (!frame) {
                    // Closed, or a frame that is no JSON object: either way the end of it.
                    owner->PeerClosed();
                    state->pipe->Shutdown();
                    return;
                }
                try {
                    owner->Deliver(*frame);
                } catch (...) {
                    // A frame that a handler cannot take costs this connection only.
                    LogCaughtException("App service: a frame from ", owner->PeerFamily());
                    owner->PeerClosed();
                    state->pipe->Shutdown();
                    return;
                }
            }
        });
    }

    ~SocketChannel() override { Stop(); }

    bool Send(const Json& frame) override
    {
        // One frame at a time, so parts of two senders' frames cannot mix.
        std::lock_guard lock(state_->writeMutex);
        return WriteFrame(*state_->pipe, frame);
    }

    void Stop() override
    {
        // Must come before the join: the reader waits without a time limit, and shutting the pipe
        // down is what ends that wait.
        state_->pipe->Shutdown();
        std::lock_guard lock(stopMutex_);
        if (!reader_.joinable()) {
            return;
        }
        // A thread cannot join itself, so a stop made on the reader thread has to detach it.
        if (reader_.get_id() == std::this_thread::get_id()) {
            reader_.detach(); // closed by a handler: the reader ends on its own
        } else {
            reader_.join();
        }
    }

private:
    std::shared_ptr<SocketState> state_;
    std::weak_ptr<AppServiceCore> core_;
    std::mutex stopMutex_;
    bool started_ = false;
    std::thread reader_;
};

class InProcessChannel final : public AppServiceChannel {
public:
    explicit InProcessChannel(std::weak_ptr<AppServiceCore> peer) : peer_(std::move(peer)) {}

    // Calls the peer's Deliver on the sender's own thread, with no reader thread or queue in
    // between.
    bool Send(const Json& frame) override
    {
        if (stopped_) {
            return false;
        }
        const auto peer = peer_.lock();
        if (!peer || !peer->IsOpen()) {
            return false;
        }
        // Through text, as over a socket, so both carriers accept the same frames.
        peer->Deliver(Json::parse(frame.dump()));
        return true;
    }

    void Stop() override
    {
        // Only the first stop tells the peer; repeated or nested stops end here.
        if (stopped_.exchange(true)) {
            return;
        }
        if (const auto peer = peer_.lock()) {
            peer->PeerClosed();
        }
    }

private:
    std::weak_ptr<AppServiceCore> peer_;
    std::atomic<bool> stopped_{false};
};

} // namespace

std::unique_ptr<AppServiceChannel> MakeSocketChannel(std::unique_ptr<PipeConnection> pipe,
                                                     std::weak_ptr<AppServiceCore> core)
{
    return std::make_unique<SocketChannel>(std::move(pipe), std::move(core));
}

std::unique_ptr<AppServiceChannel> MakeInProcessChannel(std::weak_ptr<AppServiceCore> peer)
{
    return std::make_unique<InProcessChannel>(std::move(peer));
}

} // namespace Platform::Detail
