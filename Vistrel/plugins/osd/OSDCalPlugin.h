// Monitor menu synchronisation on the product line's platforms; the calibrated panel ignores input switching.
#pragma once

#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/features/IOsd.h"
#include "Vistrel/core/features/IOsdPoll.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lumira {

class OSDCalPlugin : public PlugInBase, public IOsd, public IOsdPoll {
public:
    static constexpr PluginID Id = PluginIds::Osd;

    explicit OSDCalPlugin(IProduct* owner);

    bool GetName(std::string& name) const override;
    // A holder until the plug-in is built: every operation below does nothing.
    bool IsImplemented() const override { return false; }
    bool RestoreFactoryDefaults(std::uint32_t) override { return false; }
    bool RefreshValues(std::uint32_t, const std::vector<std::uint8_t>&, std::int32_t) override { return false; }
    bool RefreshValue(std::uint32_t, std::uint8_t) override { return false; }
    bool GetSupportedValues(std::uint32_t, std::uint8_t, std::vector<std::uint16_t>&) override { return false; }
    bool GetValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool QueryValue(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override { return false; }
    bool SetValueAsync(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool SetValue(std::uint32_t, std::uint8_t, std::uint16_t) override { return false; }
    bool SwitchToComputerInput(std::uint32_t) override { return false; }
    bool SwitchToExternalInput(std::uint32_t) override { return false; }
    bool PostJob(const std::shared_ptr<ILumiraJob>&, std::shared_ptr<IWorkToken>*) override { return false; }
    void ApplyViewMode(std::uint32_t, std::uint16_t) override {}
    bool GetValueForService(std::uint32_t, std::uint8_t, std::uint16_t&, std::uint16_t&, std::uint16_t&) override
    {
        return false;
    }
    void SetInputPolling(bool, std::uint32_t) override {}
    void SetScalerPolling(bool, std::uint32_t) override {}
};

} // namespace Lumira
