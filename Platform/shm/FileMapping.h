// Named shared memory backed by the paging file, as CreateFileMapping,
// OpenFileMapping and MapViewOfFile give it, on POSIX shared memory (mode 0600).
// A mapping lives while any process of the state root holds it; the last close
// removes it.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Platform {

enum class ViewAccess { Read, ReadWrite };

// A mapped view; unmapped when destroyed. It stays valid after its mapping is closed.
class MappedView {
public:
    MappedView() = default;
    ~MappedView();
    MappedView(MappedView&& other) noexcept;
    MappedView& operator=(MappedView&& other) noexcept;
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;

    void* Data() const { return data_; }
    std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(data_); }
    // The bytes this view covers: what a writer may touch.
    std::size_t Size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }
    void Unmap();

private:
    friend class FileMapping;
    MappedView(void* data, std::size_t size) : data_(data), size_(size) {}
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

class FileMapping {
public:
    // Creates the mapping with `size` bytes, or opens the existing one, which
    // keeps its own size (AlreadyExisted() and Size() tell). nullptr with the
    // last error set: ERROR_INVALID_PARAMETER for an empty name or a size of 0,
    // ERROR_ACCESS_DENIED or ERROR_NOT_ENOUGH_MEMORY when the system refuses.
    // On success the last error is ERROR_ALREADY_EXISTS or ERROR_SUCCESS.
    [[nodiscard]] static std::unique_ptr<FileMapping> Create(std::string_view name, std::uint64_t size);
    // The existing mapping; nullptr with ERROR_FILE_NOT_FOUND when there is none.
    [[nodiscard]] static std::unique_ptr<FileMapping> Open(std::string_view name);

    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    const std::string& Name() const { return name_; }
    std::uint64_t Size() const { return size_; }
    bool AlreadyExisted() const { return existed_; }

    // `bytes` 0 maps from `offset` to the end. An empty view with
    // ERROR_INVALID_PARAMETER when the range passes the mapping's end or the
    // offset is not a multiple of the page size.
    [[nodiscard]] MappedView Map(ViewAccess access, std::uint64_t offset = 0, std::size_t bytes = 0) const;

private:
    FileMapping(std::string name, std::string objectName, std::filesystem::path folder, int memoryFd, int usersFd,
                std::uint64_t size, bool existed);
    [[nodiscard]] static std::unique_ptr<FileMapping> Acquire(std::string_view name, std::uint64_t size, bool create);

    std::string name_;
    std::string objectName_;
    std::filesystem::path folder_; // of its lock files, fixed when opened
    int memoryFd_;
    int usersFd_;
    std::uint64_t size_;
    bool existed_;
};

} // namespace Platform
