// The pivot plug-in (PluginIds::Pivot): desktop rotation of a display, automatic
// rotation after the monitor's orientation sensor, and the rotation lock.
// Display 0 is the current display.
#pragma once

#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lumira {

class IPivot {
public:
    virtual ~IPivot() = default;

    // The orientations the monitor lists for control code 0xAA.
    virtual bool GetSupportedOrientations(std::uint32_t display, std::vector<int>& orientations) = 0;
    virtual bool HasOrientationSensor(std::uint32_t display) = 0;
    // "PivotEnabled" of the display as a number; 0 when it cannot be read.
    virtual int IsAutoPivotEnabled(std::uint32_t display) = 0;
    virtual bool HasAutoPivotSetting(std::uint32_t display) = 0;
    virtual void SetAutoPivotEnabled(std::uint32_t display, bool enabled) = 0;
    // Degrees: 0, 90, 180 or 270.
    virtual int GetRotation(std::uint32_t display) = 0;
    virtual bool SetRotation(std::uint32_t display, int degrees) = 0;
    virtual bool RunOnPivotThread(const Delegate& job, std::shared_ptr<IWorkToken>* token) = 0;
    virtual void PollOnce() = 0;
    virtual void SetRotationLock(std::uint32_t display, bool locked) = 0;
    virtual int IsRotationLocked(std::uint32_t display) = 0;
};

} // namespace Lumira
