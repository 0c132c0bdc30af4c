/*
 * Formats a line, remembers it with its file name in memory and appends it to a file in the local
 * folder. WriteDebugLog and WriteSystemLog differ just in the kind, which begins the file name. A
 * mutex orders the threads of this process and a file lock orders processes. Failures are
 * swallowed at each level, so callers may log from their own catch blocks.
 */
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"

#include "Norvik.AmporaBackgroundTask/Helpers/CompositeFormat.h"
#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/winrt/DateTimeFormat.h"
#include "Platform/winrt/LocalDateTime.h"
#include "Platform/winrt/StorageFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

// How often, and how far apart, an append tries again for a file that
// another process's writer holds.
constexpr int kLockAttempts = 20;
// Twenty failed attempts with this pause add up to about 100 ms of waiting before the line is
// given up.
constexpr Platform::Milliseconds kLockRetryPause{5};

// The mirror strings have a mutex of their own, so reading the last line does not wait for a slow
// append.
struct LogState {
    std::mutex appendMutex; // one append at a time in this process
    std::mutex mirrorMutex;
    std::string file;
    std::string data;
};

// Built on first use, so it is ready when g_logReset or other static initialisation needs it.
LogState& State()
{
    static LogState state;
    return state;
}

// The comma expression registers the callback during static initialisation and yields true for the
// constant. The reset empties the two mirror strings and leaves log files alone.
const bool g_logReset = (Platform::RegisterProcessReset([] {
                             auto& state = State();
                             std::lock_guard lock(state.mirrorMutex);
                             state.file.clear();
                             state.data.clear();
                         }),
                         true);

// Tries without blocking so that the wait stays bounded. A lock held elsewhere or an interrupted
// call is tried again; other errors end it at once.
bool LockExclusively(int fd)
{
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            return false;
        }
        Platform::GetClock().SleepFor(kLockRetryPause);
    }
    return false;
}

// One write may take fewer bytes than offered, so the loop goes on with the rest. A failure midway
// leaves the part already written in the file.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void Logging::WriteDebugLog(std::string_view format, const std::vector<std::string>& arguments)
{
    WriteLog("Debug", format, arguments);
}

void Logging::WriteSystemLog(std::string_view format, const std::vector<std::string>& arguments)
{
    WriteLog("System", format, arguments);
}

// Names the file by kind and current second, so lines of one kind within the same second share a
// file and the next second starts another.
void Logging::WriteLog(std::string_view kind, std::string_view format, const std::vector<std::string>& arguments)
{
    try {
        const auto named = Platform::LocalDateTime::Now();
        const std::string fileName = std::string(kind) + "_" + Platform::FormatDateTime(named, "yyyyMMddHHmmss") + ".Log";
        // A second clock reading, so the stamp in the line can be slightly later than the time in
        // the file name.
        const auto stamped = Platform::LocalDateTime::Now();
        const std::string line =
            Platform::FormatDateTime(stamped, "dd-MM-yyyy HH:mm:ss.ff ") + FormatComposite(format, arguments);
        // The mirrors are set before the append, so they show the latest line even if the file
        // could not be written.
        strLogFile(fileName);
        strLogData(line);
        StorageData(line, fileName);
    } catch (...) {
        // The log never fails its caller.
    }
}

void Logging::StorageData(const std::string& line, const std::string& fileName)
{
    try {
        const std::filesystem::path path = std::filesystem::path(Platform::StorageFolder::LocalFolder().Path()) / fileName;
        // Each call opens its own descriptor, so threads would also compete for the file lock;
        // queueing here keeps them from using up the attempts on each other.
        std::lock_guard lock(State().appendMutex);
        // O_APPEND puts each write at the current end of the file, and 0600 limits a newly made
        // file to its owner.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) {
            return;
        }
        // Without the lock the line is dropped from the file, and the descriptor is still closed
        // below.
        if (LockExclusively(fd)) {
            (void)WriteAll(fd, line + "\r\n");
            (void)::flock(fd, LOCK_UN);
        }
        ::close(fd);
    } catch (...) {
    }
}

// Returns a copy made under the lock, so a later write can't change it in the caller's hands.
std::string Logging::strLogFile()
{
    std::lock_guard lock(State().mirrorMutex);
    return State().file;
}

void Logging::strLogFile(std::string value)
{
    std::lock_guard lock(State().mirrorMutex);
    State().file = std::move(value);
}

std::string Logging::strLogData()
{
    std::lock_guard lock(State().mirrorMutex);
    return State().data;
}

void Logging::strLogData(std::string value)
{
    std::lock_guard lock(State().mirrorMutex);
    State().data = std::move(value);
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
