// The machine the stand-ins of this process serve: <StateRoot()>/machine.json
// when it exists, else the default machine. Readers get a snapshot that stays
// valid while they hold it; changes replace the whole machine.
#pragma once

#include "Platform/machine/SimulatedMachine.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace Platform {

// <StateRoot()>/machine.json
std::filesystem::path MachineFilePath();

// Read once per state root; a file that is not a machine is reported on the
// debug output and the default machine is served instead.
std::shared_ptr<const SimulatedMachine> CurrentMachine();

// Serves `machine` from now on and writes it to machine.json, so processes
// started under the same root see it too. False when the file cannot be written
// (the machine is served by this process all the same).
[[nodiscard]] bool SetCurrentMachine(SimulatedMachine machine);

// Changes a copy of the current machine and serves it (written as above).
[[nodiscard]] bool UpdateCurrentMachine(const std::function<void(SimulatedMachine&)>& change);

// Forgets the machine read, so the next CurrentMachine() reads the file again;
// the test fixture calls it between tests.
void ResetCurrentMachine();

} // namespace Platform
