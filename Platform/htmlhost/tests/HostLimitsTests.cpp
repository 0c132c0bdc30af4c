/*
 * Holds the page host to its limits on header time, header size, idle time and number of
 * connections, and checks that waiting calls and open streams do not hold up other work. Raw
 * sockets send what a proper client would not, such as half a header, while HttpClient and Tab
 * play ordinary pages. Time-outs are reached by moving the test clock instead of sleeping. Where a
 * limit is hit more than once, the captured debug output must still hold a single line about it.
 */
#include "Platform/htmlhost/HostLimits.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/testing/PageTab.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace Platform {
namespace {

using Testing::ClosedByPeer;
using Testing::ConnectToHost;
using Testing::ReadStatus;
using Testing::SendAll;
using Testing::Tab;

// A raw connection, closed at the end of the test.
class Raw {
public:
    explicit Raw(int port) : socket_(ConnectToHost(port)) {}
    ~Raw()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    int Socket() const { return socket_; }
    bool Send(std::string_view data) const { return SendAll(socket_, data); }
    // Whether something (an answer or the end) is there to read within `ms`.
    bool Readable(int ms) const
    {
        pollfd wanted{socket_, POLLIN, 0};
        // poll also reports a closed connection as readable, so a silent close ends the wait just
        // as an answer does.
        return ::poll(&wanted, 1, ms) == 1;
    }

private:
    int socket_;
};

class HostLimitsTest : public Testing::PlatformTest {
protected:
    HostLimitsTest()
    {
        // Calls that carry a page id come to this handler, which echoes page, method and first
        // argument: page 7 calling getData with "3" gets "7:getData:3". The method "wait" blocks
        // until the test sets release_.
        host_.SetPageHandlers({},
                              [this](std::uint64_t page, const std::string& method, const std::vector<std::string>& args) {
                                  if (method == "wait")
                                      released_.wait();
                                  return nlohmann::json(std::to_string(page) + ":" + method + ":" +
                                                        (args.empty() ? "" : args[0]))
                                      .dump();
                              },
                              {});
        EXPECT_TRUE(host_.Start({}, [](const std::string&, const std::vector<std::string>&) { return "\"plain\""; }));
    }
    ~HostLimitsTest() override
    {
        // Released before Stop, so that a handler still blocked in "wait" can return and does not
        // hold up the shutdown.
        release_.set_value();
        host_.Stop();
    }

    std::string Head(const std::string& target) const
    {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host_.Port()) + "\r\n";
    }
    std::string WithToken(const std::string& path) const { return path + "?token=" + host_.Token(); }

    // A plain page call on a connection of its own: its status.
    int Call() const
    {
        // No X-Page-Id is sent, so the plain handler given to Start answers, and a blocked "wait"
        // has no part in it.
        Testing::HttpClient client(host_.Port());
        auto answer = client.Post("/call", {{"X-Host-Token", host_.Token()}}, R"({"method":"getData"})",
                                  "application/json");
        return answer ? answer->status : -1;
    }

    // Moves the clock on by `step` until `raw` has something to read: the
    // host may take the connection's bytes only after a move, which then
    // counts for nothing. Never more than `steps` moves.
    void AdvanceUntilReadable(const Raw& raw, std::chrono::milliseconds step, int steps)
    {
        // Readiness is tested before each move, so a connection that already has its answer costs
        // no clock time. That matters when several connections are checked in turn, since all of
        // them share the one clock.
        for (int i = 0; i < steps && !raw.Readable(0); ++i) {
            TestClock().Advance(step);
            // This wait is in real time: it gives the host's own threads a chance to act on the
            // clock's move.
            if (raw.Readable(200))
                return;
        }
    }

    static std::size_t LinesWith(const DebugCapture& capture, std::string_view text)
    {
        const auto lines = capture.Lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    HtmlHost host_;
    std::promise<void> release_;
    // Shared, so that several handlers can wait on it at once. It is built from release_, which
    // therefore has to be declared first.
    std::shared_future<void> released_ = release_.get_future().share();
};

TEST_F(HostLimitsTest, SixtyFourPagesWithTheirStreamsOpenHaveEveryCallAnswered)
{
    constexpr int Pages = 64;
    constexpr int CallsEach = 20;
    std::vector<std::unique_ptr<Tab>> tabs;
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < Pages; ++i) {
        tabs.push_back(std::make_unique<Tab>(host_, "page" + std::to_string(i) + ".html"));
    }
    // The ids are read only after all the tabs have been created, so the 64 streams are open side
    // by side.
    for (auto& tab : tabs) {
        ids.push_back(tab->Id());
        ASSERT_NE(ids.back(), 0u);
    }
    std::atomic<int> answered{0};
    std::vector<std::thread> pages;
    for (int i = 0; i < Pages; ++i) {
        // The id is copied into the thread, because the loop goes on while the thread runs.
        pages.emplace_back([&, id = ids[i]] {
            Testing::HttpClient client(host_.Port());
            const Testing::HttpHeaders headers{{"X-Host-Token", host_.Token()}, {"X-Page-Id", std::to_string(id)}};
            for (int n = 0; n < CallsEach; ++n) {
                const std::string arg = std::to_string(n);
                auto answer = client.Post("/call", headers, R"({"method":"getData","args":[")" + arg + R"("]})",
                                          "application/json");
                // Comparing the body as well as the status catches an answer that went to the
                // wrong page or the wrong call. All 64 * 20 = 1280 must match.
                if (answer && answer->status == 200 &&
                    answer->body == "\"" + std::to_string(id) + ":getData:" + arg + "\"")
                    ++answered;
            }
        });
    }
    for (auto& page : pages)
        page.join();
    EXPECT_EQ(answered.load(), Pages * CallsEach);
    for (int i = 0; i < Pages; ++i) {
        // The closing full stop keeps "for page 1." from being found in the text for page 12.
        EXPECT_TRUE(host_.RunScript(ids[i], "update_Data", {"for page " + std::to_string(i) + "."}));
    }
    for (int i = 0; i < Pages; ++i) {
        EXPECT_TRUE(tabs[i]->WaitFor("for page " + std::to_string(i) + ".")) << i;
    }
}

TEST_F(HostLimitsTest, ACallThatWaitsHoldsNeitherTheOtherCallsNorTheStreamsNorTheFiles)
{
    Tab tab(host_, "monitor.html");
    const std::uint64_t id = tab.Id();
    ASSERT_NE(id, 0u);
    auto waiting = std::async(std::launch::async, [&] {
        Testing::HttpClient client(host_.Port());
        auto answer = client.Post("/call", {{"X-Host-Token", host_.Token()}, {"X-Page-Id", std::to_string(id)}},
                                  R"({"method":"wait"})", "application/json");
        return answer ? answer->status : -1;
    });
    // The others go on while it waits.
    EXPECT_EQ(Call(), 200);
    EXPECT_TRUE(host_.RunScript(id, "update_Data", {"meanwhile"}));
    EXPECT_TRUE(tab.WaitFor("meanwhile"));
    Testing::HttpClient client(host_.Port());
    auto page = client.Get(WithToken("/index.html"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // A zero wait only asks for the state: the call must still be blocked after all the others
    // were served.
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    release_.set_value();
    // A promise can be set only once, and the fixture's destructor sets release_ again, so it gets
    // a fresh one here. released_ keeps the old state, which is already set.
    release_ = {};
    EXPECT_EQ(waiting.get(), 200);
}

TEST_F(HostLimitsTest, AHeaderNotWholeInTimeIsAnswered408AndLoggedOnce)
{
    DebugCapture capture;
    Raw first(host_.Port());
    Raw second(host_.Port());
    ASSERT_TRUE(first.Send(Head("/index.html") + "X-Slow: 1\r\n"));
    // A single byte is enough to start a header, so this connection falls under the header time
    // and not the idle time.
    ASSERT_TRUE(second.Send("G"));
    // Everyone else is served meanwhile.
    EXPECT_EQ(Call(), 200);
    AdvanceUntilReadable(first, HostLimits::HeaderTime, 3);
    // The moves made for the first connection may have run out this one's time too; then the clock
    // stays where it is.
    AdvanceUntilReadable(second, HostLimits::HeaderTime, 3);
    EXPECT_EQ(ReadStatus(first.Socket()), 408);
    EXPECT_EQ(ReadStatus(second.Socket()), 408);
    EXPECT_TRUE(ClosedByPeer(first.Socket()));
    // Two connections were answered 408, yet only one line may be logged.
    EXPECT_EQ(LinesWith(capture, "408"), 1u);
    EXPECT_EQ(Call(), 200);
}

TEST_F(HostLimitsTest, AHeaderOverTheLimitIsAnswered431BeforeAnyTokenCheck)
{
    DebugCapture capture;
    struct Case {
        const char* what;
        std::size_t headerBytes; // request line, fields and the blank line
        int status;
    };
    // The requests carry no token. A 403 therefore shows that the header was accepted and read,
    // and a 431 that its size was judged before the token.
    const Case cases[] = {
        {"exactly at the limit (then refused for its missing token)", HostLimits::MaxHeaderBytes, 403},
        {"one byte over", HostLimits::MaxHeaderBytes + 1, 431},
        {"one line of eight megabytes", 8u << 20, 431},
    };
    for (const Case& c : cases) {
        const std::string head = Head("/index.html") + "X-Pad: ";
        // The 4 is the closing "\r\n\r\n". For a wanted size of 100 and a head of 60 bytes, 36
        // letters of padding are added.
        const std::string request = head + std::string(c.headerBytes - head.size() - 4, 'p') + "\r\n\r\n";
        ASSERT_EQ(request.size(), c.headerBytes);
        Raw raw(host_.Port());
        // A host that answers early reads on, so the whole request goes out.
        EXPECT_TRUE(raw.Send(request)) << c.what;
        EXPECT_EQ(ReadStatus(raw.Socket()), c.status) << c.what;
    }
    EXPECT_EQ(LinesWith(capture, "431"), 1u);
    EXPECT_EQ(Call(), 200);
}

TEST_F(HostLimitsTest, AConnectionWithNoRequestUnderWayIsClosedWhenIdleButAStreamIsKeptAlive)
{
    DebugCapture capture;
    Tab tab(host_, "monitor.html");
    const std::uint64_t id = tab.Id();
    ASSERT_NE(id, 0u);
    // One connection never sends a byte and the other has finished a request; both count as idle.
    Raw fresh(host_.Port());
    Raw kept(host_.Port());
    ASSERT_TRUE(kept.Send(Head(WithToken("/missing.html")) + "\r\n"));
    EXPECT_EQ(ReadStatus(kept.Socket()), 404);
    for (const Raw* raw : {&fresh, &kept}) {
        AdvanceUntilReadable(*raw, HostLimits::IdleTime, 3);
        // ReadStatus leaves the body of the 404 unread, and ClosedByPeer drops any such rest
        // before it sees the end.
        EXPECT_TRUE(ClosedByPeer(raw->Socket()));
    }
    EXPECT_EQ(LinesWith(capture, "ms was closed"), 1u);
    // Quiet all that time, the stream was sent comments and is still open.
    EXPECT_TRUE(tab.WaitFor(": keep-alive\n\n"));
    EXPECT_TRUE(host_.RunScript(id, "update_Data", {"still here"}));
    EXPECT_TRUE(tab.WaitFor("still here"));
    // The idle closings must not have ended the page that belongs to the stream.
    EXPECT_EQ(host_.OpenPages(), std::vector<std::uint64_t>{id});
}

TEST_F(HostLimitsTest, ANewConnectionBeyondTheLimitClosesTheOneIdleLongest)
{
    DebugCapture capture;
    Raw oldest(host_.Port());
    ASSERT_TRUE(oldest.Send(Head(WithToken("/missing.html")) + "\r\n"));
    ASSERT_EQ(ReadStatus(oldest.Socket()), 404);
    // One millisecond makes this connection idle strictly longer than the others, so which one has
    // to go is not left to a tie.
    TestClock().Advance(std::chrono::milliseconds(1));
    std::vector<std::unique_ptr<Raw>> others;
    // Starting at 1 counts the oldest connection in, which fills the host exactly to
    // MaxConnections. The call below is then the one too many.
    for (std::size_t i = 1; i < HostLimits::MaxConnections; ++i) {
        others.push_back(std::make_unique<Raw>(host_.Port()));
        ASSERT_GE(others.back()->Socket(), 0);
    }
    // The one over the limit is served, the oldest idle one goes.
    EXPECT_EQ(Call(), 200);
    EXPECT_TRUE(ClosedByPeer(oldest.Socket()));
    // Nothing to read means neither an answer nor an end: the next in age was left alone.
    EXPECT_FALSE(others.front()->Readable(0));
    ASSERT_TRUE(others.back()->Send(Head(WithToken("/missing.html")) + "\r\n"));
    EXPECT_EQ(ReadStatus(others.back()->Socket()), 404);
    EXPECT_EQ(LinesWith(capture, "for a new one"), 1u);
}

TEST_F(HostLimitsTest, WhenEveryConnectionIsAStreamANewOneIsAnswered503UntilOneEnds)
{
    std::vector<std::unique_ptr<Raw>> streams;
    for (std::size_t i = 0; i < HostLimits::MaxConnections; ++i) {
        streams.push_back(std::make_unique<Raw>(host_.Port()));
        ASSERT_TRUE(streams.back()->Send(Head(WithToken("/events")) + "\r\n"));
    }
    // Each status is read before the extra connection is made, so the host has already taken every
    // one as a stream and has no idle connection to close in its place.
    for (const auto& stream : streams) {
        ASSERT_EQ(ReadStatus(stream->Socket()), 200);
    }
    Raw refused(host_.Port());
    // The refused connection sent no request; the 503 comes on connecting.
    EXPECT_EQ(ReadStatus(refused.Socket()), 503);
    streams.front().reset();
    // The host finds the stream gone as soon as its peer's end arrives.
    int status = 503;
    // The host may notice the closed stream a little later, so a 503 is tried again, up to 200
    // times. Any other result, including -1 for no answer, ends the loop and is judged below.
    for (int attempt = 0; attempt < 200 && status == 503; ++attempt) {
        status = Call();
    }
    EXPECT_EQ(status, 200);
}

} // namespace
} // namespace Platform
