// Follows the simulated machine's file while a program runs, so a person can
// change "power" in <root>/machine.json by hand: the machine is read again,
// the supply and the battery report follow it, and ReportUpdated and the
// energy-saver change are raised, on the watch's own thread, for what changed.
// Stop (or destruction) ends the thread; nothing is raised after it.
#pragma once

#include <memory>

namespace Platform::Power {

class MachinePowerWatch {
public:
    // Takes the machine's power as it is now, to compare the changes with.
    MachinePowerWatch();
    ~MachinePowerWatch();
    MachinePowerWatch(const MachinePowerWatch&) = delete;
    MachinePowerWatch& operator=(const MachinePowerWatch&) = delete;

    // False when the state root cannot be watched.
    [[nodiscard]] bool Start();
    void Stop();
    // Reads the file again and raises what changed; the watch's thread calls it
    // on each change of the file.
    void Refresh();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace Platform::Power
