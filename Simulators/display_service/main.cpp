// norvik-display-service-sim: Lumira's display service on the simulated
// machine. Registers "NKVLService" and "LumiraService", serves the generic
// pipe, the session and scaler pipes and the Dravik pipes under
// $NORVIK_PLATFORM_ROOT/pipes, shows the session helper's window (unless
// NORVIK_DISPLAY_SERVICE_HELPER_WINDOW is "off"), asks Vistrel for its
// displays once Vistrel's pipe appears, logs each request to stderr, prints
// "ready" on stdout, and stops on SIGINT or SIGTERM.
#include "Simulators/display_service/DravikPipeService.h"
#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/ScalerPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"
#include "Simulators/display_service/VistrelPipeClient.h"

#include "Platform/core/Environment.h"
#include "Platform/shm/MemoryProtection.h"

#include <csignal>
#include <iostream>
#include <mutex>

int main()
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Platform::InstallCrypt32Module();
    Simulators::DisplayService::GenericPipeService service;
    Simulators::DisplayService::DravikPipeService dravik;
    Simulators::DisplayService::ScalerPipeService scaler;
    Simulators::DisplayService::SessionPipeService session;
    std::mutex logMutex;
    auto log = [&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << "norvik-display-service-sim: " << line << std::endl;
    };
    service.SetLogSink(log);
    dravik.SetLogSink(log);
    if (!service.Start() || !dravik.Start() || !scaler.Start() || !session.Start()) {
        std::cerr << "norvik-display-service-sim: cannot register the services or serve their pipes" << std::endl;
        return 1;
    }
    const auto helperWindow = Platform::GetEnvironmentVariable("NORVIK_DISPLAY_SERVICE_HELPER_WINDOW");
    session.SetHelperWindow(!helperWindow || *helperWindow != "off");
    Simulators::DisplayService::VistrelPipeWatcher watcher;
    watcher.Start(log);
    std::cout << "ready" << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "norvik-display-service-sim: stopping on signal " << received << std::endl;
    watcher.Stop();
    session.Stop();
    session.SetHelperWindow(false);
    scaler.Stop();
    dravik.Stop();
    service.Stop();
    return 0;
}
