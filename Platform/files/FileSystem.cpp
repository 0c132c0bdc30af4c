#include "Platform/files/FileSystem.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/files/WindowsPath.h"
#include "Platform/files/detail/FileErrors.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

std::atomic<bool> g_failBeforeRename{false};
const bool g_faultReset = (RegisterProcessReset([] { g_failBeforeRename = false; }), true);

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
    std::error_code ec;
    return std::filesystem::is_directory(path.parent_path(), ec);
}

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

std::string RandomSuffix()
{
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof(kChars) - 2);
    std::string suffix;
    for (int i = 0; i < 10; ++i) {
        suffix.push_back(kChars[pick(generator)]);
    }
    return suffix;
}

} // namespace

DWORD Detail::FileErrorFromErrno(int error, const std::filesystem::path& path)
{
    return ErrorFromErrno(error, error == ENOENT && ParentExists(path));
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path)
{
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

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view content)
{
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = folder / ("." + path.filename().string() + ".tmp-" + RandomSuffix());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, false));
        return false;
    }

    auto fail = [&](DWORD error) {
        ::close(fd);
        ::unlink(temp.c_str());
        SetLastError(error);
        return false;
    };

    if (struct stat existing {}; ::stat(path.c_str(), &existing) == 0) {
        ::fchmod(fd, existing.st_mode & 07777);
    }
    if (!WriteAll(fd, content) || ::fsync(fd) != 0) {
        return fail(ErrorFromErrno(errno, false));
    }
    if (g_failBeforeRename.load()) {
        return fail(ERROR_ACCESS_DENIED);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        SetLastError(ErrorFromErrno(error, false));
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        SetLastError(ErrorFromErrno(error, false));
        return false;
    }
    // Make the rename itself durable.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SetAtomicWriteFaultForTest(bool fail) { g_failBeforeRename.store(fail); }

bool AppendToFile(const std::filesystem::path& path, std::string_view content)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno, ParentExists(path)));
        return false;
    }
    const bool written = WriteAll(fd, content);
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
    std::filesystem::create_directories(path, ec);
    if (std::filesystem::is_directory(path, ec)) {
        return true;
    }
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
    if (::stat(mapped->c_str(), &info) != 0) {
        SetLastError(ErrorFromErrno(errno, ParentExists(*mapped)));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    return attributes;
}

} // namespace Platform
