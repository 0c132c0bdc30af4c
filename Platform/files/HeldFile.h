// A stored file that tells other processes its writer is there (a window's
// record, a service's registration). It is written whole, as WriteFileAtomic
// writes, and carries an open-file lock from before it has its name for as long
// as the object lives. The kernel drops the lock when the writer ends, before
// its parent reaps it, and a later process given the same id holds no lock on
// it, so a process id read from such a file is trusted only while it is held.
// (A child forked without exec shares the hold until it ends.)
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace Platform {

class HeldFile {
public:
    // None, with the last error set, when the file cannot be written.
    [[nodiscard]] static std::optional<HeldFile> Write(const std::filesystem::path& path, std::string_view content);

    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    // Lets the file go; the file itself stays.
    ~HeldFile();

private:
    explicit HeldFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// True while some HeldFile, in this process or another, holds the file at `path`.
[[nodiscard]] bool IsFileHeld(const std::filesystem::path& path);

} // namespace Platform
