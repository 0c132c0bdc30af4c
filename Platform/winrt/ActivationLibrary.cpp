/*
 * Turns an absolute library path into a loaded activation library whose entry points can be
 * called. A path is resolved, checked against the allowed folders, looked up among the libraries
 * already loaded, and only then opened. One mutex guards both the table of loaded libraries and
 * the program folder override. It is not recursive, so the allowed folders must be worked out
 * before the load takes it. Entries stay in the table, even after a process reset.
 */
#include "Platform/winrt/ActivationLibrary.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/ErrorInfo.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#ifndef NORVIK_BUILD_DIR
#define NORVIK_BUILD_DIR ""
#endif

namespace Platform::WinRT {

namespace fs = std::filesystem;

namespace {

std::mutex& LoaderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::optional<fs::path>& ProgramFolderOverride()
{
    static std::optional<fs::path> folder;
    // Loaded libraries stay: objects they made may still be alive.
    static const bool registered = (RegisterProcessReset([] { SetProgramFolderForTest(std::nullopt); }), true);
    (void)registered;
    return folder;
}

// Keyed by resolved path, so two links to one file share one entry. Call with LoaderMutex held.
std::map<fs::path, std::shared_ptr<const ActivationLibrary>>& LoadedLibraries()
{
    static std::map<fs::path, std::shared_ptr<const ActivationLibrary>> libraries;
    return libraries;
}

fs::path ExecutableFolder()
{
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

// True when `path` is `root` itself or lies below it, compared component by component.
bool IsInside(const fs::path& path, const fs::path& root)
{
    // An empty root would otherwise contain every path, since the loop below would have nothing to
    // compare.
    if (root.empty())
        return false;
    // With root /opt/app, the path /opt/app/lib/a.so is inside but /opt/application/a.so is not:
    // the component application differs from app, though the text begins alike.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty())
            continue; // trailing separator of the root
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

std::vector<fs::path> AllowedRoots()
{
    std::vector<fs::path> roots;
    for (const fs::path& folder : {ProgramFolder(), fs::path(NORVIK_BUILD_DIR)}) {
        if (folder.empty())
            continue;
        std::error_code error;
        // Roots are resolved like the library path; otherwise a program folder reached through a
        // link would not match.
        fs::path resolved = fs::weakly_canonical(folder, error);
        if (!error)
            roots.push_back(resolved);
    }
    return roots;
}

HRESULT Fail(HRESULT code, const std::string& what, const fs::path& path)
{
    RoOriginateError(code, what + ": " + path.string());
    return code;
}

} // namespace

HRESULT ActivationLibrary::GetActivationFactory(const std::u16string& className,
                                                ComPtr<IActivationFactory>& factory) const noexcept
{
    factory = nullptr;
    IActivationFactory* raw = nullptr;
    HRESULT hr = getFactory_(&className, &raw);
    // An entry point may break its contract: an object returned along with a failure is released
    // here, and success without an object becomes E_POINTER.
    if (SUCCEEDED(hr) && raw)
        factory = ComPtr<IActivationFactory>::Attach(raw);
    else if (raw)
        raw->Release();
    if (SUCCEEDED(hr) && !factory)
        hr = E_POINTER;
    return hr;
}

HRESULT ActivationLibrary::CanUnloadNow() const noexcept
{
    return canUnload_ ? canUnload_() : S_FALSE;
}

fs::path ProgramFolder()
{
    {
        std::lock_guard lock(LoaderMutex());
        if (ProgramFolderOverride())
            return *ProgramFolderOverride();
    }
    return ExecutableFolder();
}

void SetProgramFolderForTest(std::optional<fs::path> folder)
{
    std::lock_guard lock(LoaderMutex());
    ProgramFolderOverride() = std::move(folder);
}

HRESULT LoadActivationLibrary(const fs::path& path, std::shared_ptr<const ActivationLibrary>& library)
{
    library.reset();
    if (path.empty() || !path.is_absolute())
        return Fail(E_INVALIDARG, "An activation library must be named by its absolute path", path);

    std::error_code error;
    // From here on the resolved path is what is checked, looked up and opened; the path as given
    // serves only for messages.
    const fs::path resolved = fs::canonical(path, error);
    if (error || !fs::is_regular_file(resolved, error))
        return Fail(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "No such library", path);

    bool allowed = false;
    for (const fs::path& root : AllowedRoots())
        allowed = allowed || IsInside(resolved, root);
    if (!allowed)
        return Fail(E_ACCESSDENIED, "The library lies outside the program's folder", path);

    // Held across both the lookup and the load, so two threads asking for one library cannot both
    // open it.
    std::lock_guard lock(LoaderMutex());
    auto& loaded = LoadedLibraries();
    if (auto it = loaded.find(resolved); it != loaded.end()) {
        library = it->second;
        return S_OK;
    }

    // Kept open for the life of the process: objects of the library may outlive any caller.
    void* handle = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return Fail(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "The library cannot be loaded", path);
    auto getFactory =
        reinterpret_cast<DllGetActivationFactoryFunction>(dlsym(handle, DllGetActivationFactoryName));
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, DllCanUnloadNowName));
    if (!getFactory) {
        // Nothing of this library has been handed out or entered in the table yet, so it can be
        // closed again.
        dlclose(handle);
        return Fail(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), "The library has no DllGetActivationFactory", path);
    }
    library = std::make_shared<const ActivationLibrary>(resolved, getFactory, canUnload);
    loaded.emplace(resolved, library);
    return S_OK;
}

} // namespace Platform::WinRT
