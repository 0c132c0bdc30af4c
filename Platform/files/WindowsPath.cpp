/*
 * Turns Windows path texts into host paths under the state root, and judges single names by the
 * same character and device rules. MapWindowsPath works on the text alone: it splits, checks and
 * trims the components, and builds the host path only once every one has passed.
 * MapExistingWindowsPath starts from that result and goes to the disk to find a spelling that
 * differs in case. A refusal goes through Refuse, so nullopt comes with the last error set.
 */
#include "Platform/files/WindowsPath.h"

#include "Platform/core/LastError.h"
#include "Platform/core/StateRoot.h"
#include "Platform/core/Text.h"
#include "Platform/core/WinTypes.h"

#include <array>
#include <vector>

namespace Platform {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsForbiddenNameChar(char c)
{
    // Plain char may be signed, and then the UTF-8 bytes from 0x80 up would be negative and pass
    // for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20) {
        return true;
    }
    switch (c) {
    case '<': case '>': case ':': case '"': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

// Windows ignores trailing dots and spaces of a component.
std::string_view StripTrailingDotsAndSpaces(std::string_view s)
{
    while (!s.empty() && (s.back() == '.' || s.back() == ' ')) {
        s.remove_suffix(1);
    }
    return s;
}

std::optional<std::filesystem::path> Refuse(DWORD error)
{
    SetLastError(error);
    return std::nullopt;
}

} // namespace

// Reduces the component to the part before its first dot and compares that in upper case:
// "nul.tar.gz" becomes "NUL" and is reserved, "null.txt" becomes "NULL" and is not.
bool IsReservedDeviceName(std::string_view component)
{
    std::string_view base = StripTrailingDotsAndSpaces(component);
    if (const auto dot = base.find('.'); dot != std::string_view::npos) {
        base = base.substr(0, dot);
    }
    // Cutting at the dot can bare new blanks: "NUL .txt" leaves "NUL ", which must still count as
    // the device.
    while (!base.empty() && base.back() == ' ') {
        base.remove_suffix(1);
    }
    const std::string upper = ToUpperAscii(base);
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (auto name : kPlain) {
        if (upper == name) {
            return true;
        }
    }
    if (upper.size() >= 4 && (upper.starts_with("COM") || upper.starts_with("LPT"))) {
        const std::string_view rest = std::string_view(upper).substr(3);
        // One digit from 1 to 9 only: "COM1" is reserved, while "COM0" and "COM10" are ordinary
        // names.
        if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '9') {
            return true;
        }
        // Superscript one, two and three in UTF-8.
        if (rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3") {
            return true;
        }
    }
    return false;
}

bool IsPlainWindowsName(std::string_view name)
{
    if (name.empty() || StripTrailingDotsAndSpaces(name).size() != name.size()) {
        return false;
    }
    for (char c : name) {
        if (IsSeparator(c) || IsForbiddenNameChar(c)) {
            return false;
        }
    }
    return !IsReservedDeviceName(name);
}

std::optional<std::filesystem::path> MapWindowsPath(std::string_view windowsPath)
{
    if (windowsPath.find('\0') != std::string_view::npos) {
        return Refuse(ERROR_ACCESS_DENIED);
    }
    // `\\server\share`, `\\?\C:\...`, `\\.\COM1` and rooted or relative texts.
    if (windowsPath.size() < 3 || !IsAsciiLetter(windowsPath[0]) || windowsPath[1] != ':' ||
        !IsSeparator(windowsPath[2])) {
        // "C:" and "C:file" end here too, as their third character is missing or no separator. The
        // size is tested first, which keeps the indexing in range.
        return Refuse(ERROR_ACCESS_DENIED);
    }

    std::vector<std::string_view> parts;
    std::string_view rest = windowsPath.substr(3);
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsSeparator(rest[end])) {
            ++end;
        }
        const std::string_view component = rest.substr(0, end);
        // Takes the separator along with the component, except at the end of the text where there
        // is none. Doubled separators thus give an empty component, which is dropped below.
        rest.remove_prefix(end < rest.size() ? end + 1 : end);
        if (component.empty() || component == ".") {
            continue;
        }
        // Must come after the test for ".": stripping would leave that component empty and so
        // refuse it.
        const std::string_view name = StripTrailingDotsAndSpaces(component);
        if (name.empty()) {
            // "..", "..." and blank names: never let one climb or vanish.
            return Refuse(ERROR_ACCESS_DENIED);
        }
        for (char c : name) {
            if (IsForbiddenNameChar(c)) {
                return Refuse(ERROR_INVALID_NAME);
            }
        }
        if (IsReservedDeviceName(name)) {
            return Refuse(ERROR_ACCESS_DENIED);
        }
        parts.push_back(name);
    }

    // Setting bit 0x20 lowers an ASCII letter, 'C' (0x43) to 'c' (0x63), so both spellings share
    // one drive folder. This holds only because the first character was checked to be a letter.
    const char drive = static_cast<char>(windowsPath[0] | 0x20);
    std::filesystem::path mapped = StateRoot() / (std::string("drive_") + drive);
    for (auto part : parts) {
        mapped /= std::filesystem::path(std::string(part));
    }
    return mapped;
}

std::optional<std::filesystem::path> MapExistingWindowsPath(std::string_view windowsPath)
{
    auto mapped = MapWindowsPath(windowsPath);
    std::error_code error;
    // Also returns a refused path, with the error MapWindowsPath set. An exact match wins before
    // any folder is scanned.
    if (!mapped || std::filesystem::exists(*mapped, error)) {
        return mapped;
    }
    // Everything up to the drive folder is ours and exact; the rest may differ in case.
    const std::filesystem::path root = StateRoot();
    const std::filesystem::path relative = mapped->lexically_relative(root);
    auto part = relative.begin();
    if (part == relative.end()) {
        return mapped;
    }
    // For `C:\A\b` the relative path is drive_c/A/b. The drive folder is taken as it stands and
    // the loop resolves A, then b, each inside the folder found so far.
    std::filesystem::path found = root / *part++;
    for (; part != relative.end(); ++part) {
        std::filesystem::path next = found / *part;
        if (!std::filesystem::exists(next, error)) {
            const std::string wanted = ToLowerAscii(part->string());
            // The overloads taking an error code do not throw: a folder that cannot be opened or
            // read ends the scan without a match.
            std::filesystem::directory_iterator entries(found, error);
            bool matched = false;
            for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
                if (ToLowerAscii(entries->path().filename().string()) == wanted) {
                    next = entries->path();
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                // One unmatched component gives up the whole walk, so the caller gets the path as
                // it was spelled and not one corrected halfway.
                return mapped;
            }
        }
        found = std::move(next);
    }
    return found;
}

// Drops the leading separators of `name` and adds one only if `base` lacks it: "C:\\A\\" and "\\b"
// give "C:\\A\\b". An empty base gives the name alone; an empty name leaves a separator at the
// end.
std::string JoinWindowsPath(std::string_view base, std::string_view name)
{
    while (!name.empty() && IsSeparator(name.front())) {
        name.remove_prefix(1);
    }
    std::string joined(base);
    if (joined.empty()) {
        joined.append(name);
        return joined;
    }
    if (!IsSeparator(joined.back())) {
        joined.push_back('\\');
    }
    joined.append(name);
    return joined;
}

} // namespace Platform
