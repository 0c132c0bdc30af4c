// norvik-desktop-component: the package's desktop component on the simulated
// machine. Opens the package's app service under $NORVIK_PLATFORM_ROOT and
// answers settings requests from the firmware of the service daemon, until
// the package closes the connection or SIGINT/SIGTERM arrives.
//
//   norvik-desktop-component [--family NAME] [--service NAME]
//                            [--no-answer] [--close] [--error TEXT] [--managed]
// --family: the package to connect to (default: this process's own package).
#include "Platform/winrt/PackageIdentity.h"
#include "Simulators/desktop_component/DesktopComponent.h"

#include <csignal>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr const char* kDefaultServiceName = "NorvikAmporaDesktopService";

int Usage()
{
    std::cerr << "usage: norvik-desktop-component [--family NAME] [--service NAME] [--no-answer] [--close] "
                 "[--error TEXT] [--managed]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string ownFamily = Platform::PackageIdentity::FamilyName();
    std::string family = ownFamily;
    std::string service = kDefaultServiceName;
    Simulators::DesktopComponent::DesktopComponentKnobs knobs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--family" || arg == "--service" || arg == "--error") && i + 1 < argc) {
            (arg == "--family" ? family : arg == "--service" ? service : knobs.errorText.emplace()) = argv[++i];
        } else if (arg == "--no-answer") {
            knobs.noAnswer = true;
        } else if (arg == "--close") {
            knobs.closeOnRequest = true;
        } else if (arg == "--managed") {
            knobs.managed = true;
        } else {
            return Usage();
        }
    }

    auto connection = std::make_shared<Platform::AppServiceConnection>();
    connection->AppServiceName(service);
    connection->PackageFamilyName(family);
    Simulators::DesktopComponent::DesktopComponent component(connection, ownFamily, knobs);
    // A closed connection ends the program as a stop signal would.
    const pthread_t mainThread = pthread_self();
    connection->AddServiceClosed([mainThread](Platform::AppServiceClosedStatus) { pthread_kill(mainThread, SIGUSR1); });
    const auto status = connection->OpenAsync().get();
    if (status != Platform::AppServiceConnectionStatus::Success) {
        std::cerr << "norvik-desktop-component: cannot open " << family << "/" << service << " (status "
                  << static_cast<int>(status) << ")" << std::endl;
        return 1;
    }
    std::cout << "connected" << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    connection->Close();
    return 0;
}
