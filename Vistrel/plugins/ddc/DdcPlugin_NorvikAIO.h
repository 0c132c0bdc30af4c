// The DDC plug-in of the all-in-one line (PluginIds::Ddc). On the maker's
// supported platforms it keeps out of DDC work altogether and only runs the
// night-mode schedule; elsewhere it is the DDC plug-in with the line's
// channels, a wait for monitors that do not answer yet after an
// enumeration, a fixed set of codes read into the cache at every refresh,
// and a longer settle of the product display when its HDR state changes.
#pragma once

#include "Vistrel/plugins/ddc/DdcPlugin.h"
#include "Vistrel/plugins/ddc/NightModeSchedule.h"

#include <atomic>
#include <memory>

namespace Lumira {

class DdcPlugin_NorvikAIO : public DdcPlugin, public NightModeSchedule {
public:
    static constexpr std::uint64_t HdrSettleJobId = 4097;

    explicit DdcPlugin_NorvikAIO(IProduct* owner);
    ~DdcPlugin_NorvikAIO() override;

    std::int32_t SetReady() override;
    void OnStop() override;
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;
    // Also "INightModeSchedule".
    [[nodiscard]] bool QueryInterface(std::string_view name, void** out) override;
    // Never on the supported platforms.
    [[nodiscard]] bool IsDisplaySupported(std::uint32_t display) override;
    // On the supported platforms: ready at once, no monitor touched.
    [[nodiscard]] bool Enumerate(Token* token, std::uint32_t delayMs) override;

    bool OnSupportedPlatform() const { return platform_.load() != 0; }

protected:
    std::shared_ptr<IDdcChannel> CreateChannel(std::uint32_t display) override;
    void Refresh() override;

private:
    class HdrSettleJob;

    void PostHdrSettle(std::int32_t hdr);
    void SettleProductDisplay(std::int32_t hdr);
    // Up to five passes until every display's monitor answers again.
    void WaitForMonitors(const std::vector<DisplayInfo>& records);
    // Reads the code into the cache; the current value, 0 when the read failed.
    std::int32_t ReadIntoCache(IDdcChannel& channel, std::int32_t code);
    void ReadRefreshCodes(IDdcChannel& channel);

    std::atomic<std::int32_t> firstRefresh_{1};
    std::atomic<std::int32_t> platform_{0};
    // What a queued HDR settle reaches; cut first thing when the plug-in goes.
    WeakLinkOwner<DdcPlugin_NorvikAIO> link_{this};
};

} // namespace Lumira
