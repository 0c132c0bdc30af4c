/*
 * Reads, replaces and appends to files with POSIX calls and reports failures as Windows error
 * codes. A replacement is written to a locked temporary beside the target, flushed and then
 * renamed over it, so a reader finds either the old content or the new. The lock on that temporary
 * is what writers and the cleanup of leftovers share, and both check that the name still belongs
 * to the file they locked. Two switches for tests make a replacement fail just before the rename
 * or skip the flushes.
 */
#include "Platform/files/FileSystem.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/files/detail/FileErrors.h"
#include "Platform/files/detail/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::atomic<bool> g_failBeforeRename{false};
std::atomic<bool> g_durable{true};
const bool g_faultReset = (RegisterProcessReset([] {
    g_failBeforeRename = false;
    g_durable = true;
}), true);

// ENOENT alone cannot tell a missing file from a missing folder, so the caller decides through
// fileMissing, which the other errors ignore.
DWORD ErrorFromErrno(int error, bool fileMissing)
{
    switch (error) {
    case ENOENT:
        return fileMissing ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// ENOENT on the file itself, or on a folder on the way?
bool ParentExists(const std::filesystem::path& path)
{
    // The error_code overload answers false where the other one would throw.
    std::error_code ec;
    return std::filesystem::is_directory(path.parent_path(), ec);
}

// A single write may take only part of the content, so what was taken is cut off the front until
// nothing is left. On false, errno still tells the caller why.
bool WriteAll(int fd, std::string_view content)
{
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// One temporary per target, `.<name>.tmp` beside it, which writers take in
// turn under its lock: a writer killed mid-write leaves only that name, and
// the next write takes it over and renames it away, so crashes never pile up
// temporaries. A name renamed away while this writer waited is opened anew.
int OpenTemporary(const std::filesystem::path& temp)
{
    // Bounds the retries: a writer that loses the name 64 times in a row gives up with a sharing
    // violation.
    constexpr int kTurns = 64;
    for (int turn = 0; turn < kTurns; ++turn) {
        // Opened without O_TRUNC, since another writer may be filling the file right now.
        // O_NOFOLLOW refuses a symbolic link under this name.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0) {
            SetLastError(ErrorFromErrno(errno, false));
            return -1;
        }
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat held {};
        struct stat named {};
        // The lock belongs to the file and not to its name. If another writer renamed the
        // temporary while this one waited, the descriptor now refers to the finished target, and
        // writing to it would destroy that content. Equal device and inode numbers show that the
        // name still leads to the locked file.
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            return fd;
        }
        ::close(fd);
        // A failed lock ends the attempt, while a name that moved on only costs a turn.
        if (locked != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return -1;
        }
    }
    SetLastError(ERROR_SHARING_VIOLATION);
    return -1;
}

// The one temporary beside `path` that its writers take turns on.
std::filesystem::path TemporaryOf(const std::filesystem::path& path)
{
    // A bare name has no parent, so "a.json" gives "./.a.json.tmp". Staying in the target's folder
    // matters because a rename cannot cross file systems.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    return folder / ("." + path.filename().string() + ".tmp");
}

} // namespace

DWORD Detail::FileErrorFromErrno(int error, const std::filesystem::path& path)
{
    return ErrorFromErrno(error, error == ENOENT && ParentExists(path));
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
    // Reading also clears away what a killed writer left. It does not wait for a writer at work.
    RemoveStaleTemporary(path);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, ParentExists(path)));
        return std::nullopt;
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved first, because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            // A folder opens but does not read.
            SetLastError(error == EISDIR ? ERROR_ACCESS_DENIED : ErrorFromErrno(error, true));
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

// With heldFd the caller receives the open descriptor, still holding a write lock on the new file,
// and has to close it. With null the descriptor is closed here. A failure before the rename
// removes the temporary and leaves the target as it was.
bool Detail::ReplaceFile(const std::filesystem::path& path, std::string_view content, int* heldFd)
{
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    const std::filesystem::path temp = TemporaryOf(path);
    const int fd = OpenTemporary(temp);
    if (fd < 0) {
        return false;
    }

    // The lock is held, so the name is this writer's to remove.
    auto fail = [&](DWORD error) {
        ::unlink(temp.c_str());
        ::close(fd);
        SetLastError(error);
        return false;
    };

    // A temporary taken over from a killed writer may hold old bytes, which would trail behind
    // shorter new content.
    if (::ftruncate(fd, 0) != 0) {
        return fail(ErrorFromErrno(errno, false));
    }
    // The rename puts a new file in the target's place, so the permissions of the old one are
    // copied across. The mask drops the file type bits.
    if (struct stat existing {}; ::stat(path.c_str(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    // Taken before the file has its name, so no reader finds it unheld.
    if (heldFd != nullptr) {
        // Start and length stay zero, which covers the whole file however long it grows. This lock
        // belongs to the open file, so it survives the rename.
        struct flock region {};
        region.l_type = F_WRLCK;
        region.l_whence = SEEK_SET;
        if (::fcntl(fd, F_OFD_SETLK, &region) != 0) {
            return fail(ERROR_ACCESS_DENIED);
        }
    }
    // Read once, so a switch changed midway cannot flush the content but not the rename.
    const bool durable = g_durable.load();
    // The content is flushed before the rename, or a power cut could leave the target's name on a
    // file whose data never reached the disk.
    if (!WriteAll(fd, content) || (durable && ::fsync(fd) != 0)) {
        return fail(ErrorFromErrno(errno, false));
    }
    // The last point at which the target is still untouched, so a test sees a full write that
    // never took effect.
    if (g_failBeforeRename.load()) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        return fail(ErrorFromErrno(errno, false));
    }
    // The rename itself must outlast a power cut.
    if (const int dir = durable ? ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1; dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (heldFd != nullptr) {
        // Writers of this name take turns on temporaries, not on the file itself.
        ::flock(fd, LOCK_UN);
        *heldFd = fd;
        return true;
    }
    if (::close(fd) != 0) {
        SetLastError(ErrorFromErrno(errno, false));
        return false;
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content)
{
    return Detail::ReplaceFile(path, content, nullptr);
}

void RemoveStaleTemporary(const std::filesystem::path& path)
{
    // Cleaning up is a side task, so whatever happens in here must not change the error the caller
    // sees.
    const DWORD callersError = GetLastError();
    const std::filesystem::path temp = TemporaryOf(path);
    // No O_CREAT: when there is no temporary, there is nothing to do.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        // A writer at work holds it; one that waits for it finds the name gone and makes another.
        struct stat held {};
        struct stat named {};
        // LOCK_NB gives up at once if a writer holds the file. The inode check matters as in
        // OpenTemporary: without it, the unlink could remove a newer temporary that belongs to
        // another writer.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            ::unlink(temp.c_str());
        }
        ::close(fd);
    }
    SetLastError(callersError);
}

void SetAtomicWriteFaultForTest(bool fail) { g_failBeforeRename.store(fail); }

void SetDurableWritesForTest(bool durable) { g_durable.store(durable); }

bool AppendToFile(const std::filesystem::path& path, std::string_view content)
{
    // O_APPEND moves each write to the current end of the file, even when others append too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, ParentExists(path)));
        return false;
    }
    const bool written = WriteAll(fd, content);
    // Kept because close may change errno. Below, a failed write reports this value and a failed
    // close reports its own.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        SetLastError(ErrorFromErrno(written ? errno : writeError, false));
        return false;
    }
    return true;
}

bool CreateDirectoryChain(const std::filesystem::path& path)
{
    std::error_code ec;
    // The result is not looked at, because only the check below decides, and a folder that already
    // exists counts as success.
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path, ec)) {
        return true;
    }
    // A clear error code means that the path exists but is no folder, for example a regular file.
    SetLastError(ec ? ErrorFromErrno(ec.value(), false) : ERROR_ALREADY_EXISTS);
    return false;
}

DWORD GetFileAttributes(std::string_view windowsPath)
{
    const auto mapped = MapWindowsPath(windowsPath);
    if (!mapped) {
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat info {};
    // stat follows symbolic links, so the attributes are those of the file the link leads to.
    if (::stat(mapped->c_str(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno, ParentExists(*mapped)));
        return INVALID_FILE_ATTRIBUTES;
    }
    // Returned before the write bit is looked at, so a folder is never reported as read-only.
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Only the owner's write bit counts: mode 0444 gives archive and read-only, 0644 archive
    // alone.
    if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes;
}

} // namespace Platform
