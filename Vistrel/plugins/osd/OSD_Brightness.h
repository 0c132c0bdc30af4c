// One brightness scale for the on-screen-display plug-ins: a percentage on
// control code 16, whatever carries it underneath. A panel whose brightness
// the WMI brightness plug-in controls maps its discrete levels to
// percentages; the Marlo monitor keeps its brightness in code 229; any other
// monitor has code 16 over DDC/CI. The WMI road is asked of its plug-in at
// every call. Displays are already resolved (never 0) when they get here.
// Without brightness on any road: 0, false, nothing written.
#pragma once

#include "Vistrel/core/containers/LockedList.h"
#include "Vistrel/core/containers/LockedMap.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Lumira {

class IDdc;
class IProduct;
class IWmiBrightness;

class OSD_Brightness {
public:
    virtual ~OSD_Brightness() = default;

    // Builds the level list and the percentage map once, from the panel's levels.
    void Init(IDdc* ddc, IWmiBrightness* wmi, IProduct* owner);

    std::int32_t GetBrightness(std::uint32_t display, std::int32_t& minimum, std::int32_t& maximum);
    void SetBrightness(std::uint32_t display, std::int32_t value);
    void StepUp(std::uint32_t display, std::int32_t step);
    void StepDown(std::uint32_t display, std::int32_t step);
    std::int32_t PercentToLevel(std::int32_t percent);
    // `values` may be null.
    bool GetSupportedValues(std::uint32_t display, std::vector<std::int32_t>* values);

    void SetDefaultBrightness(std::int32_t percent) { defaultBrightness_ = percent; }
    std::int32_t DefaultBrightness() const { return defaultBrightness_; }

private:
    bool UsesWmi() const;
    bool Lists(std::uint32_t display, std::int32_t code) const;
    // A cached DDC read moved by `delta`, clamped to the range; nothing at the limit.
    void StepCode(std::uint32_t display, std::int32_t code, std::int32_t delta);

    IDdc* ddc_ = nullptr;
    IWmiBrightness* wmi_ = nullptr;
    IProduct* owner_ = nullptr;
    LockedList<std::int32_t> levels_;
    LockedMap<std::int32_t, std::int32_t> percentToLevel_;
    std::atomic<std::int32_t> defaultBrightness_{0};
};

} // namespace Lumira
