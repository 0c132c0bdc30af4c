/*
 * Fills a folder with files whose names are nearly right and checks that the route serves only
 * plainly numbered PNG files from it. Most refused names exist on disk or lead to something that
 * does, so their 404 shows the rule at work and not a missing file.
 */
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/testing/HttpClient.h"
#include "Platform/htmlhost/NumberedPngRoute.h"

#include "Platform/testsupport/TempStateRoot.h"


#include <gtest/gtest.h>

#include <fstream>

namespace Platform {
namespace {

class NumberedPngRouteTest : public Testing::PlatformTest {};

TEST_F(NumberedPngRouteTest, ServesOnlyTheFolderNumberedPictures)
{
    const auto folder = Root() / "icons";
    std::filesystem::create_directories(folder / "7.png.d");
    std::ofstream(folder / "7.png") << "seven";
    std::ofstream(folder / "0.png") << "zero";
    std::ofstream(folder / "007.png") << "padded";
    std::ofstream(folder / "chrome.png") << "named";
    std::ofstream(folder / "7.PNG") << "upper";
    std::ofstream(folder / "7.png.d" / "1.png") << "nested";
    std::ofstream(Root() / "secret.txt") << "outside";
    // The name 9.png is well formed, but the link leads to a file outside the folder; the name
    // check alone would serve it.
    std::filesystem::create_symlink(Root() / "secret.txt", folder / "9.png");
    // A folder can bear a picture's name too, so the route must also see that it is a regular
    // file.
    std::filesystem::create_directory(folder / "8.png");

    HtmlHost host;
    ServeNumberedPngs(host, "appsync_icons/", folder);
    ASSERT_TRUE(host.Start({}, {}));
    Testing::HttpClient client(host.Port());
    auto get = [&](const std::string& path) { return client.Get((path + "?token=" + host.Token()).c_str()); };

    for (const auto& [path, body] : {std::pair{"/appsync_icons/7.png", "seven"}, {"/appsync_icons/0.png", "zero"}}) {
        auto response = get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 200) << path;
        EXPECT_EQ(response->body, body) << path;
    }
    // Zero itself is a valid number, but 007 is refused for its leading zeros. The name 3.png is
    // well formed and simply has no file.
    for (const char* path : {"/appsync_icons/007.png", "/appsync_icons/chrome.png", "/appsync_icons/7.PNG",
                             "/appsync_icons/7.png.d/1.png", "/appsync_icons/../secret.txt",
                             "/appsync_icons/%2e%2e/secret.txt", "/appsync_icons/9.png", "/appsync_icons/8.png",
                             "/appsync_icons/12345678901.png", "/appsync_icons/.png", "/appsync_icons/-1.png",
                             "/appsync_icons/3.png"}) {
        auto response = get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
    }
    auto unauthorised = client.Get("/appsync_icons/7.png");
    ASSERT_TRUE(unauthorised);
    EXPECT_EQ(unauthorised->status, 403);
}

} // namespace
} // namespace Platform
