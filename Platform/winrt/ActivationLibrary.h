// Loading activation libraries (shared libraries with DllGetActivationFactory).
// A library is only ever named by its absolute path, and that path must lie,
// symbolic links resolved, inside the program's own folder or the build's
// folder: a bare name is never looked up along the library search path, so no
// file planted on LD_LIBRARY_PATH or in the working folder can stand in for it.
// A library is loaded once per process and stays loaded.
#pragma once

#include "Platform/core/WinTypes.h"
#include "Platform/winrt/ActivationFactory.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Platform::WinRT {

class ActivationLibrary {
public:
    ActivationLibrary(std::filesystem::path path, DllGetActivationFactoryFunction getFactory,
                      DllCanUnloadNowFunction canUnload)
        : path_(std::move(path)), getFactory_(getFactory), canUnload_(canUnload)
    {
    }

    // The resolved path the library was loaded from.
    const std::filesystem::path& Path() const { return path_; }

    // The library's own answer; never throws.
    HRESULT GetActivationFactory(const std::u16string& className, ComPtr<IActivationFactory>& factory) const noexcept;
    // S_FALSE when the library exports no DllCanUnloadNow.
    HRESULT CanUnloadNow() const noexcept;

private:
    std::filesystem::path path_;
    DllGetActivationFactoryFunction getFactory_;
    DllCanUnloadNowFunction canUnload_;
};

// The folder of the running executable.
std::filesystem::path ProgramFolder();
// Tests point the program folder elsewhere; nullopt returns to the executable's.
void SetProgramFolderForTest(std::optional<std::filesystem::path> folder);

// Loads the library at `path`, or returns the same library when it is loaded already.
//   E_INVALIDARG                           empty, relative or bare name
//   E_ACCESSDENIED                         outside the program's and the build's folder
//   HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) no such file, or not a loadable library
//   HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND) no DllGetActivationFactory
// Every failure also records error information naming the path.
HRESULT LoadActivationLibrary(const std::filesystem::path& path, std::shared_ptr<const ActivationLibrary>& library);

} // namespace Platform::WinRT
