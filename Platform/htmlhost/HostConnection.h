// One connection of the page host, on the host's loop: it waits for a
// request (HostLimits::IdleTime), reads its header (HeaderTime, at most
// MaxHeaderBytes), has it admitted, reads its body, hands it on and writes
// the answer when it comes, then waits for the next; or it becomes an event
// stream that writes whatever its source has, a comment when it has been
// quiet for StreamKeepAlive, and ends when the peer goes. A refused request
// is answered and the connection closed, after reading on for LingerTime so
// that the peer reads the answer rather than a reset.
//
// Every member runs on the loop. A pending operation holds the connection;
// whoever calls Close holds it too.
#pragma once

#include "Platform/htmlhost/HostClock.h"
#include "Platform/htmlhost/HostServer.h"
#include "Platform/htmlhost/LimitLog.h"
#include "Platform/htmlhost/RequestReader.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

// What a connection needs of its server.
class ConnectionHome {
public:
    virtual unsigned Admit(const HostRequest& header) = 0;
    virtual void Serve(HostRequest request, HostReply reply) = 0;
    virtual std::size_t MaxBodyBytes() const = 0;
    // The connection closed: it leaves the server's table.
    virtual void Closed(HostConnection& connection) = 0;
    virtual void Note(LimitKind kind) = 0;
    // Any thread: runs `work` on the loop.
    virtual void Post(std::function<void()> work) = 0;

protected:
    ~ConnectionHome() = default;
};

class HostConnection : public std::enable_shared_from_this<HostConnection> {
public:
    HostConnection(boost::asio::ip::tcp::socket socket, ConnectionHome& home);

    void Start();
    void Close();

    // No request under way: a connection the server may close for a new one.
    bool Idle() const;
    HostClock::time_point IdleSince() const { return idleSince_; }

    void Answer(HostResponse response);
    void Stream(HostStream stream);
    // A stream writes what its source has now.
    void Wake();

private:
    enum class Phase { Waiting, Header, Body, Busy, Writing, Streaming, Lingering, Closed };
    enum class Expiry { Idle, Header, KeepAlive, Linger };

    void Arm(HostClock::duration after, Expiry what);
    void Disarm();
    void Expired(Expiry what);
    void WaitForRequest();
    void ReadMore();
    void Parse();
    void Refuse(unsigned status);
    // What follows a whole answer written, or its write's failure; nothing
    // when the connection left the phase it was written in (it closed).
    using Written = void (*)(HostConnection& self, const boost::system::error_code& error);
    void Write(HostResponse response, bool keepAlive, Written written);
    void Drain();
    void WriteStream(std::string text);
    void WatchPeer();

    boost::asio::ip::tcp::socket socket_;
    ConnectionHome& home_;
    HostTimer timer_;
    std::uint64_t timerGeneration_ = 0;
    boost::beast::flat_buffer buffer_;
    std::optional<RequestReader> reader_;
    Phase phase_ = Phase::Waiting;
    HostClock::time_point idleSince_;
    bool keepAlive_ = false;
    // What is being written: an answer's head and body, or a stream's text.
    std::string head_;
    std::string body_;
    std::optional<HostStream> stream_;
    bool streamWriting_ = false;
    char peerByte_ = 0;
};

} // namespace Platform
