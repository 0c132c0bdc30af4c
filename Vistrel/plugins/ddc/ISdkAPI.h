// A road to the monitors' control codes for the DDC plug-in and its channels.
// The one driver of a process is shared through a process-wide pointer that
// its owner, the DDC plug-in, sets and clears.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace Lumira {

struct SdkDriverInfo {
    std::uint32_t size = 0;
    std::string name;      // at most 32 characters
    std::uint32_t kind = 0;
    std::uint32_t number = 0;
};

class ISdkAPI {
public:
    virtual ~ISdkAPI() = default;

    [[nodiscard]] virtual bool Initialize() = 0;
    [[nodiscard]] virtual bool Uninitialize() = 0;
    [[nodiscard]] virtual bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value) = 0;
    [[nodiscard]] virtual bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum,
                                      std::int32_t& maximum, std::int32_t& current) = 0;
    // Batch transfers; the arguments pass through unchanged.
    [[nodiscard]] virtual bool GetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second) = 0;
    [[nodiscard]] virtual bool SetVCPs(std::uint32_t display, std::intptr_t first, std::intptr_t second) = 0;
    [[nodiscard]] virtual bool GetCapabilities(std::uint32_t display, std::string& text) = 0;
    [[nodiscard]] virtual bool GetDriverInfo(std::uint32_t display, SdkDriverInfo& info) = 0;
    [[nodiscard]] virtual bool Reenumerate() = 0;
    [[nodiscard]] virtual bool HasMonitors() = 0;
};

// The process's driver, or null.
ISdkAPI* GetSharedDriver();
void SetSharedDriver(ISdkAPI* driver);
// How many channels use the driver now; the first initialises it, the last uninitialises it.
std::atomic<std::int32_t>& DriverUserCount();

// The MCCS version replies that mean the monitor speaks DDC/CI.
inline bool IsDdcVersion(std::int32_t value) { return value >= 0x0100 && value <= 0x03FF; }

} // namespace Lumira
