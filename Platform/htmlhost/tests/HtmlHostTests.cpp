/*
 * Drives a running HtmlHost over loopback HTTP and checks what it answers, which page calls reach
 * its handler and which events it keeps. The fixture starts one host on a temporary page folder
 * with a handler that counts and echoes calls; tests that need another handler, no folder or a
 * host that ends early start their own. Requests go through an HTTP client, except that tests of
 * body framing write raw bytes to a socket. Event tests compare the host's kept list with what a
 * newly connected tab receives, so both views must agree in content and order.
 */
#include "Platform/htmlhost/HtmlHost.h"

#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/testing/PageTab.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Platform {
namespace {

class HtmlHostTest : public Testing::PlatformTest {
protected:
    // The file secret.txt lies beside the page folder, not in it, so a path that climbs out of the
    // folder would find a real file and the 404 checks would notice it.
    HtmlHostTest()
    {
        std::filesystem::create_directories(Root() / "pages");
        std::ofstream(Root() / "pages" / "index.html") << "<p>page</p>";
        std::ofstream(Root() / "secret.txt") << "outside";
        // This is EXPECT and not ASSERT because the fatal macros return from the function, which a
        // constructor does not allow. A failed start is therefore reported but the test body still
        // runs.
        EXPECT_TRUE(host_.Start(Root() / "pages", [this](const std::string& method, const std::vector<std::string>& args) {
            ++calls_;
            // The handler's answer must itself be JSON text: getData with the argument zoom gives
            // the quoted string "getData:zoom". A call without arguments gives "getData:".
            return nlohmann::json(method + ":" + (args.empty() ? std::string() : args[0])).dump();
        }));
    }

    Testing::HttpClient Client() { return Testing::HttpClient(host_.Port()); }
    // The token can travel in this header or as a token query value; the tests use the header for
    // calls and the query for files.
    Testing::HttpHeaders WithToken() const { return {{"X-Host-Token", host_.Token()}}; }

    HtmlHost host_;
    // Atomic because the test thread waits for the HTTP answer while the host runs the handler on
    // another thread.
    std::atomic<int> calls_{0};
};

// A call whose body is exactly `size` bytes: its one argument pads it.
std::string CallBodyOfSize(std::size_t size)
{
    const std::string head = R"({"method":"getData","args":[")";
    const std::string tail = R"("]})";
    // The head takes 29 bytes and the tail 3, so a size of 100 is padded with 68 letters. The size
    // must be at least 32, since the unsigned subtraction would wrap below that.
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// The status line's code of what the host answers to `request` sent as it
// stands on a fresh connection; -1 when no answer comes.
int RawStatus(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // A host that waits for more of the body would otherwise hold the test.
    const timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The descriptor is tested first, so connect is not tried on a socket that could not be made.
    // The socket is closed on this path only if it was opened.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        // send may take only part of a large request, so the loop goes on from the bytes already
        // taken. MSG_NOSIGNAL turns a connection closed by the host into an error return; without
        // it SIGPIPE would end the test process.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            // A failed send does not end the function: the host may refuse a request before its
            // whole body has been sent, and the answer can still be waiting to be read.
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string answer;
    char buffer[4096];
    ssize_t n = 0;
    // The status line may arrive in pieces, so reading goes on until its line end. It also stops
    // when the host closes the connection, on an error, or when the receive timeout runs out. The
    // prefix "HTTP/1.1 " is 9 characters long, which puts the code at 9 to 11 and makes 12 the
    // shortest usable answer.
    while (answer.find("\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // "HTTP/1.1 411 Length Required"
    return answer.size() >= 12 ? std::atoi(answer.substr(9, 3).c_str()) : -1;
}

TEST_F(HtmlHostTest, WithoutTheTokenOrWithAForeignHostEveryRequestIsForbidden)
{
    auto client = Client();
    EXPECT_EQ(client.Get("/index.html")->status, 403);
    EXPECT_EQ(client.Get("/index.html?token=wrong")->status, 403);
    std::string nearly = host_.Token();
    // The last character is swapped for one that surely differs, which gives a wrong token of the
    // right length. Only a comparison that reaches the final character refuses it.
    nearly.back() = nearly.back() == '0' ? '1' : '0';
    EXPECT_EQ(client.Get(("/index.html?token=" + nearly).c_str())->status, 403);
    // The full token with one more character behind it: a check that only compared the beginning
    // would let this through.
    EXPECT_EQ(client.Get(("/index.html?token=" + host_.Token() + "0").c_str())->status, 403);
    EXPECT_EQ(client.Post("/call", {{"X-Host-Token", nearly}}, R"({"method":"getData"})", "application/json")->status,
              403);
    EXPECT_EQ(client.Post("/call", R"({"method":"getData","args":["x"]})", "application/json")->status, 403);
    Testing::HttpHeaders foreign = WithToken();
    // The token is right here and only the Host header is wrong. A browser page whose own name
    // resolves to the loopback address would send such a header, so the token alone must not be
    // enough.
    foreign.emplace_back("Host", "evil.example:80");
    EXPECT_EQ(client.Get("/index.html", foreign)->status, 403);
    EXPECT_EQ(client.Post("/call", foreign, R"({"method":"getData"})", "application/json")->status, 403);
    // The status alone would not show whether a call ran before it was refused; the untouched
    // counter does.
    EXPECT_EQ(calls_.load(), 0);
}

TEST_F(HtmlHostTest, APageFileMayCarryTheTokenInItsRefererWhenThatIsAPageOfThisHost)
{
    const std::string origin = "http://127.0.0.1:" + std::to_string(host_.Port());
    const std::string token = host_.Token();
    struct Case {
        const char* name;
        std::string referer;
        int status;
    };
    // Each refused case differs from an accepted referer in one respect. For example, appending 0
    // to the origin turns port 4711 into 47110, which a plain prefix comparison would take for
    // this host. Similarly, xtoken=... contains the text token=... without being that query value.
    const Case cases[] = {
        {"a page of this host", origin + "/monitor.html?token=" + token, 200},
        {"among other query values, before a fragment", origin + "/a/b.html?x=1&token=" + token + "#top", 200},
        {"by its other name", "http://localhost:" + std::to_string(host_.Port()) + "/m.html?token=" + token, 403},
        {"a wrong token", origin + "/monitor.html?token=" + token + "0", 403},
        {"the token in the fragment", origin + "/monitor.html#token=" + token, 403},
        {"a value that ends in token", origin + "/monitor.html?xtoken=" + token, 403},
        {"another port", origin + "0/monitor.html?token=" + token, 403},
        {"another origin", "http://evil.example/monitor.html?token=" + token, 403},
        {"no path", origin + "?token=" + token, 403},
    };
    auto client = Client();
    for (const auto& c : cases) {
        auto response = client.Get("/index.html", {{"Referer", c.referer}});
        // The response must be checked before it is used, since a request that got no answer has
        // no status to read.
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->status, c.status) << c.name;
    }
    // Only a page's own files: a call still needs the token itself.
    EXPECT_EQ(client.Post("/call", {{"Referer", cases[0].referer}}, R"({"method":"getData"})", "application/json")
                  ->status,
              403);
    EXPECT_EQ(calls_.load(), 0);
}

TEST_F(HtmlHostTest, ABodyOverTheLimitIsRefusedAndNeverReachesThePage)
{
    struct Case {
        const char* what;
        std::size_t size;
        int status;
    };
    // The limit is inclusive: a body of exactly MaxBodyBytes is served, and the next byte turns
    // the answer into 413.
    const Case cases[] = {
        {"at the limit", HtmlHost::MaxBodyBytes, 200},
        {"one byte over", HtmlHost::MaxBodyBytes + 1, 413},
        {"many times over", 16 * HtmlHost::MaxBodyBytes, 413},
    };
    for (const Case& c : cases) {
        // All cases share the fixture's counter, so it starts again from zero for each one.
        calls_ = 0;
        // Each case has its own client, so a connection that ended with a refusal is not used for
        // the next case.
        auto client = Client();
        auto response = client.Post("/call", WithToken(), CallBodyOfSize(c.size), "application/json");
        ASSERT_TRUE(response) << c.what;
        EXPECT_EQ(response->status, c.status) << c.what;
        EXPECT_EQ(calls_.load(), c.status == 200 ? 1 : 0) << c.what;
    }
}

TEST_F(HtmlHostTest, ABodyWithoutItsLengthUpFrontIsRefusedAndNeverReachesThePage)
{
    // The head stops before the blank line that ends the headers, so that each request below can
    // still add its own framing header or none.
    const std::string head = "POST /call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host_.Port()) +
                             "\r\nX-Host-Token: " + host_.Token() + "\r\nContent-Type: application/json\r\n";
    // Chunked: what the server would read whole, whatever its size.
    const std::string body = CallBodyOfSize(2 * HtmlHost::MaxBodyBytes);
    std::ostringstream chunks;
    // Each chunk is its size in hexadecimal, a line end, the bytes and another line end. A full
    // piece of 65536 bytes is announced as 10000, the last piece may be shorter, and a chunk of
    // size zero ends the body.
    for (std::size_t offset = 0; offset < body.size(); offset += 65536) {
        const std::string piece = body.substr(offset, 65536);
        chunks << std::hex << piece.size() << "\r\n" << piece << "\r\n";
    }
    chunks << "0\r\n\r\n";
    EXPECT_EQ(RawStatus(host_.Port(), head + "Transfer-Encoding: chunked\r\n\r\n" + chunks.str()), 411);

    // No length at all: a body that runs to the end of the connection.
    EXPECT_EQ(RawStatus(host_.Port(), head + "\r\n" + body), 411);
    // The same call with its length goes through.
    const std::string call = R"({"method":"getData","args":["x"]})";
    const std::string withLength = "POST /call HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host_.Port()) +
                                   "\r\nX-Host-Token: " + host_.Token() + "\r\nContent-Length: " +
                                   std::to_string(call.size()) + "\r\n\r\n" + call;
    EXPECT_EQ(RawStatus(host_.Port(), withLength), 200);
    // The counter is not reset between the three requests, so a count of one belongs to the last
    // and shows that both 411 answers came without a handler call.
    EXPECT_EQ(calls_.load(), 1);
}

TEST(PageCallBody, ReadsTheMethodAndEachArgumentAndRefusesOtherBodies)
{
    // A string argument arrives without its quotes, while any other value arrives as its compact
    // JSON text: 2 becomes "2" and the object becomes {"k":[1]}. The handler thus receives text
    // whatever the page passed.
    const auto call = ReadPageCall(R"({"method":"save","args":["a",2,true,null,{"k":[1]}]})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->method, "save");
    EXPECT_EQ(call->args, (std::vector<std::string>{"a", "2", "true", "null", R"({"k":[1]})"}));
    // Only the method is required. An args value that is not a list counts as no arguments and
    // does not refuse the call.
    const auto bare = ReadPageCall(R"({"method":"ping","args":"not a list"})");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->args.empty());
    // Among these are a document that is no object, a method that is no string, an object without
    // a method and an object cut off before its closing brace.
    for (const char* body : {"", "[]", "not json", R"({"method":3})", R"({"args":[]})", "{\"method\":\"x\""}) {
        EXPECT_FALSE(ReadPageCall(body)) << body;
    }
}

TEST_F(HtmlHostTest, FilesComeOnlyFromThePageFolder)
{
    auto client = Client();
    auto page = client.Get(("/index.html?token=" + host_.Token()).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<p>page</p>");
    // The second path spells the dots in percent encoding, so a check made only before decoding
    // would miss it. All three carry the token, so the 404 comes from the file lookup and not from
    // the token rule.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/missing.html"}) {
        auto response = client.Get((std::string(path) + "?token=" + host_.Token()).c_str());
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
    }
}

TEST_F(HtmlHostTest, APageFileThatCannotBeReadIsAFailureNotAnEmptyPage)
{
    // A file whose every read fails, even for root: the first page of this
    // process's memory is never mapped.
    std::filesystem::create_symlink("/proc/self/mem", Root() / "pages" / "unreadable.html");
    auto response = Client().Get(("/unreadable.html?token=" + host_.Token()).c_str());
    ASSERT_TRUE(response);
    // The status is what tells a failed read apart from a page that merely has no content, which
    // would be answered with 200.
    EXPECT_EQ(response->status, 500);
    EXPECT_EQ(response->body, "");
}

TEST_F(HtmlHostTest, PageCallsReachTheHandlerAndAnnouncedFunctionsBoundScripts)
{
    auto client = Client();
    auto answer = client.Post("/call", WithToken(), R"({"method":"getData","args":["zoom"]})", "application/json");
    ASSERT_TRUE(answer);
    // The handler's JSON text is passed on as the body unchanged, quotes included.
    EXPECT_EQ(answer->body, R"("getData:zoom")");
    EXPECT_EQ(client.Post("/call", WithToken(), "not json", "application/json")->status, 400);
    // This is well-formed JSON nested more than 100000 levels deep. It has to be answered as a bad
    // request, since a reader that recursed once per level could exhaust the stack and take the
    // whole process down.
    const std::string deep = R"({"method":"getData","args":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    EXPECT_EQ(client.Post("/call", WithToken(), deep, "application/json")->status, 400);
    // Until a page has announced a function, a script of any name is accepted. The announce call
    // below changes that: from then on jsUpdate passes and jsMissing is refused.
    EXPECT_TRUE(host_.RunScript("anything", {}));
    client.Post("/call", WithToken(), R"({"method":"announce","args":["jsUpdate"]})", "application/json");
    EXPECT_TRUE(host_.RunScript("jsUpdate", {"a"}));
    EXPECT_FALSE(host_.RunScript("jsMissing", {}));
    host_.SetElementText("prod_name", "Norvik \"Vistrel\"");
    // Three events remain from four attempts, because the refused jsMissing leaves none. The order
    // is that of sending, so index 1 is jsUpdate and index 2 the element text.
    const auto events = host_.Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(nlohmann::json::parse(events[1])["call"], "jsUpdate");
    EXPECT_EQ(nlohmann::json::parse(events[2])["text"], "Norvik \"Vistrel\"");
}

// A page call that breaks its handler costs that request only: the host
// answers it as failed and serves the next.
TEST_F(HtmlHostTest, AHandlerThatThrowsFailsThatCallOnly)
{
    HtmlHost host;
    ASSERT_TRUE(host.Start(Root() / "pages", [](const std::string& method, const std::vector<std::string>&) {
        if (method == "break")
            throw std::runtime_error("handler broken");
        return std::string("1");
    }));
    Testing::HttpClient client(host.Port());
    // The token is read from this local host; the fixture's host runs beside it with its own port
    // and token.
    const Testing::HttpHeaders token{{"X-Host-Token", host.Token()}};
    const auto broken = client.Post("/call", token, R"({"method":"break"})", "application/json");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 500);
    const auto next = client.Post("/call", token, R"({"method":"getData"})", "application/json");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, "1");
}

// The data lines of a stream's text.
std::vector<std::string> DataLines(const std::string& received)
{
    std::vector<std::string> lines;
    std::size_t at = 0;
    // An event is complete only once its blank line has come, so a partly received event at the
    // end is left out. The text "data: a\n\ndata: b" gives just "a" until two more line ends
    // arrive.
    for (auto end = received.find("\n\n"); end != std::string::npos; end = received.find("\n\n", at)) {
        const std::string block = received.substr(at, end - at);
        at = end + 2;
        // Blocks that do not begin with a data field are skipped; the prefix is 6 characters long.
        if (block.starts_with("data: "))
            lines.push_back(block.substr(6));
    }
    return lines;
}

// The data lines of the shared event stream, read until `count` have come.
std::vector<std::string> StreamLines(const HtmlHost& host, std::size_t count)
{
    Testing::Tab tab(host, Testing::Tab::Shared{});
    // The whole text received so far is split again at each check, as one event may arrive over
    // several reads. More events than asked for may be returned, so a caller's equality check also
    // catches surplus ones that have arrived.
    tab.WaitUntil([&](const std::string& received) { return DataLines(received).size() >= count; });
    return DataLines(tab.Received());
}

TEST_F(HtmlHostTest, AWholeStateDropsTheEarlierEventsOfItsTopicOnly)
{
    EXPECT_TRUE(host_.RunScript("first", {}));
    EXPECT_TRUE(host_.SendState("tree", R"({"whole":1})", StatePart::Whole));
    EXPECT_TRUE(host_.SendState("tree", R"({"change":2})", StatePart::Change));
    EXPECT_TRUE(host_.SendState("other", R"({"whole":"o"})", StatePart::Whole));
    EXPECT_TRUE(host_.SendState("tree", R"({"whole":3})", StatePart::Whole));
    EXPECT_TRUE(host_.SendState("tree", R"({"change":4})", StatePart::Change));
    // The second whole state of tree removes the first one and its change 2, while change 4 came
    // later and stays. The script call and the topic other are untouched and keep their places.
    // The args key stands before call because nlohmann::json writes object keys in sorted order.
    const std::vector<std::string> kept{R"({"args":[],"call":"first"})", R"({"whole":"o"})", R"({"whole":3})",
                                        R"({"change":4})"};
    EXPECT_EQ(host_.Events(), kept);
    // A page that connects now is sent what is kept, in order.
    EXPECT_EQ(StreamLines(host_, kept.size()), kept);
    EXPECT_FALSE(host_.SendState("", "{}", StatePart::Whole));
}

// A tray program navigates its start page for weeks: each navigation lets go
// of what only the page before the replaced one was sent.
TEST_F(HtmlHostTest, EventsOfPagesReplacedTwiceAreLetGo)
{
    host_.SetElementText("first", "1");
    host_.Navigate("about.html");
    host_.SetElementText("about", "2");
    host_.Navigate("index.html");
    // The second navigation removes the text "first" and the navigation to about.html. The text
    // "about" stays, since it was sent to the page that has only just been replaced.
    const std::vector<std::string> kept{R"({"element":"about","text":"2"})", R"({"navigate":"index.html"})"};
    EXPECT_EQ(host_.Events(), kept);
    // Each round adds one text and one navigation and lets go of the two from the round before, so
    // the list stays at two entries instead of growing to two hundred.
    for (int round = 0; round < 100; ++round) {
        host_.SetElementText("again", std::to_string(round));
        host_.Navigate(round % 2 ? "index.html" : "about.html");
    }
    EXPECT_EQ(host_.Events().size(), 2u);
    // The page that connects now starts after the last navigation, as before.
    host_.SetElementText("now", "3");
    // The host still keeps three events at this point, but the new page is sent only the one that
    // follows the last navigation. Replaying the navigation would send the page away again.
    EXPECT_EQ(StreamLines(host_, 1), std::vector<std::string>{R"({"element":"now","text":"3"})"});
}

TEST_F(HtmlHostTest, ASenderThatOutlivesItsHostSendsNothing)
{
    // A sender without a host can be called and reports false. The same answer is expected from a
    // host not yet started, after Stop, and once the host object is gone, so holders need not
    // track the host's lifetime.
    HtmlHostEvents sender;
    EXPECT_FALSE(sender.SendState("tree", "{}", StatePart::Whole));
    {
        HtmlHost host;
        EXPECT_FALSE(host.SendState("tree", "{}", StatePart::Whole));
        ASSERT_TRUE(host.Start({}, {}));
        sender = host.EventsSender();
        EXPECT_TRUE(sender.SendState("tree", R"({"n":1})", StatePart::Whole));
        EXPECT_EQ(host.Events(), std::vector<std::string>{R"({"n":1})"});
        host.Stop();
        EXPECT_FALSE(sender.SendState("tree", "{}", StatePart::Whole));
    }
    EXPECT_FALSE(sender.SendState("tree", "{}", StatePart::Whole));
}

TEST_F(HtmlHostTest, CarriedPagesAndFileRoutesServeOnlyWhatTheyName)
{
    std::filesystem::create_directories(Root() / "pictures" / "a");
    std::ofstream(Root() / "pictures" / "a" / "b.PNG") << "png";
    HtmlHost host;
    host.AddPage("view.html", "<p>view</p>", "text/html; charset=utf-8");
    std::atomic<int> resolved{0};
    // The resolver is given the path without the route's prefix, so /pictures/a/b.PNG arrives as
    // a/b.PNG. Returning no path makes the host answer 404.
    host.AddFileRoute("pictures/", [&](const std::string& rest) -> std::optional<std::filesystem::path> {
        ++resolved;
        if (rest == "refused.png")
            return std::nullopt;
        return Root() / "pictures" / rest;
    });
    // No page folder: the working directory is never served.
    struct InFolder {
        // The old directory is stored before the constructor body changes it, and the destructor
        // puts it back even when an ASSERT leaves the test early. The working directory belongs to
        // the whole process, so later tests would otherwise inherit it.
        std::filesystem::path before = std::filesystem::current_path();
        explicit InFolder(const std::filesystem::path& folder) { std::filesystem::current_path(folder); }
        ~InFolder() { std::filesystem::current_path(before); }
    } inRoot(Root());
    ASSERT_TRUE(host.Start({}, {}));
    Testing::HttpClient client(host.Port());
    auto get = [&](const std::string& path) { return client.Get(path + "?token=" + host.Token()); };

    auto page = get("/view.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<p>view</p>");
    auto picture = get("/pictures/a/b.PNG");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    // The content type follows from the extension without regard to case: the file is named b.PNG.
    EXPECT_EQ(picture->Header("Content-Type"), "image/png");
    // A search with rfind from position 0 can match only at the very start, so this checks that
    // the policy begins with sandbox.
    EXPECT_EQ(picture->Header("Content-Security-Policy").rfind("sandbox", 0), 0u);
    EXPECT_EQ(picture->Header("X-Content-Type-Options"), "nosniff");
    // The files secret.txt and pages/index.html both exist under the current working directory, so
    // a host that fell back to that directory would serve them.
    for (const char* path : {"/pictures/refused.png", "/pictures/../secret.txt", "/pictures/a/../a/b.PNG",
                             "/pictures/a", "/pictures/", "/secret.txt", "/pages/index.html"}) {
        auto response = get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
    }
    // Six requests above lie under /pictures/ but the resolver was asked only three times, so the
    // others were settled before it was consulted.
    EXPECT_EQ(resolved.load(), 3);
}

} // namespace
} // namespace Platform
