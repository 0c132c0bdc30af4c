/*
 * Serves one HTTP connection as a chain of asynchronous steps, with phase_ saying which step is
 * current. Bytes go from the socket to buffer_ and through the request reader; a finished request
 * is handed to the home, and the reply comes back through Answer or Stream. An answer leads to the
 * next request or to closing, a refusal to a short linger, and a stream runs until the connection
 * closes. Read and write handlers hold a shared reference and check the phase first, so one that
 * arrives after the connection has moved on does nothing. Nothing here locks, so calls must not
 * overlap.
 */
#include "Platform/htmlhost/HostConnection.h"

#include "Platform/htmlhost/HostLimits.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/status.hpp>

#include <array>
#include <string_view>

namespace Platform {

namespace {

namespace asio = boost::asio;
using boost::system::error_code;

// One read's room: a header over the limit is found before the buffer holds
// much more than the limit, and an idle connection holds no room at all.
constexpr std::size_t ReadRoom = 4096;

// It carries no Content-Length, so the end of the connection is the end of the stream.
constexpr std::string_view StreamHead = "HTTP/1.1 200 OK\r\n"
                                        "Content-Type: text/event-stream\r\n"
                                        "Cache-Control: no-cache\r\n"
                                        "Connection: close\r\n\r\n";

// A line that starts with a colon is a comment in an event stream, which readers skip.
constexpr std::string_view StreamComment = ": keep-alive\n\n";

std::string StatusLine(unsigned status)
{
    const auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
    return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason.data(), reason.size()) + "\r\n";
}

// The answer's status line and fields; its body follows as it stands.
std::string Head(const HostResponse& response, bool keepAlive)
{
    std::string head = StatusLine(response.status);
    if (!response.contentType.empty()) {
        head += "Content-Type: " + response.contentType + "\r\n";
    }
    for (const auto& [name, value] : response.fields) {
        head += name + ": " + value + "\r\n";
    }
    // Sent for an empty body too, as 0: on a kept connection the peer finds the end of the answer
    // by it.
    head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head;
}

} // namespace

HostConnection::HostConnection(asio::ip::tcp::socket socket, ConnectionHome& home)
    : socket_(std::move(socket)), home_(home), timer_(socket_.get_executor())
{
}

// Needs a shared_ptr to own the connection already: the steps started here use shared_from_this,
// which would throw in the constructor.
void HostConnection::Start()
{
    error_code ignored;
    // Answers are small and written whole: none waits for an acknowledgement.
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    idleSince_ = HostClock::now();
    WaitForRequest();
}

bool HostConnection::Idle() const
{
    // Counts a connection with no admitted request. A half-read header is still idle; from the
    // body to the end of the answer or stream it is not.
    return phase_ == Phase::Waiting || phase_ == Phase::Header || phase_ == Phase::Lingering;
}

void HostConnection::Arm(HostClock::duration after, Expiry what)
{
    // Cancelling cannot stop a handler that is already queued without an error. The number can: if
    // the idle wait holds 4 and the header wait then takes 5, a late idle handler finds 5 and is
    // dropped.
    const std::uint64_t generation = ++timerGeneration_;
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), generation, what](const error_code& error) {
        if (!error && generation == self->timerGeneration_) {
            self->Expired(what);
        }
    });
}

void HostConnection::Disarm()
{
    ++timerGeneration_;
    timer_.cancel();
}

void HostConnection::Expired(Expiry what)
{
    switch (what) {
    case Expiry::Idle:
        home_.Note(LimitKind::IdleConnection);
        Close();
        break;
    case Expiry::Header:
        home_.Note(LimitKind::SlowHeader);
        Refuse(408);
        break;
    case Expiry::KeepAlive:
        // Skipped while a write is under way, since body_ still holds its text; that write arms
        // the timer again when it ends.
        if (phase_ == Phase::Streaming && !streamWriting_) {
            WriteStream(std::string(StreamComment));
        }
        break;
    case Expiry::Linger:
        Close();
        break;
    }
}

void HostConnection::WaitForRequest()
{
    reader_.emplace();
    phase_ = Phase::Waiting;
    if (buffer_.size() > 0) {
        // The next request came with the last one.
        phase_ = Phase::Header;
        Arm(HostLimits::HeaderTime, Expiry::Header);
        Parse();
        return;
    }
    buffer_.shrink_to_fit();
    Arm(HostLimits::IdleTime, Expiry::Idle);
    ReadMore();
}

void HostConnection::ReadMore()
{
    socket_.async_read_some(buffer_.prepare(ReadRoom), [self = shared_from_this()](const error_code& error,
                                                                                  std::size_t size) {
        // A time-out may have refused the request, or the connection may have closed, while this
        // read was pending.
        if (self->phase_ != Phase::Waiting && self->phase_ != Phase::Header && self->phase_ != Phase::Body) {
            return;
        }
        if (error) {
            self->Close();
            return;
        }
        self->buffer_.commit(size);
        if (self->phase_ == Phase::Waiting) {
            self->phase_ = Phase::Header;
            self->Arm(HostLimits::HeaderTime, Expiry::Header);
        }
        self->Parse();
    });
}

void HostConnection::Parse()
{
    // Loops because one read may hold the header, the body and part of the next request; what the
    // reader does not use stays in buffer_ for WaitForRequest.
    for (;;) {
        const auto data = buffer_.data();
        const std::size_t used = reader_->Read(std::string_view(static_cast<const char*>(data.data()), data.size()));
        buffer_.consume(used);
        switch (reader_->Current()) {
        case RequestReader::Step::More:
            ReadMore();
            return;
        case RequestReader::Step::Failed:
            if (reader_->FailureStatus() == 431) {
                home_.Note(LimitKind::OversizedHeader);
            }
            Refuse(reader_->FailureStatus());
            return;
        case RequestReader::Step::HeaderRead: {
            // The time limit covers the header alone. The home judges the request before its body
            // is read, and 0 admits it.
            Disarm();
            if (const unsigned refused = home_.Admit(reader_->Request()); refused != 0) {
                Refuse(refused);
                return;
            }
            phase_ = Phase::Body;
            reader_->ReadBody(home_.MaxBodyBytes());
            break;
        }
        case RequestReader::Step::Done:
            // Phase and keepAlive_ are set before Serve: an answer given inside that call must
            // find Busy, and Release hands the request over.
            phase_ = Phase::Busy;
            keepAlive_ = reader_->Request().keep_alive();
            home_.Serve(reader_->Release(), HostReply(weak_from_this(), &home_));
            return;
        }
    }
}

void HostConnection::Answer(HostResponse response)
{
    if (phase_ != Phase::Busy) {
        return;
    }
    phase_ = Phase::Writing;
    // Idle from the moment its answer goes out, before the peer can see it.
    idleSince_ = HostClock::now();
    Write(std::move(response), keepAlive_, [](HostConnection& self, const error_code& error) {
        if (error || !self.keepAlive_) {
            self.Close();
            return;
        }
        self.WaitForRequest();
    });
}

void HostConnection::Refuse(unsigned status)
{
    Disarm();
    phase_ = Phase::Lingering;
    idleSince_ = HostClock::now();
    reader_.reset();
    HostResponse response{status, "text/plain", {}, {}};
    const auto reason = boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
    response.body.assign(reason.data(), reason.size());
    Write(std::move(response), false, [](HostConnection& self, const error_code& error) {
        error_code shut;
        if (!error) {
            // Ending the sending side while still reading lets the peer get the whole answer:
            // closing with unread input can make TCP reset the connection and lose it.
            self.socket_.shutdown(asio::ip::tcp::socket::shutdown_send, shut);
        }
        if (error || shut) {
            self.Close();
            return;
        }
        self.Arm(HostLimits::LingerTime, Expiry::Linger);
        self.Drain();
    });
}

void HostConnection::Write(HostResponse response, bool keepAlive, Written written)
{
    const Phase writing = phase_;
    // async_write does not copy the text, so head and body live in members until it completes.
    head_ = Head(response, keepAlive);
    body_ = std::move(response.body);
    const std::array<asio::const_buffer, 2> buffers{asio::buffer(head_), asio::buffer(body_)};
    asio::async_write(socket_, buffers, [self = shared_from_this(), writing, written](const error_code& error,
                                                                                     std::size_t) {
        if (self->phase_ != writing) {
            return;
        }
        // Swapping with an empty string gives the memory back, which clear would usually keep.
        std::string().swap(self->head_);
        std::string().swap(self->body_);
        written(*self, error);
    });
}

void HostConnection::Drain()
{
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(ReadRoom), [self = shared_from_this()](const error_code& error,
                                                                                  std::size_t) {
        if (self->phase_ != Phase::Lingering) {
            return;
        }
        if (error) {
            self->Close();
            return;
        }
        self->Drain();
    });
}

void HostConnection::Stream(HostStream stream)
{
    // The stream came too late; its owner is told at once that it has ended, as Close would tell
    // it.
    if (phase_ != Phase::Busy) {
        if (stream.ended) {
            stream.ended();
        }
        return;
    }
    phase_ = Phase::Streaming;
    stream_ = std::move(stream);
    buffer_.consume(buffer_.size());
    buffer_.shrink_to_fit();
    reader_.reset();
    // This marks a write as under way, so a Wake before the head is out takes nothing.
    WriteStream(std::string(StreamHead));
    WatchPeer();
}

void HostConnection::WatchPeer()
{
    // A stream's peer sends nothing: what comes, an end or anything else, ends it.
    socket_.async_read_some(asio::buffer(&peerByte_, 1), [self = shared_from_this()](const error_code& error,
                                                                                    std::size_t) {
        if (self->phase_ != Phase::Streaming) {
            return;
        }
        if (error != asio::error::operation_aborted) {
            self->home_.Note(LimitKind::StreamPeerGone);
        }
        self->Close();
    });
}

void HostConnection::Wake()
{
    // One write at a time: text that comes during a write stays with the stream until the
    // completion calls Wake again.
    if (phase_ != Phase::Streaming || streamWriting_ || !stream_->take) {
        return;
    }
    std::string text = stream_->take();
    if (!text.empty()) {
        WriteStream(std::move(text));
    }
}

void HostConnection::WriteStream(std::string text)
{
    streamWriting_ = true;
    body_ = std::move(text);
    asio::async_write(socket_, asio::buffer(body_), [self = shared_from_this()](const error_code& error, std::size_t) {
        if (self->phase_ != Phase::Streaming) {
            return;
        }
        self->streamWriting_ = false;
        std::string().swap(self->body_);
        if (error) {
            self->Close();
            return;
        }
        self->Arm(HostLimits::StreamKeepAlive, Expiry::KeepAlive);
        self->Wake();
    });
}

void HostConnection::Close()
{
    if (phase_ == Phase::Closed) {
        return;
    }
    // Set first, so that a call back into Close from the home or from ended returns at once.
    phase_ = Phase::Closed;
    // Leaving the server's table may drop the last other hold on it.
    const auto keep = shared_from_this();
    Disarm();
    error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    reader_.reset();
    // Moved out so that ended can run last, after the socket is closed and the home has been told.
    std::optional<HostStream> stream = std::move(stream_);
    stream_.reset();
    home_.Closed(*this);
    if (stream && stream->ended) {
        stream->ended();
    }
}

} // namespace Platform
