// home_page_fixture: the application's home page in a window, shown in a
// browser through the page host, for the page test in a real browser. The
// run is a first in-process one with analytics, so the consent dialog opens
// over the home page; Telmora is the tests' scripted one.
//
// Usage: home_page_fixture <state root> <package folder> [light|dark]
// Prints the markup page's address, runs the window's UI thread until a line
// arrives on standard input, then prints "consent <stored flag or none>",
// "readings <released|waiting>" and "shown <page type>".
#include "Norvik.AmporaClient/AppState.h"
#include "Norvik.AmporaClient/ConsentDialog.xaml.h"
#include "Norvik.AmporaClient/HamHomePage.xaml.h"
#include "Norvik.AmporaClient/HamHomePageDark.xaml.h"
#include "Norvik.AmporaClient/ViewModel/CommonViewModel.h"
#include "NorvikConsentManager/tests/FakeTelmora.h"
#include "Platform/core/StateRoot.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/tests/MarkupPageServing.h"
#include "Platform/xaml/Window.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string theme = argc == 4 ? argv[3] : "light";
    if ((argc != 3 && argc != 4) || (theme != "light" && theme != "dark")) {
        std::cerr << "usage: home_page_fixture <state root> <package folder> [light|dark]" << std::endl;
        return 2;
    }
    Platform::SetStateRootOverride(std::filesystem::path(argv[1]));
    ::setenv("NORVIK_PACKAGE_CONTENT", argv[2], 1);
    auto telmora = NorvikConsentManager::Testing::InstallFakeTelmora();
    Norvik::AmporaClient::AppState::IsBraxisAccess = true;
    Norvik::AmporaClient::AppState::IsAnalyticAvailable = true;

    // This thread is the window's UI thread: it asks for the dispatcher first.
    auto ui = Platform::Xaml::Window::Dispatcher();
    std::shared_ptr<Norvik::AmporaClient::HamHomePage> page;
    if (theme == "dark")
        page = std::make_shared<Norvik::AmporaClient::HamHomePageDark>("");
    else
        page = std::make_shared<Norvik::AmporaClient::HamHomePage>("");
    page->Root()->RaiseLoaded();

    Platform::HtmlHost host;
    if (!Platform::Testing::ServeMarkupPageUntilInput("home_page_fixture", ui, [page] { return page->Root(); }, host))
        return 1;

    const auto flag = Platform::ApplicationData::LocalSettings().Lookup(Norvik::AmporaClient::ConsentDoneSettingKey);
    std::cout << "consent "
              << (flag && std::holds_alternative<bool>(*flag) ? (std::get<bool>(*flag) ? "true" : "false") : "none")
              << std::endl;
    std::cout << "readings "
              << (Norvik::AmporaClient::ViewModel::CommonViewModel::manualResetEvent().Wait(0) == WAIT_OBJECT_0
                      ? "released"
                      : "waiting")
              << std::endl;
    std::cout << "shown " << page->FrameInstance->CurrentSourcePageType() << std::endl;
    host.Stop();
    return 0;
}
