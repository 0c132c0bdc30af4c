// The displays of the all-in-one line (plug-in 3): one record per active
// monitor of the display devices, numbered (monitor << 16) ^ adapter from 1.
#pragma once

#include "Vistrel/core/features/IDisplay.h"
#include "Vistrel/core/plugins/PlugInBase.h"

#include <mutex>
#include <vector>

namespace Lumira {

class DisplaysManager_NorvikAIO : public PlugInBase, public IDisplay {
public:
    static constexpr PluginID Id = 3;

    explicit DisplaysManager_NorvikAIO(IProduct* owner);

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;

    std::uint32_t ResolveDisplay(std::uint32_t display) override;
    std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) override;
    std::uint32_t GetCurrentDisplay() override;
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override;
    bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) override;
    bool GetActiveDisplays(std::vector<DisplayInfo>& records) override { return GetDisplays(false, records); }
    // This line's records carry no EDID.
    bool GetEdid(std::uint32_t, std::uint8_t*, std::uint32_t) override { return false; }
    std::uint32_t GetScreenByNumber(std::uint32_t number) override;
    bool GetScreens(std::vector<DisplayInfo>& screens) override;
    bool SetNativeResolution(std::uint32_t display) override;
    bool ShowIdentification() override;
    // No thread of its own yet.
    bool RunOnDisplayThread(const Delegate&, std::shared_ptr<IWorkToken>*) override { return false; }

    void Enumerate();

private:
    mutable std::mutex mutex_;
    std::vector<DisplayInfo> records_;
};

} // namespace Lumira
