// A graphics-card colour plug-in (PluginIds::GraphicsColour) for tests: it
// records every call in order and answers as told, so a caller's road to the
// colour tables can be checked without a display system.
#pragma once

#include "Vistrel/core/features/IColorGraphicAPI.h"
#include "Vistrel/core/plugins/PlugInBase.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Lumira::Testing {

// One recorded call. The bytes are a copy, so they can be checked after the caller has freed or
// reused its table.
struct ColorGraphicsCall {
    std::string operation; // "Set1DLut", "Reset1DLut", ...
    std::uint32_t display = 0;
    std::vector<std::uint8_t> bytes; // the table handed over, when there is one
};

// Tests set the public fields to choose the answers and read the calls back later. The mutex
// guards the recorded list but not those fields, so change them while no other thread is calling.
class ColorGraphicsDouble : public PlugInBase, public IColorGraphicAPI {
public:
    explicit ColorGraphicsDouble(IProduct* owner) : PlugInBase(owner, PluginIds::GraphicsColour) {}

    bool threeD = false;     // Is3DLutSupported's answer
    bool accepts = true;     // the answer of every change
    std::uint32_t kind = 0;  // GetVendorKind's answer

    // Returns a copy made under the lock, so a test can walk through it while further calls are
    // being recorded.
    std::vector<ColorGraphicsCall> Calls()
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> Operations()
    {
        std::vector<std::string> names;
        // Calls() takes the lock itself. Holding it here as well would lock a non-recursive mutex
        // twice.
        for (const auto& call : Calls()) {
            names.push_back(call.operation);
        }
        return names;
    }

    // The comma records the call first and then yields the answer, so refused calls are listed
    // too.
    bool IsDisplaySupported(std::uint32_t display) override { return Record("IsDisplaySupported", display), accepts; }
    bool Is3DLutSupported(std::uint32_t display) override { return Record("Is3DLutSupported", display), threeD; }
    bool Set1DLut(std::uint32_t display, const std::uint8_t* ramp, std::size_t length) override
    {
        return Record("Set1DLut", display, ramp, length), accepts;
    }
    bool Set3DLut(std::uint32_t display, const std::uint8_t* table, std::size_t length) override
    {
        return Record("Set3DLut", display, table, length), accepts;
    }
    // The requested saturation is not kept; a test can see that the call came, but not its value.
    bool SetSaturation(std::uint32_t display, double) override { return Record("SetSaturation", display), accepts; }
    bool IsSaturationSupported(std::uint32_t display) override { return Record("IsSaturationSupported", display), accepts; }
    // Leaves no entry in the list, and neither does ReservedNotify.
    bool ReservedQuery(std::uint32_t) override { return false; }
    bool IsPartialSaturationSupported(std::uint32_t display) override
    {
        return Record("IsPartialSaturationSupported", display), accepts;
    }
    void ReservedNotify() override {}
    bool Reset1DLut(std::uint32_t display) override { return Record("Reset1DLut", display), accepts; }
    bool Reset3DLut(std::uint32_t display) override { return Record("Reset3DLut", display), accepts; }
    std::uint32_t GetVendorKind(std::uint32_t display) override { return Record("GetVendorKind", display), kind; }

private:
    void Record(const char* operation, std::uint32_t display, const std::uint8_t* bytes = nullptr, std::size_t length = 0)
    {
        std::lock_guard lock(mutex_);
        // Without a table the bytes stay empty and length is ignored. Otherwise length bytes must
        // be readable from the pointer.
        calls_.push_back({operation, display, bytes ? std::vector<std::uint8_t>(bytes, bytes + length) : std::vector<std::uint8_t>{}});
    }

    std::mutex mutex_;
    std::vector<ColorGraphicsCall> calls_;
};

} // namespace Lumira::Testing
