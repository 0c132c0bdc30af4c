// The HTML rendering control: a local web host on 127.0.0.1 at a free port.
// Every request must carry the run's random token (header "X-Host-Token" or
// query "token") and a Host of this address, else 403 and no handler runs. A
// page's own files (its script, stylesheet, pictures: GET) may carry it in
// their Referer instead, a page of this host whose address has the token, as
// a browser sends it for what the page refers to by a plain relative name.
// Files come only from the page folder; one that cannot be read is 500. The
// page's calls arrive at POST /call; the host's calls of page functions and
// element texts reach the page in order as server-sent events at /events.
//
// A request's body is read only once its token and Host passed, and only up to
// MaxBodyBytes: a longer one is answered 413, one whose length is not given
// up front (chunked, or no Content-Length) 411; neither reaches a handler.
//
// Besides the page folder the host serves pages the platform carries (fixed
// texts) and file routes: a prefix whose files a resolver maps, and only
// those it maps; their files are never run as pages (a sandbox policy).
// A host started without a page folder serves no folder files at all.
//
// Every connection is served on one event loop, held to HostLimits.h before
// any of the above is looked at (HostServer.h); the handlers below run on
// the host's call threads, which the loop never waits for.
//
// Pages of their own: a page that opens GET /events?page=<name> gets an id,
// sent first on its stream ({"page":id}); its calls carry it ("X-Page-Id")
// and go to the page handler with it, a call naming an id that is not open
// is 403, and what the host sends for an id reaches that page alone. The
// stream's end (tab closed, reloaded) is reported once per id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

class HtmlHostEvents;

// Whether a state event carries its topic's state whole or a change to it.
enum class StatePart { Whole, Change };

class HtmlHost {
public:
    // A page call: method and text arguments; the answer is a JSON value
    // (text, boolean or null). Runs on a thread of the host.
    using CallHandler = std::function<std::string(const std::string& method, const std::vector<std::string>& args)>;

    // Pages with ids of their own: opened with the page's name, calls with the
    // id, ended once (also for the pages still open when the host stops). Each
    // runs on a thread of the host, until Stop returns.
    using PageOpened = std::function<void(std::uint64_t page, const std::string& name)>;
    using PageCallHandler = std::function<std::string(std::uint64_t page, const std::string& method,
                                                      const std::vector<std::string>& args)>;
    using PageEnded = std::function<void(std::uint64_t page)>;

    // A page's call is a few texts; no page needs more.
    static constexpr std::size_t MaxBodyBytes = std::size_t{1} << 20;

    HtmlHost();
    ~HtmlHost();
    HtmlHost(const HtmlHost&) = delete;
    HtmlHost& operator=(const HtmlHost&) = delete;

    // The file below a route's prefix for the rest of the path (plain names,
    // no ".."); none: 404. Runs on a thread of the host.
    using FileResolver = std::function<std::optional<std::filesystem::path>(const std::string& rest)>;

    // Before Start: served from the next start on, ahead of the page folder.
    void AddPage(std::string name, std::string content, std::string contentType);
    void AddFileRoute(std::string prefix, FileResolver resolver);
    void SetPageHandlers(PageOpened opened, PageCallHandler call, PageEnded ended);

    // Serves `pageFolder` (a real folder, or empty for none); false when no
    // port could be bound.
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
    // For one page with an id alone; false when that page is not open (or,
    // for a script, did not announce the function).
    [[nodiscard]] bool RunScript(std::uint64_t page, const std::string& function, const std::vector<std::string>& args);
    bool SetElementText(std::uint64_t page, const std::string& id, const std::string& text);
    // Pages with ids whose stream is open now.
    std::vector<std::uint64_t> OpenPages() const;
    // Pages connected now follow it; a page that connects later gets only
    // what comes after.
    void Navigate(const std::string& page);
    // The functions the page announced ("announce" call); empty before.
    std::vector<std::string> PageFunctions() const;

    // A page's own event (a JSON object's text on one line), queued as the
    // others are. A whole one drops every earlier event of its topic: a page
    // that connects later starts from it, pages connected now skip changes
    // they have not yet been sent, and a page shown for days keeps a log as
    // small as its state. False before Start.
    bool SendState(std::string_view topic, std::string json, StatePart part);
    // What SendState reaches, apart from this object (after Start).
    HtmlHostEvents EventsSender() const;

    // Every event sent so far and not dropped, as the JSON texts of their
    // data lines.
    std::vector<std::string> Events() const;

private:
    friend class HtmlHostEvents;
    struct State;
    struct ExtraPage {
        std::string content;
        std::string contentType;
    };
    std::shared_ptr<State> state_;
    int port_ = 0;
    std::string token_;
    std::vector<std::pair<std::string, ExtraPage>> pages_;
    std::vector<std::pair<std::string, FileResolver>> fileRoutes_;
    PageOpened pageOpened_;
    PageCallHandler pageCall_;
    PageEnded pageEnded_;
};

// Sends a host's state events while that host runs: it holds the host's state
// weakly, so a sender that outlives its host, or a host that stopped, sends
// nothing. Copyable; any thread.
class HtmlHostEvents {
public:
    HtmlHostEvents() = default;
    // As HtmlHost::SendState; false once the host is gone.
    bool SendState(std::string_view topic, std::string json, StatePart part) const;

private:
    friend class HtmlHost;
    explicit HtmlHostEvents(std::weak_ptr<HtmlHost::State> state) : state_(std::move(state)) {}
    std::weak_ptr<HtmlHost::State> state_;
};

// A page call's body: its method and its arguments, texts as they stand and
// other values as their JSON; none unless the body is an object with a text
// "method". Apart so the page's bodies can be tried without a socket.
struct PageCall {
    std::string method;
    std::vector<std::string> args;
};
std::optional<PageCall> ReadPageCall(const std::string& body);

// The "token" query value of `referer` when it is a page address of
// `origin` ("http://127.0.0.1:<port>"); empty otherwise. Apart so outside
// Referer texts can be tried without a socket.
std::string RefererToken(std::string_view referer, std::string_view origin);

// 32 hexadecimal characters from the system's random source.
std::string NewHostToken();

} // namespace Platform
