// Folders and files of the package's application data (Windows.Storage):
// the local folder, folders opened or created in it, and moving a file into a
// folder under a new name, which never replaces an existing file.
//
// Failures throw std::runtime_error: a name that is not a plain file name, a
// folder that cannot be made, a move onto an existing file or one that fails.
#pragma once

#include "Platform/async/Task.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace Platform {

enum class CreationCollisionOption { OpenIfExists, FailIfExists };

class StorageFile {
public:
    explicit StorageFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::string Name() const { return path_.filename().string(); }
    std::string Path() const { return path_.string(); }

    // Moves the file and follows it; fails when `newName` exists in `folder`.
    Task<void> MoveAsync(const class StorageFolder& folder, std::string_view newName);

private:
    std::filesystem::path path_;
};

class StorageFolder {
public:
    explicit StorageFolder(std::filesystem::path path) : path_(std::move(path)) {}
    std::string Name() const { return path_.filename().string(); }
    std::string Path() const { return path_.string(); }

    Task<StorageFolder> CreateFolderAsync(std::string_view name, CreationCollisionOption option) const;

    // The package's local folder (made when missing).
    static StorageFolder LocalFolder();

private:
    std::filesystem::path path_;
};

// While set, every MoveAsync fails.
void SetStorageMoveFaultForTest(bool fail);

} // namespace Platform
