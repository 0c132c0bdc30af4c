#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/core/ConstantTimeEquals.h"
#include "Platform/core/Text.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/htmlhost/TrayStartPage.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace Platform {

std::optional<PageCall> ReadPageCall(const std::string& body)
{
    const auto json = ParseJsonOrDiscarded(body);
    auto method = JsonMemberAs<std::string>(json, "method");
    if (!method) {
        return std::nullopt;
    }
    PageCall call{std::move(*method), {}};
    if (const auto* args = JsonMember(json, "args"); args && args->is_array()) {
        for (const auto& arg : *args) {
            auto text = JsonAs<std::string>(arg);
            call.args.push_back(text ? std::move(*text) : arg.dump());
        }
    }
    return call;
}

std::string RefererToken(std::string_view referer, std::string_view origin)
{
    if (origin.empty() || !referer.starts_with(origin) || referer.size() == origin.size() ||
        referer[origin.size()] != '/') {
        return {};
    }
    std::string_view rest = referer.substr(origin.size());
    rest = rest.substr(0, rest.find('#'));
    const std::size_t query = rest.find('?');
    if (query == std::string_view::npos) {
        return {};
    }
    rest.remove_prefix(query + 1);
    while (!rest.empty()) {
        const std::string_view pair = rest.substr(0, rest.find('&'));
        if (pair.starts_with("token=")) {
            return std::string(pair.substr(6));
        }
        rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    }
    return {};
}

struct HtmlHost::State {
    httplib::Server server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    std::filesystem::path folder;
    CallHandler handler;
    std::string token;
    int port = 0;
    std::vector<std::pair<std::string, ExtraPage>> pages;
    std::vector<std::pair<std::string, FileResolver>> fileRoutes;

    // One event for the pages; `seq` orders them, as entries may be dropped.
    struct Event {
        std::uint64_t seq;
        std::string topic; // empty: never dropped
        std::string text;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Event> events;
    std::uint64_t nextSeq = 0;
    // A page that connects starts here: what came before belongs to the page it replaced.
    std::uint64_t firstForNewPages = 0;
    std::vector<std::string> functions;
    bool announced = false;
    bool stopping = false;

    // A page with an id: its own queue and announced functions.
    struct Page {
        std::deque<std::string> pending;
        std::vector<std::string> functions;
        bool announced = false;
    };
    std::map<std::uint64_t, Page> idPages;
    std::uint64_t nextPageId = 1;
    PageOpened pageOpened;
    PageCallHandler pageCall;
    PageEnded pageEnded;

    // False when the page is not open.
    bool PushTo(std::uint64_t page, std::string text, const std::string* function = nullptr)
    {
        {
            std::lock_guard lock(mutex);
            auto found = idPages.find(page);
            if (found == idPages.end() || stopping) {
                return false;
            }
            Page& target = found->second;
            if (function != nullptr && target.announced &&
                std::find(target.functions.begin(), target.functions.end(), *function) == target.functions.end()) {
                return false;
            }
            target.pending.push_back(std::move(text));
        }
        changed.notify_all();
        return true;
    }

    void Push(std::string text, std::string_view topic = {}, StatePart part = StatePart::Change)
    {
        {
            std::lock_guard lock(mutex);
            if (!topic.empty() && part == StatePart::Whole) {
                std::erase_if(events, [&](const Event& event) { return event.topic == topic; });
            }
            events.push_back({nextSeq++, std::string(topic), std::move(text)});
        }
        changed.notify_all();
    }
    void Push(const nlohmann::json& event) { Push(event.dump()); }

    // Under the lock: every event from `seq` on, as the stream's lines.
    std::string LinesFrom(std::uint64_t& seq) const
    {
        auto event = std::lower_bound(events.begin(), events.end(), seq,
                                      [](const Event& e, std::uint64_t s) { return e.seq < s; });
        std::string lines;
        for (; event != events.end(); ++event) {
            lines += "data: " + event->text + "\n\n";
        }
        seq = nextSeq;
        return lines;
    }
};

namespace {

std::string ContentType(const std::filesystem::path& file)
{
    const std::string extension = ToLowerAscii(file.extension().string());
    if (extension == ".html" || extension == ".htm") {
        return "text/html; charset=utf-8";
    }
    if (extension == ".js") {
        return "text/javascript; charset=utf-8";
    }
    if (extension == ".css") {
        return "text/css; charset=utf-8";
    }
    if (extension == ".png") {
        return "image/png";
    }
    if (extension == ".svg") {
        return "image/svg+xml";
    }
    if (extension == ".jpg" || extension == ".jpeg") {
        return "image/jpeg";
    }
    if (extension == ".gif") {
        return "image/gif";
    }
    return "application/octet-stream";
}

// Plain names below the folder: no "..", no absolute path, no back-slashes.
bool PlainRelativePath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos ||
        relative.find('\0') != std::string::npos) {
        return false;
    }
    for (const auto& part : std::filesystem::path(relative)) {
        if (part == ".." || part == ".") {
            return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> PageFile(const std::filesystem::path& folder, const std::string& relative)
{
    // No folder: a relative name would otherwise be read from the working directory.
    if (folder.empty() || !PlainRelativePath(relative)) {
        return std::nullopt;
    }
    std::filesystem::path full = folder / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(full, error)) {
        return std::nullopt;
    }
    return full;
}

// A file route's answer for `name`: none when no route's prefix starts it.
std::optional<std::filesystem::path> RouteFile(
    const std::vector<std::pair<std::string, HtmlHost::FileResolver>>& routes, const std::string& name, bool& routed)
{
    for (const auto& [prefix, resolver] : routes) {
        if (!name.starts_with(prefix)) {
            continue;
        }
        routed = true;
        const std::string rest = name.substr(prefix.size());
        if (!PlainRelativePath(rest)) {
            return std::nullopt;
        }
        auto file = resolver(rest);
        std::error_code error;
        if (!file || !std::filesystem::is_regular_file(*file, error)) {
            return std::nullopt;
        }
        return file;
    }
    return std::nullopt;
}

// The methods whose body the server reads, with or without a length.
bool BodyFollows(const httplib::Request& request)
{
    const std::string& method = request.method;
    return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE" || method == "PRI";
}

} // namespace

std::string NewHostToken()
{
    std::random_device device;
    std::string token;
    static constexpr char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        token.push_back(digits[device() % 16]);
    }
    return token;
}

HtmlHost::HtmlHost() = default;

HtmlHost::~HtmlHost() { Stop(); }

void HtmlHost::AddPage(std::string name, std::string content, std::string contentType)
{
    pages_.emplace_back(std::move(name), ExtraPage{std::move(content), std::move(contentType)});
}

void HtmlHost::AddFileRoute(std::string prefix, FileResolver resolver)
{
    fileRoutes_.emplace_back(std::move(prefix), std::move(resolver));
}

void HtmlHost::SetPageHandlers(PageOpened opened, PageCallHandler call, PageEnded ended)
{
    pageOpened_ = std::move(opened);
    pageCall_ = std::move(call);
    pageEnded_ = std::move(ended);
}

void HtmlHost::OpenPageStream(const std::weak_ptr<State>& weak, const std::string& name, httplib::Response& response)
{
    auto self = weak.lock();
    if (!self) {
        response.status = 404;
        return;
    }
    std::uint64_t page = 0;
    {
        std::lock_guard lock(self->mutex);
        page = self->nextPageId++;
        self->idPages[page].pending.push_back(nlohmann::json{{"page", page}}.dump());
    }
    if (self->pageOpened) {
        self->pageOpened(page, name);
    }
    response.set_chunked_content_provider(
        "text/event-stream",
        [weak, page](std::size_t, httplib::DataSink& sink) {
            auto state = weak.lock();
            if (!state) {
                return false;
            }
            std::unique_lock lock(state->mutex);
            const auto has = [&] {
                auto found = state->idPages.find(page);
                return found == state->idPages.end() || !found->second.pending.empty();
            };
            state->changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return state->stopping || has(); });
            auto found = state->idPages.find(page);
            if (state->stopping || found == state->idPages.end()) {
                return false;
            }
            std::string chunk;
            for (const std::string& text : found->second.pending) {
                chunk += "data: " + text + "\n\n";
            }
            found->second.pending.clear();
            lock.unlock();
            if (chunk.empty()) {
                chunk = ": keep-alive\n\n";
            }
            return sink.write(chunk.data(), chunk.size());
        },
        [weak, page](bool) {
            // The tab closed, reloaded or the host stopped: reported once.
            auto state = weak.lock();
            if (!state) {
                return;
            }
            bool ended = false;
            {
                std::lock_guard lock(state->mutex);
                ended = state->idPages.erase(page) != 0;
            }
            if (ended && state->pageEnded) {
                state->pageEnded(page);
            }
        });
}

bool HtmlHost::Start(std::filesystem::path pageFolder, CallHandler handler)
{
    auto state = std::make_shared<State>();
    state->folder = std::move(pageFolder);
    state->handler = std::move(handler);
    state->token = NewHostToken();
    state->pages = pages_;
    state->fileRoutes = fileRoutes_;
    state->pageOpened = pageOpened_;
    state->pageCall = pageCall_;
    state->pageEnded = pageEnded_;
    std::weak_ptr<State> weak = state;

    // Checked before any route runs.
    state->server.set_pre_routing_handler([weak](const httplib::Request& request, httplib::Response& response) {
        auto self = weak.lock();
        if (!self) {
            response.status = 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string host = request.get_header_value("Host");
        const std::string port = std::to_string(self->port);
        const bool ownHost = host == "127.0.0.1:" + port || host == "localhost:" + port;
        std::string token = request.has_header("X-Host-Token") ? request.get_header_value("X-Host-Token")
                                                               : request.get_param_value("token");
        // What a page refers to by a relative name comes with the page's address only.
        if (token.empty() && ownHost && request.method == "GET" && request.has_header("Referer")) {
            token = RefererToken(request.get_header_value("Referer"), "http://" + host);
        }
        if (!ownHost || !ConstantTimeEquals(self->token, token)) {
            response.status = 403;
            response.set_content("forbidden", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        // The server's payload limit holds only for a length given up front;
        // a chunked body or one that runs to the end of the connection would
        // be read whole into memory.
        const bool lengthUnknown = BodyFollows(request) && !request.has_header("Content-Length");
        if (request.has_header("Transfer-Encoding") || lengthUnknown) {
            response.status = 411;
            response.set_content("length required", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    state->server.set_payload_max_length(MaxBodyBytes);

    state->server.Post("/call", [weak](const httplib::Request& request, httplib::Response& response) {
        auto self = weak.lock();
        auto call = ReadPageCall(request.body);
        if (!self || !call) {
            response.status = 400;
            return;
        }
        const std::string method = std::move(call->method);
        std::vector<std::string> args = std::move(call->args);
        if (request.has_header("X-Page-Id")) {
            // Only an open page's id is an address; anything else names no one.
            const std::string text = request.get_header_value("X-Page-Id");
            std::uint64_t page = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
            const bool parsed = !text.empty() && error == std::errc() && end == text.data() + text.size();
            {
                std::lock_guard lock(self->mutex);
                auto found = parsed ? self->idPages.find(page) : self->idPages.end();
                if (found == self->idPages.end()) {
                    response.status = 403;
                    return;
                }
                if (method == "announce") {
                    found->second.functions = args;
                    found->second.announced = true;
                    response.set_content("null", "application/json");
                    return;
                }
            }
            const std::string answer = self->pageCall ? self->pageCall(page, method, args) : std::string("null");
            response.set_content(answer.empty() ? std::string("null") : answer, "application/json");
            return;
        }
        if (method == "announce") {
            std::lock_guard lock(self->mutex);
            self->functions = args;
            self->announced = true;
            response.set_content("null", "application/json");
            return;
        }
        const std::string answer = self->handler ? self->handler(method, args) : std::string("null");
        response.set_content(answer.empty() ? std::string("null") : answer, "application/json");
    });

    state->server.Get("/events", [weak](const httplib::Request& request, httplib::Response& response) {
        response.set_header("Cache-Control", "no-cache");
        if (request.has_param("page")) {
            OpenPageStream(weak, request.get_param_value("page"), response);
            return;
        }
        std::uint64_t first = 0;
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex);
            first = self->firstForNewPages;
        }
        response.set_chunked_content_provider(
            "text/event-stream", [weak, next = first](std::size_t, httplib::DataSink& sink) mutable {
                auto self = weak.lock();
                if (!self) {
                    return false;
                }
                std::unique_lock lock(self->mutex);
                self->changed.wait_for(lock, std::chrono::milliseconds(500),
                                       [&] { return self->stopping || next < self->nextSeq; });
                if (self->stopping) {
                    return false;
                }
                std::string chunk = self->LinesFrom(next);
                lock.unlock();
                if (chunk.empty()) {
                    chunk = ": keep-alive\n\n";
                }
                return sink.write(chunk.data(), chunk.size());
            });
    });

    state->server.Get(R"(/(.+))", [weak](const httplib::Request& request, httplib::Response& response) {
        auto self = weak.lock();
        if (!self) {
            response.status = 404;
            return;
        }
        const std::string name = request.matches[1].str();
        for (const auto& [pageName, page] : self->pages) {
            if (pageName == name) {
                response.set_content(page.content, page.contentType.c_str());
                return;
            }
        }
        bool routed = false;
        auto file = RouteFile(self->fileRoutes, name, routed);
        if (routed) {
            // A route's files are content for pages, never a page of this host's origin.
            response.set_header("Content-Security-Policy", "sandbox; default-src 'none'; style-src 'unsafe-inline'");
            response.set_header("X-Content-Type-Options", "nosniff");
        } else {
            file = PageFile(self->folder, name);
        }
        if (!file && !routed && name == TrayStartPageName) {
            response.set_content(TrayStartPageHtml(), "text/html; charset=utf-8");
            return;
        }
        if (!file) {
            response.status = 404;
            return;
        }
        // A page file that cannot be read is a failure, never an empty page.
        const auto content = ReadWholeFile(*file);
        if (!content) {
            response.status = 500;
            return;
        }
        response.set_content(*content, ContentType(*file).c_str());
    });

    const int port = state->server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return false;
    }
    state->port = port;
    State* raw = state.get();
    state->thread = std::thread([raw] {
        raw->server.listen_after_bind();
        raw->listenEnded = true;
    });
    // The server's stop does nothing until its loop runs, so a stop that came
    // first would leave the loop accepting for ever: start returns only then.
    while (!raw->server.is_running() && !raw->listenEnded) {
        std::this_thread::yield();
    }
    port_ = port;
    token_ = state->token;
    state_ = std::move(state);
    return true;
}

void HtmlHost::Stop()
{
    if (!state_) {
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->changed.notify_all();
    state_->server.stop();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
    state_.reset();
}

std::string HtmlHost::AddressOf(std::string_view page) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(page) + "?token=" + token_;
}

bool HtmlHost::RunScript(const std::string& function, const std::vector<std::string>& args)
{
    if (!state_) {
        return false;
    }
    {
        std::lock_guard lock(state_->mutex);
        if (state_->announced &&
            std::find(state_->functions.begin(), state_->functions.end(), function) == state_->functions.end()) {
            return false;
        }
    }
    state_->Push(nlohmann::json{{"call", function}, {"args", args}});
    return true;
}

void HtmlHost::SetElementText(const std::string& id, const std::string& text)
{
    if (state_) {
        state_->Push(nlohmann::json{{"element", id}, {"text", text}});
    }
}

void HtmlHost::Navigate(const std::string& page)
{
    if (!state_) {
        return;
    }
    state_->Push(nlohmann::json{{"navigate", page}});
    std::lock_guard lock(state_->mutex);
    state_->firstForNewPages = state_->nextSeq;
    state_->functions.clear();
    state_->announced = false;
}

bool HtmlHost::RunScript(std::uint64_t page, const std::string& function, const std::vector<std::string>& args)
{
    return state_ && state_->PushTo(page, nlohmann::json{{"call", function}, {"args", args}}.dump(), &function);
}

bool HtmlHost::SetElementText(std::uint64_t page, const std::string& id, const std::string& text)
{
    return state_ && state_->PushTo(page, nlohmann::json{{"element", id}, {"text", text}}.dump());
}

std::vector<std::uint64_t> HtmlHost::OpenPages() const
{
    std::vector<std::uint64_t> pages;
    if (state_) {
        std::lock_guard lock(state_->mutex);
        for (const auto& entry : state_->idPages) {
            pages.push_back(entry.first);
        }
    }
    return pages;
}

std::vector<std::string> HtmlHost::PageFunctions() const
{
    if (!state_) {
        return {};
    }
    std::lock_guard lock(state_->mutex);
    return state_->functions;
}

bool HtmlHost::SendState(std::string_view topic, std::string json, StatePart part)
{
    return EventsSender().SendState(topic, std::move(json), part);
}

HtmlHostEvents HtmlHost::EventsSender() const { return HtmlHostEvents(state_); }

bool HtmlHostEvents::SendState(std::string_view topic, std::string json, StatePart part) const
{
    auto state = state_.lock();
    if (!state || topic.empty()) {
        return false;
    }
    {
        std::lock_guard lock(state->mutex);
        if (state->stopping) {
            return false;
        }
    }
    state->Push(std::move(json), topic, part);
    return true;
}

std::vector<std::string> HtmlHost::Events() const
{
    if (!state_) {
        return {};
    }
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> texts;
    for (const auto& event : state_->events) {
        texts.push_back(event.text);
    }
    return texts;
}

} // namespace Platform
