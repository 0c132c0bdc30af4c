/*
 * Formats printf-style messages, keeps them in one of two shared logs and echoes each kept line to
 * the SDK debug log. The free functions copy a log's shared_ptr under one mutex and then work
 * without it, so a log swapped out by SetTraceLogs lives until calls already using it are done.
 * Text from both logs passes through one helper for the threshold test and the formatting; the hex
 * dump reaches it through Trace. A log's own mutex guards its lines.
 */
#include "Vistrel/display/TraceLog.h"

#include "Platform/desktop/ThreadIds.h"
#include "Vistrel/display/DisplaySystem.h"
#include "Vistrel/display/SdkDebugLog.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Room for 260 characters and the terminating NUL; vsnprintf cuts what is longer.
constexpr std::size_t kLineRoom = 261;

std::mutex& LogsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<CTraceLog>& MainLog()
{
    static std::shared_ptr<CTraceLog> log;
    return log;
}

std::shared_ptr<CTraceLog>& DetailLog()
{
    static std::shared_ptr<CTraceLog> log;
    return log;
}

int TraceList(CTraceLog* log, int level, const char* format, va_list args)
{
    // Tested before formatting, so a dropped message costs little: at threshold 0, level 0 passes
    // and level 1 returns -1.
    if (!log || level > log->Threshold()) {
        return -1;
    }
    char line[kLineRoom];
    // A cut message still counts as success, since vsnprintf then returns the full length; only an
    // encoding error is negative.
    if (std::vsnprintf(line, sizeof line, format, args) < 0) {
        return -2;
    }
    log->Append(line);
    SdkDebugLog("%d-%d %s", static_cast<int>(Platform::GetCurrentProcessId()),
                static_cast<int>(Platform::GetCurrentThreadId()), line);
    return 0;
}

} // namespace

void CTraceLog::Append(std::string line)
{
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> CTraceLog::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

std::shared_ptr<CTraceLog> MainTrace()
{
    std::lock_guard lock(LogsMutex());
    return MainLog();
}

std::shared_ptr<CTraceLog> DetailTrace()
{
    std::lock_guard lock(LogsMutex());
    return DetailLog();
}

void SetTraceLogs(std::shared_ptr<CTraceLog> main, std::shared_ptr<CTraceLog> detail)
{
    std::lock_guard lock(LogsMutex());
    MainLog() = std::move(main);
    DetailLog() = std::move(detail);
}

int CLumiraDisplaySystem::Trace(CTraceLog* log, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = TraceList(log, level, format, args);
    va_end(args);
    return result;
}

int CLumiraDisplaySystem::TraceHexDump(CTraceLog* log, std::size_t count, const unsigned char* bytes)
{
    if (count == 0 || !bytes) {
        return 0;
    }
    std::string line;
    for (std::size_t i = 1; i <= count; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%.2X", bytes[i - 1]);
        line += hex;
        // A space follows each group of four bytes and a row ends after 16, so 20 bytes give one
        // full row and a rest of four, which the code after the loop writes.
        if (i % 4 == 0) {
            line += ' ';
        }
        if (i % 16 == 0) {
            line += "\r\n";
            Trace(log, 0, "%s", line.c_str());
            line.clear();
        }
    }
    if (!line.empty()) {
        Trace(log, 0, "%s", line.c_str());
    }
    Trace(log, 0, "\r\n%s\r\n", std::string(89, '-').c_str());
    return 1;
}

int TraceMain(int level, const char* format, ...)
{
    const auto log = MainTrace();
    va_list args;
    va_start(args, format);
    const int result = TraceList(log.get(), level, format, args);
    va_end(args);
    return result;
}

int TraceDetail(int level, const char* format, ...)
{
    const auto log = DetailTrace();
    va_list args;
    va_start(args, format);
    const int result = TraceList(log.get(), level, format, args);
    va_end(args);
    return result;
}

void TraceMainHexDump(std::size_t count, const unsigned char* bytes)
{
    const auto log = MainTrace();
    CLumiraDisplaySystem::TraceHexDump(log.get(), count, bytes);
}

void TraceDetailHexDump(std::size_t count, const unsigned char* bytes)
{
    const auto log = DetailTrace();
    CLumiraDisplaySystem::TraceHexDump(log.get(), count, bytes);
}
