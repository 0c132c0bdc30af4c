/*
 * Serves monitor pictures through a host and checks that each accepted request draws its picture
 * before the file is sent. The drawing callback gets the monitor's number, writes the file and
 * reports success; the count of its runs shows which names were refused before any drawing.
 */
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/TrayStartPage.h"

#include "Platform/testsupport/TempStateRoot.h"


#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace Platform {
namespace {

class MonitorPictureRouteTest : public Testing::PlatformTest {};

TEST_F(MonitorPictureRouteTest, OnlyMonitorPicturesAreServedEachDrawnAfreshForItsRequest)
{
    std::filesystem::create_directories(Root() / "desktop");
    // This file really exists in the served folder, so its 404 below comes from the name rule and
    // not from a missing file.
    std::ofstream(Root() / "desktop" / "driver.sock") << "not a picture";
    std::atomic<int> drawn{0};
    HtmlHost host;
    ServeMonitorPictures(host, [&](std::size_t number) {
        const int n = ++drawn;
        if (number != 1) {
            return false;
        }
        // The running count is written into the picture, so a body of "picture 2" proves a new
        // drawing and not a kept copy.
        std::ofstream(Root() / "desktop" / "monitor1.png") << "picture " << n;
        return true;
    });
    ASSERT_TRUE(host.Start({}, {}));
    Testing::HttpClient client(host.Port());
    auto get = [&](const std::string& path) { return client.Get((path + "?token=" + host.Token()).c_str()); };

    auto first = get("/desktop/monitor1.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->body, "picture 1");
    EXPECT_EQ(get("/desktop/monitor1.png")->body, "picture 2");

    for (const char* path : {"/desktop/monitor2.png", "/desktop/monitor0.png", "/desktop/monitor01.png",
                             "/desktop/monitor123.png", "/desktop/monitor.png", "/desktop/driver.sock",
                             "/desktop/monitor1.png.tmp", "/desktop/../desktop.json", "/desktop/monitorx.png"}) {
        auto response = get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
    }
    // Two drawings belong to monitor1 and one to monitor2, whose callback returns false.
    EXPECT_EQ(drawn.load(), 3) << "drawn for the names of a picture only (monitor2 has none here)";
    auto unauthorised = client.Get("/desktop/monitor1.png");
    ASSERT_TRUE(unauthorised);
    EXPECT_EQ(unauthorised->status, 403) << "the token rule holds for pictures too";
}

} // namespace
} // namespace Platform
