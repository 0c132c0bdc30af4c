/*
 * Writes console text to standard output or standard error and, while capture is on, keeps a copy
 * as lines. The line, text and printf forms all end in one Write, which holds the console's lock
 * across the output, the flush and the capture. The stream choice, the capture switch and the kept
 * lines sit in one object made on first use, which also registers the reset that puts them back.
 */
#include "Platform/core/ConsoleOutput.h"

#include "Platform/core/ProcessReset.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

struct Console {
    std::mutex mutex;
    ConsoleStream stream = ConsoleStream::StandardOutput;
    bool capturing = false;
    std::vector<std::string> captured;
    std::string partial; // a captured line written in parts, till its end comes
};

// Never destroyed: threads and static destructors may still write at exit.
Console& TheConsole()
{
    // The static's initialiser runs once even when threads race here, so the reset is registered a
    // single time.
    static Console* console = [] {
        RegisterProcessReset([] {
            Console& c = TheConsole();
            std::lock_guard lock(c.mutex);
            c.stream = ConsoleStream::StandardOutput;
            c.capturing = false;
            c.captured.clear();
            c.partial.clear();
        });
        return new Console;
    }();
    return *console;
}

} // namespace

namespace {

// A whole line is kept as it was written, line ends inside it included; a
// text is kept line by line as its line ends come.
void Write(std::string_view text, bool wholeLine)
{
    Console& console = TheConsole();
    std::lock_guard lock(console.mutex);
    std::FILE* out = console.stream == ConsoleStream::StandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), out);
    if (wholeLine) {
        std::fputc('\n', out);
    }
    std::fflush(out);
    if (!console.capturing) {
        return;
    }
    if (wholeLine) {
        console.captured.emplace_back(text);
        return;
    }
    // With "ab" pending, the text "c\nd" keeps the line "abc" and leaves "d" pending.
    for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        console.partial.append(text.substr(0, end));
        console.captured.push_back(std::move(console.partial));
        // A moved-from string has an unspecified value, so it is emptied before the next line
        // builds on it.
        console.partial.clear();
    }
    console.partial.append(text);
}

} // namespace

void WriteConsoleLine(std::string_view text) { Write(text, true); }

void WriteConsoleText(std::string_view text) { Write(text, false); }

void ConsoleVPrintf(const char* format, std::va_list arguments)
{
    std::va_list again;
    // The measuring pass below uses up `arguments`, so the second pass needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    if (length > 0) {
        // vsnprintf also writes a closing NUL: "abc" measures 3, needs 4 bytes and is cut back to
        // 3.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
        WriteConsoleText(text);
    }
    va_end(again);
}

void ConsolePrintf(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    ConsoleVPrintf(format, arguments);
    va_end(arguments);
}

void SetConsoleStream(ConsoleStream stream)
{
    Console& console = TheConsole();
    std::lock_guard lock(console.mutex);
    console.stream = stream;
}

namespace Testing {

void CaptureConsoleLines()
{
    Console& console = TheConsole();
    std::lock_guard lock(console.mutex);
    console.capturing = true;
}

std::vector<std::string> CapturedConsoleLines()
{
    Console& console = TheConsole();
    std::lock_guard lock(console.mutex);
    return console.captured;
}

} // namespace Testing

} // namespace Platform
