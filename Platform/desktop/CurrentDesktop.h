// The virtual desktop the stand-ins of this process serve: <StateRoot()>/desktop.json
// when it exists, else an empty desktop (no other application's window).
// Readers get a snapshot that stays valid while they hold it; changes replace
// the whole desktop and are written back, so every process of the root sees
// where a window went.
#pragma once

#include "Platform/desktop/VirtualDesktop.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace Platform {

// <StateRoot()>/desktop.json
std::filesystem::path DesktopFilePath();

// Read once per state root, and again whenever another process has replaced
// the file; a first file that is not a desktop is reported on the debug
// output and an empty desktop is served instead, a later one leaves the last
// desktop served.
std::shared_ptr<const VirtualDesktop> CurrentDesktop();

// Serves `desktop` from now on and writes it to desktop.json. False when the
// file cannot be written (the desktop is served by this process all the same).
[[nodiscard]] bool SetCurrentDesktop(VirtualDesktop desktop);

// Changes the desktop as desktop.json holds it now (the current one when
// the file cannot be read), under a lock of the root so that no other
// process's change is lost, and serves it (written as above).
[[nodiscard]] bool UpdateCurrentDesktop(const std::function<void(VirtualDesktop&)>& change);

// Forgets the desktop read; the test fixture calls it between tests.
void ResetCurrentDesktop();

} // namespace Platform
