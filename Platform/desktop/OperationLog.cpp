/*
 * Records desktop calls in one mutex-guarded queue that any thread may append to, while readers
 * get a copy in order of recording.
 */
#include "Platform/desktop/OperationLog.h"

#include "Platform/core/ProcessReset.h"

#include <deque>
#include <mutex>

namespace Platform {

namespace {

struct Log {
    std::mutex mutex;
    std::deque<DesktopOperation> entries;
};

Log& TheLog()
{
    // Created on first use, when the clearing function is also registered for the process reset.
    static Log* log = [] {
        RegisterProcessReset(ClearDesktopOperations);
        return new Log; // outlives every thread that may still record
    }();
    return *log;
}

} // namespace

std::vector<DesktopOperation> DesktopOperations()
{
    Log& log = TheLog();
    std::lock_guard lock(log.mutex);
    return {log.entries.begin(), log.entries.end()};
}

void ClearDesktopOperations()
{
    Log& log = TheLog();
    std::lock_guard lock(log.mutex);
    log.entries.clear();
}

void RecordDesktopOperation(DesktopOperation operation)
{
    Log& log = TheLog();
    std::lock_guard lock(log.mutex);
    // Room is made before appending, so the size never passes the limit.
    if (log.entries.size() >= DesktopOperationLogLimit) {
        log.entries.pop_front();
    }
    log.entries.push_back(std::move(operation));
}

} // namespace Platform
