// The displays plug-in of the all-in-one line (PluginIds::Displays): the displays
// manager that waits 8 s before re-enumerating and keeps its thread 5 s after
// each refresh, records each display's output technology, makes the built-in
// panel the current display once the DDC and WMI brightness plug-ins are
// ready, and, while the display service asks for them, polls the product
// display's HDR state ("display.hdr") and follows the current display's
// default colour profile with the panel's display mode.
#pragma once

#include "Vistrel/core/features/IDisplay_NorvikAIO.h"
#include "Vistrel/core/features/IDisplayPoll.h"
#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/plugins/PluginReadyTrigger.h"
#include "Vistrel/core/system/DXGI_API.h"
#include "Vistrel/core/timers/TimerToken.h"
#include "Vistrel/plugins/displays/DisplaysManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Lumira {

class ActionJob;
class LumiraThread;

class DisplaysManager_NorvikAIO : public DisplaysManager, public IDisplay_NorvikAIO, public IDisplayPoll {
public:
    static constexpr std::uint32_t ReEnumerationDelayMs = 8000;
    static constexpr std::uint32_t BusyAfterRefreshMs = 5000;
    static constexpr std::uint32_t StartPollIntervalMs = 5000;
    static constexpr UINT_PTR ProfileTimerId = 16;
    static constexpr UINT_PTR HdrTimerId = 18;

    explicit DisplaysManager_NorvikAIO(IProduct* owner);
    ~DisplaysManager_NorvikAIO() override;

    bool GetName(std::string& name) const override;
    std::int32_t SetReady() override;
    // Stops the HDR timer, then the colour-profile timer.
    void OnStop() override;

    void Enumerate() override;
    bool LinksDisplayAndScreen() override { return false; }
    // One re-enumeration job with the delay on the plug-in's thread; jobs
    // queued behind each other collapse.
    void ScheduleReEnumeration(std::uint32_t delayMs) override;
    // Waits for the DDC and WMI brightness plug-ins; meanwhile the first
    // active display by "Norvik", else the first active one, else 0.
    std::uint32_t GetDefaultDisplay() override;

    // The base refresh, then the plug-in's thread stays busy 5 s.
    bool RefreshAndReport() override;
    void RequestReEnumeration() override { ScheduleReEnumeration(ReEnumerationDelayMs); }

    // IDisplay_NorvikAIO
    bool IsHdrOn() override { return hdr_.load() != 0; }
    std::int32_t GetProductDisplay() override { return productDisplay_.load(); }
    void SetProductDisplay(std::int32_t display) override { productDisplay_.exchange(display); }

    // IDisplayPoll
    void EnableProfilePolling(bool on, std::uint32_t intervalMs, std::uint32_t unused) override;
    void EnableHdrPolling(bool on, std::uint32_t intervalMs, std::uint32_t unused) override;

    // The ready trigger's callback: the product display becomes current.
    void SelectProductDisplay(std::int32_t unused);
    // Timer ticks: post the poll to its thread and raise "polling_evt";
    // nothing without the poll's thread.
    void OnProfileTimer();
    void OnHdrTimer();
    // Raises "display.hdr" when the product display's HDR state differs from
    // the one last reported in this process.
    void PollHdr();
    // Sets the display mode that the current display's default colour profile
    // names for the panel's class.
    void PollColourProfile();

private:
    struct Poll {
        std::mutex mutex;
        bool enabled = false;
        TimerToken token;
        std::unique_ptr<LumiraThread> thread;
    };
    using Work = void (DisplaysManager_NorvikAIO::*)();

    // This plug-in and the DDC plug-in, without creating the latter.
    DisplayProbe Probe();
    void StartPollThread(Poll& poll);
    void ArmTimer(Poll& poll, UINT_PTR timerId, std::uint32_t intervalMs, Work tick);
    void EnablePolling(Poll& poll, UINT_PTR timerId, bool on, std::uint32_t intervalMs, Work tick);
    void Tick(Poll& poll, Work work);
    // A job that runs `work` while the plug-in exists.
    std::shared_ptr<ActionJob> LinkedJob(Work work);

    PluginReadyTrigger readyTrigger_;
    HMODULE dxgiModule_;
    DXGI_API dxgi_;
    Poll hdrPoll_;
    Poll profilePoll_;
    std::atomic<std::int32_t> hdr_{0};
    std::atomic<std::int32_t> productDisplay_{0};
    // Set by the first enumeration.
    std::atomic<bool> enumerated_{false};
};

} // namespace Lumira
