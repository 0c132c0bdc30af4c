/*
 * A small blocking HTTP/1.1 client for a host on the loopback address. Get and Post build the
 * request text with Request and hand it to Send, which has SendOnce write it and read one response
 * through Beast's parser. The connection stays open in socket_ between requests and is -1 when
 * there is none. The free functions work on a bare socket; ConnectToHost and SendAll also serve
 * the client.
 */
#include "Platform/htmlhost/testing/HttpClient.h"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <strings.h>

namespace Platform::Testing {

namespace http = boost::beast::http;

std::string HttpResponse::Header(std::string_view name) const
{
    for (const auto& [field, value] : headers) {
        // Field names are compared without regard to case, as HTTP has them. The sizes are
        // compared first, because strncasecmp alone would accept a longer field that begins with
        // the name.
        if (field.size() == name.size() && ::strncasecmp(field.data(), name.data(), name.size()) == 0) {
            return value;
        }
    }
    return {};
}

// Gives a connected socket that the caller must close, or -1. The seconds limit each single send
// or receive, not the exchange as a whole.
int ConnectToHost(int port, int seconds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    const timeval limit{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // Small writes leave at once instead of waiting for earlier data to be acknowledged.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int socket, std::string_view data)
{
    while (!data.empty()) {
        // May take only a part of the data, so the loop goes on with the rest. MSG_NOSIGNAL makes
        // a closed connection an error here instead of a SIGPIPE, which would end the process.
        const ssize_t sent = ::send(socket, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

int ReadStatus(int socket)
{
    std::string line;
    char c = 0;
    // One byte at a time, so that nothing after the blank line is taken and the body stays in the
    // socket.
    while (!line.ends_with("\r\n\r\n") && line.size() < 65536 && ::recv(socket, &c, 1, 0) == 1) {
        line.push_back(c);
    }
    if (!line.starts_with("HTTP/1.") || line.size() < 12) {
        return -1;
    }
    // In "HTTP/1.1 404" the status is the three characters from index 9, hence the least length of
    // 12 above.
    return std::atoi(line.substr(9, 3).c_str());
}

// Throws away what still arrives until the connection ends. A reset counts as closed; a receive
// that times out has another errno and gives false.
bool ClosedByPeer(int socket)
{
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
        if (got == 0) {
            return true;
        }
        if (got < 0) {
            return errno == ECONNRESET;
        }
    }
}

HttpClient::HttpClient(int port) : port_(port) {}

HttpClient::~HttpClient()
{
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

std::string HttpClient::Request(std::string_view method, const std::string& target, const HttpHeaders& headers,
                                const std::string* body, const std::string& contentType) const
{
    std::string request = std::string(method) + " " + target + " HTTP/1.1\r\n";
    bool hostGiven = false;
    for (const auto& [name, value] : headers) {
        // A Host header from the caller, in whatever case, keeps the default one from being added.
        hostGiven = hostGiven || ::strcasecmp(name.c_str(), "Host") == 0;
        request += name + ": " + value + "\r\n";
    }
    if (!hostGiven) {
        request += "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    }
    // A null body sends no content headers, while an empty one sends Content-Length: 0.
    if (body != nullptr) {
        request += "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body->size()) + "\r\n\r\n";
        request += *body;
    } else {
        request += "\r\n";
    }
    return request;
}

std::optional<HttpResponse> HttpClient::Get(const std::string& target, const HttpHeaders& headers)
{
    return Send(Request("GET", target, headers, nullptr, {}));
}

std::optional<HttpResponse> HttpClient::Post(const std::string& target, const HttpHeaders& headers,
                                             const std::string& body, const std::string& contentType)
{
    return Send(Request("POST", target, headers, &body, contentType));
}

std::optional<HttpResponse> HttpClient::Post(const std::string& target, const std::string& body,
                                             const std::string& contentType)
{
    return Post(target, {}, body, contentType);
}

std::optional<HttpResponse> HttpClient::Send(const std::string& request)
{
    const bool reused = socket_ >= 0;
    bool nothingBack = false;
    auto response = SendOnce(request, nothingBack);
    // A kept connection the host closed meanwhile: once more on a new one.
    if (!response && reused && nothingBack) {
        response = SendOnce(request, nothingBack);
    }
    return response;
}

std::optional<HttpResponse> HttpClient::SendOnce(const std::string& request, bool& nothingBack)
{
    nothingBack = true;
    if (socket_ < 0) {
        socket_ = ConnectToHost(port_);
        if (socket_ < 0) {
            return std::nullopt;
        }
    }
    // Drops the connection, so that the rest of a broken response is not read as the answer to the
    // next request.
    const auto fail = [this]() -> std::optional<HttpResponse> {
        ::close(socket_);
        socket_ = -1;
        return std::nullopt;
    };
    if (!SendAll(socket_, request)) {
        // A host that refused early may still have answered: read on.
        ::shutdown(socket_, SHUT_WR);
    }
    http::response_parser<http::string_body> parser;
    // Without this the parser refuses a body above its default limit.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.header_limit(1u << 20);
    std::string buffer;
    char chunk[65536];
    while (!parser.is_done()) {
        const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
        if (got <= 0) {
            // A response with neither a length nor chunks ends where the connection does, and the
            // parser has to be told so. A close at another point means it was cut short.
            if (got == 0 && parser.is_header_done() && parser.need_eof()) {
                boost::beast::error_code ended;
                parser.put_eof(ended);
                if (!ended) {
                    break;
                }
            }
            return fail();
        }
        nothingBack = false;
        buffer.append(chunk, static_cast<std::size_t>(got));
        // One put may stop after the header, so the remaining bytes are offered again. On
        // need_more the unfinished piece stays in the buffer until more has arrived.
        while (!buffer.empty() && !parser.is_done()) {
            boost::beast::error_code error;
            const std::size_t used = parser.put(boost::asio::buffer(buffer), error);
            buffer.erase(0, used);
            if (error == http::error::need_more) {
                break;
            }
            if (error) {
                return fail();
            }
        }
    }
    HttpResponse response;
    auto message = parser.release();
    response.status = static_cast<int>(message.result_int());
    for (const auto& field : message) {
        response.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    response.body = std::move(message.body());
    // The host will close this connection, so the next request must open its own.
    if (!message.keep_alive()) {
        ::close(socket_);
        socket_ = -1;
    }
    return response;
}

} // namespace Platform::Testing
