// The desktop driver's command lines, as scripts send them to its socket:
// "press X Y", "move X Y", "release X Y", "click X Y", "key K" and
// "picture", each answered by one line: "ok <hit> <window>" ("ok pictures
// <count>" for "picture"), or "error <reason>". K is a key's name ("Esc",
// "Enter", "Tab", "Space", "Backspace", a letter or a digit, any case) or a
// virtual-key code in decimal, 1 to 254, of two digits or more ("key 7" is
// the digit 7). "front T" brings the window titled T to the front
// (DesktopDriver::Front), answered "ok front <window>"; "drop P" hands the
// file's Windows path P to the drop handler, which answers. Lines come from
// outside the process: a
// line is at most MaxLineBytes long (a longer one is cut off and refused as
// a whole), numbers are plain decimal integers within the coordinate range.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::DesktopDriver {

// Room for a command with a long Windows path ("pick <path>", "drop <path>").
inline constexpr std::size_t MaxLineBytes = 1024;
// Beyond any desktop's coordinates, within what a window message carries.
inline constexpr int MaxCoordinate = 32767;

struct Command {
    enum class Verb { Press, Move, Release, Click, Key, Picture, Front, Drop };
    Verb verb = Verb::Picture;
    int x = 0; // the virtual key for Key
    int y = 0;
    std::string text; // the title for Front, the path for Drop
};

// A line without its end; nullopt for anything that is not a command.
std::optional<Command> ParseCommand(std::string_view line);

// Splits a byte stream into lines ("\n", with an optional "\r" before it).
class LineReader {
public:
    struct Line {
        std::string text;
        bool tooLong = false; // only the first MaxLineBytes bytes are kept
    };
    // Appends every line the bytes complete to `lines`.
    void Feed(std::string_view bytes, std::vector<Line>& lines);

private:
    std::string partial_;
    bool overflow_ = false;
};

// Writes the monitor pictures; answers how many it wrote.
using PictureWriter = std::function<std::size_t()>;

// Drags the file at a Windows path onto a drop target of the process and
// answers the line to send back ("ok ..." or "error ...").
using DropHandler = std::function<std::string(const std::string& windowsPath)>;
// Process-wide; none (the default, and after the reset) answers "error no drop target".
void SetDropHandler(DropHandler handler);

// Runs one line through the driver, then writes the pictures (when given);
// answers the line to send back (no line end).
std::string RunLine(const LineReader::Line& line, const PictureWriter& pictures);

} // namespace Platform::DesktopDriver
