// Functions the presets look up in system libraries by name: found once under
// a lock, so threads asking first at once share one lookup, and kept for the
// process; the process reset forgets them with the loader's handles.
#pragma once

#include "Platform/core/ProcessReset.h"
#include "Platform/modules/ModuleLoader.h"

#include <mutex>
#include <optional>

namespace Lumira {

// The function of the library in the system folder; null when either is missing.
inline Platform::FARPROC LookUpSystemFunction(const char* library, const char* function)
{
    HMODULE module = Platform::LoadLibrary(library, Platform::LoadScope::SystemFolder);
    return module != nullptr ? Platform::GetProcAddress(module, function) : nullptr;
}

// `Calls` made by `lookUp` the first time and kept; one set per type.
template <class Calls>
Calls LibraryCallsOnce(Calls (*lookUp)())
{
    static std::mutex mutex;
    static std::optional<Calls> calls;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        std::lock_guard lock(mutex);
                                        calls.reset();
                                    }),
                                    true);
    (void)registered;
    std::lock_guard lock(mutex);
    if (!calls) {
        calls = lookUp();
    }
    return *calls;
}

} // namespace Lumira
