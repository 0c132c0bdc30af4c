/*
 * Keeps the last known value of each code per display in nested maps, guarded by one mutex that
 * the instance methods lock. Both update paths fold the pseudo code onto the real one, find or
 * create the entry and let IsNewer decide whether the update may touch it. Callers take a number
 * from NextSequence before they start a transfer and pass it in when the result lands, so the
 * order of starting wins over the order of arrival.
 */
#include "Vistrel/plugins/ddc/VCPCache.h"

#include "Platform/core/ProcessReset.h"
#include "Vistrel/core/features/VcpCodes.h"

#include <atomic>

namespace Lumira {

namespace {

std::atomic<std::uint32_t>& SequenceCounter()
{
    static std::atomic<std::uint32_t> counter{0};
    // The static initialiser runs once, on first use, so the process-reset callback is registered
    // a single time; the comma expression only turns that call into an initial value.
    static const bool registered = (Platform::RegisterProcessReset([] { counter.store(0); }), true);
    (void)registered;
    return counter;
}

} // namespace

std::int64_t VCPCache::NextSequence()
{
    // fetch_add returns the value before the increment, hence the + 1: the first caller after a
    // reset to 0 gets 1.
    const std::uint32_t value = SequenceCounter().fetch_add(1) + 1;
    return static_cast<std::int32_t>(value);
}

void VCPCache::ResetSequence(std::uint32_t value) { SequenceCounter().store(value); }

bool VCPCache::IsNewer(std::int64_t sequence, std::int64_t entry)
{
    const std::int64_t difference = sequence - entry;
    // The second test handles the wrap: after 2147483647 comes -2147483648, and entry - sequence
    // is then 4294967295, above the limit, so the negative number is newer. A small step back,
    // such as 5 against 7, stays older, and equal numbers are not newer.
    return difference > 0 || (difference < 0 && entry - sequence > 0x1FFFFFFF);
}

void VCPCache::MapPseudoCode(std::int32_t& code, std::int32_t& value)
{
    if (code != VcpCode::UserColorPreset) {
        return;
    }
    code = VcpCode::ColorPreset;
    if (value >= 1 && value <= 3) {
        // User presets 1 to 3 become colour presets 11 to 13; other values pass through unchanged.
        value += 0x0A;
    }
}

bool VCPCache::UpdateFromWrite(std::uint32_t display, std::int32_t code, std::int32_t value, std::int64_t sequence)
{
    std::lock_guard lock(mutex_);
    if (!enabled_) {
        return false;
    }
    MapPseudoCode(code, value);
    auto& codes = table_[display];
    const auto found = codes.find(code);
    if (found == codes.end()) {
        VCPInfo info;
        info.current = value;
        info.sequence = sequence;
        codes.emplace(code, info);
        return true;
    }
    VCPInfo& entry = found->second;
    if (!IsNewer(sequence, entry.sequence)) {
        return false;
    }
    // The number is stored even when the value is the same, so a read started before this write is
    // still turned away.
    entry.sequence = sequence;
    if (entry.current == value) {
        return false;
    }
    entry.current = value;
    return true;
}

int VCPCache::UpdateFromRead(std::uint32_t display, std::int32_t code, std::int32_t minimum, std::int32_t maximum,
                             std::int32_t current, std::int64_t sequence)
{
    std::lock_guard lock(mutex_);
    if (!enabled_) {
        return 0;
    }
    MapPseudoCode(code, current);
    auto& codes = table_[display];
    const auto found = codes.find(code);
    if (found == codes.end()) {
        VCPInfo info;
        info.flags = VCPInfo::ReadFlag;
        info.minimum = minimum;
        info.maximum = maximum;
        info.current = current;
        info.sequence = sequence;
        codes.emplace(code, info);
        return 1;
    }
    VCPInfo& entry = found->second;
    if (!IsNewer(sequence, entry.sequence)) {
        return 0;
    }
    const bool changed = entry.minimum != minimum || entry.maximum != maximum || entry.current != current;
    entry.minimum = minimum;
    entry.maximum = maximum;
    entry.current = current;
    entry.sequence = sequence;
    entry.flags |= VCPInfo::ReadFlag;
    return changed ? 1 : 0;
}

bool VCPCache::Get(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
                   std::int32_t& current) const
{
    std::lock_guard lock(mutex_);
    const auto codes = table_.find(display);
    if (codes == table_.end()) {
        return false;
    }
    const auto found = codes->second.find(code);
    if (found == codes->second.end()) {
        return false;
    }
    minimum = found->second.minimum;
    maximum = found->second.maximum;
    current = found->second.current;
    // An entry known only from writes fills the outputs, with a range of 0 to 0, but answers
    // false.
    return (found->second.flags & VCPInfo::ReadFlag) != 0;
}

void VCPCache::Clear()
{
    std::lock_guard lock(mutex_);
    table_.clear();
}

void VCPCache::SetEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool VCPCache::IsEnabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

} // namespace Lumira
