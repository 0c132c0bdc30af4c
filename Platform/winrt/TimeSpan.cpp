/*
 * Parses hour and minute texts by trying the given formats in turn: TryFormat answers a misfit
 * with no value, and ParseTimeSpanExact throws only when the list is used up.
 */
#include "Platform/winrt/TimeSpan.h"

#include "Platform/winrt/HResultError.h"

#include <optional>
#include <string>

namespace Platform {
namespace {

constexpr HRESULT kFormatError = MakeHResult(0x80131537u);

// One or two digits at `pos`, advancing it; none when there is no digit.
std::optional<int> Digits(std::string_view text, std::size_t& pos)
{
    int value = 0;
    std::size_t count = 0;
    // Stops after two digits: of "123" the 3 stays unread, and the end check in TryFormat then
    // refuses the text.
    while (pos < text.size() && count < 2 && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count == 0) return std::nullopt;
    return value;
}

std::optional<TimeSpan> TryFormat(std::string_view text, std::string_view format)
{
    std::size_t pos = 0;
    const auto hours = Digits(text, pos);
    if (!hours || *hours > 23) return std::nullopt;
    int minutes = 0;
    if (format == "h\\:m") {
        if (pos >= text.size() || text[pos] != ':') return std::nullopt;
        ++pos;
        const auto m = Digits(text, pos);
        if (!m || *m > 59) return std::nullopt;
        minutes = *m;
    } else if (format != "%h") {
        return std::nullopt;
    }
    // With "%h", "7:30" stops at the colon and fails here.
    if (pos != text.size()) return std::nullopt;
    // "7:5" gives 7 h 5 min, which is 25,500 s or 255,000,000,000 ticks.
    return std::chrono::hours(*hours) + std::chrono::minutes(minutes);
}

} // namespace

TimeSpan ParseTimeSpanExact(std::string_view text, std::initializer_list<std::string_view> formats)
{
    for (const auto format : formats) {
        if (auto span = TryFormat(text, format)) return *span;
    }
    throw HResultError(kFormatError, "Input string was not in a correct format: " + std::string(text));
}

} // namespace Platform
