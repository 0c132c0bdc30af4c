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

    std::string GetDisplayUid(const DisplayInfo& record, std::string& uid) override;
    std::uint32_t GetCurrentDisplay() override;
    bool GetDisplayInfo(std::uint32_t display, DisplayInfo& record) override;
    bool GetDisplays(bool includeInactive, std::vector<DisplayInfo>& records) override;

    void Enumerate();

private:
    mutable std::mutex mutex_;
    std::vector<DisplayInfo> records_;
};

} // namespace Lumira
