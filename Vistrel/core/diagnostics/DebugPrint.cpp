/*
 * Expands a printf-style format with typed arguments, cuts the line to the limit and sends it to
 * the debugger output. Write tests the process-wide level, lets Format build the text and then
 * picks the cut by width; FormatText gives the same expansion with no level test and no cut.
 * Format rebuilds each directive to suit the stored argument and leaves the conversion itself to
 * snprintf. The level is atomic, so threads may read and set it without a lock, and it starts at
 * 0, below both levels the header defines.
 */
#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Vistrel/core/diagnostics/DebugDirective.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/Environment.h"
#include "Platform/core/ProcessReset.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace Lumira {

namespace {

std::atomic<std::int32_t> g_logLevel{0};
// The comma expression runs the registration during static initialisation and yields true; the
// variable serves only to carry that call.
const bool g_logLevelReset = (Platform::RegisterProcessReset([] { g_logLevel.store(0); }), true);

template <class T>
void AppendFormatted(std::string& out, const std::string& directive, T value)
{
    // The first call only measures, and its result leaves out the terminator, hence the extra byte
    // below: "%5lld" with 42 needs 5 characters and a buffer of 6. An error or an empty result
    // appends nothing.
    int needed = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (needed <= 0) {
        return;
    }
    std::vector<char> buffer(static_cast<std::size_t>(needed) + 1);
    std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
    out.append(buffer.data(), static_cast<std::size_t>(needed));
}

std::string EncodeUtf8(unsigned long long codePoint)
{
    std::string text;
    // Surrogates and values above U+10FFFF have no UTF-8 form, so they become the replacement
    // character U+FFFD.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        codePoint = 0xFFFD;
    }
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // The lead byte takes the high bits and each following byte six more: 0xE9 gives C3, then
        // A9.
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// The format was checked against the arguments when the caller was built; the
// checks here only keep a mismatch from reading past the arguments.
std::string Format(std::string_view format, std::span<const DebugArgument> arguments)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t start = ++i;
        i = DebugDirective::SkipFlagsWidthPrecision(format, i);
        // The caller's length modifier is left out, because the stored value is always 64-bit:
        // "%-8ld" is kept as "%-8" and becomes "%-8lld" below.
        std::string directive = "%" + std::string(format.substr(start, i - start));
        i = DebugDirective::SkipLength(format, i);
        // A directive that is cut short or has no argument left ends the expansion; the text built
        // so far is still returned.
        if (i >= format.size() || next >= arguments.size()) {
            break;
        }
        const DebugArgument& argument = arguments[next++];
        const char conversion = format[i];
        switch (conversion) {
        case 'd': case 'i':
            AppendFormatted(out, directive + "lld", argument.AsSigned());
            break;
        case 'u': case 'o': case 'x': case 'X':
            AppendFormatted(out, directive + "ll" + conversion, argument.AsUnsigned());
            break;
        case 'c': case 'C':
            // One character may take up to four bytes, so it is printed as a string. Code point 0
            // yields an empty string there, which keeps a terminator out of the line.
            AppendFormatted(out, directive + "s", EncodeUtf8(argument.AsUnsigned()).c_str());
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
            AppendFormatted(out, directive + conversion, argument.AsFloating());
            break;
        case 's': case 'S':
            AppendFormatted(out, directive + "s", argument.AsText().c_str());
            break;
        case 'p':
            AppendFormatted(out, directive + "p", argument.AsPointer());
            break;
        default:
            break;
        }
    }
    return out;
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
void CutBytes(std::string& text, std::size_t limit)
{
    if (text.size() <= limit) {
        return;
    }
    // text[cut] is the first byte to go. If it is a continuation byte, its character began
    // earlier, so the cut moves back to the lead byte: "aé" (61 C3 A9) with a limit of 2 is cut to
    // "a".
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
}

// Cuts UTF-8 text to at most `limit` UTF-16 units without splitting a character.
void CutUtf16Units(std::string& text, std::size_t limit)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Four-byte sequences lie above U+FFFF and take a surrogate pair in UTF-16. With 2046
        // units used and a limit of 2047, such a character no longer fits and is dropped whole.
        std::size_t width = length == 4 ? 2 : 1;
        if (units + width > limit) {
            text.resize(i);
            return;
        }
        units += width;
        i += length;
    }
}

} // namespace

std::int32_t GetDebugLogLevel() { return g_logLevel.load(); }

void SetDebugLogLevel(std::int32_t level) { g_logLevel.store(level); }

void ApplyLogSwitch()
{
    auto value = Platform::GetEnvironmentVariable("LumiraLOG");
    // Only the presence of text counts, so "0" raises the level too. Without it the level stays as
    // it was.
    if (value && !value->empty()) {
        SetDebugLogLevel(DebugLogLevel);
    }
}

namespace DebugPrintDetail {

std::string FormatText(std::string_view format, std::span<const DebugArgument> arguments)
{
    return Format(format, arguments);
}

void Write(std::int32_t minimumLevel, Width width, std::string_view format, std::span<const DebugArgument> arguments)
{
    // Print makes the same test before it gathers arguments; this one covers callers that come
    // here directly.
    if (GetDebugLogLevel() < minimumLevel) {
        return;
    }
    std::string line = Format(format, arguments);
    if (width == Width::Wide) {
        CutUtf16Units(line, DebugLineLimit);
    } else {
        CutBytes(line, DebugLineLimit);
    }
    Platform::OutputDebugText(line);
}

} // namespace DebugPrintDetail

} // namespace Lumira
