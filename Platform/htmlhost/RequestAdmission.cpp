/*
 * Decides from the header alone whether a request goes on, and with which status it is refused
 * otherwise. Host and token are checked first, so a peer without them gets 403 whatever it states
 * about a body. Only then is the stated length looked at.
 */
#include "Platform/htmlhost/RequestAdmission.h"

#include "Platform/core/ConstantTimeEquals.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/RequestTarget.h"

#include <charconv>
#include <string>

namespace Platform {

namespace http = boost::beast::http;

namespace {

// The methods whose body a server would read, with or without a length.
bool BodyFollows(http::verb method)
{
    return method == http::verb::post || method == http::verb::put || method == http::verb::patch ||
           method == http::verb::delete_;
}

bool BodyFollows(const HostRequest& header)
{
    return BodyFollows(header.method()) || header.method_string() == "PRI";
}

} // namespace

unsigned AdmissionStatus(const HostRequest& header, std::string_view token, int port, std::size_t maxBody)
{
    // A request without a Host field gives an empty text here, which matches neither address.
    const std::string_view host = header[http::field::host];
    const std::string ownPort = std::to_string(port);
    const bool ownHost = host == "127.0.0.1:" + ownPort || host == "localhost:" + ownPort;
    std::string given;
    // The header wins when present, even if empty: the query is then not read.
    if (const auto field = header.find("X-Host-Token"); field != header.end()) {
        given = std::string(field->value());
    } else {
        given = ReadRequestTarget(header.target()).Param("token").value_or(std::string());
    }
    // What a page refers to by a relative name comes with the page's address only.
    if (given.empty() && ownHost && header.method() == http::verb::get) {
        if (const auto referer = header.find(http::field::referer); referer != header.end()) {
            // Uses the Host as sent, so a page opened under localhost matches a Referer that says
            // localhost.
            given = RefererToken(referer->value(), "http://" + std::string(host));
        }
    }
    if (!ownHost || !ConstantTimeEquals(token, given)) {
        return 403;
    }
    const auto length = header.find(http::field::content_length);
    // Transfer-Encoding is refused for every method, even beside a Content-Length.
    if (header.find(http::field::transfer_encoding) != header.end() || (BodyFollows(header) && length == header.end())) {
        return 411;
    }
    if (length != header.end()) {
        // The reader has checked it is a number.
        std::uint64_t bytes = 0;
        const std::string_view text = length->value();
        const auto read = std::from_chars(text.data(), text.data() + text.size(), bytes);
        // A number too large for 64 bits fails the conversion and counts as too long. A length
        // equal to `maxBody` passes.
        if (read.ec != std::errc() || bytes > maxBody) {
            return 413;
        }
    }
    return 0;
}

} // namespace Platform
