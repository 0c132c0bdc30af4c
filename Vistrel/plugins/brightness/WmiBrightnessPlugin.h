// The internal panel's brightness through the "root\WMI" brightness classes,
// or through the display service when this process cannot reach WMI. Every
// set and every change seen by the event watch raises "wmibrightness".
#pragma once

#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/plugins/PlugInBase.h"
#include "Vistrel/core/threads/WeakLink.h"

#include "Platform/wmi/WbemEvents.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {

class ILumiraThread;
class ILumiraWmiBrightnessService;

class WmiBrightnessPlugin : public PlugInBase, public IWmiBrightness, private Platform::IWbemObjectSink {
public:
    static constexpr PluginID Id = PluginIds::WmiBrightness;
    static constexpr std::size_t MaxLevels = 199;
    static constexpr std::string_view EventName = "wmibrightness";

    explicit WmiBrightnessPlugin(IProduct* owner);
    ~WmiBrightnessPlugin() override;

    bool GetName(std::string& name) const override;
    bool SetBrightness(std::int32_t value) override;
    std::int32_t GetBrightness() override;
    bool IsSupported() override;
    std::int32_t GetLevels(std::vector<std::int32_t>& levels) override;
    std::string GetInstanceName() override;
    std::int32_t LevelToPercent(std::int32_t level) override;
    std::int32_t PercentToLevel(std::int32_t percent) override;

    // The queued set: 0 when the value is already current, else the method's
    // answer (a negative failure code) or the value.
    std::int32_t ApplyBrightness(std::int32_t value);

    bool IsConnected() const { return connected_; }
    // Returns once the watch has subscribed or given up.
    void WaitForWatch();

private:
    HRESULT Indicate(LONG count, const Platform::WbemClassObject* const* objects) override;
    HRESULT SetStatus(LONG flags, HRESULT result) override;

    void Watch();
    void StopWatch();
    void RaiseChanged();
    std::string ReadInstanceName();
    std::vector<std::int32_t> Levels();

    bool connected_ = false;
    ILumiraWmiBrightnessService* service_ = nullptr;
    std::unique_ptr<ILumiraThread> worker_;

    std::mutex mutex_;
    std::vector<std::int32_t> levels_;
    std::string instanceName_;

    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool watchStop_ = false;
    bool watchSettled_ = false;
    std::thread watcher_;
    // The queued sets' way back; cut once the worker has stopped.
    WeakLinkOwner<WmiBrightnessPlugin> link_{this};
};

} // namespace Lumira
