/*
 * Implements named shared memory with Windows-style results on top of POSIX shared memory and file
 * locks. Create and Open both go through Acquire, which registers the caller as a user of the name
 * and then creates or opens the memory; Map hands out views of it, and the destructor removes the
 * name when no user is left. Opening and closing take the same creation lock, so the count of
 * users cannot change in between. Failures are reported through SetLastError and an empty result.
 */
#include "Platform/shm/FileMapping.h"

#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/shm/ObjectNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Each mapping has two lock files beside the key: "<name>.users", held shared
// by every holder, and "<name>.create", held while a mapping is opened or
// closed, so the last closer can remove the mapping without racing an opener.
std::filesystem::path MapsFolder() { return StateRoot() / "shm" / "maps"; }

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
    case EFBIG: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_ACCESS_DENIED;
    }
}

// The file is created on first use. O_NOFOLLOW rejects a symbolic link at the path, and O_CLOEXEC
// keeps a started program from inheriting the descriptor and with it the lock.
int OpenLockFile(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// A signal can interrupt a blocking flock, which is not a failure of the lock.
int FlockRetrying(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Holds "<name>.create" for one open or close.
class CreationLock {
public:
    // A constructor that fails leaves fd_ at -1, so callers have to ask Held() before relying on
    // the lock.
    CreationLock(const std::filesystem::path& folder, const std::string& encoded)
    {
        if (!CreateDirectoryChain(folder)) {
            return;
        }
        fd_ = OpenLockFile(folder / (encoded + ".create"));
        if (fd_ >= 0 && FlockRetrying(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~CreationLock()
    {
        if (fd_ >= 0) {
            ::close(fd_); // also releases the lock
        }
    }
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace

MappedView::~MappedView() { Unmap(); }

MappedView::MappedView(MappedView&& other) noexcept : data_(other.data_), size_(other.size_)
{
    other.data_ = nullptr;
    other.size_ = 0;
}

MappedView& MappedView::operator=(MappedView&& other) noexcept
{
    if (this != &other) {
        // Releases the old view first; its address would otherwise be lost and stay mapped.
        Unmap();
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

void MappedView::Unmap()
{
    if (data_) {
        ::munmap(data_, size_);
        data_ = nullptr;
        size_ = 0;
    }
}

FileMapping::FileMapping(std::string name, std::string objectName, std::filesystem::path folder, int memoryFd,
                         int usersFd, std::uint64_t size, bool existed)
    : name_(std::move(name)), objectName_(std::move(objectName)), folder_(std::move(folder)), memoryFd_(memoryFd),
      usersFd_(usersFd), size_(size), existed_(existed)
{
}

std::unique_ptr<FileMapping> FileMapping::Create(std::string_view name, std::uint64_t size)
{
    // Zero is refused here because Acquire takes its size from Create only; Open passes 0 and gets
    // the size from the existing memory.
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Acquire(name, size, true);
}

std::unique_ptr<FileMapping> FileMapping::Open(std::string_view name) { return Acquire(name, 0, false); }

std::unique_ptr<FileMapping> FileMapping::Acquire(std::string_view name, std::uint64_t size, bool create)
{
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string encoded = EncodeObjectName(name);
    const std::string objectName = SharedMemoryObjectName(name);
    const std::filesystem::path folder = MapsFolder();
    // Held until Acquire returns, so no closer can remove the name between the steps below.
    CreationLock creation(folder, encoded);
    if (!creation.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int usersFd = OpenLockFile(folder / (encoded + ".users"));
    if (usersFd < 0 || FlockRetrying(usersFd, LOCK_SH) != 0) {
        // Read before close, which may overwrite errno.
        const DWORD error = ErrorFromErrno(errno);
        if (usersFd >= 0) {
            ::close(usersFd);
        }
        SetLastError(error);
        return nullptr;
    }

    bool existed = true;
    int memoryFd = -1;
    if (create) {
        // O_EXCL makes the call fail with EEXIST if the name is taken, which is how a new mapping
        // is told from an existing one.
        memoryFd = ::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (memoryFd >= 0) {
            existed = false;
            // New memory has length zero. If it cannot be sized, the name is removed again, or the
            // next caller would find an empty mapping.
            if (::ftruncate(memoryFd, static_cast<off_t>(size)) != 0) {
                const DWORD error = ErrorFromErrno(errno);
                ::close(memoryFd);
                ::shm_unlink(objectName.c_str());
                ::close(usersFd);
                SetLastError(error);
                return nullptr;
            }
        } else if (errno != EEXIST) {
            const DWORD error = ErrorFromErrno(errno);
            ::close(usersFd);
            SetLastError(error);
            return nullptr;
        }
    }
    if (memoryFd < 0) {
        memoryFd = ::shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0600);
        if (memoryFd < 0) {
            const DWORD error = ErrorFromErrno(errno);
            ::close(usersFd);
            SetLastError(error);
            return nullptr;
        }
    }
    // The size comes from the memory itself: Create with 8192 on an existing mapping of 4096 bytes
    // yields 4096.
    struct stat info{};
    if (::fstat(memoryFd, &info) != 0) {
        const DWORD error = ErrorFromErrno(errno);
        ::close(memoryFd);
        ::close(usersFd);
        SetLastError(error);
        return nullptr;
    }
    // Set on success too, since this is how a caller of Create learns that the mapping was already
    // there.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return std::unique_ptr<FileMapping>(new FileMapping(std::string(name), objectName, folder, memoryFd, usersFd,
                                                        static_cast<std::uint64_t>(info.st_size), existed));
}

FileMapping::~FileMapping()
{
    // Own shared lock off, then an exclusive one without waiting: it is granted only if no other
    // holder has a shared lock. Each FileMapping opens the users file itself, so two in one
    // process count separately.
    CreationLock creation(folder_, EncodeObjectName(name_));
    ::close(memoryFd_);
    FlockRetrying(usersFd_, LOCK_UN);
    // No other holder anywhere: the mapping goes with its last handle.
    if (creation.Held() && ::flock(usersFd_, LOCK_EX | LOCK_NB) == 0) {
        ::shm_unlink(objectName_.c_str());
    }
    ::close(usersFd_);
}

MappedView FileMapping::Map(ViewAccess access, std::uint64_t offset, std::size_t bytes) const
{
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // The offset is checked first, so size_ - offset cannot wrap. With size 10000 and 4096-byte
    // pages, offset 8192 leaves 1808 bytes: a request for 2000 fails, and 0 maps all 1808.
    if (offset >= size_ || (page > 0 && offset % page != 0) || bytes > size_ - offset) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return {};
    }
    const std::size_t length = bytes == 0 ? static_cast<std::size_t>(size_ - offset) : bytes;
    const int protection = access == ViewAccess::ReadWrite ? (PROT_READ | PROT_WRITE) : PROT_READ;
    void* data = ::mmap(nullptr, length, protection, MAP_SHARED, memoryFd_, static_cast<off_t>(offset));
    if (data == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return {};
    }
    // The view stays valid after this FileMapping is destroyed, because a mapping does not depend
    // on its descriptor or name.
    return MappedView(data, length);
}

} // namespace Platform
