#include "Platform/core/ConsoleOutput.h"

#include "Platform/core/ProcessReset.h"

#include <cstdio>
#include <mutex>

namespace Platform {

namespace {

struct Console {
    std::mutex mutex;
    ConsoleStream stream = ConsoleStream::StandardOutput;
    bool capturing = false;
    std::vector<std::string> captured;
};

// Never destroyed: threads and static destructors may still write at exit.
Console& TheConsole()
{
    static Console* console = [] {
        RegisterProcessReset([] {
            Console& c = TheConsole();
            std::lock_guard lock(c.mutex);
            c.stream = ConsoleStream::StandardOutput;
            c.capturing = false;
            c.captured.clear();
        });
        return new Console;
    }();
    return *console;
}

} // namespace

void WriteConsoleLine(std::string_view text)
{
    Console& console = TheConsole();
    std::lock_guard lock(console.mutex);
    std::FILE* out = console.stream == ConsoleStream::StandardError ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
    if (console.capturing) {
        console.captured.emplace_back(text);
    }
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
