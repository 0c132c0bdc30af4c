/*
 * Turns a line of text into a driver call and a line of answer. LineReader cuts the byte stream
 * into lines, ParseCommand makes a Command of a line or refuses it, and RunLine carries it out,
 * has the pictures written and words the answer. A LineReader holds the unfinished line between
 * feeds, so each stream needs its own. The drop handler is shared by the whole process and sits
 * behind a mutex.
 */
#include "Platform/desktop/DriverCommands.h"

#include "Platform/desktop/DesktopDriver.h"

#include "Platform/core/ProcessReset.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <mutex>

namespace Platform::DesktopDriver {

namespace {

// Splits on single spaces; empty words (doubled spaces) make the line no command.
std::vector<std::string_view> Words(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // Four words are enough to show that a line has too many, so a long line is not split to its
    // end. The `<=` lets a trailing space yield a last empty word: "press 1 2 " gives four words
    // and is refused, and an empty line gives one empty word.
    while (start <= line.size() && words.size() <= 3) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

std::optional<int> Coordinate(std::string_view word)
{
    int value = 0;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (word.empty() || word.front() == '+') {
        return std::nullopt;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    // Comparing `end` with `last` refuses numbers with a tail, such as "12px", which from_chars
    // alone would accept as 12.
    if (error != std::errc() || end != last || value < -MaxCoordinate || value > MaxCoordinate) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> VirtualKey(std::string_view word)
{
    static constexpr std::array<std::pair<std::string_view, int>, 7> Names{{
        {"esc", 0x1B}, {"escape", 0x1B}, {"enter", 0x0D}, {"return", 0x0D},
        {"tab", 0x09}, {"space", 0x20}, {"backspace", 0x08},
    }};
    // Single characters come before the number branch: "7" yields 0x37, the digit's key, while
    // "27" is parsed below and yields 27, the same key as "esc" (0x1B).
    if (word.size() == 1) {
        const char c = word.front();
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 'A';
        }
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            return c; // letters and digits are their own virtual keys
        }
    }
    // A word that starts with a digit is settled here; "1a" is refused without a look at the
    // names.
    if (!word.empty() && word.front() >= '0' && word.front() <= '9') {
        int value = 0;
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error == std::errc() && end == word.data() + word.size() && value >= 1 && value <= 254) {
            return value;
        }
        return std::nullopt;
    }
    // The cut bounds the copy of outside input. Sixteen characters are more than the longest name
    // has, so a cut word cannot match one.
    std::string lower(word.substr(0, 16));
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& [name, key] : Names) {
        if (word.size() == name.size() && lower == name) {
            return key;
        }
    }
    return std::nullopt;
}

// The text after "<verb> ": not empty, no control characters, no spaces around it.
std::optional<std::string> TextAfter(std::string_view line, std::string_view verb)
{
    // The length test comes first because it makes the index and the later front() and back()
    // valid: "front " has 6 characters, not more than 5 + 1, and is refused.
    if (line.size() <= verb.size() + 1 || !line.starts_with(verb) || line[verb.size()] != ' ') {
        return std::nullopt;
    }
    const std::string_view text = line.substr(verb.size() + 1);
    // The cast to unsigned keeps bytes from 0x80 up from counting as control characters where char
    // is signed, so UTF-8 titles and paths pass.
    if (text.front() == ' ' || text.back() == ' ' ||
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return std::nullopt;
    }
    return std::string(text);
}

struct DropTable {
    std::mutex mutex;
    DropHandler handler;
};

// The first call also registers a reset hook that clears the handler through SetDropHandler. That
// function takes the mutex itself, so it must not be called with the mutex held.
DropTable& Drops()
{
    static DropTable table;
    static const bool registered = (RegisterProcessReset([] { SetDropHandler(nullptr); }), true);
    (void)registered;
    return table;
}

std::string HandleText(HWND hwnd)
{
    std::array<char, 32> text{};
    // At most "0x", 16 digits and the terminator, 19 of the 32 bytes; a null window reads "0x0".
    std::snprintf(text.data(), text.size(), "0x%lx", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return text.data();
}

} // namespace

std::optional<Command> ParseCommand(std::string_view line)
{
    // These two verbs are matched before the line is split, because their text may hold spaces,
    // even doubled ones, that Words would take apart.
    for (const auto& [name, verb] : {std::pair{std::string_view("front"), Command::Verb::Front},
                                     std::pair{std::string_view("drop"), Command::Verb::Drop}}) {
        // Only the whole word counts: "frontier" is no "front". A bare "front" does match, and
        // TextAfter then refuses it.
        if (line.starts_with(name) && (line.size() == name.size() || line[name.size()] == ' ')) {
            if (auto text = TextAfter(line, name)) {
                return Command{verb, 0, 0, std::move(*text)};
            }
            return std::nullopt;
        }
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.size() == 1 && words[0] == "picture") {
        return Command{Command::Verb::Picture, 0, 0, {}};
    }
    if (words.size() == 2 && words[0] == "key") {
        if (const auto key = VirtualKey(words[1])) {
            return Command{Command::Verb::Key, *key, 0, {}};
        }
        return std::nullopt;
    }
    if (words.size() != 3) {
        return std::nullopt;
    }
    static constexpr std::array<std::pair<std::string_view, Command::Verb>, 4> Verbs{{
        {"press", Command::Verb::Press},
        {"move", Command::Verb::Move},
        {"release", Command::Verb::Release},
        {"click", Command::Verb::Click},
    }};
    const auto x = Coordinate(words[1]);
    const auto y = Coordinate(words[2]);
    if (!x || !y) {
        return std::nullopt;
    }
    for (const auto& [name, verb] : Verbs) {
        if (words[0] == name) {
            return Command{verb, *x, *y, {}};
        }
    }
    return std::nullopt;
}

// Bytes after the last line end stay in partial_ for the next call, so a line may arrive in
// pieces. What doesn't fit is dropped as it comes, which bounds the memory an endless line can
// take.
void LineReader::Feed(std::string_view bytes, std::vector<Line>& lines)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // partial_ never grows past MaxLineBytes + 1, so this cannot wrap below zero. A line of
        // 1024 bytes plus "\r" fills all 1025, loses the "\r" and passes; 1025 bytes without a
        // "\r" are caught by the size test below.
        const std::size_t room = MaxLineBytes + 1 - partial_.size(); // one more for a "\r"
        if (piece.size() > room) {
            overflow_ = true;
        }
        partial_.append(piece.substr(0, std::min(piece.size(), room)));
        if (end == std::string_view::npos) {
            return;
        }
        if (!partial_.empty() && partial_.back() == '\r') {
            partial_.pop_back();
        }
        if (partial_.size() > MaxLineBytes) {
            overflow_ = true;
            partial_.resize(MaxLineBytes);
        }
        lines.push_back(Line{std::move(partial_), overflow_});
        // A moved-from string has no specified content, so it is emptied before the next line.
        partial_.clear();
        overflow_ = false;
        bytes.remove_prefix(end + 1);
    }
}

void SetDropHandler(DropHandler handler)
{
    auto& table = Drops();
    std::lock_guard lock(table.mutex);
    table.handler = std::move(handler);
}

std::string RunLine(const LineReader::Line& line, const PictureWriter& pictures)
{
    if (line.tooLong) {
        return "error line too long";
    }
    const std::optional<Command> command = ParseCommand(line.text);
    if (!command) {
        return "error not a command";
    }
    Outcome outcome;
    switch (command->verb) {
    case Command::Verb::Press:
        outcome = Press(command->x, command->y);
        break;
    case Command::Verb::Move:
        outcome = Move(command->x, command->y);
        break;
    case Command::Verb::Release:
        outcome = Release(command->x, command->y);
        break;
    case Command::Verb::Click:
        outcome = Click(command->x, command->y);
        break;
    case Command::Verb::Key:
        outcome = Key(command->x);
        break;
    // Returns at once, since its answer needs the count; going on to the common end would write
    // the pictures twice.
    case Command::Verb::Picture:
        return "ok pictures " + std::to_string(pictures ? pictures() : 0);
    case Command::Verb::Front: {
        const HWND front = Front(command->text);
        if (pictures) {
            (void)pictures();
        }
        return front != nullptr ? "ok front " + HandleText(front) : "error no window titled so";
    }
    case Command::Verb::Drop: {
        // The handler is copied under the lock and called after it is released, so a slow one does
        // not block SetDropHandler, and one that replaces the handler does not deadlock.
        DropHandler handler;
        {
            auto& table = Drops();
            std::lock_guard lock(table.mutex);
            handler = table.handler;
        }
        std::string answer = handler ? handler(command->text) : "error no drop target";
        if (pictures) {
            (void)pictures();
        }
        return answer;
    }
    }
    // Runs before the refusal test, so a refused action has its pictures written too, and they are
    // done before the answer goes back.
    if (pictures) {
        (void)pictures();
    }
    // The outcome has one refusal value for different causes, so the verb picks the wording: a
    // second "press 10 20" without a release gives "error pressed already".
    if (outcome.hit == Hit::Refused) {
        if (command->verb == Command::Verb::Key) {
            return "error not a key";
        }
        return command->verb == Command::Verb::Press ? "error pressed already" : "error not pressed";
    }
    return std::string("ok ") + HitName(outcome.hit) + " " + HandleText(outcome.window);
}

} // namespace Platform::DesktopDriver
