// The identity of the package the process runs in: family name and version
// (the system's version, Platform/core/ProjectVersion.h).
// A packaged process always has one; tests can change it or take it away, and
// then every read fails the way the platform does for an unpackaged process.
#pragma once

#include "Platform/core/WinTypes.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

inline constexpr std::string_view DefaultPackageFamilyName = "ZK4M9T3P.NorvikAmpora_q7m2xk8rtb3wd";

// The platform's status for a process without package identity.
inline constexpr HRESULT APPMODEL_ERROR_NO_PACKAGE_HRESULT = MakeHResult(0x80073D54u);
inline constexpr std::string_view NoPackageIdentityMessage = "The process has no package identity.";

struct PackageVersion {
    std::uint16_t Major = 1;
    std::uint16_t Minor = 0;
    std::uint16_t Build = 0;
    std::uint16_t Revision = 0;

    auto operator<=>(const PackageVersion&) const = default;
};

class PackageIdentity {
public:
    static bool HasIdentity();
    // Both throw HResultError(APPMODEL_ERROR_NO_PACKAGE_HRESULT) without identity.
    static std::string FamilyName();
    static PackageVersion Version();
};

// Test knobs; each test runs in its own process, so nothing needs undoing.
void SetPackageFamilyNameForTest(std::string familyName);
void SetPackageVersionForTest(PackageVersion version);
void RemovePackageIdentityForTest();
// Back to the default family name and version.
void ResetPackageIdentityForTest();

} // namespace Platform
