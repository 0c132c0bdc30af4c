// Fixtures of the application object's and the splash's tests: the shell's
// fixture with the application started from the package's App.xaml, a small
// home page of each theme under the home pages' names (made with the start
// page's text, which is recorded), the UI thread pumped until a condition
// holds, and no page's background work left running when a test ends.
#pragma once

#include "Norvik.AmporaClient/tests/PumpUiUntil.h"
#include "Norvik.AmporaClient/App.xaml.h"
#include "Norvik.AmporaClient/tests/ShellTestSupport.h"
#include "Platform/xaml/Page.h"
#include "Platform/xaml/Window.h"

#include <string>
#include <thread>
#include <vector>

namespace Norvik::AmporaClient::Testing {

struct MadeHomePage {
    std::string type;
    std::string value;
};

inline std::vector<MadeHomePage>& MadeHomePages()
{
    static std::vector<MadeHomePage> made;
    return made;
}

template <bool Dark>
class TestHomePage : public Platform::Xaml::Page {
public:
    explicit TestHomePage(std::string value)
    {
        MadeHomePages().push_back({std::string(Dark ? HomePageDarkTypeName : HomePageTypeName), std::move(value)});
    }
};

inline std::vector<Platform::Xaml::PageType> TestHomePageTypes()
{
    return {Platform::Xaml::PageType::Of<TestHomePage<false>>(std::string(HomePageTypeName)),
            Platform::Xaml::PageType::Of<TestHomePage<true>>(std::string(HomePageDarkTypeName))};
}

template <class Base>
class AppFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        MadeHomePages().clear();
    }
    void TearDown() override
    {
        // A connection starts a validation on every splash, the application's
        // own too: each must end while this test's window still stands.
        EXPECT_TRUE(EndRunningPageWork()) << "a page's background work still runs";
        MadeHomePages().clear();
        Base::TearDown();
    }

    std::shared_ptr<App> StartApp(std::vector<Platform::Xaml::PageType> types = TestHomePageTypes())
    {
        std::shared_ptr<App> app;
        Platform::Xaml::Application::Start([&] { return app = std::make_shared<App>(std::move(types)); });
        return app;
    }

    // Runs the UI thread's work until `done` holds.
    template <class Done>
    static bool PumpUntil(Done done)
    {
        return PumpUiUntil(done);
    }
};

} // namespace Norvik::AmporaClient::Testing
