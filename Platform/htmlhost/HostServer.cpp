/*
 * Accepts loopback connections on a single io_context thread, keeps each in a table until it
 * closes, and runs jobs on a thread pool so that the loop goes on serving. Replies and wake-ups
 * from other threads are posted to the loop, which is why the connection table needs no lock.
 * Start binds before the loop thread exists; Stop posts the closing of everything, lets go of the
 * loop's work guard, then joins the loop and after it the pool.
 */
#include "Platform/htmlhost/HostServer.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/htmlhost/HostConnection.h"
#include "Platform/htmlhost/HostLimits.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <exception>
#include <thread>
#include <unordered_map>

namespace Platform {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// After the system refused a connection (no descriptors left), the loop
// waits this long before it asks for the next.
constexpr std::chrono::milliseconds AcceptPause{100};

constexpr std::string_view NoRoomAnswer = "HTTP/1.1 503 Service Unavailable\r\n"
                                          "Content-Length: 0\r\n"
                                          "Connection: close\r\n\r\n";

} // namespace

// Once Run has started the thread, the acceptor, the table and the log are used on the loop alone.
// Other threads reach it by posting work or through the two atomics.
class HostServerLoop final : public ConnectionHome {
public:
    explicit HostServerLoop(HostServer::Handlers handlers) : handlers_(std::move(handlers)) {}

    bool Bind(int& port)
    {
        error_code error;
        // Port 0 asks the system for a free port; the number it chose is read back after listen.
        const asio::ip::tcp::endpoint endpoint(asio::ip::address_v4::loopback(), 0);
        acceptor_.open(endpoint.protocol(), error);
        if (!error) {
            acceptor_.bind(endpoint, error);
        }
        if (!error) {
            acceptor_.listen(asio::socket_base::max_listen_connections, error);
        }
        if (error) {
            return false;
        }
        port = acceptor_.local_endpoint(error).port();
        return !error;
    }

    void Run()
    {
        Accept();
        thread_ = std::thread([this] {
            // A handler that throws costs its own connection, never the host.
            for (;;) {
                // An exception leaves run() but does not stop the io_context, so calling run()
                // again resumes with the next handler. A normal return means that no work and no
                // guard is left.
                try {
                    io_.run();
                    return;
                } catch (const std::exception& failure) {
                    OutputDebugText(std::string("page host: a request failed: ") + failure.what());
                }
            }
        });
    }

    void RunJob(std::function<void()> job)
    {
        // The loop runs until every job handed out has run.
        asio::post(calls_, [work = asio::make_work_guard(io_), job = std::move(job)] {
            // An exception leaving a job would end the process, as nothing above a pool thread's
            // handler catches it.
            try {
                job();
            } catch (const std::exception& failure) {
                OutputDebugText(std::string("page host: a page's work failed: ") + failure.what());
            } catch (...) {
                OutputDebugText("page host: a page's work failed");
            }
        });
    }

    void WakeStreams()
    {
        // Wake-ups are merged: ten calls before the loop gets here cost one pass over the
        // connections.
        if (wakeQueued_.exchange(true)) {
            return;
        }
        asio::post(io_, [this] {
            // Cleared before the pass, so that an event queued while it runs posts another one.
            // Cleared afterwards, an event for a stream already visited could wait unseen.
            wakeQueued_ = false;
            for (const auto& [raw, connection] : open_) {
                connection->Wake();
            }
        });
    }

    bool Stopping() const { return stopping_; }

    void Stop()
    {
        // Not joinable means never run or already stopped, so a second Stop does nothing.
        if (!thread_.joinable()) {
            return;
        }
        stopping_ = true;
        asio::post(io_, [this] {
            error_code ignored;
            acceptor_.close(ignored);
            acceptPause_.cancel();
            // Close leads to Closed, which erases from open_ and would break a loop over it. The
            // copy also holds each connection while it closes.
            const auto all = open_;
            for (const auto& [raw, connection] : all) {
                connection->Close();
            }
            work_.reset();
        });
        // The loop goes first: each unfinished job holds a work guard, so run() returns after the
        // jobs are done and their posted answers handled. The pool must still be running for that.
        thread_.join();
        calls_.join();
    }

    unsigned Admit(const HostRequest& header) override { return handlers_.admit(header); }
    void Serve(HostRequest request, HostReply reply) override { handlers_.serve(std::move(request), std::move(reply)); }
    std::size_t MaxBodyBytes() const override { return handlers_.maxBodyBytes; }
    void Closed(HostConnection& connection) override { open_.erase(&connection); }
    void Note(LimitKind kind) override { log_.Note(kind); }
    void Post(std::function<void()> work) override { asio::post(io_, std::move(work)); }

private:
    void Accept()
    {
        acceptor_.async_accept([this](const error_code& error, asio::ip::tcp::socket socket) {
            // An accept may have completed just before the acceptor closed, with no error to show
            // for it, hence the is_open test.
            if (!acceptor_.is_open() || error == asio::error::operation_aborted) {
                return;
            }
            if (error) {
                log_.Note(LimitKind::AcceptFailed);
                // Asking again at once would most likely fail again and keep the loop spinning.
                acceptPause_.expires_after(AcceptPause);
                acceptPause_.async_wait([this](const error_code& paused) {
                    // Stop cancels the timer, which arrives here as an error and ends the chain of
                    // accepts.
                    if (!paused) {
                        Accept();
                    }
                });
                return;
            }
            Take(std::move(socket));
            Accept();
        });
    }

    void Take(asio::ip::tcp::socket socket)
    {
        if (open_.size() >= HostLimits::MaxConnections && !MakeRoom()) {
            log_.Note(LimitKind::RefusedForRoom);
            error_code ignored;
            // Non-blocking, so that a peer that does not read cannot hold up the loop. The answer
            // is sent if it fits, and the socket closes either way.
            socket.non_blocking(true, ignored);
            socket.write_some(asio::buffer(NoRoomAnswer), ignored);
            socket.close(ignored);
            return;
        }
        auto connection = std::make_shared<HostConnection>(std::move(socket), *this);
        // Entered before Start, so that a connection closing early finds its entry to erase.
        open_.emplace(connection.get(), connection);
        connection->Start();
    }

    // Closes the connection idle the longest; false when none is idle.
    bool MakeRoom()
    {
        // Holds the chosen connection through Close, which takes its entry out of the table.
        std::shared_ptr<HostConnection> oldest;
        for (const auto& [raw, connection] : open_) {
            if (connection->Idle() && (!oldest || connection->IdleSince() < oldest->IdleSince())) {
                oldest = connection;
            }
        }
        if (!oldest) {
            return false;
        }
        log_.Note(LimitKind::DroppedForRoom);
        oldest->Close();
        return true;
    }

    // Destroyed last: every connection, timer and pending handler uses it.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    asio::ip::tcp::acceptor acceptor_{io_};
    HostTimer acceptPause_{io_};
    asio::thread_pool calls_{HostLimits::CallThreads};
    HostServer::Handlers handlers_;
    std::unordered_map<HostConnection*, std::shared_ptr<HostConnection>> open_;
    LimitLog log_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> wakeQueued_{false};
    std::thread thread_;
};

void HostReply::Answer(HostResponse response) const
{
    home_->Post([connection = connection_, response = std::move(response)]() mutable {
        if (auto open = connection.lock()) {
            open->Answer(std::move(response));
        }
    });
}

void HostReply::Stream(HostStream stream) const
{
    home_->Post([connection = connection_, stream = std::move(stream)]() mutable {
        if (auto open = connection.lock()) {
            open->Stream(std::move(stream));
        } else if (stream.ended) {
            // The source still has to learn that its stream is over, or it would keep what it
            // holds for it.
            stream.ended();
        }
    });
}

HostServer::HostServer() = default;

HostServer::~HostServer() { Stop(); }

bool HostServer::Start(Handlers handlers)
{
    auto loop = std::make_unique<HostServerLoop>(std::move(handlers));
    int port = 0;
    if (!loop->Bind(port)) {
        return false;
    }
    // Set before Run creates the thread, so that a handler on the loop can read the port.
    port_ = port;
    // Handlers may call RunJob or WakeStreams as soon as the loop runs, and both need loop_ in
    // place. After a failed bind it stays as it was and no thread was started.
    loop_ = std::move(loop);
    loop_->Run();
    return true;
}

void HostServer::RunJob(std::function<void()> job)
{
    if (loop_) {
        loop_->RunJob(std::move(job));
    }
}

void HostServer::WakeStreams()
{
    if (loop_) {
        loop_->WakeStreams();
    }
}

bool HostServer::Stopping() const { return loop_ && loop_->Stopping(); }

void HostServer::Stop()
{
    if (loop_) {
        loop_->Stop();
    }
}

} // namespace Platform
