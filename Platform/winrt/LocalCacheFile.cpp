/*
 * Resolves plain file names inside the current package's cache folder and reads or appends there.
 * Both operations go through FileIn, so a name that is not plain throws before the disk is
 * touched. The folder is worked out afresh on each call from the package family name.
 */
#include "Platform/winrt/LocalCacheFile.h"

#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <atomic>
#include <fstream>
#include <stdexcept>

namespace Platform {

namespace {

std::atomic<bool> g_appendFault{false};

std::filesystem::path FileIn(std::string_view fileName)
{
    const auto name = PlainStateName(fileName);
    if (!name) {
        throw std::runtime_error("local cache: not a plain file name");
    }
    return LocalCacheFolder() / *name;
}

} // namespace

std::filesystem::path LocalCacheFolder()
{
    const auto folder = MapWindowsPath(KnownFolderPath(KnownFolder::PackageLocalCache, PackageIdentity::FamilyName()));
    if (!folder) {
        throw std::runtime_error("local cache: the folder cannot be mapped");
    }
    return *folder;
}

void AppendToLocalCacheFile(std::string_view fileName, std::string_view text)
{
    const auto path = FileIn(fileName);
    // The test fault takes the same exit as a folder that cannot be created, so callers see one
    // error for both.
    if (g_appendFault.load() || !CreateDirectoryChain(path.parent_path())) {
        throw std::runtime_error("local cache: the file cannot be written");
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Small writes may sit in the stream's buffer; flushing first lets the check below see a
    // failure of the actual write.
    out.flush();
    if (!out) {
        throw std::runtime_error("local cache: the file cannot be written");
    }
}

std::optional<std::string> ReadLocalCacheFile(std::string_view fileName) { return ReadWholeFile(FileIn(fileName)); }

void SetLocalCacheAppendFaultForTest(bool fail) { g_appendFault = fail; }

} // namespace Platform
