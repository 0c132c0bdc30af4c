// Rotation on computers that are not the calibrated laptops: the pivot plug-in
// under the product's id 8, whose automatic rotation comes from Lumira's
// display service (its "ZentuAutoPivot" notices, relayed by the service
// plug-in) instead of the monitor's orientation sensor. Nothing is polled.
//
// Display 0 in the "PivotEnabled" operations is the product display. The
// service's angles are kept under a lock: the set-up writes them on the thread
// that completes the dependencies while any caller may read them.
#pragma once

#include "Vistrel/plugins/pivot/PivotPlugin2.h"

#include <mutex>
#include <vector>

namespace Lumira {

class IZentuService;

class Pivot_Zentu : public PivotPlugin2 {
public:
    explicit Pivot_Zentu(IProduct* owner);
    ~Pivot_Zentu() override;

    // Ready with the displays, DDC and service plug-ins; no "PivotEnabled" is
    // written, so a display without one is not turned automatically.
    std::int32_t SetReady() override;
    // A rotation notice of the service turns the product display to its angle
    // when automatic rotation is on there and the angle differs.
    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override;

    // The service's angles, whatever the display; whether the service supports them.
    bool GetSupportedOrientations(std::uint32_t display, std::vector<int>& orientations) override;
    int IsAutoPivotEnabled(std::uint32_t display) override;
    void SetAutoPivotEnabled(std::uint32_t display, bool enabled) override;

protected:
    // Asks the service for its automatic-rotation angles; no timer.
    void StartPolling() override;
    // The DDC and service plug-ins' reports count.
    bool CountsPluginState(std::uint32_t pluginId) const override;

private:
    std::uint32_t ProductDisplayFor(std::uint32_t display);

    IZentuService* service_ = nullptr;
    std::mutex anglesMutex_;
    std::vector<int> angles_;
    bool supported_ = false;
};

} // namespace Lumira
