// norvik-machine-sim: lays the simulated machine out under $NORVIK_PLATFORM_ROOT
// for every process started there: machine.json (the default machine unless one
// is there already), desktop.json (the default desktop over it, likewise) with its
// applications' icons and package files, the registry values its hardware stands behind, and its
// WMI classes (the board row, the built-in panel's brightness). Prints "ready", then waits for SIGINT or SIGTERM.
// `--product-adapter` (or NORVIK_MACHINE_PRODUCT_ADAPTER=on) gives the
// machine's discrete adapter the product line's subsystem id, in machine.json
// too when it is there already; NORVIK_MACHINE_PRODUCT_ADAPTER=off gives it the
// default machine's id back. Without either the machine stays as it is.
#include "Platform/core/Environment.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/desktop/CurrentDesktop.h"
#include "Platform/machine/CurrentMachine.h"
#include "Simulators/machine/DesktopBuilders.h"
#include "Simulators/machine/DesktopFiles.h"
#include "Simulators/machine/MachineBuilders.h"
#include "Simulators/machine/RegistrySeeds.h"
#include "Simulators/machine/WmiSeeds.h"


#include <csignal>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace {

enum class ProductAdapter { AsItIs, Give, Take };

ProductAdapter WantedProductAdapter(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--product-adapter") {
            return ProductAdapter::Give;
        }
    }
    const auto knob = Platform::GetEnvironmentVariable("NORVIK_MACHINE_PRODUCT_ADAPTER");
    if (knob && *knob == "on") {
        return ProductAdapter::Give;
    }
    return knob && *knob == "off" ? ProductAdapter::Take : ProductAdapter::AsItIs;
}

} // namespace

int main(int argc, char** argv)
{
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::error_code ignored;
    std::filesystem::create_directories(Platform::StateRoot(), ignored);
    auto machine = Platform::CurrentMachine();
    if (!std::filesystem::exists(Platform::MachineFilePath()) && !Platform::SetCurrentMachine(*machine)) {
        std::cerr << "norvik-machine-sim: cannot write " << Platform::MachineFilePath().string() << std::endl;
        return 1;
    }
    if (const ProductAdapter wanted = WantedProductAdapter(argc, argv); wanted != ProductAdapter::AsItIs) {
        const bool give = wanted == ProductAdapter::Give;
        bool changed = false;
        if (!Platform::UpdateCurrentMachine([&](Platform::SimulatedMachine& machineNow) {
                changed = give ? Simulators::GiveProductAdapter(machineNow) : Simulators::TakeProductAdapter(machineNow);
            }) ||
            !changed) {
            std::cerr << "norvik-machine-sim: the machine has no discrete adapter \"dgpu\" to make "
                      << (give ? "the product's" : "the default's") << std::endl;
            return 1;
        }
        machine = Platform::CurrentMachine();
        std::cerr << "norvik-machine-sim: the discrete adapter is " << (give ? "the product line's own" : "the default's")
                  << std::endl;
    }
    if (!std::filesystem::exists(Platform::DesktopFilePath()) &&
        !Platform::SetCurrentDesktop(Simulators::DefaultDesktop(*machine))) {
        std::cerr << "norvik-machine-sim: cannot write " << Platform::DesktopFilePath().string() << std::endl;
        return 1;
    }
    if (!Simulators::WriteDefaultDesktopFiles()) {
        std::cerr << "norvik-machine-sim: cannot write the desktop applications' icons under "
                  << Platform::StateRoot().string() << std::endl;
        return 1;
    }
    if (!Simulators::SeedMachineRegistry(*machine) || !Simulators::SeedMachineWmi(*machine)) {
        std::cerr << "norvik-machine-sim: cannot seed the registry or WMI under " << Platform::StateRoot().string()
                  << std::endl;
        return 1;
    }
    std::cerr << "norvik-machine-sim: " << machine->adapters.size() << " adapters, machine at "
              << Platform::MachineFilePath().string() << std::endl;
    std::cout << "ready" << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    return 0;
}
