/*
 * Helps tests register a library's classes, check what its file exports and reach the copy the
 * runtime loaded.
 */
#include "Platform/winrt/ActivationLibraryTesting.h"

#include "Platform/testsupport/ElfSymbols.h"
#include "Platform/winrt/Activation.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

namespace Platform::WinRT::Testing {

// Replaces the whole manifest, so classes registered by an earlier call are gone unless named
// again; missing folders are created.
void RegisterInManifest(const std::string& library, std::initializer_list<const char*> classNames)
{
    nlohmann::json manifest;
    for (const char* name : classNames)
        manifest[name] = library;
    const auto path = ActivationManifestPath();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << manifest.dump();
}

void ExpectOnlyEntryPointsExported(const std::string& library)
{
    const auto symbols = Platform::Testing::ReadDynamicSymbols(std::filesystem::path(library));
    // ASSERT_TRUE returns from this function on failure, so a missing table is not dereferenced
    // below.
    ASSERT_TRUE(symbols) << library << ": no readable dynamic symbol table";
    EXPECT_EQ(Platform::Testing::ExportedSymbolNames(*symbols),
              (std::vector<std::string>{"DllCanUnloadNow", "DllGetActivationFactory"}))
        << library;
}

DllCanUnloadNowFunction LoadedCanUnloadNow(const std::string& library)
{
    // RTLD_NOLOAD gives a handle only for a library already in the process, so this call cannot
    // load it by itself.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_TRUE(handle) << "the runtime has not loaded the library";
    if (!handle)
        return nullptr;
    auto function = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
    dlclose(handle); // drops only the reference taken here
    return function;
}

} // namespace Platform::WinRT::Testing
