// The DDC plug-in's last known value of every control code per display. Every
// update carries a sequence number from one process-wide counter, so a read
// started before a write cannot overwrite the written value when it lands later.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

namespace Lumira {

class VCPInfo {
public:
    static constexpr std::uint32_t ReadFlag = 2;

    virtual ~VCPInfo() = default;

    std::uint32_t flags = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t current = 0;
    std::int64_t sequence = 0;
};

class VCPCache {
public:
    virtual ~VCPCache() = default;

    // The counter's value after this caller's increment, sign-extended.
    static std::int64_t NextSequence();
    // Sets the counter (tests start it near its wrap).
    static void ResetSequence(std::uint32_t value = 0);
    // Whether `sequence` supersedes `entry`; numbers past the wrap are newer.
    static bool IsNewer(std::int64_t sequence, std::int64_t entry);

    // True when the value changed or the entry was made; never sets the read flag.
    bool UpdateFromWrite(std::uint32_t display, std::int32_t code, std::int32_t value, std::int64_t sequence);
    // Non-zero when an entry was made or any of the three values changed.
    int UpdateFromRead(std::uint32_t display, std::int32_t code, std::int32_t minimum, std::int32_t maximum,
                       std::int32_t current, std::int64_t sequence);
    // Copies a present entry out and answers its read flag; outputs untouched otherwise.
    bool Get(std::uint32_t display, std::int32_t code, std::int32_t& minimum, std::int32_t& maximum,
             std::int32_t& current) const;
    void Clear();

    void SetEnabled(bool enabled);
    bool IsEnabled() const;

private:
    static void MapPseudoCode(std::int32_t& code, std::int32_t& value);

    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::map<std::int32_t, VCPInfo>> table_;
    bool enabled_ = true;
};

} // namespace Lumira
