#include "Platform/shm/NamedMutex.h"

#include "Platform/core/Clock.h"
#include "Platform/core/LastError.h"
#include "Platform/files/FileSystem.h"
#include "Platform/shm/ObjectNames.h"

#include <condition_variable>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace Platform {

// One per lock file in this process, shared by every handle of that name, so
// threads of one process exclude each other as other processes do.
struct NamedMutex::Shared {
    explicit Shared(int lockFd) : fd(lockFd) {}
    ~Shared() { ::close(fd); }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    // Called with `mutex` held.
    bool TryTake(DWORD& result)
    {
        const auto self = std::this_thread::get_id();
        if (count > 0 && owner == self) {
            ++count;
            result = WAIT_OBJECT_0;
            return true;
        }
        if (count > 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            return false;
        }
        // A holder writes its process id while it owns the mutex and clears it
        // on release; a record left behind means the holder died owning it.
        char record[32];
        const ssize_t left = ::pread(fd, record, sizeof record, 0);
        result = left > 0 ? WAIT_ABANDONED : WAIT_OBJECT_0;
        const std::string pid = std::to_string(::getpid());
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
            // The record is only a marker; the lock itself is held.
        }
        owner = self;
        count = 1;
        return true;
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    unsigned count = 0;
};

namespace {

std::mutex g_tableMutex;
std::map<std::filesystem::path, std::weak_ptr<NamedMutex::Shared>> g_table;

} // namespace

NamedMutex::NamedMutex(std::string name, std::shared_ptr<Shared> shared) : name_(std::move(name)), shared_(std::move(shared)) {}

NamedMutex::~NamedMutex() = default;

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name)
{
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::filesystem::path path = NamedLockPath(name);
    std::lock_guard lock(g_tableMutex);
    std::erase_if(g_table, [](const auto& entry) { return entry.second.expired(); });
    std::shared_ptr<Shared> shared = g_table[path].lock();
    if (!shared) {
        if (!CreateDirectoryChain(path.parent_path())) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        shared = std::make_shared<Shared>(fd);
        g_table[path] = shared;
    }
    SetLastError(ERROR_SUCCESS);
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::string(name), std::move(shared)));
}

DWORD NamedMutex::Wait(DWORD timeoutMs)
{
    Clock& clock = GetClock();
    const std::uint64_t start = clock.TickCount64();
    const std::uint64_t deadline =
        timeoutMs == INFINITE ? std::numeric_limits<std::uint64_t>::max() : start + timeoutMs;
    DWORD result = WAIT_TIMEOUT;
    std::unique_lock lock(shared_->mutex);
    auto take = [&] { return shared_->TryTake(result); };
    if (take()) {
        return result;
    }
    while (clock.TickCount64() < deadline) {
        // Another process's release cannot wake us: look again every millisecond.
        if (clock.WaitFor(lock, shared_->released, Milliseconds(1), take)) {
            return result;
        }
    }
    return WAIT_TIMEOUT;
}

BOOL NamedMutex::Release()
{
    std::lock_guard lock(shared_->mutex);
    if (shared_->count == 0 || shared_->owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--shared_->count == 0) {
        if (::ftruncate(shared_->fd, 0) != 0) {
            // Without the cleared record the next holder is told the mutex was abandoned.
        }
        shared_->owner = {};
        ::flock(shared_->fd, LOCK_UN);
        shared_->released.notify_all();
    }
    return TRUE;
}

} // namespace Platform
