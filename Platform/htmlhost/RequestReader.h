// One request read from what a peer sends, within the host's limits: first
// its header (the request line and every field, at most
// HostLimits::MaxHeaderBytes), then, once the host has looked at the header
// and asked for it, its body up to the length the host allows. The host's
// connections feed it what they receive, a fuzz target feeds it anything.
#pragma once

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace Platform {

using HostRequest = boost::beast::http::request<boost::beast::http::string_body>;

class RequestReader {
public:
    enum class Step {
        More,       // nothing to act on yet: offer more bytes
        HeaderRead, // the header is whole: look at it, then ReadBody
        Done,       // the request is whole
        Failed,     // answer FailureStatus and close
    };

    RequestReader();

    // Takes bytes from the front of `input` and says how many it took; what
    // it did not take is offered again with what follows it.
    std::size_t Read(std::string_view input);
    Step Current() const { return step_; }
    // 431 for a header over the limit, 413 for a body over it, else 400.
    unsigned FailureStatus() const { return failure_; }

    // After HeaderRead: the body follows, at most `limit` bytes.
    void ReadBody(std::size_t limit);

    // The header from HeaderRead on, with the body once Done.
    HostRequest& Request() { return parser_.get(); }
    HostRequest Release() { return parser_.release(); }

private:
    boost::beast::http::request_parser<boost::beast::http::string_body> parser_;
    Step step_ = Step::More;
    unsigned failure_ = 0;
    bool bodyAsked_ = false;
    std::size_t headerBytes_ = 0;
};

} // namespace Platform
