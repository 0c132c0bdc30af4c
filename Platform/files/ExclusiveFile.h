// A file opened without sharing (CreateFileW with share mode 0): while one
// handle holds it, every other exclusive open of it fails with
// ERROR_SHARING_VIOLATION, in this process or another. The hold is a kernel
// lock on the open file, so a holder that dies frees it.
//
// ReadExisting opens an existing file only (ERROR_FILE_NOT_FOUND or
// ERROR_PATH_NOT_FOUND otherwise); CreateOrTruncate creates or empties it,
// emptying only once the file is held.
#pragma once

#include "Platform/core/WinTypes.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

class ExclusiveFile {
public:
    enum class Mode { ReadExisting, CreateOrTruncate };

    // None, with the last error set, when the file cannot be opened or is held.
    [[nodiscard]] static std::optional<ExclusiveFile> Open(const std::filesystem::path& path, Mode mode);

    ExclusiveFile(ExclusiveFile&& other) noexcept;
    ExclusiveFile& operator=(ExclusiveFile&& other) noexcept;
    ExclusiveFile(const ExclusiveFile&) = delete;
    ExclusiveFile& operator=(const ExclusiveFile&) = delete;
    ~ExclusiveFile();

    // ReadFile: up to `count` bytes from the current position; fewer at the
    // end of the file. None when the call fails.
    [[nodiscard]] std::optional<std::string> Read(std::size_t count);
    // WriteFile: the bytes written, which the short-write knob can make fewer
    // than asked; none when the call fails.
    [[nodiscard]] std::optional<std::size_t> Write(std::string_view bytes);

private:
    explicit ExclusiveFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// While set, each write stores at most this many bytes (a full disk); reset by the fixture.
void SetShortWriteForTest(std::optional<std::size_t> limit);

} // namespace Platform
