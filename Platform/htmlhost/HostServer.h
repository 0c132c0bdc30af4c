// The page host's server: one event loop thread serves every connection on
// 127.0.0.1, so an idle connection or an open event stream costs no thread,
// and holds every peer to HostLimits before anything else looks at it. What
// a request asks of the product (page calls, page files, the page handlers)
// runs on a few call threads apart from the loop, which never waits for
// them: their answer goes back to the loop when it comes.
//
// Threads: the loop owns the connections; Handlers run on it and must not
// block. RunJob, WakeStreams and HostReply may be used from any thread.
// Stop closes every connection (each stream ends), then waits until every
// job handed out has run and its answer reached the loop.
#pragma once

#include "Platform/htmlhost/RequestReader.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class ConnectionHome;
class HostConnection;
class HostServerLoop;

struct HostResponse {
    unsigned status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;
};

// An event stream's source and end, both called on the loop.
struct HostStream {
    // Whenever the stream can write: what it sends now ("" for nothing yet).
    std::function<std::string()> take;
    // Once: the stream's connection closed, or had closed when it came.
    std::function<void()> ended;
};

// How a request is answered, once: any thread, now or later. An answer for a
// connection that has closed is dropped; a stream for one ends at once.
class HostReply {
public:
    void Answer(HostResponse response) const;
    void Stream(HostStream stream) const;

private:
    friend class HostConnection;
    HostReply(std::weak_ptr<HostConnection> connection, ConnectionHome* home)
        : connection_(std::move(connection)), home_(home)
    {
    }
    std::weak_ptr<HostConnection> connection_;
    ConnectionHome* home_;
};

class HostServer {
public:
    struct Handlers {
        // With the header read: 0 to read the body, or the status that refuses the request.
        std::function<unsigned(const HostRequest& header)> admit;
        // With the whole request.
        std::function<void(HostRequest request, HostReply reply)> serve;
        // The longest body admit lets through.
        std::size_t maxBodyBytes = 0;
    };

    HostServer();
    ~HostServer();
    HostServer(const HostServer&) = delete;
    HostServer& operator=(const HostServer&) = delete;

    // Binds a free port of 127.0.0.1 and starts the loop and the call
    // threads; false when no port could be bound.
    [[nodiscard]] bool Start(Handlers handlers);
    int Port() const { return port_; }

    // Runs `job` on a call thread, also while stopping.
    void RunJob(std::function<void()> job);
    // Every open stream takes what is ready for it.
    void WakeStreams();
    // From the start of Stop on.
    bool Stopping() const;
    void Stop();

private:
    std::unique_ptr<HostServerLoop> loop_;
    int port_ = 0;
};

} // namespace Platform
