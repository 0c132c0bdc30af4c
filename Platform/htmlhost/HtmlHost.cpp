/*
 * Answers page calls, page files and event streams over the loopback server, and queues the events
 * that the host sends to its pages. An admitted request goes to Route, which hands calls and files
 * to the call threads and opens a stream for /events, either shared or for one page with its own
 * id. Senders append under the mutex and then wake the streams, which collect their text on the
 * loop. The host object owns the state, while handlers, waiting jobs and senders hold it weakly,
 * so Stop ends the server before letting the state go.
 */
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/files/FileSystem.h"
#include "Platform/htmlhost/HostServer.h"
#include "Platform/htmlhost/PageFiles.h"
#include "Platform/htmlhost/RequestAdmission.h"
#include "Platform/htmlhost/RequestTarget.h"
#include "Platform/htmlhost/TrayStartPage.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <deque>
#include <map>
#include <mutex>
#include <random>

namespace Platform {

namespace http = boost::beast::http;

// Arguments become text: strings as they are, anything else as its JSON, so ["a",[1,2]] gives a
// and [1,2]. Missing args, or args that are no array, mean a call without arguments. Without a
// readable method there is no call, and Call answers 400.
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

// Takes the token from the query of a referer on this origin, or gives an empty string. With
// origin h:8, the referer h:8/p?x=1&token=ab#f gives ab. The value is returned without
// percent-decoding, and the first token wins.
std::string RefererToken(std::string_view referer, std::string_view origin)
{
    // The slash is required because an origin ending in port 80 is also the start of one ending in
    // 8080. The size test comes first so that the index stays in range.
    if (origin.empty() || !referer.starts_with(origin) || referer.size() == origin.size() ||
        referer[origin.size()] != '/') {
        return {};
    }
    std::string_view rest = referer.substr(origin.size());
    // The fragment goes first, so that a question mark inside it is not taken for the query.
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
        // Drops the pair and its ampersand: x=1&token=ab loses four characters. The last pair has
        // no ampersand, and min keeps the count within what is left.
        rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    }
    return {};
}

// Shared by the host object, the server's handlers and jobs (weakly) and the
// event senders (weakly). The mutex guards everything below it.
struct HtmlHost::State {
    HostServer server;
    // From here to pageEnded, all but port are set before the server starts and not changed
    // afterwards, so the loop and the call threads read them without the lock.
    std::filesystem::path folder;
    CallHandler handler;
    std::string token;
    int port = 0;
    std::vector<std::pair<std::string, ExtraPage>> pages;
    std::vector<std::pair<std::string, FileResolver>> fileRoutes;
    PageOpened pageOpened;
    PageCallHandler pageCall;
    PageEnded pageEnded;

    // One event for the pages; `seq` orders them, as entries may be dropped.
    struct Event {
        std::uint64_t seq;
        std::string topic; // empty: never dropped
        std::string text;
    };

    std::mutex mutex;
    // Sorted by seq, with gaps where entries were dropped. Events stay after a stream has read
    // them, since other streams read the same queue at their own positions.
    std::deque<Event> events;
    std::uint64_t nextSeq = 0;
    // A page that connects starts here: what came before belongs to the page it replaced.
    std::uint64_t firstForNewPages = 0;
    std::vector<std::string> functions;
    bool announced = false;
    bool stopping = false;

    // A page with an id: its own queue and announced functions.
    struct Page {
        // Emptied when the page's stream takes it, as no other stream reads it.
        std::deque<std::string> pending;
        std::vector<std::string> functions;
        bool announced = false;
        // Its opening was reported, so its end will be.
        bool opened = false;
    };
    std::map<std::uint64_t, Page> idPages;
    // Counts up without reuse, so the id of a closed page does not come to name a later one.
    std::uint64_t nextPageId = 1;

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
            // Until the page announces its functions, a call to any name is queued. Afterwards a
            // name it did not list is refused. Element texts pass no function and skip the test.
            if (function != nullptr && target.announced &&
                std::find(target.functions.begin(), target.functions.end(), *function) == target.functions.end()) {
                return false;
            }
            target.pending.push_back(std::move(text));
        }
        // After the text is queued and the lock released: a stream woken sooner could find
        // nothing, and its take needs the same mutex.
        server.WakeStreams();
        return true;
    }

    // A Whole state makes the earlier events of its topic pointless, so they are removed and it
    // goes to the end with a new number. With t:1, u:2 and t:3 queued, a Whole for t leaves u:2
    // and t:4. Other parts are appended.
    void Push(std::string text, std::string_view topic = {}, StatePart part = StatePart::Change)
    {
        {
            std::lock_guard lock(mutex);
            if (!topic.empty() && part == StatePart::Whole) {
                std::erase_if(events, [&](const Event& event) { return event.topic == topic; });
            }
            // The number is given out under the same lock as the append, which keeps the queue in
            // the order that LinesFrom searches by.
            events.push_back({nextSeq++, std::string(topic), std::move(text)});
        }
        server.WakeStreams();
    }
    void Push(const nlohmann::json& event) { Push(event.dump()); }

    // Under the lock: every event from `seq` on, as the stream's lines.
    std::string LinesFrom(std::uint64_t& seq) const
    {
        // Finds the first event not yet read, even if the one numbered seq was dropped: with 3, 5
        // and 8 queued, seq 4 starts at 5.
        auto event = std::lower_bound(events.begin(), events.end(), seq,
                                      [](const Event& e, std::uint64_t s) { return e.seq < s; });
        std::string lines;
        for (; event != events.end(); ++event) {
            // In the event stream format the empty line ends one event.
            lines += "data: " + event->text + "\n\n";
        }
        // Moves past everything numbered so far, whether or not it was still queued, so the next
        // call returns just what is pushed later.
        seq = nextSeq;
        return lines;
    }

    // On the loop.
    static void Route(const std::shared_ptr<State>& self, HostRequest request, HostReply reply);
    static void OpenSharedStream(const std::shared_ptr<State>& self, const HostReply& reply);
    static void OpenPageStream(const std::shared_ptr<State>& self, std::string name, const HostReply& reply);
    // On a call thread.
    HostResponse Call(const HostRequest& request);
    HostResponse File(const std::string& name);
};

namespace {

HostResponse Status(unsigned status) { return HostResponse{status, {}, {}, {}}; }

// An empty body is not valid JSON, so a handler that returns nothing is answered with null.
HostResponse JsonAnswer(const std::string& answer)
{
    return HostResponse{200, "application/json", answer.empty() ? std::string("null") : answer, {}};
}

} // namespace

void HtmlHost::State::Route(const std::shared_ptr<State>& self, HostRequest request, HostReply reply)
{
    RequestTarget target = ReadRequestTarget(request.target());
    // The state owns the server that queues these jobs, so a strong pointer in a waiting job would
    // form a cycle.
    std::weak_ptr<State> weak = self;
    if (request.method() == http::verb::post && target.path == "/call") {
        self->server.RunJob([weak, request = std::move(request), reply] {
            auto state = weak.lock();
            // Once stopping, calls still in the queue are answered without reaching their handler,
            // so Stop waits just for those already running.
            if (!state || state->server.Stopping()) {
                reply.Answer(Status(503));
                return;
            }
            HostResponse response;
            // Caught here although RunJob catches too: there the reply would be lost and the peer
            // left without an answer.
            try {
                response = state->Call(request);
            } catch (...) {
                // A call that breaks its handler costs that request only.
                response = Status(500);
            }
            reply.Answer(std::move(response));
        });
        return;
    }
    if (request.method() == http::verb::get && target.path == "/events") {
        // /events?page=x opens a stream with its own id, where x is the name given to pageOpened.
        // Without the parameter the page joins the shared events.
        if (auto name = target.Param("page")) {
            OpenPageStream(self, std::move(*name), reply);
        } else {
            OpenSharedStream(self, reply);
        }
        return;
    }
    // A lone slash names no file and falls through to 404. For /a.js the name looked up is a.js.
    if (request.method() == http::verb::get && target.path.size() > 1 && target.path.front() == '/') {
        self->server.RunJob([weak, name = target.path.substr(1), reply] {
            auto state = weak.lock();
            HostResponse response = Status(404);
            try {
                if (state) {
                    response = state->File(name);
                }
            } catch (...) {
                response = Status(500);
            }
            reply.Answer(std::move(response));
        });
        return;
    }
    reply.Answer(Status(404));
}

void HtmlHost::State::OpenSharedStream(const std::shared_ptr<State>& self, const HostReply& reply)
{
    std::uint64_t first = 0;
    {
        std::lock_guard lock(self->mutex);
        first = self->firstForNewPages;
    }
    std::weak_ptr<State> weak = self;
    // The position belongs to this stream and moves with each take, so streams share the queue
    // without taking events from each other. The end function is empty because a shared stream
    // leaves nothing to tidy up.
    reply.Stream(HostStream{[weak, next = first]() mutable {
                                auto state = weak.lock();
                                if (!state) {
                                    return std::string();
                                }
                                std::lock_guard lock(state->mutex);
                                return state->LinesFrom(next);
                            },
                            {}});
}

void HtmlHost::State::OpenPageStream(const std::shared_ptr<State>& self, std::string name, const HostReply& reply)
{
    std::uint64_t page = 0;
    {
        std::lock_guard lock(self->mutex);
        page = self->nextPageId++;
        // Queued as the entry is made, so the first event the page receives is its id, such as
        // {"page":1}, ahead of anything PushTo adds.
        self->idPages[page].pending.push_back(nlohmann::json{{"page", page}}.dump());
    }
    std::weak_ptr<State> weak = self;
    HostStream stream{
        [weak, page] {
            auto state = weak.lock();
            std::string chunk;
            if (!state) {
                return chunk;
            }
            std::lock_guard lock(state->mutex);
            auto found = state->idPages.find(page);
            if (found == state->idPages.end()) {
                return chunk;
            }
            for (const std::string& text : found->second.pending) {
                chunk += "data: " + text + "\n\n";
            }
            // Cleared under the lock that covered the copying, so a text pushed in between cannot
            // be lost.
            found->second.pending.clear();
            return chunk;
        },
        [weak, page] {
            // The tab closed, reloaded or the host stopped: reported once.
            auto state = weak.lock();
            if (!state) {
                return;
            }
            bool opened = false;
            {
                std::lock_guard lock(state->mutex);
                auto found = state->idPages.find(page);
                if (found == state->idPages.end()) {
                    return;
                }
                // Read before the erase destroys the entry. From then on PushTo returns false for
                // this id and calls that carry it get 403.
                opened = found->second.opened;
                state->idPages.erase(found);
            }
            if (opened && state->pageEnded) {
                // This runs on the loop, which a handler must not block, so the report goes to a
                // call thread. The mutex is free by then, and the handler may call the host.
                state->server.RunJob([weak, page] {
                    if (auto ending = weak.lock()) {
                        ending->pageEnded(page);
                    }
                });
            }
        }};
    // The page is sent its id once its opening was reported, on a call
    // thread: the handler may wait for the thread that makes its dialog.
    self->server.RunJob([weak, page, name = std::move(name), reply, stream = std::move(stream)]() mutable {
        auto state = weak.lock();
        if (state && !state->server.Stopping()) {
            {
                std::lock_guard lock(state->mutex);
                if (auto found = state->idPages.find(page); found != state->idPages.end()) {
                    // Set before the handler runs, so that the end is reported even if the handler
                    // throws. The stream is handed over after the handler returns, so the end
                    // cannot overtake the opening.
                    found->second.opened = true;
                }
            }
            try {
                if (state->pageOpened) {
                    state->pageOpened(page, name);
                }
            } catch (...) {
                // The page still gets its stream, and its end reported.
            }
        }
        // Done while stopping too: for a closed connection the stream ends at once, and that
        // removes the page's entry. As opened is still false in that case, no end is reported.
        reply.Stream(std::move(stream));
    });
}

HostResponse HtmlHost::State::Call(const HostRequest& request)
{
    auto call = ReadPageCall(request.body());
    if (!call) {
        return Status(400);
    }
    const std::string method = std::move(call->method);
    std::vector<std::string> args = std::move(call->args);
    // The header decides who answers: with it the call goes to pageCall under that id, without it
    // to the shared handler.
    if (const auto field = request.find("X-Page-Id"); field != request.end()) {
        // Only an open page's id is an address; anything else names no one.
        const std::string_view text = field->value();
        std::uint64_t page = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
        // The whole value has to be a number: 12 is page 12, while 12a, an empty value or one too
        // large for 64 bits leads to 403.
        const bool parsed = !text.empty() && error == std::errc() && end == text.data() + text.size();
        {
            std::lock_guard lock(mutex);
            auto found = parsed ? idPages.find(page) : idPages.end();
            if (found == idPages.end()) {
                return Status(403);
            }
            // Answered here without reaching pageCall. The new list replaces the old one, and
            // PushTo checks function names against it from now on.
            if (method == "announce") {
                found->second.functions = args;
                found->second.announced = true;
                return JsonAnswer("null");
            }
        }
        // Called with the lock released, as the mutex is not recursive and a handler that sends
        // something to a page would block on it.
        return JsonAnswer(pageCall ? pageCall(page, method, args) : std::string("null"));
    }
    if (method == "announce") {
        std::lock_guard lock(mutex);
        functions = args;
        announced = true;
        return JsonAnswer("null");
    }
    return JsonAnswer(handler ? handler(method, args) : std::string("null"));
}

HostResponse HtmlHost::State::File(const std::string& name)
{
    // Pages added in memory come first and hide a route or file of the same name.
    for (const auto& [pageName, page] : pages) {
        if (pageName == name) {
            return HostResponse{200, page.contentType, page.content, {}};
        }
    }
    HostResponse response = Status(404);
    bool routed = false;
    // routed tells a route that has no such file from a name that no route covers. Just the latter
    // is looked up in the page folder.
    auto file = RouteFile(fileRoutes, name, routed);
    if (routed) {
        // A route's files are content for pages, never a page of this host's origin.
        response.fields = {{"Content-Security-Policy", "sandbox; default-src 'none'; style-src 'unsafe-inline'"},
                           {"X-Content-Type-Options", "nosniff"}};
    } else {
        file = PageFile(folder, name);
    }
    // The built-in start page is a fallback: a file of that name in the folder takes its place.
    if (!file && !routed && name == TrayStartPageName) {
        return HostResponse{200, "text/html; charset=utf-8", TrayStartPageHtml(), {}};
    }
    if (!file) {
        return response;
    }
    // A page file that cannot be read is a failure, never an empty page.
    auto content = ReadWholeFile(*file);
    if (!content) {
        response.status = 500;
        return response;
    }
    response.status = 200;
    response.contentType = PageContentType(*file);
    response.body = std::move(*content);
    return response;
}

std::string NewHostToken()
{
    std::random_device device;
    std::string token;
    static constexpr char digits[] = "0123456789abcdef";
    // Each digit carries four random bits, 128 in all. The device's range is a multiple of 16, so
    // the remainder favours no digit.
    for (int i = 0; i < 32; ++i) {
        token.push_back(digits[device() % 16]);
    }
    return token;
}

HtmlHost::HtmlHost() = default;

HtmlHost::~HtmlHost() { Stop(); }

// Kept in the host and copied into the state by Start, as are routes and page handlers, so what is
// set while the host runs counts from the next Start.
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
    // The state owns the server and the server its handlers; strong pointers in them would keep
    // the state alive for good.
    std::weak_ptr<State> weak = state;

    HostServer::Handlers handlers;
    handlers.maxBodyBytes = MaxBodyBytes;
    // Checked before any route runs and before the body is read.
    handlers.admit = [weak](const HostRequest& header) -> unsigned {
        auto self = weak.lock();
        return self ? AdmissionStatus(header, self->token, self->server.Port(), MaxBodyBytes) : 403;
    };
    handlers.serve = [weak](HostRequest request, HostReply reply) {
        if (auto self = weak.lock()) {
            State::Route(self, std::move(request), std::move(reply));
        } else {
            reply.Answer(Status(404));
        }
    };
    // On failure nothing has been stored in the host yet, and the new state is freed on return.
    if (!state->server.Start(std::move(handlers))) {
        return false;
    }
    state->port = state->server.Port();
    port_ = state->port;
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
        // Set first, so that SendState and texts to single pages are refused while the server
        // winds down.
        state_->stopping = true;
    }
    // Called without the mutex, because it waits for jobs and stream ends that lock it. The state
    // is still held here, so the ends of open pages can be reported before it goes.
    state_->server.Stop();
    state_.reset();
}

std::string HtmlHost::AddressOf(std::string_view page) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::string(page) + "?token=" + token_;
}

// True means that the call was queued, not that a page ran it. Before any announcement every name
// is accepted, since the page may still be loading.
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
    // Pushed before the new starting point is set, so the current page reads it and the next one
    // does not. If the starting point is 4 and this event gets 9, events below 4 are dropped and
    // new pages start at 10.
    state_->Push(nlohmann::json{{"navigate", page}});
    std::lock_guard lock(state_->mutex);
    // What came before the page now being replaced is read by no page again.
    std::erase_if(state_->events, [stale = state_->firstForNewPages](const State::Event& event) {
        return event.seq < stale;
    });
    state_->firstForNewPages = state_->nextSeq;
    // The list belonged to the page being left. Until the next page announces its own, RunScript
    // accepts any name.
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

// A snapshot in ascending order of id, which is the order of opening; a page may close before the
// caller uses it.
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

// Can be called after the host has stopped: the state is gone then and the result is false. An
// empty topic is refused because it marks events that no later state may replace.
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

// Lists what is still queued, including events that streams have already read; entries leave
// through a Whole state or Navigate.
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
