/*
 * Ties a file lock to an object's lifetime through one descriptor: Write takes it from
 * ReplaceFile, moves hand it on, and the destructor closes it. IsFileHeld probes for such a lock
 * through a descriptor of its own.
 */
#include "Platform/files/HeldFile.h"

#include "Platform/files/detail/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace Platform {

std::optional<HeldFile> HeldFile::Write(const std::filesystem::path& path, std::string_view content)
{
    int fd = -1;
    if (!Detail::ReplaceFile(path, content, &fd)) {
        return std::nullopt;
    }
    return HeldFile(fd);
}

// The source is left with -1, so one object alone closes the descriptor.
HeldFile::HeldFile(HeldFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

HeldFile::~HeldFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool IsFileHeld(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // Asks only: an open-file lock of any holder, this process's too, answers.
    struct flock region {};
    region.l_type = F_WRLCK;
    region.l_whence = SEEK_SET;
    // The kernel sets l_type to F_UNLCK when nothing would block this write lock.
    const bool held = ::fcntl(fd, F_OFD_GETLK, &region) == 0 && region.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace Platform
