// The desktop driver's "drop <path>" for this process's pages: the file is
// dragged onto a registered drop target the way a hand does it, moving over
// the target's window until the cursor shows an effect, then dropping there
// (FindDropPoint, RunTestDrag). The drag runs on the thread that installed
// the handler (the pages' windows' thread), reached through a message-only
// window; the driver's thread waits for it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <string>

namespace Platform {

class DriverDrop {
public:
    DriverDrop() = default;
    ~DriverDrop(); // uninstalls
    DriverDrop(const DriverDrop&) = delete;
    DriverDrop& operator=(const DriverDrop&) = delete;

    // On the windows' thread, which must keep taking messages; false when the
    // message window cannot be made.
    [[nodiscard]] bool Install();
    void Uninstall();

    // On the windows' thread: "ok dropped <window>", "error no such file",
    // "error no drop area" (no target shows an effect for it).
    static std::string DropFile(const std::string& windowsPath);

private:
    HWND window_ = nullptr;
};

} // namespace Platform
