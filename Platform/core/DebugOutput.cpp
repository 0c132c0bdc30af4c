/*
 * Writes debug lines to one process-wide sink, standard error or an appended file, and copies each
 * to the captures alive at that moment. One lock covers the file, the list of captures and their
 * kept lines. The log level is an atomic outside that lock, and OutputDebugText does not consult
 * it, so filtering is left to callers through IsLogEnabled.
 */
#include "Platform/core/DebugOutput.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace Platform {

namespace {

struct Sink {
    std::mutex mutex;
    std::FILE* file = nullptr; // nullptr: standard error
    // Not owned: each capture adds itself when constructed and takes itself out when destroyed.
    std::vector<DebugCapture*> captures;
    std::atomic<int> level{static_cast<int>(LogLevel::Info)};
};

// Never destroyed: threads and static destructors may still write at exit.
Sink& TheSink()
{
    static Sink* sink = [] {
        // Back to standard error at Info; captures belong to their owners.
        RegisterProcessReset([] {
            // Going back to standard error cannot fail.
            static_cast<void>(SetDebugOutputFile({}));
            SetLogLevel(LogLevel::Info);
        });
        return new Sink;
    }();
    return *sink;
}

} // namespace

void OutputDebugText(std::string_view text)
{
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
    }
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    std::FILE* out = sink.file ? sink.file : stderr;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    for (DebugCapture* capture : sink.captures) {
        capture->lines_.emplace_back(text);
    }
}

bool SetDebugOutputFile(const std::filesystem::path& file)
{
    std::FILE* opened = nullptr;
    if (!file.empty()) {
        // A folder that cannot be made shows up as the failed open below, so this error needs no
        // report of its own.
        std::error_code ignored;
        if (file.has_parent_path()) {
            std::filesystem::create_directories(file.parent_path(), ignored);
        }
        // "a" appends to what is there; "e" closes the file on exec, so child programs do not
        // inherit it.
        opened = std::fopen(file.c_str(), "ae");
        if (!opened) {
            return false;
        }
    }
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    // Closed under the lock, so no writer can still be using the old file.
    if (sink.file) {
        std::fclose(sink.file);
    }
    sink.file = opened;
    return true;
}

DebugCapture::DebugCapture()
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.captures.push_back(this);
}

DebugCapture::~DebugCapture()
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.captures.erase(std::remove(sink.captures.begin(), sink.captures.end(), this), sink.captures.end());
}

std::vector<std::string> DebugCapture::Lines() const
{
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    return lines_;
}

void SetLogLevel(LogLevel level) { TheSink().level = static_cast<int>(level); }

LogLevel GetLogLevel() { return static_cast<LogLevel>(TheSink().level.load()); }

bool IsLogEnabled(LogLevel level)
{
    // At Info (3), Warning (2) passes and Verbose (4) does not. Off is 0 and would pass the
    // comparison, hence its own test.
    return level != LogLevel::Off && static_cast<int>(level) <= TheSink().level.load();
}

} // namespace Platform
