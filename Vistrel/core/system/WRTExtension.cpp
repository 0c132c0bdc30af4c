#include "Vistrel/core/system/WRTExtension.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/modules/ModuleLoader.h"

#include <atomic>
#include <mutex>
#include <string>

namespace Lumira {

namespace {

std::mutex g_loadMutex;
std::atomic<HMODULE> g_extension{nullptr};
std::atomic<std::uint32_t> g_attempted{0};
const bool g_extensionReset = (Platform::RegisterProcessReset([] {
    std::lock_guard lock(g_loadMutex);
    g_extension.store(nullptr);
    g_attempted.store(0);
}), true);

} // namespace

// A bare name would be looked for along the search path, where any planted
// file of that name could take its place; only the program's folder counts.
void LoadWRTExtension()
{
    std::lock_guard lock(g_loadMutex);
    if (g_extension.load() == nullptr) {
        if (auto executable = Platform::GetModuleFileName(nullptr)) {
            const std::size_t slash = executable->rfind('\\');
            if (slash != std::string::npos) {
                const std::string path = Platform::JoinWindowsPath(executable->substr(0, slash), WRTExtensionFileName);
                g_extension.store(Platform::LoadLibrary(path, Platform::LoadScope::ProgramFolder));
            }
        }
    }
    g_attempted.store(1);
}

HMODULE GetWRTExtension() { return g_extension.load(); }

bool IsWRTExtensionLoadAttempted() { return g_attempted.load() != 0; }

} // namespace Lumira
