// about_page_fixture: the About dialog of a product on the default machine,
// under a fresh state root whose registry holds what the machine and the
// installer leave there, for the page test in a real browser. Prints the
// splash page's address, keeps the dialog open until a line arrives on
// standard input, then lets its close timer run and prints "shown" and
// "result".
#include "Vistrel/core/product/App.h"
#include "Vistrel/core/shell/AboutDialog.h"
#include "Vistrel/core/shell/Product.h"
#include "Vistrel/ui/Links.h"

#include "Platform/core/Clock.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/shm/MemoryProtection.h"
#include "Simulators/machine/RegistrySeeds.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: about_page_fixture <state root> <page folder>" << std::endl;
        return 2;
    }
    Platform::SetStateRootOverride(std::filesystem::path(argv[1]));
    auto clock = std::make_shared<Platform::ManualClock>();
    Platform::SetClock(clock);
    Platform::InstallCrypt32Module();
    if (!Simulators::SeedMachineRegistry(*Platform::CurrentMachine())) {
        std::cerr << "about_page_fixture: cannot seed the registry" << std::endl;
        return 1;
    }
    const auto folder = *Platform::MapWindowsPath(Lumira::GetUIFolder());
    std::filesystem::create_directories(folder);
    std::filesystem::copy(argv[2], folder, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);

    Lumira::App app([](Lumira::App& a) { return std::make_unique<Lumira::Product>(&a); });
    app.Init();
    std::thread waiter;
    Lumira::About::SetOnOpenedForTest([&](Lumira::About& about) {
        std::cout << about.Host()->AddressOf(Lumira::About::StartPage) << std::endl;
        waiter = std::thread([clock] {
            std::string line;
            std::getline(std::cin, line);
            clock->Advance(Platform::Milliseconds(Lumira::About::CloseAfterMs));
        });
    });
    {
        // Gone before the application ends: its presenter unsubscribes from the application's events.
        Lumira::About dialog;
        const auto result = dialog.DoModal(nullptr);
        waiter.join();
        std::cout << "shown " << (dialog.IsShown() ? 1 : 0) << std::endl;
        std::cout << "result " << result << std::endl;
    }
    Lumira::About::SetOnOpenedForTest({});
    app.Exit();
    return 0;
}
