/*
 * Reads, sets and steps a display's brightness, choosing the road anew at each call. Init comes
 * first: it keeps the plug-in pointers, which this class does not own, and for a WMI panel builds
 * the sorted level list and the percentage map that the other methods copy before use. Reading and
 * setting go through that map, in opposite directions, while stepping walks the level list itself.
 * On the DDC roads a step starts from the cached value and ends in a write of the new one.
 */
#include "Vistrel/plugins/osd/OSD_Brightness.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/features/IDdc.h"
#include "Vistrel/core/features/IWmiBrightness.h"
#include "Vistrel/core/features/VcpCodes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <list>
#include <map>

namespace Lumira {

namespace {

// The key whose distance to `target` (through `distance`) is smallest and
// below `limit`; the lower key on equal distance; none when nothing is that near.
template <class Distance>
const std::pair<const std::int32_t, std::int32_t>* Nearest(const std::map<std::int32_t, std::int32_t>& map,
                                                          std::int64_t limit, Distance distance)
{
    const std::pair<const std::int32_t, std::int32_t>* best = nullptr;
    std::int64_t bestDistance = limit;
    for (const auto& entry : map) {
        const std::int64_t d = distance(entry);
        // The strict comparison over ascending keys is what leaves a tie with the lower key.
        if (d < bestDistance) {
            bestDistance = d;
            best = &entry;
        }
    }
    return best;
}

} // namespace

void OSD_Brightness::Init(IDdc* ddc, IWmiBrightness* wmi, IProduct* owner)
{
    ddc_ = ddc;
    wmi_ = wmi;
    owner_ = owner;
    if (!UsesWmi()) {
        return;
    }
    std::vector<std::int32_t> levels;
    wmi_->GetLevels(levels);
    // The ascending order is relied on later: percentages are given out by index, GetBrightness
    // takes the last level as the highest, and the steps move to a neighbour in the list.
    std::sort(levels.begin(), levels.end());
    const std::size_t n = levels.size();
    percentToLevel_.Clear();
    if (n == 1) {
        percentToLevel_.Set(100, levels.front());
    } else if (n >= 2) {
        // Spreads the percentages evenly and rounds down: levels 10, 40, 70 and 100 get 0, 33, 66
        // and 100. The last is set to 100 outright, so that rounding cannot leave it at 99.
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t percent =
                i + 1 == n ? 100 : static_cast<std::int32_t>(100.0 / static_cast<double>(n - 1) * static_cast<double>(i));
            percentToLevel_.Set(percent, levels[i]);
        }
    }
    levels_.Locked([&](std::list<std::int32_t>& list) { list.assign(levels.begin(), levels.end()); });
}

bool OSD_Brightness::UsesWmi() const { return wmi_ != nullptr && wmi_->IsSupported(); }

bool OSD_Brightness::Lists(std::uint32_t display, std::int32_t code) const
{
    return ddc_ != nullptr && ddc_->GetSupportedValues(display, code, nullptr);
}

std::int32_t OSD_Brightness::GetBrightness(std::uint32_t display, std::int32_t& minimum, std::int32_t& maximum)
{
    if (UsesWmi()) {
        minimum = 0;
        maximum = 100;
        const std::int32_t level = wmi_->GetBrightness();
        const auto map = percentToLevel_.Copy();
        for (const auto& [percent, mapped] : map) {
            if (mapped == level) {
                return percent;
            }
        }
        const auto levels = levels_.Copy();
        const std::int64_t highest = levels.empty() ? 0 : levels.back();
        // A level outside the map takes the percentage of the nearest one: with 10, 40, 70 and 100
        // mapped to 0, 33, 66 and 100, level 50 is 10 away from 40 and gives 33. With an empty map
        // the level itself is returned.
        const auto* nearest =
            Nearest(map, highest, [level](const auto& entry) { return std::llabs(std::int64_t{entry.second} - level); });
        return nearest != nullptr ? nearest->first : level;
    }
    if (!Lists(display, VcpCode::Brightness)) {
        // The caller's minimum and maximum are left untouched here, so they need a value
        // beforehand.
        return 0;
    }
    std::int32_t current = 0;
    static_cast<void>(ddc_->GetCachedVCP(display, VcpCode::Brightness, minimum, maximum, current)); // none: 0
    return current;
}

// The way back from GetBrightness. With levels 10, 40, 70 and 100 at 0, 33, 66 and 100 percent, 50
// is nearer to 66 than to 33 and gives level 70. A percentage 100 or more away from each key, or
// an empty map, passes through unchanged.
std::int32_t OSD_Brightness::PercentToLevel(std::int32_t percent)
{
    const auto map = percentToLevel_.Copy();
    if (const auto exact = map.find(percent); exact != map.end()) {
        return exact->second;
    }
    const auto* nearest =
        Nearest(map, 100, [percent](const auto& entry) { return std::llabs(std::int64_t{entry.first} - percent); });
    return nearest != nullptr ? nearest->second : percent;
}

void OSD_Brightness::SetBrightness(std::uint32_t display, std::int32_t value)
{
    if (UsesWmi()) {
        wmi_->SetBrightness(PercentToLevel(value));
    } else if (Lists(display, VcpCode::Brightness)) {
        static_cast<void>(ddc_->SetVCP(display, VcpCode::Brightness, value)); // a write not taken changes nothing
    }
}

// Uses ddc_ without a check: callers come here only after testing it, directly or through Lists.
// Without a cached value no step is made.
void OSD_Brightness::StepCode(std::uint32_t display, std::int32_t code, std::int32_t delta)
{
    std::int32_t minimum = 0, maximum = 0, current = 0;
    if (!ddc_->GetCachedVCP(display, code, minimum, maximum, current)) {
        return;
    }
    if (delta > 0 ? current >= maximum : current <= minimum) {
        return;
    }
    // The sum is taken in 64 bits so that a large step cannot overflow before the clamp: 95 plus
    // 10 in a range of 0 to 100 writes 100.
    const std::int64_t next = std::clamp<std::int64_t>(std::int64_t{current} + delta, minimum, maximum);
    static_cast<void>(ddc_->SetVCP(display, code, static_cast<std::int32_t>(next)));
}

void OSD_Brightness::StepUp(std::uint32_t display, std::int32_t step)
{
    if (ddc_ != nullptr && TestSystemInfo::IsMarloMonitorAt(display)) {
        StepCode(display, VcpCode::ManufacturerBrightness, step);
    } else if (UsesWmi()) {
        const auto levels = levels_.Copy();
        const std::int32_t current = wmi_->GetBrightness();
        const auto found = std::find(levels.begin(), levels.end(), current);
        // At the top level, or at a level the list does not hold, nothing is written.
        if (found != levels.end() && std::next(found) != levels.end()) {
            wmi_->SetBrightness(*std::next(found)); // one level a press, whatever the step
        }
    } else if (Lists(display, VcpCode::Brightness)) {
        StepCode(display, VcpCode::Brightness, step);
    }
}

void OSD_Brightness::StepDown(std::uint32_t display, std::int32_t step)
{
    if (ddc_ != nullptr && TestSystemInfo::IsMarloMonitorAt(display)) {
        StepCode(display, VcpCode::ManufacturerBrightness, -step);
    } else if (UsesWmi()) {
        const auto levels = levels_.Copy();
        if (levels.empty()) {
            return;
        }
        const std::int32_t current = wmi_->GetBrightness();
        const auto found = std::find(levels.begin(), levels.end(), current);
        if (found == levels.begin()) {
            return;
        }
        const std::int32_t lower = found == levels.end() ? levels.back() : *std::prev(found);
        if (lower != current) {
            wmi_->SetBrightness(lower);
        }
    } else if (Lists(display, VcpCode::Brightness)) {
        StepCode(display, VcpCode::Brightness, -step);
    }
}

bool OSD_Brightness::GetSupportedValues(std::uint32_t display, std::vector<std::int32_t>* values)
{
    if (ddc_ != nullptr && TestSystemInfo::IsMarloMonitorAt(display)) {
        return ddc_->GetSupportedValues(display, VcpCode::ManufacturerBrightness, values);
    }
    if (UsesWmi()) {
        if (values != nullptr) {
            for (const auto& [percent, level] : percentToLevel_.Copy()) {
                // Inserts each percentage in order and keeps what the caller's vector already
                // holds, which must therefore be sorted: 50 with 0, 33, 66 and 100 added becomes
                // 0, 33, 50, 66, 100.
                values->insert(std::upper_bound(values->begin(), values->end(), percent), percent);
            }
        }
        return true;
    }
    return ddc_ != nullptr && ddc_->GetSupportedValues(display, VcpCode::Brightness, values);
}

} // namespace Lumira
