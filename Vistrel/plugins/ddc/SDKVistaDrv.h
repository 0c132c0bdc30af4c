// The driver over the monitor-configuration API: physical monitors by display
// device number, control-code reads and writes and capability requests, each
// followed by the pause the monitors need. Every enumeration also records per
// display whether its monitor speaks DDC/CI ("ddc_support" under its uid).
#pragma once

#include "Vistrel/plugins/ddc/ISdkAPI.h"

#include "Platform/display/MonitorConfiguration.h"

#include <map>
#include <vector>

namespace Lumira {

class IProduct;

class SDKVistaDrv : public ISdkAPI {
public:
    // The product gives the displays plug-in and the storage for the support record.
    explicit SDKVistaDrv(IProduct* product);
    ~SDKVistaDrv() override;
    SDKVistaDrv(const SDKVistaDrv&) = delete;
    SDKVistaDrv& operator=(const SDKVistaDrv&) = delete;

    [[nodiscard]] bool Initialize() override { return true; }
    [[nodiscard]] bool Uninitialize() override { return true; }
    [[nodiscard]] bool SetVCP(std::uint32_t display, std::int32_t code, std::int32_t value) override;
    [[nodiscard]] bool GetVCP(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                              std::int32_t& current) override;
    [[nodiscard]] bool GetVCPs(std::uint32_t, std::intptr_t, std::intptr_t) override { return false; }
    [[nodiscard]] bool SetVCPs(std::uint32_t, std::intptr_t, std::intptr_t) override { return false; }
    [[nodiscard]] bool GetCapabilities(std::uint32_t display, std::string& text) override;
    [[nodiscard]] bool GetDriverInfo(std::uint32_t display, SdkDriverInfo& info) override;
    [[nodiscard]] bool Reenumerate() override;
    [[nodiscard]] bool HasMonitors() override { return hasMonitors_; }

private:
    // Low 16 bits: device number; high 16 bits: the monitor (from 1) when the device has several.
    HANDLE FindHandle(std::uint32_t display) const;
    void ReleaseMonitors();
    void RecordDdcSupport();

    IProduct* product_;
    bool hasMonitors_ = false;
    std::map<std::int32_t, std::vector<Platform::PHYSICAL_MONITOR>> monitors_;
};

} // namespace Lumira
