// The HTML rendering control: a local web host on 127.0.0.1 at a free port.
// Every request must carry the run's random token (header "X-Host-Token" or
// query "token") and a Host of this address, else 403 and no handler runs.
// Files come only from the page folder; one that cannot be read is 500. The
// page's calls arrive at POST /call; the host's calls of page functions and
// element texts reach the page in order as server-sent events at /events.
//
// A request's body is read only once its token and Host passed, and only up to
// MaxBodyBytes: a longer one is answered 413, one whose length is not given
// up front (chunked, or no Content-Length) 411; neither reaches a handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class HtmlHost {
public:
    // A page call: method and text arguments; the answer is a JSON value
    // (text, boolean or null). Runs on a thread of the host.
    using CallHandler = std::function<std::string(const std::string& method, const std::vector<std::string>& args)>;

    // A page's call is a few texts; no page needs more.
    static constexpr std::size_t MaxBodyBytes = std::size_t{1} << 20;

    HtmlHost();
    ~HtmlHost();
    HtmlHost(const HtmlHost&) = delete;
    HtmlHost& operator=(const HtmlHost&) = delete;

    // Serves `pageFolder` (a real folder); false when no port could be bound.
    [[nodiscard]] bool Start(std::filesystem::path pageFolder, CallHandler handler);
    void Stop();

    int Port() const { return port_; }
    const std::string& Token() const { return token_; }
    // "http://127.0.0.1:<port>/<page>?token=<token>"
    std::string AddressOf(std::string_view page) const;

    // Queued for the page, in order; a page that connects later gets them all.
    // False when the page announced its functions and this is not one of them.
    [[nodiscard]] bool RunScript(const std::string& function, const std::vector<std::string>& args);
    void SetElementText(const std::string& id, const std::string& text);
    // Pages connected now follow it; a page that connects later gets only
    // what comes after.
    void Navigate(const std::string& page);
    // The functions the page announced ("announce" call); empty before.
    std::vector<std::string> PageFunctions() const;

    // Every event sent so far, as the JSON texts of their data lines.
    std::vector<std::string> Events() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    int port_ = 0;
    std::string token_;
};

// A page call's body: its method and its arguments, texts as they stand and
// other values as their JSON; none unless the body is an object with a text
// "method". Apart so the page's bodies can be tried without a socket.
struct PageCall {
    std::string method;
    std::vector<std::string> args;
};
std::optional<PageCall> ReadPageCall(const std::string& body);

// 32 hexadecimal characters from the system's random source.
std::string NewHostToken();

} // namespace Platform
