// vistrel: the display application on the simulated machine. Its state
// lives under $NORVIK_PLATFORM_ROOT; SIGINT and SIGTERM end the Windows
// session, so the run shuts down as it would at sign-out.
#include "Vistrel/appsync/AppSyncIcons.h"
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/product/IStorage.h"
#include "Vistrel/core/product/CTintaraApp.h"
#include "Vistrel/core/shell/AboutDialog.h"
#include "Vistrel/core/shell/ExecutableStrings.h"
#include "Vistrel/core/shell/PageDialog.h"
#include "Vistrel/core/shell/PageHostStop.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/core/system/RegisteredWindowMessages.h"
#include "Vistrel/ui/Links.h"

#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/DriverSocket.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/com/MsiModule.h"
#include "Platform/com/ShellLinkClass.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/ProcessMemory.h"
#include "Platform/core/Text.h"
#include "Platform/display/DxgiModule.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/gdiplus/MonitorPictures.h"
#include "Platform/htmlhost/HtmlHost.h"
#include "Platform/htmlhost/NumberedPngRoute.h"
#include "Platform/htmlhost/TrayStartPage.h"
#include "Platform/htmlhost/DragDrop.h"
#include "Platform/htmlhost/DriverDrop.h"
#include "Platform/modules/Kernel32Module.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/shm/MemoryProtection.h"
#include "Platform/vendor/adl/AdlLibrary.h"
#include "Platform/vendor/cui/CuiExternalFake.h"
#include "Platform/vendor/igcl/IgclLibrary.h"
#include "Platform/vendor/nvapi/NvApiLibrary.h"

#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

// The libraries and classes a Windows installation with the machine's graphics
// drivers would offer the program.
void InstallSystemLibraries()
{
    Platform::InstallDxgiModule();
    Platform::InstallCrypt32Module();
    Platform::InstallKernel32Module();
    Platform::InstallPsapiModule();
    Platform::InstallOleaccModule();
    Platform::InstallShcoreModule();
    Platform::InstallUser32Module();
    Platform::InstallShellLinkClass();
    Platform::InstallMsiModule();
    Platform::InstallShell32Module();
    Platform::InstallDragImageHelperClass();
    Platform::Igcl::InstallIgclLibrary();
    Platform::Cui::InstallCuiExternal();
    Platform::InstallNvApiModule();
    Platform::InstallAdlModule();
}

} // namespace

int main(int argc, char** argv)
{
    // Every page and window shown gives its surfaces and pictures back; under
    // a sanitizer its allocator decides.
    static_cast<void>(Platform::ReturnLargeBlocksToSystem());
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // SIGUSR1 only ends the signal thread after a run that ended on its own.
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Standard output carries the pages' address; console lines go to the log.
    Platform::SetConsoleStream(Platform::ConsoleStream::StandardError);

    InstallSystemLibraries();
    Platform::SetExecutableStrings(std::map<UINT, std::string>(Lumira::ExecutableStrings().begin(),
                                                                Lumira::ExecutableStrings().end()));
    Lumira::RegisteredWindowMessages::Get();

    Lumira::CTintaraApp theApp;
    Lumira::App application([](Lumira::App& app) { return std::make_unique<Lumira::Product>(&app); });
    theApp.SetApplication(&application);
    theApp.SetCommandLine(std::vector<std::string>(argv + 1, argv + argc));

    // A stop signal before the loop runs is kept for it.
    std::mutex stopMutex;
    bool stopRequested = false;
    bool looping = false;
    HWND loopWindow = nullptr;
    // A main window that is gone has ended its loop already, which is all a stop asks.
    auto endSession = [](HWND window) { static_cast<void>(Platform::PostMessage(window, WM_ENDSESSION, 0, 0)); };
    // The pages' host: its start page is the notification area.
    Platform::HtmlHost pageHost;
    Platform::ServeMonitorPictures(pageHost, &Platform::WriteMonitorPicture);
    // Scripts press, move and release the mouse on the desktop through it (scripts/desktop).
    Platform::DesktopDriver::DriverSocket desktopDriver;
    // Its "drop" drags a file onto a page's drop area on the pages' thread.
    Platform::DriverDrop driverDrop;
    theApp.SetBeforeMessageLoop([&](HWND window) {
        const auto folder = Platform::MapWindowsPath(Lumira::GetUIFolder());
        // Every page but the start page gets its dialog on this, the main thread.
        Lumira::PageDialogs::Attach(pageHost);
        // The presets page shows each application's icon from the presets' icon folder.
        if (auto* storage = dynamic_cast<Lumira::IStorage*>(Lumira::GetProduct())) {
            const auto icons = Platform::MapExistingWindowsPath(Platform::Utf16ToUtf8(Lumira::GetIconFolder(*storage)));
            Platform::ServeNumberedPngs(pageHost, "appsync_icons/", icons.value_or(std::filesystem::path()));
        }
        Platform::SetStartPageLinks({{"Monitor", "monitor.html"},
                                     {"Displays", "displays.html"},
                                     {"Screen layouts", "partition.html"},
                                     {"Application presets", "appsync.html"},
                                     {"Settings", "settings.html"},
                                     {"Display information", "display_info.html"}});
        if (folder && pageHost.Start(*folder, [&pageHost](const std::string& method, const std::vector<std::string>& args) {
                if (auto answer = Platform::HandleTrayCall(method, args, pageHost.Token())) {
                    return *answer;
                }
                return Lumira::About::ForwardPageCall(method, args);
            })) {
            Lumira::SetProgramPageHost(&pageHost);
            std::cout << "vistrel: pages at " << pageHost.AddressOf(Platform::TrayStartPageName) << std::endl;
        }
        if (!driverDrop.Install()) {
            std::cerr << "vistrel: the desktop driver's drops have no window" << std::endl;
        }
        if (desktopDriver.Start(&Platform::WriteMonitorPictures)) {
            (void)Platform::WriteMonitorPictures();
        } else {
            std::cerr << "vistrel: the desktop driver's socket " << Platform::DesktopDriver::SocketPath()
                      << " could not be bound" << std::endl;
        }
        std::lock_guard lock(stopMutex);
        looping = true;
        loopWindow = window;
        if (stopRequested) {
            endSession(window);
        }
    });

    // The reverse of the above, before the product goes: the page dialogs'
    // presenters and view models use it until they end.
    theApp.SetAfterMessageLoop([&] {
        desktopDriver.Stop();
        driverDrop.Uninstall();
        Lumira::SetProgramPageHost(nullptr);
        Lumira::StopPageHostWhilePumping(pageHost);
        Lumira::PageDialogs::Detach();
    });

    std::thread signals([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        std::lock_guard lock(stopMutex);
        if (received == SIGUSR1) {
            return;
        }
        stopRequested = true;
        if (looping) {
            endSession(loopWindow);
        }
    });

    theApp.InitInstance();
    if (const auto& running = theApp.GetRunningInstance()) {
        std::cerr << "vistrel: already running (process " << running->processId << ")"
                  << (running->askedToShow ? "; asked it to show itself" : "") << std::endl;
    }
    theApp.ExitInstance();
    {
        std::lock_guard lock(stopMutex);
        if (!stopRequested) {
            pthread_kill(signals.native_handle(), SIGUSR1);
        }
    }
    signals.join();
    return 0;
}
