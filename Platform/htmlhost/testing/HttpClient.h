// A small HTTP/1.1 client for the page host's tests: one connection, kept
// alive between requests while the host keeps it, every wait bounded (10 s),
// so a host that never answers fails the test instead of holding it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform::Testing {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    int status = 0;
    HttpHeaders headers;
    std::string body;

    // The first value of the field `name` (any case); "" when there is none.
    std::string Header(std::string_view name) const;
};

class HttpClient {
public:
    explicit HttpClient(int port);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // None when no whole answer came. A "Host" among `headers` replaces the host's own.
    std::optional<HttpResponse> Get(const std::string& target, const HttpHeaders& headers = {});
    std::optional<HttpResponse> Post(const std::string& target, const HttpHeaders& headers, const std::string& body,
                                     const std::string& contentType);
    std::optional<HttpResponse> Post(const std::string& target, const std::string& body,
                                     const std::string& contentType);

private:
    std::optional<HttpResponse> Send(const std::string& request);
    std::optional<HttpResponse> SendOnce(const std::string& request, bool& nothingBack);
    std::string Request(std::string_view method, const std::string& target, const HttpHeaders& headers,
                        const std::string* body, const std::string& contentType) const;

    int port_;
    int socket_ = -1;
};

// A connected TCP socket to 127.0.0.1:`port` whose reads and writes give up
// after `seconds`; -1 when it cannot connect.
int ConnectToHost(int port, int seconds = 10);

// Sends all of `data`; false when the peer stopped taking it.
bool SendAll(int socket, std::string_view data);

// The status of the answer that comes on `socket` ("HTTP/1.1 408 ..."); -1
// when the connection ends or times out first. Reads the answer's head, up
// to its blank line, and leaves its body.
int ReadStatus(int socket);

// Whether the peer closed `socket`, reading and dropping whatever comes
// first; false when it stays open past the socket's time-out.
bool ClosedByPeer(int socket);

} // namespace Platform::Testing
