#include "Platform/shm/NamedEvent.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/files/FileSystem.h"
#include "Platform/shm/ObjectNames.h"

#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// "%e" never starts an encoded name (a '%' is always followed by two hex
// digits), so an event never meets a mutex's lock file of the same name.
std::filesystem::path EventPath(std::string_view name)
{
    const std::filesystem::path lock = NamedLockPath(name);
    return lock.parent_path() / ("%ev" + lock.filename().string());
}

bool SameFile(int fd, const std::filesystem::path& path)
{
    struct stat held{};
    struct stat named{};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

bool ValidName(std::string_view name)
{
    return !name.empty() && name.find('\0') == std::string_view::npos;
}

// A file nobody holds is what a crashed last holder left: it does not exist.
bool Stale(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return false;
    }
    ::flock(fd, LOCK_UN);
    return true;
}

// Opens the named file with a shared hold on it; -1 when `create` is false and
// no live event has that name. `existed` tells whether it was live before.
int OpenHeld(const std::filesystem::path& path, bool create, bool& existed)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        existed = fd >= 0 && !Stale(fd);
        if (fd >= 0 && !existed) {
            ::unlink(path.c_str());
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            if (!create) {
                return -1;
            }
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                return -1;
            }
        }
        // A closer may unlink the file between our open and our hold: then
        // the name is free again and we start over.
        if (::flock(fd, LOCK_SH) == 0 && SameFile(fd, path)) {
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

} // namespace

NamedEvent::NamedEvent(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}

NamedEvent::~NamedEvent()
{
    // The last holder removes the name; a failed try means another still holds it.
    const std::filesystem::path path = EventPath(name_);
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 && SameFile(fd_, path)) {
        ::unlink(path.c_str());
    }
    ::close(fd_);
}

std::unique_ptr<NamedEvent> NamedEvent::Create(std::string_view name, bool initialState)
{
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::filesystem::path path = EventPath(name);
    if (!CreateDirectoryChain(path.parent_path())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    bool existed = false;
    const int fd = OpenHeld(path, true, existed);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::unique_ptr<NamedEvent> event(new NamedEvent(std::string(name), fd));
    if (!existed) {
        initialState ? event->Set() : event->Reset();
    }
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return event;
}

std::unique_ptr<NamedEvent> NamedEvent::Open(std::string_view name)
{
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    const int fd = OpenHeld(EventPath(name), false, existed);
    if (fd < 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return std::unique_ptr<NamedEvent>(new NamedEvent(std::string(name), fd));
}

void NamedEvent::Set()
{
    const char on = 1;
    if (::pwrite(fd_, &on, 1, 0) != 1) {
        // The file is ours and open; nothing else can be done about a full disk.
    }
}

void NamedEvent::Reset()
{
    const char off = 0;
    if (::pwrite(fd_, &off, 1, 0) != 1) {
    }
}

bool NamedEvent::IsSet() const
{
    char state = 0;
    return ::pread(fd_, &state, 1, 0) == 1 && state == 1;
}

DWORD NamedEvent::Wait(DWORD timeoutMs)
{
    Clock& clock = GetClock();
    const std::uint64_t deadline = timeoutMs == INFINITE ? std::numeric_limits<std::uint64_t>::max()
                                                         : clock.TickCount64() + timeoutMs;
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    while (!IsSet()) {
        if (clock.TickCount64() >= deadline) {
            return WAIT_TIMEOUT;
        }
        clock.WaitFor(lock, never, Milliseconds(1), [this] { return IsSet(); });
    }
    return WAIT_OBJECT_0;
}

} // namespace Platform
