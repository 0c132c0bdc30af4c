/*
 * Decides from a dotted version text which operations use the client route. The text is cut into
 * pieces, the first two are read as numbers, and fixed thresholds turn them into two switches.
 */
#include "Telmora/ServiceVersion.h"

#include "Platform/winrt/ErrorInfo.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Telmora {

namespace {

std::vector<std::string_view> Pieces(std::string_view version)
{
    std::vector<std::string_view> pieces;
    while (!version.empty()) {
        const auto dot = version.find('.');
        const auto piece = version.substr(0, dot);
        // Dropping empty pieces shifts the later ones forward: "1..46" reads as major 1, minor 46.
        if (!piece.empty())
            pieces.push_back(piece);
        if (dot == std::string_view::npos)
            break;
        version.remove_prefix(dot + 1);
    }
    return pieces;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Leading blanks and a sign, then digits up to the first other character.
std::int32_t LeadingNumber(std::string_view piece)
{
    std::size_t at = 0;
    while (at < piece.size() && IsBlank(piece[at]))
        ++at;
    bool negative = false;
    if (at < piece.size() && (piece[at] == '+' || piece[at] == '-'))
        negative = piece[at++] == '-';
    if (at >= piece.size() || piece[at] < '0' || piece[at] > '9')
        Platform::WinRT::ThrowHResult(E_INVALIDARG, "invalid stoi argument");
    std::int64_t value = 0;
    for (; at < piece.size() && piece[at] >= '0' && piece[at] <= '9'; ++at) {
        value = value * 10 + (piece[at] - '0');
        // Lets 2147483648 through, since a minus sign may still make it the lowest 32-bit value,
        // and stops long digit runs before the 64-bit value can overflow.
        if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1)
            Platform::WinRT::ThrowHResult(E_BOUNDS, "stoi argument out of range");
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        Platform::WinRT::ThrowHResult(E_BOUNDS, "stoi argument out of range");
    return static_cast<std::int32_t>(value);
}

} // namespace

RouteSwitches SwitchesForVersion(std::string_view version)
{
    const auto pieces = Pieces(version);
    // Both numbers are read before either is judged, so "2.x" raises even though major 2 alone
    // would decide.
    const std::int32_t major = pieces.empty() ? 0 : LeadingNumber(pieces[0]);
    const std::int32_t minor = pieces.size() < 2 ? 0 : LeadingNumber(pieces[1]);
    if (major >= 2)
        return {false, false};
    if (major <= 0)
        return {true, true};
    // A missing minor counts as 0, so "1" and "1.0" use the service route for both groups, as does
    // "1.49"; "1.47" moves events alone to the client route, and "1.45" moves both.
    if (minor >= 49 || minor == 0)
        return {false, false};
    if (minor >= 46)
        return {true, false};
    return {true, true};
}

} // namespace Telmora
