// A version of two to four dot-separated non-negative numbers: major.minor[.build[.revision]].
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Zodado::Client {

class VersionNumber {
public:
    // -1 marks an absent build or revision.
    VersionNumber(std::int32_t major, std::int32_t minor, std::int32_t build = -1, std::int32_t revision = -1);

    // Nullopt for anything but two to four components of decimal digits that fit in 32 bits.
    static std::optional<VersionNumber> TryParse(std::string_view text);

    std::int32_t Major() const noexcept { return major_; }
    std::int32_t Minor() const noexcept { return minor_; }
    std::int32_t Build() const noexcept { return build_; }
    std::int32_t Revision() const noexcept { return revision_; }

    std::string ToString() const;

    friend bool operator==(const VersionNumber&, const VersionNumber&) = default;
    friend auto operator<=>(const VersionNumber&, const VersionNumber&) = default;

private:
    std::int32_t major_;
    std::int32_t minor_;
    std::int32_t build_;
    std::int32_t revision_;
};

} // namespace Norvik::Zodado::Client
