/*
 * Joins checked names onto folder paths, then makes directories or moves files through file system
 * calls. Folder and file objects hold nothing but a path, so no handle stays open between calls.
 * PlainOrThrow screens the names that callers pass before they are joined, and failures leave as
 * std::runtime_error. One process-wide atomic flag can force moves to fail.
 */
#include "Platform/winrt/StorageFolder.h"

#include "Platform/core/ProcessReset.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/KnownFolders.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <atomic>
#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace Platform {

namespace {

std::atomic<bool>& MoveFault()
{
    static std::atomic<bool> fault{false};
    // The comma expression makes the registration a static initialiser, so it happens once, on the
    // first call, however often the flag is used.
    static const bool registered = (RegisterProcessReset([] { MoveFault() = false; }), true);
    (void)registered;
    return fault;
}

std::string PlainOrThrow(std::string_view name)
{
    auto plain = PlainStateName(name);
    // ".." is refused by its own test, since joined to a folder it would lead to the parent.
    if (!plain || *plain == "..") {
        throw std::runtime_error("storage: not a plain name: " + std::string(name));
    }
    return *plain;
}

} // namespace

Task<void> StorageFile::MoveAsync(const StorageFolder& folder, std::string_view newName)
{
    const std::filesystem::path target = std::filesystem::path(folder.Path()) / PlainOrThrow(newName);
    if (MoveFault()) {
        throw std::runtime_error("storage: the move failed");
    }
    // renameat2 with RENAME_NOREPLACE refuses an existing target atomically.
    int moved = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without it: a hard link also refuses an existing name.
        moved = link(path_.c_str(), target.c_str());
        if (moved == 0) {
            unlink(path_.c_str());
        }
    }
    if (moved != 0) {
        // Both renameat2 and link report a taken name as EEXIST, so this one test serves either
        // route.
        if (errno == EEXIST) {
            throw std::runtime_error("storage: the target file exists: " + target.filename().string());
        }
        throw std::runtime_error("storage: the move failed");
    }
    // Changed only after success: a failed move leaves the object on its old path.
    path_ = target;
    co_return;
}

Task<StorageFolder> StorageFolder::CreateFolderAsync(std::string_view name, CreationCollisionOption option) const
{
    const std::filesystem::path path = path_ / PlainOrThrow(name);
    std::error_code error;
    // The error_code overload does not throw. A path that cannot be examined, or one that is a
    // plain file, counts as not existing and goes on to CreateDirectoryChain.
    const bool existed = std::filesystem::is_directory(path, error);
    if (existed && option == CreationCollisionOption::FailIfExists) {
        throw std::runtime_error("storage: the folder exists: " + path.filename().string());
    }
    if (!existed && !CreateDirectoryChain(path)) {
        throw std::runtime_error("storage: the folder cannot be made: " + path.filename().string());
    }
    co_return StorageFolder(path);
}

StorageFolder StorageFolder::LocalFolder()
{
    const auto mapped = MapWindowsPath(KnownFolderPath(KnownFolder::PackageLocal, PackageIdentity::FamilyName()));
    if (!mapped || !CreateDirectoryChain(*mapped)) {
        throw std::runtime_error("storage: the local folder cannot be made");
    }
    return StorageFolder(*mapped);
}

void SetStorageMoveFaultForTest(bool fail)
{
    MoveFault() = fail;
}

} // namespace Platform
