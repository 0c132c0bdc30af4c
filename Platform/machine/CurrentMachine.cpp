/*
 * Keeps the machine this process serves as an immutable shared snapshot, together with the state
 * root it belongs to. Readers copy the pointer under a lock and keep their snapshot alive through
 * it, so later changes do not touch what they hold. An update copies the machine, changes the
 * copy, saves it and swaps the pointer.
 */
#include "Platform/machine/CurrentMachine.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/StateRoot.h"

#include <mutex>
#include <system_error>

namespace Platform {

namespace {

std::mutex g_snapshotMutex; // guards the two below
std::shared_ptr<const SimulatedMachine> g_machine;
std::filesystem::path g_machineRoot;

std::mutex g_updateMutex;   // one change at a time, so no change is lost

// Exists for the side effect of its initializer, which registers the reset; the comma expression
// only supplies a value.
const bool g_machineReset = (RegisterProcessReset([] { ResetCurrentMachine(); }), true);

std::shared_ptr<const SimulatedMachine> ReadMachine(const std::filesystem::path& file)
{
    // With an error code exists() does not throw; a failed check counts as no file and gives the
    // default machine without a message.
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return std::make_shared<const SimulatedMachine>(SimulatedMachine::Default());
    }
    std::string error;
    if (auto machine = SimulatedMachine::Load(file, &error)) {
        return std::make_shared<const SimulatedMachine>(std::move(*machine));
    }
    OutputDebugText("machine: " + error + "; serving the default machine");
    return std::make_shared<const SimulatedMachine>(SimulatedMachine::Default());
}

} // namespace

std::filesystem::path MachineFilePath() { return StateRoot() / "machine.json"; }

std::shared_ptr<const SimulatedMachine> CurrentMachine()
{
    const std::filesystem::path root = StateRoot();
    std::lock_guard lock(g_snapshotMutex);
    // The root is compared on each call, so a changed state root leads to a fresh read.
    if (!g_machine || g_machineRoot != root) {
        g_machine = ReadMachine(root / "machine.json");
        g_machineRoot = root;
    }
    return g_machine;
}

bool SetCurrentMachine(SimulatedMachine machine)
{
    const std::filesystem::path root = StateRoot();
    auto snapshot = std::make_shared<const SimulatedMachine>(std::move(machine));
    const bool saved = snapshot->Save(root / "machine.json");
    {
        std::lock_guard lock(g_snapshotMutex);
        g_machine = snapshot;
        g_machineRoot = root;
    }
    if (!saved) {
        OutputDebugText("machine: cannot write " + (root / "machine.json").string());
    }
    return saved;
}

bool UpdateCurrentMachine(const std::function<void(SimulatedMachine&)>& change)
{
    // Held while change runs, so change must not call UpdateCurrentMachine: one thread cannot lock
    // a std::mutex twice.
    std::lock_guard update(g_updateMutex);
    SimulatedMachine copy = *CurrentMachine();
    change(copy);
    return SetCurrentMachine(std::move(copy));
}

void ResetCurrentMachine()
{
    std::lock_guard lock(g_snapshotMutex);
    g_machine.reset();
    g_machineRoot.clear();
}

} // namespace Platform
