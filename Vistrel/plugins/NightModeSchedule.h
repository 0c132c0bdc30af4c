// The night-mode schedule that the all-in-one DDC plug-in carries. It reaches
// the displays through the given DDC interface (the plug-in itself) or, on
// platforms whose panel is driven by the on-screen-display plug-in, through
// that plug-in.
#pragma once

#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/INightModeSchedule.h"
#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

class NightModeSchedule : public INightModeSchedule {
public:
    // `ddc` outlives the schedule (it is the plug-in that holds it).
    NightModeSchedule(IProduct* owner, IDdc& ddc);
    ~NightModeSchedule() override;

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
    IProduct* owner_;
    IDdc& ddc_;
};

} // namespace Lumira
