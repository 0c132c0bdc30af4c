/*
 * Checks how a Frame moves between pages: which pages it builds, what its stacks and log hold, how
 * failures reach the caller, and how a saved state is restored. The page classes record their
 * construction in one shared list, so a test can read which page was made, in what order and with
 * which parameter. The fixture empties that list and writes the markup the home page loads, and
 * both must be done before the first navigation.
 */
#include "Platform/xaml/Application.h"
#include "Platform/xaml/Frame.h"
#include "Platform/xaml/ListView.h"
#include "Platform/xaml/Window.h"
#include "Platform/xaml/tests/PackageContentTest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Platform::Xaml {
namespace {

// A function-local static, so pages can record themselves without a reference to the test. It
// lives as long as the process, which is why SetUp clears it before the exact comparisons.
std::vector<std::string>& Made()
{
    static std::vector<std::string> made;
    return made;
}

class HomePage : public Page {
public:
    // Takes the navigation parameter as a string: Navigate(Home) without one records "home:",
    // Navigate(Home, "smart") records "home:smart".
    explicit HomePage(std::string value)
    {
        Made().push_back("home:" + value);
        InitializeComponent("ms-appx:///Home.xaml", "Resources",
                            {{"Page_Loaded", Handler(&HomePage::PageLoaded)},
                             {"Menu_ItemClick", Handler(&HomePage::MenuItemClick)}});
    }
    // The markup attaches this to the ListView's ItemClick and also to the TextBlock's Loaded. The
    // typed args parameter decides which event gets through, so loading the text adds nothing to
    // clicked.
    void MenuItemClick(Element&, const ItemClickEventArgs& args)
    {
        if (std::holds_alternative<std::string>(args.ClickedItem))
            clicked.push_back(std::get<std::string>(args.ClickedItem));
    }
    std::vector<std::string> clicked;
    void OnNavigatedTo(const NavigationEventArgs& args) override { arrivals.push_back(args.Mode); }
    void PageLoaded(Element&, const RoutedEventArgs&) { ++loads; }
    std::vector<NavigationMode> arrivals;
    int loads = 0;
};

class HelpPage : public Page {
public:
    HelpPage() { Made().push_back("help"); }
};

class BrokenPage : public Page {
public:
    // Fails inside the constructor, so the navigation breaks while the page is being built and
    // Made() gains no entry.
    BrokenPage() { throw std::runtime_error("cannot build"); }
};

const PageType Home = PageType::Of<HomePage>("Norvik.AmporaClient.HamHomePage");
const PageType Help = PageType::Of<HelpPage>("Norvik.AmporaClient.HelpPage");
const PageType Broken = PageType::Of<BrokenPage>("Norvik.AmporaClient.BrokenPage");

class FrameTest : public Testing::PackageContentTest {
protected:
    void SetUp() override
    {
        PackageContentTest::SetUp();
        Made().clear();
        Write("Home.xaml", R"(<Page xmlns="x" xmlns:x="y" Loaded="Page_Loaded"><ListView x:Name="menu" IsItemClickEnabled="True"
          ItemClick="Menu_ItemClick"/><TextBlock Loaded="Menu_ItemClick"/></Page>)");
    }
    std::shared_ptr<Frame> frame_ = std::make_shared<Frame>("frame");
};

TEST_F(FrameTest, NavigationMakesPagesByTypeAndKeepsTheBackAndForwardStacks)
{
    ASSERT_TRUE(frame_->Navigate(Home));
    ASSERT_TRUE(frame_->Navigate(Help, "first"));
    ASSERT_TRUE(frame_->Navigate(Home, "smart"));
    EXPECT_EQ(Made(), (std::vector<std::string>{"home:", "help", "home:smart"}));
    EXPECT_EQ(frame_->CurrentSourcePageType(), Home.FullName);
    EXPECT_EQ(frame_->BackStack(), (std::vector<PageStackEntry>{{Home.FullName, std::nullopt}, {Help.FullName, "first"}}));
    ASSERT_EQ(frame_->Children().size(), 1u);
    EXPECT_EQ(frame_->Children()[0], frame_->ContentPage()->Root());
    EXPECT_EQ(frame_->ContentPage()->Frame(), frame_.get());

    ASSERT_TRUE(frame_->GoBack());
    EXPECT_EQ(frame_->CurrentSourcePageType(), Help.FullName);
    EXPECT_EQ(frame_->ForwardStack(), (std::vector<PageStackEntry>{{Home.FullName, "smart"}}));
    ASSERT_TRUE(frame_->GoForward());
    EXPECT_EQ(Made().back(), "home:smart");
    // One arrival, not two, proves that going forward built a new HomePage: a reused instance
    // would also hold the arrival from its first navigation.
    EXPECT_EQ(dynamic_cast<HomePage&>(*frame_->ContentPage()).arrivals, std::vector<NavigationMode>{NavigationMode::Forward});
    EXPECT_FALSE(frame_->GoForward());

    // A new navigation clears the forward stack.
    ASSERT_TRUE(frame_->GoBack());
    ASSERT_TRUE(frame_->Navigate(Help));
    EXPECT_FALSE(frame_->CanGoForward());
    // GoBack left Help current with [Home] behind it. Navigating to Help again pushes the current
    // Help, giving [Home, Help], so the same type twice in a row still counts.
    EXPECT_EQ(frame_->BackStackDepth(), 2u);
    // Four navigations, two steps back and one forward make 7; the refused GoForward leaves no
    // entry. Index 3 is the first GoBack.
    ASSERT_EQ(frame_->NavigationLog().size(), 7u);
    EXPECT_EQ(frame_->NavigationLog()[3].Mode, NavigationMode::Back);
    EXPECT_TRUE(frame_->NavigationLog()[3].Succeeded);
}

TEST_F(FrameTest, APageShownInTheWindowLoadsAndItsHandlersStopWithThePage)
{
    Window::Content(frame_);
    ASSERT_TRUE(frame_->Navigate(Home));
    // This reference is good until the next navigation destroys the page. oldRoot shares ownership
    // of the element tree, so the tree can still be checked after that.
    auto& home = dynamic_cast<HomePage&>(*frame_->ContentPage());
    EXPECT_EQ(home.loads, 1);
    auto oldRoot = home.Root();
    EXPECT_TRUE(oldRoot->IsLoaded());

    // A handler of the event's own arguments gets them; on another event (the text's Loaded) it is not called.
    auto menu = std::dynamic_pointer_cast<ListView>(home.Named("menu"));
    ASSERT_TRUE(menu);
    menu->ItemsSource(std::make_shared<ObservableVector<std::string>>(std::vector<std::string>{"About", "Help"}));
    menu->UserClickItem(1);
    EXPECT_EQ(home.clicked, std::vector<std::string>{"Help"});
    EXPECT_EQ(home.loads, 1);

    ASSERT_TRUE(frame_->Navigate(Help));
    EXPECT_FALSE(oldRoot->IsLoaded());
    // The old page is gone; its markup handler calls nothing when its tree loads again.
    oldRoot->RaiseLoaded();
    EXPECT_EQ(Window::Content(), frame_);
}

TEST_F(FrameTest, AFailedNavigationRaisesNavigationFailedAndTheErrorReachesTheCallerUnlessHandled)
{
    ASSERT_TRUE(frame_->Navigate(Home));
    std::vector<std::string> failed;
    bool handle = false;
    // handle is captured by reference, so changing it between calls switches the same handler from
    // letting the error through to marking it handled.
    auto token = frame_->NavigationFailed.Add([&](Frame&, NavigationFailedEventArgs& args) {
        failed.push_back(args.SourcePageType);
        args.Handled = handle;
    });
    EXPECT_THROW(frame_->Navigate(Broken), std::runtime_error);
    handle = true;
    EXPECT_FALSE(frame_->Navigate(Broken));
    EXPECT_EQ(failed, (std::vector<std::string>{Broken.FullName, Broken.FullName}));
    EXPECT_EQ(frame_->CurrentSourcePageType(), Home.FullName);
    // Home was not pushed when Broken failed, so a failed navigation leaves the back stack as it
    // was.
    EXPECT_FALSE(frame_->CanGoBack());
    EXPECT_FALSE(frame_->NavigationLog().back().Succeeded);
    EXPECT_FALSE(frame_->Navigate(PageType{"Norvik.AmporaClient.Nothing", nullptr}));
}

TEST_F(FrameTest, TheNavigationStateComesBackInAnotherFrameAndADamagedOneChangesNothing)
{
    ASSERT_TRUE(frame_->Navigate(Home, "smart"));
    ASSERT_TRUE(frame_->Navigate(Help));
    ASSERT_TRUE(frame_->Navigate(Home));
    ASSERT_TRUE(frame_->GoBack());
    const std::string state = frame_->GetNavigationState();

    auto restored = std::make_shared<Frame>();
    // The state text carries page names, so the new frame needs the types registered before it can
    // build Help as the current page or Home on GoBack.
    restored->RegisterPageType(Home);
    restored->RegisterPageType(Help);
    restored->SetNavigationState(state);
    EXPECT_EQ(restored->CurrentSourcePageType(), Help.FullName);
    EXPECT_EQ(restored->BackStack(), frame_->BackStack());
    EXPECT_EQ(restored->ForwardStack(), frame_->ForwardStack());
    EXPECT_EQ(restored->NavigationLog().back().Mode, NavigationMode::Refresh);
    ASSERT_TRUE(restored->GoBack());
    EXPECT_EQ(Made().back(), "home:smart");

    // Among the faults are a wrong version, an object where a list belongs, an empty or numeric
    // page name, an unregistered current page, a numeric parameter and an entry without a page.
    const char* damaged[] = {
        "",
        "[]",
        "not json",
        R"({"version":2,"back":[],"forward":[],"current":null})",
        R"({"version":1,"back":{},"forward":[],"current":null})",
        R"({"version":1,"back":[{"page":""}],"forward":[],"current":null})",
        R"({"version":1,"back":[{"page":7}],"forward":[],"current":null})",
        R"({"version":1,"back":[],"forward":[],"current":{"page":"Norvik.AmporaClient.Unknown"}})",
        R"({"version":1,"back":[],"forward":[],"current":{"page":"Norvik.AmporaClient.HelpPage","parameter":3}})",
        R"({"version":1,"back":[],"forward":[{}],"current":null})",
    };
    // After GoBack the frame shows Home with two entries ahead of it, so a half-applied state
    // would show up as a difference.
    const auto before = restored->GetNavigationState();
    for (const char* text : damaged) {
        EXPECT_THROW(restored->SetNavigationState(text), std::invalid_argument) << text;
        EXPECT_EQ(restored->GetNavigationState(), before) << text;
    }
}

TEST_F(FrameTest, TheApplicationsPageTypesAreFoundByNameWhenAStateIsRestored)
{
    std::shared_ptr<Application> app;
    Application::Start([&] { return app = std::make_shared<Application>(); });
    app->RegisterPageType(Help);
    // No type was registered with frame_ itself, so Help has to be found through the application.
    frame_->SetNavigationState(
        R"({"version":1,"back":[],"forward":[],"current":{"page":"Norvik.AmporaClient.HelpPage"}})");
    EXPECT_EQ(Made(), std::vector<std::string>{"help"});
    EXPECT_FALSE(frame_->CanGoBack());
}

} // namespace
} // namespace Platform::Xaml
