// The console output: Console.WriteLine's stand-in, apart from the debug
// output (DebugOutput.h). The system's own diagnostic lines meant for the
// console (a view model's failure text, "Message sent -sanity", ...) are
// written here and nowhere else; std::cout stays with programs' main.
//
// Lines go to standard output until a program's main sends them to standard
// error, which `make run` keeps as that program's log. A line is written
// whole and flushed under one lock, so lines of several threads never mix.
//
// Tests read the lines through the capture: a process-wide table that
// ResetProcessState (the test fixture's end) empties and switches off, and
// that sends the lines back to standard output.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Writes `text` and one line end, as it stands.
void WriteConsoleLine(std::string_view text);

// Writes `text` as it stands: a line end only where it holds one, so a
// line may be written in parts, as printf to the console writes it.
void WriteConsoleText(std::string_view text);

// printf's form of WriteConsoleText, for the lines the drivers print with
// their own format; the format is always the caller's literal.
void ConsolePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ConsoleVPrintf(const char* format, std::va_list arguments) __attribute__((format(printf, 1, 0)));

enum class ConsoleStream { StandardOutput, StandardError };

// Standard output until set.
void SetConsoleStream(ConsoleStream stream);

namespace Testing {

// From now on every line written is also kept, until the process is reset.
void CaptureConsoleLines();

// The lines kept since the capture began, oldest first, without line ends;
// a line still being written in parts is not among them yet.
std::vector<std::string> CapturedConsoleLines();

} // namespace Testing

} // namespace Platform
