/*
 * Lets a host serve numbered pictures from one folder through a file route. The resolver gets the
 * path after the prefix, accepts it only as a canonical number with ".png", and then looks at the
 * file itself on each request.
 */
#include "Platform/htmlhost/NumberedPngRoute.h"

#include "Platform/htmlhost/HtmlHost.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace Platform {

bool IsNumberedPngName(const std::string& name)
{
    constexpr std::string_view suffix = ".png";
    constexpr std::size_t maxDigits = 10;
    // Bounds the length to 5 to 14 characters: ".png" alone has no digit and is refused.
    if (name.size() <= suffix.size() || name.size() > suffix.size() + maxDigits || !name.ends_with(suffix)) {
        return false;
    }
    const std::string_view digits(name.data(), name.size() - suffix.size());
    // Gives each number one name: "7.png" and "0.png" pass, "07.png" does not.
    if (digits.size() > 1 && digits.front() == '0') {
        return false;
    }
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ServeNumberedPngs(HtmlHost& host, std::string prefix, std::filesystem::path folder)
{
    host.AddFileRoute(std::move(prefix),
                      [folder = std::move(folder)](const std::string& rest) -> std::optional<std::filesystem::path> {
                          if (folder.empty() || !IsNumberedPngName(rest)) {
                              return std::nullopt;
                          }
                          std::filesystem::path file = folder / rest;
                          // With an error code a missing file gives nullopt instead of an
                          // exception.
                          std::error_code error;
                          // A link could lead out of the folder.
                          if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
                              return std::nullopt;
                          }
                          return file;
                      });
}

} // namespace Platform
