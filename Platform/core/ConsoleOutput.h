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

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// Writes `text` and one line end, as it stands.
void WriteConsoleLine(std::string_view text);

enum class ConsoleStream { StandardOutput, StandardError };

// Standard output until set.
void SetConsoleStream(ConsoleStream stream);

namespace Testing {

// From now on every line written is also kept, until the process is reset.
void CaptureConsoleLines();

// The lines kept since the capture began, oldest first, without line ends.
std::vector<std::string> CapturedConsoleLines();

} // namespace Testing

} // namespace Platform
