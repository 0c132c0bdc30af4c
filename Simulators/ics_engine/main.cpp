// norvik-ics-engine-sim: the intelligent-charging engine on the simulated
// machine. Serves "ICS_Communicator" under $NORVIK_PLATFORM_ROOT/pipes with
// the configuration in $NORVIK_PLATFORM_ROOT/ics_engine.json (written with a
// default week when missing, read again for each connection), logs each
// command to stderr, prints "ready" on stdout, and stops on SIGINT or SIGTERM.
#include "Simulators/ics_engine/IcsEngine.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <mutex>

int main()
{
    using namespace Simulators::IcsEngine;
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::error_code ignored;
    if (!std::filesystem::exists(EngineConfigPath(), ignored)) {
        EngineConfig config;
        config.enableReply = WeekReply("01:00-03:00", "13:00-15:00");
        if (!SaveEngineConfig(config)) {
            std::cerr << "norvik-ics-engine-sim: cannot write " << EngineConfigPath() << std::endl;
        }
    }
    IcsEngine engine;
    std::mutex logMutex;
    engine.SetLogSink([&logMutex](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << "norvik-ics-engine-sim: " << line << std::endl;
    });
    engine.UseConfigFile(EngineConfigPath());
    if (!engine.Start()) {
        std::cerr << "norvik-ics-engine-sim: cannot serve the pipe " << kPipeName << std::endl;
        return 1;
    }
    std::cout << "ready" << std::endl;
    int received = 0;
    sigwait(&stopSignals, &received);
    std::cerr << "norvik-ics-engine-sim: stopping on signal " << received << std::endl;
    engine.Stop();
    return 0;
}
