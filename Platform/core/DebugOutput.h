// The debug-output sink: OutputDebugString's stand-in, with the global log level.
// Lines go to standard error, or appended to a file; tests capture them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Writes one line. One trailing "\n" or "\r\n" of `text` is dropped, so a text
// that already ends its line is not written with an empty line after it.
void OutputDebugText(std::string_view text);

// Appends to `file` from now on (its folder is created); an empty path returns
// to standard error. False, and the sink unchanged, when the file cannot be opened.
[[nodiscard]] bool SetDebugOutputFile(const std::filesystem::path& file);

// While alive, every line written is also kept here (after the trailing newline
// is dropped). Several captures may be alive at once; each sees every line.
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> Lines() const;

private:
    friend void OutputDebugText(std::string_view);
    std::vector<std::string> lines_; // guarded by the sink's lock
};

enum class LogLevel { Off = 0, Error = 1, Warning = 2, Info = 3, Verbose = 4 };

// Info until set.
void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
// True when `level` is not Off and not above the global level.
bool IsLogEnabled(LogLevel level);

} // namespace Platform
