// Command lines a script sends to the desktop driver's socket, in reads of
// any size: every line the reader hands out is within its bound, every parsed
// command's coordinates (or key) are in range, a title or path is a plain
// non-empty text, and running the lines on an empty desktop answers one line
// each.
#include "Platform/desktop/DriverCommands.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/FuzzStateRoot.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)Fuzz::FuzzStateRoot();
    using namespace Platform::DesktopDriver;
    Fuzz::FuzzInput input(data, size);
    const std::size_t chunk = 1 + input.Byte() % 97u;
    const std::string_view stream = input.Rest();

    LineReader reader;
    std::vector<LineReader::Line> lines;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        reader.Feed(stream.substr(at, chunk), lines);
    }
    for (const LineReader::Line& line : lines) {
        if (line.text.size() > MaxLineBytes || line.text.find('\n') != std::string::npos)
            std::abort();
        if (const auto command = ParseCommand(line.text)) {
            if (command->x < -MaxCoordinate || command->x > MaxCoordinate || command->y < -MaxCoordinate ||
                command->y > MaxCoordinate)
                std::abort();
            if (command->verb == Command::Verb::Key && (command->x < 1 || command->x > 254))
                std::abort();
            const bool texted = command->verb == Command::Verb::Front || command->verb == Command::Verb::Drop;
            if (texted != !command->text.empty())
                std::abort();
            for (const char c : command->text) {
                if (static_cast<unsigned char>(c) < 0x20)
                    std::abort();
            }
        }
        const std::string answer = RunLine(line, {});
        if (answer.empty() || answer.find('\n') != std::string::npos)
            std::abort();
    }
    return 0;
}
