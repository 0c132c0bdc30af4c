#include "Platform/winrt/PackageIdentity.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/HResultError.h"

#include <mutex>

namespace Platform {
namespace {

struct IdentityState {
    std::mutex mutex;
    std::optional<std::string> familyName{std::string(DefaultPackageFamilyName)};
    PackageVersion version;
};

IdentityState& State()
{
    static IdentityState state;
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
    state.familyName.reset();
}

void ResetPackageIdentityForTest()
{
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.familyName = std::string(DefaultPackageFamilyName);
    state.version = PackageVersion{};
}

} // namespace Platform
