/*
 * Looks up string resources in two steps around one process-wide module handle. The handle is
 * atomic, so it can be set while other threads load strings, and a process reset clears it.
 */
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/core/Text.h"
#include "Platform/modules/StringResources.h"

#include <atomic>

namespace Lumira {

namespace {

std::atomic<HMODULE> g_resourceModule{nullptr};
const bool g_resourceModuleReset = (Platform::RegisterProcessReset([] { g_resourceModule.store(nullptr); }), true);

} // namespace

void SetResourceModule(HMODULE module) { g_resourceModule.store(module); }

HMODULE GetResourceModule() { return g_resourceModule.load(); }

std::string LoadResString(UINT id)
{
    // 499 characters and the terminating null make 500 units.
    constexpr std::size_t bufferUnits = ResourceStringLimit + 1;
    if (HMODULE module = GetResourceModule()) {
        auto text = Platform::LoadStringW(module, id, bufferUnits);
        // An empty text counts as missing, so the executable is asked next.
        if (text && !text->empty()) {
            return Platform::Utf16ToUtf8(*text);
        }
    }
    auto own = Platform::LoadStringW(nullptr, id, bufferUnits);
    return own ? Platform::Utf16ToUtf8(*own) : std::string();
}

} // namespace Lumira
