/*
 * Passes a mix of addresses to the launcher and compares its answers with the list of launched
 * addresses. Only http and https addresses that have a host are accepted.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Launcher.h"

#include <gtest/gtest.h>

namespace Platform::WinRT {
namespace {

class LauncherTest : public Platform::Testing::PlatformTest {};

TEST_F(LauncherTest, OnlyAbsoluteWebAddressesAreLaunched)
{
    struct Case {
        const char* uri;
        bool launched;
    };
    const Case cases[] = {{"https://norvik.example/privacy", true}, {"HTTP://norvik.example", true},
                          {"file:///etc/passwd", false},            {"ms-settings:privacy", false},
                          {"https://", false},                      {"/relative/path", false},
                          {"javascript:alert(1)", false},           {"https://host/a b", false}};
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(Launcher::LaunchUriAsync(c.uri).get(), c.launched) << c.uri;
        if (c.launched)
            expected.push_back(c.uri);
    }
    // Compares the whole list, so a refused address must leave no trace and accepted ones keep
    // their order and spelling.
    EXPECT_EQ(LaunchedUris(), expected);
}

} // namespace
} // namespace Platform::WinRT
