// Keeps the simulated machine's firmware across restarts of the service daemon:
// a file under the state root (<root>/service/firmware.json), read at start and
// written atomically after every change, so settings survive a restart as the
// firmware's do. Passwords are never written.
#pragma once

#include "Simulators/service/FirmwareState.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace Simulators::Service {

class FirmwareStore {
public:
    static std::filesystem::path DefaultPath();

    explicit FirmwareStore(std::filesystem::path path);
    ~FirmwareStore(); // stops listening to the firmware
    FirmwareStore(const FirmwareStore&) = delete;
    FirmwareStore& operator=(const FirmwareStore&) = delete;

    // Takes the saved state when the file holds one (a file that cannot be read
    // leaves the firmware as it is), writes the file, then keeps it written.
    // True when the file was read.
    bool Attach(FirmwareState& firmware);
    // Writes the firmware's state now; false when the file could not be written.
    bool Save();

    const std::filesystem::path& Path() const { return inner_->path; }

private:
    // Shared with the firmware's observer, which may still run while the store goes.
    struct Inner {
        std::filesystem::path path;
        std::mutex mutex;
        FirmwareState* firmware = nullptr;
        bool Save();
    };
    std::shared_ptr<Inner> inner_;
};

} // namespace Simulators::Service
