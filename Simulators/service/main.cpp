// norvik-service-sim: Norvik's system service on the simulated machine. Listens
// under $NORVIK_PLATFORM_ROOT/rpc, logs what it receives to stderr, prints
// "ready" on stdout once every endpoint listens, and stops on SIGINT or SIGTERM.
// The firmware is kept in $NORVIK_PLATFORM_ROOT/service/firmware.json across runs.
#include "Platform/core/StateRoot.h"
#include "Simulators/service/FirmwareStore.h"
#include "Simulators/service/ServiceDaemon.h"
#include "Simulators/service/SimulatedService.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>

int main()
{
    // Block the stop signals before any thread starts, then wait for them here.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Simulators::Service::SimulatedService service;
    std::mutex logMutex;
    service.Core().SetLogSink([&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << "norvik-service-sim: " << line << std::endl;
    });

    Simulators::Service::FirmwareStore store(Simulators::Service::FirmwareStore::DefaultPath());
    const bool restored = store.Attach(service.Firmware());
    std::cerr << "norvik-service-sim: firmware " << (restored ? "restored from " : "with defaults, kept in ")
              << store.Path().string() << std::endl;

    Simulators::Service::ServiceDaemon daemon(service.SharedCore());
    if (!daemon.Start()) {
        std::cerr << "norvik-service-sim: cannot listen under " << (Platform::StateRoot() / "rpc").string()
                  << std::endl;
        return 1;
    }
    for (const auto& path : daemon.SocketPaths())
        std::cerr << "norvik-service-sim: listening on " << path.string() << std::endl;
    std::cout << "ready" << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "norvik-service-sim: stopping on signal " << received << std::endl;
    service.Events().Shutdown(); // pending listenings end, so their connections can close
    daemon.Stop();
    return 0;
}
