/*
 * Gives window message names numbers that all processes sharing a state root agree on. A name's
 * number is its line's position in a shared file, so lines are only appended and complete ones are
 * not moved or removed. Each table caches the names it has read; Register and NameOf answer from
 * the cache when they can, and otherwise reload under a file lock. Within a process the table's
 * mutex is taken first and the file lock second. SessionMessageTable picks the table that belongs
 * to the current state root's file.
 */
#include "Platform/desktop/RegisteredMessages.h"

#include "Platform/core/LastError.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/desktop/OperationLog.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace Platform {

namespace {

constexpr std::size_t MaxNameBytes = 255;
// 0xFFFF - 0xC000 + 1 = 0x4000, or 16384 names.
constexpr std::size_t MaxEntries = LastRegisteredMessage - FirstRegisteredMessage + 1;

// A line break inside a name would make two lines of it and shift the number of every later name.
// The explicit length 3 keeps the NUL in the searched set; a plain literal would end before it.
bool IsValidName(std::string_view name)
{
    return !name.empty() && name.size() <= MaxNameBytes &&
           name.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// An open, flocked table file; unlocked and closed on scope exit.
class LockedFile {
public:
    // Exclusive mode creates the folder and file when needed; shared mode only reads, so a lookup
    // creates nothing. On failure Fd() is negative and the caller must check it. Each object opens
    // the file anew, so the lock also holds between two tables of one process.
    LockedFile(const std::filesystem::path& file, bool exclusive)
    {
        if (exclusive) {
            // Not examined, because a folder that could not be made shows up as a failed open.
            std::error_code ignored;
            std::filesystem::create_directories(file.parent_path(), ignored);
            fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        } else {
            fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        }
        if (fd_ < 0) {
            return;
        }
        // A signal can interrupt the wait for the lock; only other errors give up.
        while (::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~LockedFile()
    {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    // A copy would unlock and close the same descriptor twice.
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    int Fd() const { return fd_; }

private:
    int fd_ = -1;
};

// Reads from offset 0 by explicit position, so the descriptor's own file position neither matters
// nor moves.
bool ReadAll(int fd, std::string* content)
{
    content->clear();
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        content->append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

bool WriteAll(int fd, std::string_view data, off_t offset)
{
    while (!data.empty()) {
        ssize_t n = ::pwrite(fd, data.data(), data.size(), offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take only part of the data; the rest goes out in the next round.
        data.remove_prefix(static_cast<std::size_t>(n));
        offset += n;
    }
    return true;
}

} // namespace

RegisteredMessageTable::RegisteredMessageTable(std::filesystem::path file) : file_(std::move(file)) {}

// Reads every complete line; a last line without its newline was cut short by a
// writer that died, and with `repair` it is removed so the next name starts clean.
bool RegisteredMessageTable::LoadLocked(int fd, bool repair)
{
    std::string content;
    if (!ReadAll(fd, &content)) {
        return false;
    }
    // With "Alpha\nBe" the last newline is at 5, so complete is 6 of 8 bytes: "Be" is not a name,
    // and repair cuts the file to 6. Repair needs the exclusive lock and a writable descriptor, or
    // it could cut a line still being written.
    std::size_t complete = content.rfind('\n');
    complete = complete == std::string::npos ? 0 : complete + 1;
    if (repair && complete != content.size()) {
        if (::ftruncate(fd, static_cast<off_t>(complete)) != 0) {
            return false;
        }
    }
    // The cache is replaced only once reading and repair have succeeded; a failure leaves the old
    // names in place.
    names_.clear();
    std::size_t start = 0;
    while (start < complete && names_.size() < MaxEntries) {
        std::size_t end = content.find('\n', start);
        names_.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

// Looks in the cache, then locks and reloads the file, looks again, and appends only if the name
// is still missing. The file lock is held from the reload to the end of the append, so two
// processes cannot give one number to different names.
UINT RegisteredMessageTable::Register(std::string_view name)
{
    if (!IsValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard lock(mutex_);
    auto find = [&]() -> UINT {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (EqualsIgnoreCase(names_[i], name)) {
                return FirstRegisteredMessage + static_cast<UINT>(i);
            }
        }
        return 0;
    };
    // A cached number needs no look at the file, since a complete line keeps its position.
    if (UINT id = find()) {
        return id;
    }
    LockedFile file(file_, true);
    if (file.Fd() < 0 || !LoadLocked(file.Fd(), true)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (UINT id = find()) {
        return id; // another table took it meanwhile
    }
    if (names_.size() >= MaxEntries) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // After the repair the file ends with a newline or is empty, so the new line starts cleanly
    // here.
    off_t end = ::lseek(file.Fd(), 0, SEEK_END);
    std::string line(name);
    line += '\n';
    if (end < 0 || !WriteAll(file.Fd(), line, end)) {
        if (end >= 0) {
            // Takes back a partly written line, so the failed name leaves no remains for the next
            // writer.
            [[maybe_unused]] int ignored = ::ftruncate(file.Fd(), end);
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // Cached only after the write succeeded. With two names already there, the new one has index 2
    // and becomes 0xC002.
    names_.emplace_back(name);
    UINT id = FirstRegisteredMessage + static_cast<UINT>(names_.size() - 1);
    // Only a new registration is logged; names found in the cache or the file return earlier.
    RecordDesktopOperation({.operation = "RegisterWindowMessage", .message = id, .text = std::string(name)});
    return id;
}

std::optional<std::string> RegisteredMessageTable::NameOf(UINT message)
{
    if (message < FirstRegisteredMessage || message > LastRegisteredMessage) {
        return std::nullopt;
    }
    const std::size_t index = message - FirstRegisteredMessage;
    std::lock_guard lock(mutex_);
    // An index past the cache may have been registered by another process, so the file is read
    // once before giving up.
    if (index >= names_.size()) {
        LockedFile file(file_, false);
        // No repair, as the descriptor is read-only and the lock is shared; an unfinished last
        // line is simply not counted.
        if (file.Fd() < 0 || !LoadLocked(file.Fd(), false)) {
            return std::nullopt;
        }
    }
    if (index >= names_.size()) {
        return std::nullopt;
    }
    return names_[index];
}

std::filesystem::path RegisteredMessageFile() { return StateRoot() / "desktop" / "registered-messages.txt"; }

namespace {

struct SessionTables {
    std::mutex mutex;
    std::vector<std::unique_ptr<RegisteredMessageTable>> live;
    // Tables are kept for the life of the process: a caller may still hold one
    // after a test moved the state root or reset the process's tables.
    std::vector<std::unique_ptr<RegisteredMessageTable>> retired;
};

// The reset moves live tables to retired instead of destroying them, so references handed out
// earlier stay valid while new lookups start with an empty cache.
SessionTables& Tables()
{
    static SessionTables* tables = [] {
        auto* made = new SessionTables;
        // A later root at the same path must not find the old names cached.
        RegisterProcessReset([made] {
            std::lock_guard lock(made->mutex);
            for (auto& table : made->live) {
                made->retired.push_back(std::move(table));
            }
            made->live.clear();
        });
        return made;
    }();
    return *tables;
}

} // namespace

// Finds the table by file path, so moving the state root leads to another table. The reference
// survives growth of the list, because the vector holds pointers and not the tables.
RegisteredMessageTable& SessionMessageTable()
{
    SessionTables& tables = Tables();
    const std::filesystem::path file = RegisteredMessageFile();
    std::lock_guard lock(tables.mutex);
    for (auto& table : tables.live) {
        if (table->File() == file) {
            return *table;
        }
    }
    tables.live.push_back(std::make_unique<RegisteredMessageTable>(file));
    return *tables.live.back();
}

UINT RegisterWindowMessage(std::string_view name) { return SessionMessageTable().Register(name); }

} // namespace Platform
