#include "Platform/htmlhost/RequestReader.h"

#include "Platform/htmlhost/HostLimits.h"

#include <boost/beast/http/error.hpp>

#include <cstdint>
#include <limits>

namespace Platform {

namespace http = boost::beast::http;

RequestReader::RequestReader()
{
    parser_.header_limit(static_cast<std::uint32_t>(HostLimits::MaxHeaderBytes));
    // The body's limit is set once the header was looked at; until then a
    // stated length must not fail the header itself. (No limit at all,
    // boost::none, fails every stated length in this Beast.)
    parser_.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser_.eager(false);
}

std::size_t RequestReader::Read(std::string_view input)
{
    std::size_t taken = 0;
    while (step_ == Step::More) {
        std::string_view offered = input.substr(taken);
        // The parser's own limit leaves out the request line: the header as a
        // whole is held to the limit by offering no more than its room.
        const bool inHeader = !parser_.is_header_done();
        const std::size_t room = HostLimits::MaxHeaderBytes - headerBytes_;
        const bool capped = inHeader && offered.size() >= room;
        if (capped) {
            offered = offered.substr(0, room);
        }
        boost::beast::error_code error;
        const std::size_t used = parser_.put(boost::asio::const_buffer(offered.data(), offered.size()), error);
        taken += used;
        if (inHeader) {
            headerBytes_ += used;
        }
        if (error == http::error::need_more && !capped) {
            return taken;
        }
        if (error) {
            step_ = Step::Failed;
            failure_ = error == http::error::header_limit || error == http::error::need_more ? 431
                       : error == http::error::body_limit                                   ? 413
                                                                                            : 400;
            return taken;
        }
        // A request without a body is done with its header: it is looked at all the same.
        if (!bodyAsked_ && parser_.is_header_done()) {
            step_ = Step::HeaderRead;
        } else if (parser_.is_done()) {
            step_ = Step::Done;
        } else if (used == 0) {
            return taken;
        }
    }
    return taken;
}

void RequestReader::ReadBody(std::size_t limit)
{
    if (step_ != Step::HeaderRead) {
        return;
    }
    bodyAsked_ = true;
    parser_.body_limit(limit);
    step_ = parser_.is_done() ? Step::Done : Step::More;
}

} // namespace Platform
