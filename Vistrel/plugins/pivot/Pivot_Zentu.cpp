/*
 * Turns the product display when the display service sends a rotation notice. SetReady looks up
 * the plug-ins and, once they are ready, StartPolling fetches the service's angles, which
 * GetSupportedOrientations hands out under the same lock. A notice arrives in OnDataEvent, which
 * checks the stored switch and the current angle before it calls SetRotation.
 */
#include "Vistrel/plugins/pivot/Pivot_Zentu.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IZentuService.h"
#include "Vistrel/core/features/ZentuAutoPivotEventArgs.h"

namespace Lumira {

Pivot_Zentu::Pivot_Zentu(IProduct* owner) : PivotPlugin2(owner) {}

Pivot_Zentu::~Pivot_Zentu()
{
    // Data events end here, while this object is still whole: OnDataEvent belongs to this class,
    // and this part is gone once the base destructor runs.
    StopListening();
    StopTracking();
}

std::int32_t Pivot_Zentu::SetReady()
{
    const std::int32_t previous = GetState();
    ChangeState(Starting);
    LookUpPlugins();
    KeepReady(service_, PluginIds::DisplayService);
    StartWorker();
    SetDependencies({PluginIds::Displays, PluginIds::Ddc, PluginIds::DisplayService});
    if (CheckDependenciesReady()) {
        ChangeState(Ready);
        StartPolling();
    }
    ListenToData(PluginIds::Displays);
    ListenToData(PluginIds::DisplayService);
    return previous;
}

bool Pivot_Zentu::CountsPluginState(std::uint32_t pluginId) const
{
    return pluginId == PluginIds::DisplayService || pluginId == PluginIds::Ddc;
}

void Pivot_Zentu::StartPolling()
{
    std::vector<std::int32_t> angles;
    std::int32_t value = 0;
    // The service is asked before the lock is taken, so readers do not wait for its answer. Angles
    // and flag are then replaced under one lock, so no reader gets the flag of one answer with the
    // angles of another.
    const bool answered = service_ && service_->GetAutoPivotOrientations(value, angles);
    std::lock_guard lock(anglesMutex_);
    angles_.clear();
    supported_ = false;
    if (answered && !angles.empty()) {
        angles_ = std::move(angles);
        supported_ = true;
    }
}

bool Pivot_Zentu::GetSupportedOrientations(std::uint32_t, std::vector<int>& orientations)
{
    std::lock_guard lock(anglesMutex_);
    orientations = angles_;
    return supported_;
}

std::uint32_t Pivot_Zentu::ProductDisplayFor(std::uint32_t display)
{
    return display != 0 ? display : TestSystemInfo::GetProductDisplayIndex(DisplayProbe::FromProduct(GetOwner()));
}

int Pivot_Zentu::IsAutoPivotEnabled(std::uint32_t display)
{
    return PivotPlugin2::IsAutoPivotEnabled(ProductDisplayFor(display));
}

void Pivot_Zentu::SetAutoPivotEnabled(std::uint32_t display, bool enabled)
{
    PivotPlugin2::SetAutoPivotEnabled(ProductDisplayFor(display), enabled);
}

void Pivot_Zentu::OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args)
{
    if (sourceId != PluginIds::DisplayService) {
        return;
    }
    const auto* notice = dynamic_cast<const ZentuAutoPivotEventArgs*>(args);
    if (!notice || IsAutoPivotEnabled(0) == 0) {
        return;
    }
    const std::uint32_t display = ProductDisplayFor(0);
    if (GetRotation(display) != notice->value) {
        SetRotation(display, notice->value);
    }
}

} // namespace Lumira
