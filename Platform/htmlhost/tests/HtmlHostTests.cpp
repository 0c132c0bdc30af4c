#include "Platform/htmlhost/HtmlHost.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace Platform {
namespace {

class HtmlHostTest : public Testing::PlatformTest {
protected:
    HtmlHostTest()
    {
        std::filesystem::create_directories(Root() / "pages");
        std::ofstream(Root() / "pages" / "index.html") << "<p>page</p>";
        std::ofstream(Root() / "secret.txt") << "outside";
        EXPECT_TRUE(host_.Start(Root() / "pages", [this](const std::string& method, const std::vector<std::string>& args) {
            ++calls_;
            return nlohmann::json(method + ":" + (args.empty() ? std::string() : args[0])).dump();
        }));
    }

    httplib::Client Client() { return httplib::Client("127.0.0.1", host_.Port()); }
    httplib::Headers WithToken() const { return {{"X-Host-Token", host_.Token()}}; }

    HtmlHost host_;
    std::atomic<int> calls_{0};
};

TEST_F(HtmlHostTest, WithoutTheTokenOrWithAForeignHostEveryRequestIsForbidden)
{
    auto client = Client();
    EXPECT_EQ(client.Get("/index.html")->status, 403);
    EXPECT_EQ(client.Get("/index.html?token=wrong")->status, 403);
    EXPECT_EQ(client.Post("/call", R"({"method":"getData","args":["x"]})", "application/json")->status, 403);
    httplib::Headers foreign = WithToken();
    foreign.emplace("Host", "evil.example:80");
    EXPECT_EQ(client.Get("/index.html", foreign)->status, 403);
    EXPECT_EQ(client.Post("/call", foreign, R"({"method":"getData"})", "application/json")->status, 403);
    EXPECT_EQ(calls_.load(), 0);
}

TEST(PageCallBody, ReadsTheMethodAndEachArgumentAndRefusesOtherBodies)
{
    const auto call = ReadPageCall(R"({"method":"save","args":["a",2,true,null,{"k":[1]}]})");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->method, "save");
    EXPECT_EQ(call->args, (std::vector<std::string>{"a", "2", "true", "null", R"({"k":[1]})"}));
    const auto bare = ReadPageCall(R"({"method":"ping","args":"not a list"})");
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->args.empty());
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
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/missing.html"}) {
        auto response = client.Get((std::string(path) + "?token=" + host_.Token()).c_str());
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
    }
}

TEST_F(HtmlHostTest, PageCallsReachTheHandlerAndAnnouncedFunctionsBoundScripts)
{
    auto client = Client();
    auto answer = client.Post("/call", WithToken(), R"({"method":"getData","args":["zoom"]})", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"("getData:zoom")");
    EXPECT_EQ(client.Post("/call", WithToken(), "not json", "application/json")->status, 400);
    const std::string deep = R"({"method":"getData","args":[)" + std::string(100000, '[') + std::string(100000, ']') + "]}";
    EXPECT_EQ(client.Post("/call", WithToken(), deep, "application/json")->status, 400);
    EXPECT_TRUE(host_.RunScript("anything", {}));
    client.Post("/call", WithToken(), R"({"method":"announce","args":["jsUpdate"]})", "application/json");
    EXPECT_TRUE(host_.RunScript("jsUpdate", {"a"}));
    EXPECT_FALSE(host_.RunScript("jsMissing", {}));
    host_.SetElementText("prod_name", "Norvik \"Vistrel\"");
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
    httplib::Client client("127.0.0.1", host.Port());
    const httplib::Headers token{{"X-Host-Token", host.Token()}};
    const auto broken = client.Post("/call", token, R"({"method":"break"})", "application/json");
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->status, 500);
    const auto next = client.Post("/call", token, R"({"method":"getData"})", "application/json");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->status, 200);
    EXPECT_EQ(next->body, "1");
}

} // namespace
} // namespace Platform
