/*
 * Obtains a class's activation factory from the Windows Runtime or, when that fails, from a
 * library beside the program. ActivateOutsideClass reads the runtime's error before it tries
 * FromProgramFolder, so what it finally throws describes the first attempt and not the last
 * library probed.
 */
#include "Platform/winrt/OutsideActivation.h"

#include "Platform/core/Text.h"
#include "Platform/winrt/Activation.h"
#include "Platform/winrt/ActivationLibrary.h"
#include "Platform/winrt/ErrorInfo.h"

#include <memory>

namespace Platform::WinRT {

namespace {

// The factory from "lib<prefix>.so" in the program's own folder, or null.
void* FromProgramFolder(std::u16string_view className, const GUID& iid)
{
    const std::u16string name(className);
    std::u16string_view prefix = className;
    // "A.B.C" tries libA.B.so and then libA.so. A dot at position 0 ends the loop, since it would
    // leave an empty prefix.
    for (auto dot = prefix.rfind(u'.'); dot != std::u16string_view::npos && dot > 0; dot = prefix.rfind(u'.')) {
        prefix = prefix.substr(0, dot);
        // A slash would turn the file name into a path; a shorter prefix may be free of it, so the
        // search goes on.
        if (prefix.find(u'/') != std::u16string_view::npos)
            continue;
        const auto path = ProgramFolder() / ("lib" + Utf16ToUtf8(prefix) + ".so");
        std::shared_ptr<const ActivationLibrary> library;
        ComPtr<IActivationFactory> factory;
        void* wanted = nullptr;
        if (SUCCEEDED(LoadActivationLibrary(path, library)) &&
            SUCCEEDED(library->GetActivationFactory(name, factory)) && SUCCEEDED(factory->QueryInterface(iid, &wanted)))
            return wanted;
        (void)GetRestrictedErrorInfo();
    }
    return nullptr;
}

} // namespace

void* ActivateOutsideClass(std::u16string_view className, const GUID& iid)
{
    void* factory = nullptr;
    const HRESULT first = RoGetActivationFactory(className, iid, &factory);
    if (SUCCEEDED(first))
        return factory;
    auto firstError = GetRestrictedErrorInfo();
    // The stored message is used only if its code equals `first`, so an error left by some other
    // call is not reported as this one.
    const std::string message = firstError && firstError->code == first
                                    ? firstError->message
                                    : "The class cannot be activated: " + Utf16ToUtf8(className);
    if (void* fallback = FromProgramFolder(className, iid))
        return fallback;
    throw HResultError(first, message);
}

} // namespace Platform::WinRT
