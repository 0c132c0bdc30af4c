/*
 * Checks that the host keeps its pages apart: each event stream gets an id, scripts and texts sent
 * to an id reach that stream alone, and calls are answered for the page they name. The fixture's
 * handlers run on the host's threads and note opened and ended pages under mutex_. Tabs are local
 * to a test and close before the fixture stops the host, so the end handler may still run during
 * Stop.
 */
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/testing/PageTab.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace Platform {
namespace {

using Testing::Tab;

class HtmlHostPageTest : public Testing::PlatformTest {
protected:
    HtmlHostPageTest()
    {
        host_.SetPageHandlers(
            [this](std::uint64_t page, const std::string& name) {
                std::lock_guard lock(mutex_);
                opened_.push_back(std::to_string(page) + ":" + name);
            },
            [](std::uint64_t page, const std::string& method, const std::vector<std::string>& args) {
                return nlohmann::json(std::to_string(page) + ":" + method + ":" + (args.empty() ? "" : args[0])).dump();
            },
            [this](std::uint64_t page) {
                std::lock_guard lock(mutex_);
                ended_.push_back(page);
                changed_.notify_all();
            });
        EXPECT_TRUE(host_.Start({}, [](const std::string&, const std::vector<std::string>&) { return "\"plain\""; }));
    }
    // The handlers run until Stop returns, and they write into this fixture.
    ~HtmlHostPageTest() override { host_.Stop(); }

    std::pair<int, std::string> Call(std::string_view page, const std::string& body)
    {
        Testing::HttpClient client(host_.Port());
        Testing::HttpHeaders headers{{"X-Host-Token", host_.Token()}};
        // An empty page leaves the header out altogether, which is a different case from sending
        // an id the host does not know.
        if (!page.empty()) {
            headers.emplace_back("X-Page-Id", std::string(page));
        }
        auto answer = client.Post("/call", headers, body, "application/json");
        // -1 stands for no whole answer, so it cannot be confused with an HTTP status.
        return answer ? std::pair{answer->status, answer->body} : std::pair{-1, std::string()};
    }

    bool WaitForEnd(std::uint64_t page)
    {
        std::unique_lock lock(mutex_);
        // The end is reported from a host thread some time after the stream closes, so tests wait
        // here before they look at the page's state.
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] {
            return std::find(ended_.begin(), ended_.end(), page) != ended_.end();
        });
    }

    HtmlHost host_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> opened_;
    std::vector<std::uint64_t> ended_;
};

TEST_F(HtmlHostPageTest, EachPageGetsItsOwnIdAndOnlyWhatIsSentForIt)
{
    Tab first(host_, "monitor.html");
    Tab second(host_, "displays.html");
    const std::uint64_t a = first.Id();
    const std::uint64_t b = second.Id();
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // Compared as sets, because the two streams may be reported in either order.
    EXPECT_EQ(std::set<std::string>(opened_.begin(), opened_.end()),
              (std::set<std::string>{std::to_string(a) + ":monitor.html", std::to_string(b) + ":displays.html"}));

    EXPECT_TRUE(host_.RunScript(a, "update_Data", {"for a"}));
    EXPECT_TRUE(host_.SetElementText(b, "title", "for b"));
    EXPECT_TRUE(host_.RunScript(b, "update_Data", {"end b"}));
    // The end marks are sent last. Once each tab has its own, a text wrongly sent to it earlier
    // would have arrived too, so the searches below can rely on finding nothing.
    EXPECT_TRUE(host_.RunScript(a, "update_Data", {"end a"}));
    ASSERT_TRUE(first.WaitFor("end a"));
    ASSERT_TRUE(second.WaitFor("end b"));
    EXPECT_EQ(first.Received().find("for b"), std::string::npos);
    EXPECT_EQ(second.Received().find("for a"), std::string::npos);
    EXPECT_NE(second.Received().find("for b"), std::string::npos);
    EXPECT_TRUE(host_.Events().empty());
}

TEST_F(HtmlHostPageTest, CallsCarryTheirPageAndAnUnknownIdIsForbidden)
{
    Tab tab(host_, "monitor.html");
    const std::uint64_t id = tab.Id();
    ASSERT_NE(id, 0u);
    const std::string body = R"({"method":"getData","args":["osd.vcp16"]})";
    EXPECT_EQ(Call(std::to_string(id), body), (std::pair<int, std::string>{200, "\"" + std::to_string(id) + ":getData:osd.vcp16\""}));
    // With an id of 1 these are "2", "0", "x", "1x" and "-1". The fourth shows that the whole
    // value must be a number, not just its beginning.
    for (const std::string& bad : {std::to_string(id + 1), std::string("0"), std::string("x"),
                                   std::to_string(id) + "x", std::string("-1")}) {
        EXPECT_EQ(Call(bad, body).first, 403) << "'" << bad << "'";
    }
    // Without a page id the call goes to the handler given to Start, even while a page is open.
    EXPECT_EQ(Call("", body), (std::pair<int, std::string>{200, "\"plain\""}));

    // The page names the functions it has. In the test above update_Data is accepted without this;
    // after it, a name that was not announced is refused.
    EXPECT_EQ(Call(std::to_string(id), R"({"method":"announce","args":["update_Data"]})").first, 200);
    EXPECT_TRUE(host_.RunScript(id, "update_Data", {}));
    EXPECT_FALSE(host_.RunScript(id, "js_missing", {}));
}

TEST_F(HtmlHostPageTest, AClosedStreamIsReportedOnceAndItsIdNoLongerAnswers)
{
    Tab tab(host_, "monitor.html");
    const std::uint64_t id = tab.Id();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(host_.OpenPages(), std::vector<std::uint64_t>{id});
    tab.Close();
    // The id is given up on the host's side, so the checks below hold only once the end has been
    // reported.
    ASSERT_TRUE(WaitForEnd(id));
    EXPECT_TRUE(host_.OpenPages().empty());
    EXPECT_FALSE(host_.RunScript(id, "update_Data", {}));
    EXPECT_FALSE(host_.SetElementText(id, "title", "late"));
    EXPECT_EQ(Call(std::to_string(id), R"({"method":"getData","args":["x"]})").first, 403);
    // Stop returns only when no handler runs any more, so a second report would be in the list by
    // now. The lock is taken afterwards: holding it during Stop would block a handler that needs
    // it, and Stop with it.
    host_.Stop();
    std::lock_guard lock(mutex_);
    EXPECT_EQ(std::count(ended_.begin(), ended_.end(), id), 1);
}

} // namespace
} // namespace Platform
