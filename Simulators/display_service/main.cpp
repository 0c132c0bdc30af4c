// norvik-display-service-sim: Lumira's display service on the simulated
// machine. Registers "NKVLService" and "LumiraService", serves the generic
// pipe, the session and scaler pipes and the Dravik pipes under
// $NORVIK_PLATFORM_ROOT/pipes, shows the session helper's window (unless
// NORVIK_DISPLAY_SERVICE_HELPER_WINDOW is "off"), asks Vistrel for its
// displays once Vistrel's pipe appears, logs each request to stderr, prints
// "ready" on stdout, and stops on SIGINT or SIGTERM. A calibration's marker
// appears after NORVIK_DISPLAY_SERVICE_CALIBRATION_MS milliseconds (default
// 1500; "never" for a tool that never finishes).
// `norvik-display-service-sim send <command> [values]` hands one command of
// Vistrel's pipe to the running daemon, which sends it and logs the answer.
#include "Simulators/display_service/DravikPipeService.h"
#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/ScalerPipeService.h"
#include "Simulators/display_service/SendCommand.h"
#include "Simulators/display_service/SessionPipeService.h"
#include "Simulators/display_service/VistrelPipeClient.h"

#include "Platform/core/Environment.h"
#include "Platform/shm/MemoryProtection.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string_view(argv[1]) == "send") {
        return Simulators::DisplayService::RunSendClient(std::vector<std::string>(argv + 2, argv + argc));
    }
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
    if (const auto delay = Platform::GetEnvironmentVariable("NORVIK_DISPLAY_SERVICE_CALIBRATION_MS")) {
        if (*delay == "never") {
            service.SetCalibrationDelay(std::nullopt);
        } else {
            char* end = nullptr;
            const long ms = std::strtol(delay->c_str(), &end, 10);
            if (end != delay->c_str() && *end == '\0' && ms >= 0) {
                service.SetCalibrationDelay(Platform::Milliseconds(ms));
            } else {
                log("NORVIK_DISPLAY_SERVICE_CALIBRATION_MS is neither milliseconds nor \"never\"; kept the default");
            }
        }
    }
    dravik.SetLogSink(log);
    session.SetLogSink(log);
    if (!service.Start() || !dravik.Start() || !scaler.Start() || !session.Start()) {
        std::cerr << "norvik-display-service-sim: cannot register the services or serve their pipes" << std::endl;
        return 1;
    }
    const auto helperWindow = Platform::GetEnvironmentVariable("NORVIK_DISPLAY_SERVICE_HELPER_WINDOW");
    session.SetHelperWindow(!helperWindow || *helperWindow != "off");
    Simulators::DisplayService::VistrelPipeWatcher watcher;
    watcher.Start(log);
    Simulators::DisplayService::SendCommandServer sender;
    if (!sender.Start(log)) {
        log("cannot serve the send socket at " + Simulators::DisplayService::SendSocketPath().string());
    }
    std::cout << "ready" << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "norvik-display-service-sim: stopping on signal " << received << std::endl;
    sender.Stop();
    watcher.Stop();
    session.Stop();
    session.SetHelperWindow(false);
    scaler.Stop();
    dravik.Stop();
    service.Stop();
    return 0;
}
