// The pages' global cookie file in the user's data folder, which anything of
// the user's can rewrite: loaded, saved and loaded again, it must keep every
// cookie it had.
#include "Vistrel/core/product/ProductBase.h"
#include "Vistrel/ui/Cookies.h"
#include "Platform/files/WindowsPath.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Only the storage side is used here, so there are no plug-ins to look up and nothing to start or
// stop.
class StorageOnly : public Lumira::ProductBase {
public:
    StorageOnly() : ProductBase(nullptr) {}
    Lumira::IPlugin* GetPlugin(Lumira::PluginID) override { return nullptr; }
    bool Initialize() override { return true; }
    void Shutdown() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::FuzzStateRoot();
    static StorageOnly storage;
    std::string folder;
    if (!storage.GetDataFolder(Lumira::IStorage::UserDataFolder, folder))
        std::abort();
    const auto directory = *Platform::MapWindowsPath(folder);
    std::filesystem::create_directories(directory);
    Fuzz::FuzzInput input(data, size);
    // The lowest bit picks the name: a first byte of 3 writes the old file name, 2 the current
    // one.
    const bool oldName = input.Byte() & 1;
    // Both names go, since the previous input's file, or the one its save wrote, could otherwise
    // be loaded instead of this input's.
    std::filesystem::remove(directory / Lumira::Cookies::FileName);
    std::filesystem::remove(directory / Lumira::Cookies::OldFileName);
    {
        // The block closes the stream, so the content is flushed before the load below opens the
        // file.
        const std::string_view content = input.Rest();
        std::ofstream out(directory / (oldName ? Lumira::Cookies::OldFileName : Lumira::Cookies::FileName),
                          std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }

    Lumira::Cookies::ResetGlobalForTest();
    if (!Lumira::Cookies::Load(&storage))
        return 0;
    // Only the number of cookies is compared later, not their names or values.
    const std::size_t loaded = Lumira::Cookies::GlobalCount();
    Lumira::Cookies page;
    std::string value;
    (void)page.Get("theme", value);
    if (!Lumira::Cookies::Save(&storage))
        std::abort();
    // Without this reset, the second count could come from cookies still in memory rather than
    // from the saved file.
    Lumira::Cookies::ResetGlobalForTest();
    if (!Lumira::Cookies::Load(&storage) || Lumira::Cookies::GlobalCount() != loaded)
        std::abort();
    return 0;
}
