/*
 * Formats printf-style messages and, while logging is enabled, appends them with a time stamp to a
 * file and passes them unstamped to the debugger output. One shared LogState, guarded by its
 * mutex, holds the path and the enabled flag. The first message settles both from the environment,
 * and they stay until ResetSdkDebugLog clears them. The hex dump goes through the same function
 * line by line.
 */
#include "Vistrel/display/SdkDebugLog.h"
#include "Platform/core/ProcessReset.h"

#include "Platform/core/Clock.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/files/FileSystem.h"
#include "Platform/files/WindowsPath.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr std::size_t kMaxPath = 259;

struct LogState {
    std::mutex mutex; // also keeps concurrent lines whole in the file
    bool lookedUp = false;
    bool enabled = false;
    std::string path;
};

LogState& State()
{
    static LogState state;
    // The static initialiser makes the registration happen once, however often State is called;
    // the comma expression only supplies a value to store.
    static const bool registered = (Platform::RegisterProcessReset([] { ResetSdkDebugLog(); }), true);
    (void)registered;
    return state;
}

std::string TimeStamp()
{
    using namespace std::chrono;
    const auto now = Platform::GetClock().LocalNow();
    // Rounding down to whole days splits the local time into a calendar date and a remainder,
    // which becomes the time of day.
    const auto days = floor<std::chrono::days>(now);
    const year_month_day date{days};
    const hh_mm_ss time{floor<seconds>(now - days)};
    char text[40];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d %02u:%02u:%02u - ", static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(date.year()), static_cast<unsigned>(time.hours().count()),
                  static_cast<unsigned>(time.minutes().count()), static_cast<unsigned>(time.seconds().count()));
    return text;
}

} // namespace

void SdkDebugLog(const char* format, ...)
{
    char message[4096];
    va_list args;
    va_start(args, format);
    // Messages beyond 4095 characters are cut, not dropped; only a formatting error, reported as a
    // negative count, discards one.
    const int written = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (written < 0) {
        return;
    }
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.lookedUp) {
        // Set before the lookup, so an unset, empty or overlong "PRINTD" is not looked up again
        // for each message.
        state.lookedUp = true;
        const auto value = Platform::GetEnvironmentVariable("PRINTD");
        // A path the 259-character buffer cannot hold names no file.
        if (value && !value->empty() && value->size() <= kMaxPath) {
            state.path = *value;
            state.enabled = true;
        }
    }
    if (!state.enabled) {
        return;
    }
    if (const auto file = Platform::MapWindowsPath(state.path)) {
        // A log line that cannot be written is lost; the debug output below still has it.
        static_cast<void>(Platform::AppendToFile(*file, TimeStamp() + message));
    }
    Platform::OutputDebugText(message);
}

void SdkDebugHexDump(const BYTE* bytes, std::size_t count)
{
    if (!bytes || count == 0) {
        return;
    }
    for (std::size_t start = 0; start < count; start += 8) {
        std::string line;
        const std::size_t end = std::min(count, start + 8);
        for (std::size_t i = start; i < end; ++i) {
            // Holds exactly a space, two hex digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, " %.2X", bytes[i]);
            line += hex;
        }
        // The two formats differ in the case of the offset's letters: 170 bytes end in a two-byte
        // line marked "00a8", where a full line would say "00A8". The lock is taken per line, so
        // messages of other threads can fall between the lines of a dump.
        SdkDebugLog(end - start == 8 ? "%.4X:%s\n" : "%.4x:%s\n", static_cast<unsigned>(start), line.c_str());
    }
}

void ResetSdkDebugLog()
{
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.lookedUp = false;
    state.enabled = false;
    state.path.clear();
}
