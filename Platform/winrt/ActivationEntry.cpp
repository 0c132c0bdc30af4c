/*
 * Finds a class by name in a library's own table to make its factory, and answers whether the
 * library may be unloaded; exceptions from either become an HRESULT, because neither function may
 * throw.
 */
#include "Platform/winrt/ActivationEntry.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/ErrorInfo.h"

namespace Platform::WinRT {

HRESULT GetFactoryOfClass(std::span<const ActivatableClass> classes, const std::u16string* activatableClassId,
                          IActivationFactory** factory) noexcept
{
    if (!factory)
        return E_POINTER;
    *factory = nullptr;
    try {
        const std::u16string_view name = activatableClassId ? std::u16string_view(*activatableClassId) : u"";
        for (const auto& entry : classes) {
            // The first entry with the name wins, and Detach hands the factory's reference over to
            // the caller.
            if (entry.name == name) {
                *factory = entry.makeFactory().Detach();
                return S_OK;
            }
        }
        RoOriginateError(CLASS_E_CLASSNOTAVAILABLE, Utf16ToUtf8(name));
        return CLASS_E_CLASSNOTAVAILABLE;
    } catch (...) {
        return OriginateCurrentException();
    }
}

HRESULT CanUnloadLibrary(const ModuleObjectCount& liveObjects, void (*releaseKept)()) noexcept
{
    // Checked first, so the kept factories are not released while an object of the library still
    // lives.
    if (liveObjects.Count() != 0)
        return S_FALSE;
    try {
        if (releaseKept)
            releaseKept();
    } catch (...) {
        return OriginateCurrentException();
    }
    return S_OK;
}

} // namespace Platform::WinRT
