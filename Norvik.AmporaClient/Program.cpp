// ampora: the application. Its main thread is the UI thread; the window's
// pages are shown in a browser through the page host, whose address it
// prints as "ampora: pages at <address>". It serves its app service for the
// desktop component, launches itself as the system would on a cold start
// (the system splash first), and runs until the application exits, asks to
// exit, or SIGINT or SIGTERM arrives. Between the things that happen to it
// (posted work, due timers, the pages' events, a stop) it sleeps.
//   AMPORA_THEME     light | dark: the application's requested theme
//                    (else the system's)
//   AMPORA_CONTRAST  a high-contrast scheme's name ("High Contrast White",
//                    "High Contrast Black", ...): high contrast on with it
// Its state is under NORVIK_PLATFORM_ROOT; its package content in the build
// tree's appx folder, or where NORVIK_PACKAGE_CONTENT says.
#include "Platform/power/MachinePowerWatch.h"
#include "Norvik.AmporaClient/App.xaml.h"
#include "Norvik.AmporaClient/AppServiceEntry.h"
#include "Norvik.AmporaClient/PageTypes.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/markup/MarkupView.h"
#include "Platform/winrt/CoreApplication.h"
#include "Platform/xaml/AccessibilitySettings.h"
#include "Platform/xaml/SplashScreen.h"
#include "Platform/xaml/UISettings.h"
#include "Platform/xaml/Window.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Platform::Xaml;

// The system's splash image size, centred in the window.
constexpr double kSplashWidth = 620, kSplashHeight = 300;

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

Rect CentredSplash(const Rect& window)
{
    return Rect{(window.Width - kSplashWidth) / 2, (window.Height - kSplashHeight) / 2, kSplashWidth, kSplashHeight};
}

} // namespace

int main()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // SIGUSR1 only ends the signal thread after a run that ended on its own.
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string theme = Variable("AMPORA_THEME");
    if (theme != "" && theme != "light" && theme != "dark") {
        std::cerr << "ampora: AMPORA_THEME is light or dark, not \"" << theme << "\"" << std::endl;
        return 2;
    }
    if (const std::string scheme = Variable("AMPORA_CONTRAST"); !scheme.empty()) {
        SetHighContrastForTest(true, scheme);
        // The scheme colours the system's UI too: dark on light only for the white one.
        SetSystemDarkForTest(scheme != "High Contrast White");
    }

    // This thread is the UI thread: it asks for the dispatcher first.
    const auto ui = Window::Dispatcher();
    try {
        Application::Start(
            [] { return std::make_shared<Norvik::AmporaClient::App>(Norvik::AmporaClient::ApplicationPageTypes()); });
    } catch (const std::exception& e) {
        std::cerr << "ampora: the application does not start: " << e.what() << std::endl;
        return 1;
    }
    if (!theme.empty())
        Application::Current()->RequestedTheme(theme == "dark" ? ApplicationTheme::Dark : ApplicationTheme::Light);

    std::atomic<bool> exitRequested = false;
    const auto exiting = Platform::CoreApplication::AddExiting([&exitRequested, ui] {
        exitRequested = true;
        ui->Wake();
    });

    const auto entry = std::make_shared<Norvik::AmporaClient::AppServiceEntry>();
    Platform::Background::InProcessAppServiceHost service(entry);
    if (!service.Serve(std::string(Norvik::AmporaClient::DesktopServiceName)))
        std::cerr << "ampora: cannot serve " << Norvik::AmporaClient::DesktopServiceName
                  << "; the desktop component's road stays closed" << std::endl;

    // A change of the machine's power by hand reaches the pages while they run.
    Platform::Power::MachinePowerWatch powerWatch;
    if (!powerWatch.Start())
        std::cerr << "ampora: machine.json is not followed; power changes wait for a restart" << std::endl;

    Platform::HtmlHost host;
    Platform::MarkupView view(ui, [] { return Window::Content(); });
    if (!view.Start(host)) {
        std::cerr << "ampora: the page host does not start" << std::endl;
        return 1;
    }
    std::cout << "ampora: pages at " << host.AddressOf(Platform::MarkupView::PageName) << std::endl;

    // The system keeps its splash image centred as the window changes size.
    auto splash = std::make_shared<SplashScreen>(CentredSplash(Window::Bounds()));
    const auto sized = Window::AddSizeChanged([splash](const Rect& bounds) {
        splash->SetImageLocationForTest(CentredSplash(bounds));
    });
    LaunchActivatedEventArgs launch;
    launch.SplashScreen = splash;
    try {
        LaunchApplication(launch);
    } catch (const std::exception& e) {
        std::cerr << "ampora: the launch failed: " << e.what() << std::endl;
    }
    splash->Dismiss();

    // A stop signal wakes the UI thread's loop from its own thread.
    std::mutex stopMutex;
    std::atomic<bool> stopSignalled = false;
    std::thread signals([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        std::lock_guard lock(stopMutex);
        if (received == SIGUSR1)
            return;
        stopSignalled = true;
        ui->Wake();
    });

    ui->RunUntil([&] { return stopSignalled || exitRequested || ApplicationEndState() != ApplicationEnd::Running; });
    host.Stop();
    // The pages go before the process's workers are waited for: work that waits on a page's behalf ends with it.
    Window::Content(nullptr);
    {
        std::lock_guard lock(stopMutex);
        if (!stopSignalled)
            pthread_kill(signals.native_handle(), SIGUSR1);
    }
    signals.join();
    return ApplicationEndState() == ApplicationEnd::Crashed ? 1 : 0;
}
