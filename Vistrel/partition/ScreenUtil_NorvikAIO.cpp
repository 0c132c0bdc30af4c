/*
 * Supplies the display name that the base class numbers, cuts and searches by: joined member names
 * for a clone group, otherwise a single name whose serial depends on the panel check.
 */
#include "Vistrel/partition/ScreenUtil_NorvikAIO.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDisplay.h"


namespace Lumira {

std::string ScreenUtil_NorvikAIO::GetDisplayName(const DisplayInfo& record)
{
    // A cloned screen is named by every display of its group.
    if (record.inCloneGroup && record.cloneMembers.size() >= 2) {
        std::string joined;
        for (const std::uint32_t member : record.cloneMembers) {
            DisplayInfo clone;
            if (displays_ == nullptr || !displays_->GetDisplayInfo(member, clone)) {
                // An unreadable member is left out; if none can be read, the screen is named like
                // a single one below.
                continue;
            }
            if (!joined.empty()) {
                joined += " | ";
            }
            joined += clone.monitorName.empty() ? std::string(GenericName) : clone.monitorName;
            // This counts bytes: a UTF-16 unit takes at most three in UTF-8, so more than 1196
            // bytes exceed 299 units.
            if (joined.size() > 4 * MaxNameUnits) {
                break; // already past what the name can hold
            }
        }
        if (!joined.empty()) {
            return Limited(joined);
        }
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
