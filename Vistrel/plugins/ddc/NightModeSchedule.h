// The night-mode schedule that the all-in-one DDC plug-in carries. It reaches
// the displays through the given DDC interface (the plug-in itself) or, on
// platforms whose panel is driven by the on-screen-display plug-in, through
// that plug-in. Settings live in the product's storage under the application
// key, per display under the display's uid. Switching to and from the night
// runs on the product's worker; the timer's poll on its timer thread.
#pragma once

#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/product/IProduct.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/timers/TimerToken.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Lumira {

class IDisplay;
class IOsd;
class IStorage;

class NightModeSchedule : public INightModeSchedule {
public:
    static constexpr UINT_PTR ScheduleTimerId = 0x8001;
    static constexpr std::uint32_t ScheduleIntervalMs = 10000;
    // The mode a display gets when it has none of its own.
    static constexpr std::int32_t DefaultNightMode = 9;

    // `ddc` outlives the schedule (it is the plug-in that holds it, with its
    // IDdc base listed first). Queued jobs reach `ddc`, so the product's worker
    // ends before that plug-in goes.
    NightModeSchedule(IProduct* owner, IDdc& ddc);
    ~NightModeSchedule() override;
    NightModeSchedule(const NightModeSchedule&) = delete;
    NightModeSchedule& operator=(const NightModeSchedule&) = delete;

    bool IsEnabled() override;
    void SetEnabled(bool enabled) override;
    bool GetBeginTime(std::int32_t& hour, std::int32_t& minute) override;
    bool SetBeginTime(std::int32_t hour, std::int32_t minute) override;
    bool GetEndTime(std::int32_t& hour, std::int32_t& minute) override;
    bool SetEndTime(std::int32_t hour, std::int32_t minute) override;
    std::int32_t GetNightMode(std::uint32_t display) override;
    bool SetNightMode(std::uint32_t display, std::int32_t mode) override;
    std::int32_t GetNightModeValues(std::uint32_t display, std::vector<std::int32_t>& values) override;
    void Poll() override;
    std::int32_t IsDisplayKnown(std::uint32_t display) override;
    void OnDisplayModeSet(std::uint32_t display, std::int32_t mode) override;
    void SetPolling(bool on, std::uint32_t intervalMs) override;

    // Run at the end of every refresh and enumeration: reads the stored
    // schedule and each active display's night mode and restore mode, then
    // arms or stops the schedule timer.
    void LoadNightSchedule();
    // The plug-in's stop.
    void StopScheduleTimer();

private:
    void StartScheduleTimer(std::uint32_t intervalMs);
    void StartNight();
    void StopNight();
    bool IsInWindow();
    // The platform test is taken once per pass and handed in.
    bool DisplayQualifies(std::uint32_t display, bool onScreenDisplay);
    void RecordRestoreMode(std::uint32_t display, std::int32_t mode);

    void RunNightOn();
    void RunNightOff();
    // Posts `step` on the product's worker.
    void PostScheduleJob(void (NightModeSchedule::*step)());
    // Switches one display to its night mode, remembering what it had.
    void SwitchToNight(std::uint32_t display, bool onScreenDisplay, IOsd* osd);
    static bool IsOnScreenDisplayPlatform();
    // Through the on-screen-display plug-in or over DDC.
    void WriteMode(std::uint32_t display, std::int32_t mode, bool onScreenDisplay, IOsd* osd);

    IDisplay* DisplaysPlugin();
    IOsd* OsdPlugin();
    // 0 is the current display, a number below 0x10000 the n-th active one.
    std::uint32_t Resolve(std::uint32_t display);
    // The display's uid when its record can be read.
    bool SubKeyOf(std::uint32_t display, std::string& subKey);
    void Raise(std::string_view name);
    void StoreTime(std::string_view hourName, std::string_view minuteName, std::int32_t hour, std::int32_t minute);
    std::int32_t ReadNumber(std::string_view name, std::string_view subKey, std::int32_t missing);

    IProduct* owner_;
    IDdc& ddc_;
    IStorage* storage_;

    std::atomic<bool> enabled_{false};
    // Hour and minute change together.
    std::mutex timesMutex_;
    std::int32_t beginHour_ = 0;
    std::int32_t beginMinute_ = 0;
    std::int32_t endHour_ = 0;
    std::int32_t endMinute_ = 0;
    std::atomic<std::int32_t> nightStatus_{0};
    LockedMap<std::uint32_t, std::int32_t> nightModes_;
    LockedMap<std::uint32_t, std::int32_t> restoreModes_;
    LockedMap<std::uint32_t, std::int32_t> knownDisplays_;
    std::atomic<std::int32_t> polling_{0};

    std::mutex timerMutex_;
    TimerToken timer_;
    // What the timer and the queued jobs hold: they reach the schedule only
    // until it goes.
    WeakLinkOwner<NightModeSchedule> link_{this};
};

} // namespace Lumira
