/*
 * Keeps the process's package family name and version in one mutex-guarded state, which the
 * queries read and the test setters change. A missing family name is what stands for having no
 * identity: FamilyName and Version then both throw, although a version is still stored. First use
 * of the state also registers the reset function, so a process reset brings the defaults back.
 */
#include "Platform/winrt/PackageIdentity.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/ProjectVersion.h"
#include "Platform/winrt/HResultError.h"

#include <mutex>

namespace Platform {
namespace {

// The package carries the system's one version, "major.minor.patch.tweak";
// parts past 65535 or missing read as 0.
PackageVersion ProjectPackageVersion()
{
    std::uint16_t parts[4] = {0, 0, 0, 0};
    std::string_view text = ProjectVersion;
    // "1.2.3" gives 1, 2, 3, 0: the third part has no dot after it, so the loop stops and the
    // fourth keeps its initial 0. "1.x.3" gives 1, 0, 3, 0.
    for (auto& part : parts) {
        const auto dot = text.find('.');
        std::uint32_t value = 0;
        const std::string_view digits = text.substr(0, dot);
        bool ok = !digits.empty();
        for (const char c : digits) {
            // This tests the value before the new digit is added, so 65536 gets through the loop
            // and is refused by the check after it. Once `ok` is false it stays false, so later
            // unsigned wrap-around in a long digit run does no harm.
            ok = ok && c >= '0' && c <= '9' && value <= 65535;
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
        part = ok && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return PackageVersion{parts[0], parts[1], parts[2], parts[3]};
}

struct IdentityState {
    std::mutex mutex;
    std::optional<std::string> familyName{std::string(DefaultPackageFamilyName)};
    PackageVersion version = ProjectPackageVersion();
};

IdentityState& State()
{
    static IdentityState state;
    // A static initializer runs once even when several threads arrive together, so the reset is
    // registered a single time.
    static const bool registered = (RegisterProcessReset(ResetPackageIdentityForTest), true);
    (void)registered;
    return state;
}

[[noreturn]] void ThrowNoIdentity()
{
    throw HResultError(APPMODEL_ERROR_NO_PACKAGE_HRESULT, std::string(NoPackageIdentityMessage));
}

} // namespace

bool PackageIdentity::HasIdentity()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.familyName.has_value();
}

std::string PackageIdentity::FamilyName()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.familyName) {
        ThrowNoIdentity();
    }
    return *state.familyName;
}

PackageVersion PackageIdentity::Version()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.familyName) {
        ThrowNoIdentity();
    }
    return state.version;
}

void SetPackageFamilyNameForTest(std::string familyName)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Even an empty string counts as an identity, because only the optional's presence is tested.
    state.familyName = std::move(familyName);
}

void SetPackageVersionForTest(PackageVersion version)
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.version = version;
}

void RemovePackageIdentityForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The version is left alone, so setting a family name again makes the same version readable.
    state.familyName.reset();
}

void ResetPackageIdentityForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.familyName = std::string(DefaultPackageFamilyName);
    state.version = ProjectPackageVersion();
}

} // namespace Platform
