/*
 * Keeps one language library loaded for the process and hands it to the resource string code. The
 * two load functions differ only in how they choose the language code; both end in Load, which
 * swaps library and path under one mutex. That mutex covers reading the handle, not using it, so a
 * handle from GetLanguageLibrary lasts only until the next load or free.
 */
#include "Vistrel/core/system/LanguageLibrary.h"

#include "Vistrel/core/system/AppRegistryValues.h"
#include "Vistrel/core/tables/ResourceStrings.h"

#include "Platform/modules/ModuleLoader.h"

#include <mutex>

namespace Lumira {

namespace {

std::mutex g_mutex;
HMODULE g_library = nullptr;
std::string g_path;

// The executable's folder.
std::string ProgramFolder()
{
    const std::string path = Platform::GetModuleFileName(nullptr).value_or("");
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

void Load(const std::string& code)
{
    std::lock_guard lock(g_mutex);
    if (g_library != nullptr) {
        Platform::FreeLibrary(g_library);
        g_library = nullptr;
    }
    AppInfo* info = AppInfo::Get();
    if (info->installFolder.empty()) {
        info->installFolder = ProgramFolder().substr(0, 259);
    }
    const std::string folder = info->installFolder.empty() ? std::string(".") : info->installFolder;
    // Folder "C:\App" and code "de" give "C:\App\resource-de.dll"; the path is kept even when
    // loading it fails.
    g_path = folder + "\\resource-" + code + ".dll";
    g_library = Platform::LoadLibrary(g_path, Platform::LoadScope::ProgramFolder);
    // Passed on even when null, so the string code does not keep the handle freed above.
    SetResourceModule(g_library);
}

} // namespace

void LoadLanguageLibrary() { Load(GetLangIdOverride()); }

void LoadResourceLibrary() { Load(HasLangIdOverride() ? GetLangIdOverride() : GetUILanguageCode()); }

HMODULE GetLanguageLibrary()
{
    std::lock_guard lock(g_mutex);
    return g_library;
}

std::string LanguageLibraryPath()
{
    std::lock_guard lock(g_mutex);
    return g_path;
}

void FreeLanguageLibrary()
{
    std::lock_guard lock(g_mutex);
    if (g_library != nullptr) {
        Platform::FreeLibrary(g_library);
        g_library = nullptr;
    }
    SetResourceModule(nullptr);
}

} // namespace Lumira
