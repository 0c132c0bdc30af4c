#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"

#include <vector>

namespace Lumira {

std::string ScreenUtil_NorvikAIO::GetDisplayName(const DisplayInfo& record)
{
    // A screen's clones are the active displays that show its source.
    std::vector<DisplayInfo> active;
    std::vector<const DisplayInfo*> clones;
    if (displays_ != nullptr && !record.adapterDeviceName.empty() && displays_->GetActiveDisplays(active)) {
        for (const auto& display : active) {
            if (display.adapterDeviceName == record.adapterDeviceName) {
                clones.push_back(&display);
            }
        }
    }
    if (clones.size() >= 2) {
        std::string joined;
        for (const DisplayInfo* clone : clones) {
            if (!joined.empty()) {
                joined += " | ";
            }
            joined += clone->monitorName.empty() ? std::string(GenericName) : clone->monitorName;
            if (joined.size() > 4 * MaxNameUnits) {
                break; // already past what the name can hold
            }
        }
        return Limited(joined);
    }
    if (record.monitorName.empty()) {
        return GenericName;
    }
    DisplayProbe probe;
    probe.display = displays_;
    probe.ddc = ddc_;
    if (record.serial.empty() || TestSystemInfo::IsAllInOnePanel(probe, record)) {
        return Limited(record.monitorName);
    }
    return Limited(record.monitorName + "(" + record.serial + ")");
}

} // namespace Lumira
