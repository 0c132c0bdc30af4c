/*
 * Opens a file and takes a non-blocking flock on it, so a second open fails at once and does not
 * wait. The descriptor carries the lock: a move hands it on and leaves -1 behind, and closing it
 * frees the file. Read and Write repeat partial system calls until the request is met, and
 * failures are reported through the last error.
 */
#include "Platform/files/ExclusiveFile.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/files/detail/FileErrors.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace Platform {

namespace {

// The largest size there is, so taking the minimum with it leaves a write uncut.
constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);
std::atomic<std::size_t> g_shortWrite{kNoLimit};
// The comma expression registers the reset during static initialisation and then yields true.
const bool g_shortWriteReset = (RegisterProcessReset([] { g_shortWrite = kNoLimit; }), true);

} // namespace

std::optional<ExclusiveFile> ExclusiveFile::Open(const std::filesystem::path& path, Mode mode)
{
    const int flags = mode == Mode::ReadExisting ? O_RDONLY : (O_WRONLY | O_CREAT);
    // O_CLOEXEC keeps a started program from inheriting the descriptor and, with it, the lock.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(Detail::FileErrorFromErrno(errno, path));
        return std::nullopt;
    }
    // Owns the descriptor before the lock is tried, so each return below closes it.
    ExclusiveFile file(fd);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        SetLastError(errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    // Emptied only now: a held file is never truncated under its holder.
    if (mode == Mode::CreateOrTruncate && ::ftruncate(fd, 0) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return file;
}

ExclusiveFile::ExclusiveFile(ExclusiveFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ExclusiveFile& ExclusiveFile::operator=(ExclusiveFile&& other) noexcept
{
    // Without this check a self-move would close the file it is meant to keep.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ExclusiveFile::~ExclusiveFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<std::string> ExclusiveFile::Read(std::size_t count)
{
    std::string bytes(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::read(fd_, bytes.data() + got, count - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(ERROR_ACCESS_DENIED);
            return std::nullopt;
        }
        // End of file: asking for 10 bytes with 4 left gives 4, and an empty string means nothing
        // was left.
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::optional<std::size_t> ExclusiveFile::Write(std::string_view bytes)
{
    // With a limit of 3, a write of 10 bytes stores 3 and returns 3, which the caller sees as a
    // short write and not as an error.
    bytes = bytes.substr(0, std::min(bytes.size(), g_shortWrite.load()));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetLastError(errno == ENOSPC ? ERROR_DISK_FULL : ERROR_ACCESS_DENIED);
            return std::nullopt;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void SetShortWriteForTest(std::optional<std::size_t> limit)
{
    g_shortWrite = limit.value_or(kNoLimit);
}

} // namespace Platform
