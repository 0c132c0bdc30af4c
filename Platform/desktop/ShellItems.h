// Item id lists of the shell namespace under the desktop folder: files and
// folders by their drive paths, and the Apps folder's packaged applications by
// their application user model ids ("Vendor.Product_pub123!App"), which is the
// parsing name the shell gives such an item.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// What SHParseDisplayName hands out; an item is known by its parsing name.
struct ItemIdList {
    std::string parsingName;
};

// SHParseDisplayName: an item for a drive path of an existing file or folder,
// or for a registered packaged application; none for anything else.
[[nodiscard]] std::optional<ItemIdList> ParseShellName(std::string_view name);

// The desktop folder's "for parsing" name of an item (GetDisplayNameOf with
// SHGDN_FORPARSING); none for an empty item.
[[nodiscard]] std::optional<std::string> GetShellParsingName(const ItemIdList& item);

// Puts a packaged application into the Apps folder.
void RegisterShellApplication(std::string_view appUserModelId);

// Empties the Apps folder (also done by the process reset).
void ResetShellItemsForTest();

} // namespace Platform
